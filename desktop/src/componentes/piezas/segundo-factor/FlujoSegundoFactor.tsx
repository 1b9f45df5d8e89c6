// Setting up the second factor: start (a QR and an e-mailed code), confirm with both codes,
// then the recovery codes to copy or print. Also used from "Mi cuenta".
import { useState } from 'preact/hooks';

import { apiPost } from '../../../cliente/api';
import { usarAccion } from '../../../concurrencia';
import { escaparHtml, estiloDeFuentes, imprimirDocumento } from '../../../imprimir';
import { Boton, CampoDeTexto, Casilla, LineaDeError, soloDigitos } from '../../comun';
import { Qr } from './Qr';
import { secretoAgrupado } from './reglas';
import { T } from './textos';

export interface PropsDelFlujo {
  correo: string;
  negocio: string;
  // The last button's caption ("Listo" by default) and what it does.
  textoFinal?: string;
  alTerminar: () => void | Promise<void>;
  // True while the caller finishes (the last button reads "Un momento…").
  terminando?: boolean;
}

interface Inicio {
  uri: string;
  secreto: string;
}

// The printed sheet of recovery codes, as a whole document with every value escaped.
export function hojaDeCodigos(correo: string, negocio: string, codigos: string[]): string {
  const h = T.hoja;
  const lista = codigos.map((c) => `<li>${escaparHtml(c)}</li>`).join('');
  return (
    `<!doctype html><html lang="es"><head><meta charset="utf-8"><title>${escaparHtml(h.titulo)}</title>` +
    `<style>${estiloDeFuentes()}@page{margin:18mm 16mm}body{font-family:Manrope,'Segoe UI',sans-serif;font-size:11.5pt;color:#12211F}` +
    `h1{font-size:18pt}ul{list-style:none;padding:0;columns:2}li{font-family:'JetBrains Mono',monospace;font-size:14pt;margin:6pt 0}</style></head><body>` +
    `<h1>${escaparHtml(h.titulo)}</h1>` +
    `<p>${escaparHtml(h.cuenta)}<strong>${escaparHtml(correo)}</strong>${escaparHtml(h.separador)}${escaparHtml(negocio)}</p>` +
    `<p>${escaparHtml(h.texto)}</p><ul>${lista}</ul><p>${escaparHtml(h.guardar)}</p></body></html>`
  );
}

export function FlujoSegundoFactor({ correo, negocio, textoFinal = T.segundoFactor.finalPorDefecto, alTerminar, terminando = false }: PropsDelFlujo) {
  const t = T.segundoFactor;
  const [inicio, setInicio] = useState<Inicio | null>(null);
  const [codigos, setCodigos] = useState<string[] | null>(null);
  const [app, setApp] = useState('');
  const [delCorreo, setDelCorreo] = useState('');
  const [intentado, setIntentado] = useState(false);
  const [error, setError] = useState('');
  const [copiados, setCopiados] = useState(false);
  const [guardados, setGuardados] = useState(false);
  const iniciar = usarAccion(() => apiPost<{ uri?: unknown; secreto?: unknown }>('/api/auth/segundo-factor/iniciar', {}));
  const confirmar = usarAccion((cuerpo: { codigo: string; codigoCorreo: string }) =>
    apiPost<{ codigosRecuperacion?: unknown }>('/api/auth/segundo-factor/confirmar', cuerpo),
  );

  const empezar = async () => {
    setError('');
    const r = await iniciar.ejecutar();
    if (r.ok) {
      setInicio({ uri: String(r.valor?.uri ?? ''), secreto: String(r.valor?.secreto ?? '') });
      setApp('');
      setDelCorreo('');
      setIntentado(false);
    } else if (r.error) setError(r.error.mensaje);
  };

  if (codigos) {
    return (
      <div class="segundo-factor segundo-factor--codigos">
        <p class="segundo-factor__listo" role="status">
          {t.listo}
        </p>
        <section class="codigos-recuperacion" aria-labelledby="codigos-titulo">
          <h2 id="codigos-titulo">{t.codigosTitulo}</h2>
          <p>{t.codigosTexto}</p>
          <ul class="codigos-recuperacion__lista">
            {codigos.map((c) => (
              <li key={c}>{c}</li>
            ))}
          </ul>
          <div class="formulario__fila">
            <Boton
              onClick={async () => {
                try {
                  await navigator.clipboard.writeText(codigos.join('\n'));
                  setCopiados(true);
                } catch {
                  setCopiados(false);
                }
              }}
            >
              {copiados ? t.copiados : t.copiar}
            </Boton>
            <Boton onClick={() => imprimirDocumento(hojaDeCodigos(correo, negocio, codigos))}>{t.imprimir}</Boton>
          </div>
          <Casilla marcada={guardados} alCambiar={setGuardados}>
            {t.guardados}
          </Casilla>
        </section>
        <Boton clase="primario" disabled={!guardados} ocupado={terminando} textoOcupado={t.finalOcupado} onClick={() => alTerminar()}>
          {textoFinal}
        </Boton>
      </div>
    );
  }

  if (inicio) {
    const errApp = app.length !== 6 ? t.codigoAppError : '';
    const errCorreo = delCorreo.length !== 8 ? t.codigoCorreoError : '';
    const enviar = async (e: Event) => {
      e.preventDefault();
      setIntentado(true);
      if (app.length !== 6) return setError(t.faltaApp);
      if (delCorreo.length !== 8) return setError(t.faltaCorreo);
      setError('');
      const r = await confirmar.ejecutar({ codigo: app, codigoCorreo: delCorreo });
      if (r.ok) {
        const lista = Array.isArray(r.valor?.codigosRecuperacion) ? r.valor!.codigosRecuperacion.map(String) : [];
        setCodigos(lista);
      } else if (r.error) setError(r.error.mensaje);
    };
    return (
      <form class="segundo-factor segundo-factor--escanear" onSubmit={enviar} noValidate>
        <div class="segundo-factor__qr">
          <Qr texto={inicio.uri} titulo={t.qr} />
          <div>
            <p>{t.escanear}</p>
            <p>{t.noPodes}</p>
            <p class="segundo-factor__secreto">{secretoAgrupado(inicio.secreto)}</p>
          </div>
        </div>
        <div class="formulario__fila formulario__fila--campos">
          <CampoDeTexto
            etiqueta={t.codigoApp}
            valor={app}
            alCambiar={setApp}
            filtro={soloDigitos(6)}
            inputMode="numeric"
            autoComplete="one-time-code"
            maxLength={6}
            ayuda={t.codigoAppAyuda}
            error={intentado ? errApp : ''}
            mono
            autoFocus
          />
          <CampoDeTexto
            etiqueta={t.codigoCorreo}
            valor={delCorreo}
            alCambiar={setDelCorreo}
            filtro={soloDigitos(8)}
            inputMode="numeric"
            maxLength={8}
            ayuda={t.codigoCorreoAyuda(correo)}
            error={intentado ? errCorreo : ''}
            mono
          />
        </div>
        <p class="tarjeta__nota">{t.notaCorreo}</p>
        <LineaDeError>{error}</LineaDeError>
        <div class="formulario__fila">
          <Boton tipo="submit" clase="primario" ocupado={confirmar.ocupado} textoOcupado={t.confirmando}>
            {t.confirmar}
          </Boton>
          <Boton ocupado={iniciar.ocupado} textoOcupado={t.preparando} disabled={confirmar.ocupado} onClick={empezar}>
            {t.empezarDeNuevo}
          </Boton>
        </div>
        <p class="tarjeta__nota">{t.notaDeNuevo}</p>
      </form>
    );
  }

  return (
    <div class="segundo-factor segundo-factor--inicio">
      <ol class="como-sigue">
        <li>{t.paso1}</li>
        <li>{t.paso2}</li>
        <li>
          {t.paso3Antes}
          <strong>{correo}</strong>
          {t.paso3Despues}
        </li>
      </ol>
      <LineaDeError>{error}</LineaDeError>
      <Boton clase="primario" ocupado={iniciar.ocupado} textoOcupado={t.preparando} onClick={empezar}>
        {t.activar}
      </Boton>
    </div>
  );
}
