// Sign-in: password, then (when asked) the second-factor code or the choice of business.
import { useRef, useState } from 'preact/hooks';

import { ErrorApi, mensajeParaFormulario } from '../../cliente/errores';
import { usarAccion } from '../../concurrencia';
import { entrar, type PedidoDeEntrada } from '../../sesion/llamadas';
import type { EleccionDeNegocio } from '../../sesion/normalizar';
import type { Aviso } from '../../sesion/puerta';
import { ETIQUETAS_DE_ROL, type Sesion } from '../../sesion/tipos';
import { Boton, CampoDeTexto, Enlace, LineaDeError } from '../comun';
import { codigoParaEnviar, correoValido, esCodigoDeApp, esCodigoDeRecuperacion, filtroCodigoApp, filtroCodigoRecuperacion } from './reglas';
import { Tarjeta } from './Tarjeta';
import { T } from './textos';

interface Props {
  correoInicial?: string;
  aviso?: Aviso;
  alSesion: (s: Sesion) => void;
  alOlvide: (correo: string) => void;
  alRegistrar: () => void;
}

type Paso = { en: 'clave' } | { en: 'codigo'; negocioId?: string } | { en: 'elegir'; eleccion: EleccionDeNegocio };

export function Entrar({ correoInicial = '', aviso, alSesion, alOlvide, alRegistrar }: Props) {
  const [correo, setCorreo] = useState(correoInicial);
  const [clave, setClave] = useState('');
  const [codigo, setCodigo] = useState('');
  const [recuperacion, setRecuperacion] = useState(false);
  const [intentado, setIntentado] = useState(false);
  const [paso, setPaso] = useState<Paso>({ en: 'clave' });
  const [error, setError] = useState('');
  const [eligiendo, setEligiendo] = useState<string | null>(null);
  const campoCodigo = useRef<HTMLInputElement>(null);
  const envio = usarAccion((p: PedidoDeEntrada) => entrar(p));
  const t = T.entrar;

  const errCorreo = !correo.trim() ? t.correoVacio : !correoValido(correo) ? t.correoMalo : '';
  const errClave = !clave ? t.claveVacia : '';

  const alClave = (falla: unknown) => {
    setPaso({ en: 'clave' });
    // The page empties the password, not the operator: its own check waits for the next try.
    setIntentado(false);
    setClave('');
    setCodigo('');
    setError(mensajeParaFormulario(falla, t.falloPorDefecto));
  };

  const mandar = async (p: PedidoDeEntrada, desde: Paso['en']) => {
    const r = await envio.ejecutar(p);
    if (r.ok) {
      setError('');
      if (r.valor.tipo === 'sesion') alSesion(r.valor.sesion);
      else setPaso({ en: 'elegir', eleccion: r.valor.eleccion });
      return;
    }
    if (!r.error) return;
    const e = r.error;
    if (e instanceof ErrorApi && e.codigo === 'segundo_factor') {
      if (desde === 'elegir') {
        // The business choice's pass expired: a fresh code goes with the chosen business.
        setPaso({ en: 'codigo', negocioId: p.negocioId ?? undefined });
        setCodigo('');
        setError(T.codigo.paseVencido);
        return;
      }
      if (desde === 'clave') {
        setPaso({ en: 'codigo' });
        setCodigo('');
        setError('');
        return;
      }
    }
    if (desde === 'codigo' && (e.codigo === 'segundo_factor_invalido' || e.codigo === 'demasiados_intentos')) {
      setCodigo('');
      setError(mensajeParaFormulario(e, t.falloPorDefecto));
      campoCodigo.current?.focus();
      return;
    }
    alClave(e);
  };

  if (paso.en === 'elegir') {
    const te = T.eleccion;
    return (
      <Tarjeta
        titulo={te.titulo}
        subtitulo={te.subtitulo}
        pie={
          <Enlace disabled={envio.ocupado} onClick={() => volverAClave()}>
            {T.codigo.otraCuenta}
          </Enlace>
        }
      >
        <ul class="lista-empresas">
          {paso.eleccion.negocios.map((n) => (
            <li key={n.id}>
              <button
                type="button"
                class="lista-empresas__boton"
                disabled={envio.ocupado}
                onClick={async () => {
                  setEligiendo(n.id);
                  await mandar({ correo, clave, negocioId: n.id, pase: paso.eleccion.pase }, 'elegir');
                  setEligiendo(null);
                }}
              >
                <span class="lista-empresas__nombre">{eligiendo === n.id && envio.ocupado ? t.botonOcupado : n.nombre}</span>
                <span class="lista-empresas__rol">{ETIQUETAS_DE_ROL[n.rol]}</span>
              </button>
            </li>
          ))}
        </ul>
        <LineaDeError>{error}</LineaDeError>
      </Tarjeta>
    );
  }

  function volverAClave() {
    setPaso({ en: 'clave' });
    setClave('');
    setCodigo('');
    setError('');
    setRecuperacion(false);
  }

  if (paso.en === 'codigo') {
    const tc = T.codigo;
    const listo = recuperacion ? esCodigoDeRecuperacion(codigo) : esCodigoDeApp(codigo);
    const enviar = (e: Event) => {
      e.preventDefault();
      if (!listo || envio.ocupado) return;
      void mandar({ correo, clave, codigo: codigoParaEnviar(codigo), negocioId: paso.negocioId ?? null }, 'codigo');
    };
    return (
      <Tarjeta
        titulo={tc.titulo}
        subtitulo={recuperacion ? tc.subtituloRecuperacion : tc.subtitulo}
        pie={<Enlace onClick={volverAClave}>{tc.otraCuenta}</Enlace>}
      >
        <form class="formulario" onSubmit={enviar} noValidate>
          {recuperacion ? (
            <CampoDeTexto
              key="recuperacion"
              etiqueta={tc.campoRecuperacion}
              valor={codigo}
              alCambiar={setCodigo}
              filtro={filtroCodigoRecuperacion}
              maxLength={9}
              placeholder={tc.marcadorRecuperacion}
              autoComplete="one-time-code"
              autoFocus
              mono
              entradaRef={campoCodigo}
            />
          ) : (
            <CampoDeTexto
              key="app"
              etiqueta={tc.campo}
              valor={codigo}
              alCambiar={setCodigo}
              filtro={filtroCodigoApp}
              maxLength={7}
              inputMode="numeric"
              placeholder={tc.marcador}
              autoComplete="one-time-code"
              autoFocus
              mono
              entradaRef={campoCodigo}
            />
          )}
          <LineaDeError>{error}</LineaDeError>
          <Boton tipo="submit" clase="primario" disabled={!listo} ocupado={envio.ocupado} textoOcupado={t.botonOcupado}>
            {t.boton}
          </Boton>
          <Enlace
            onClick={() => {
              setRecuperacion((r) => !r);
              setCodigo('');
              setError('');
            }}
          >
            {recuperacion ? tc.usarApp : tc.usarRecuperacion}
          </Enlace>
        </form>
      </Tarjeta>
    );
  }

  const enviar = (e: Event) => {
    e.preventDefault();
    setIntentado(true);
    if (errCorreo || errClave || envio.ocupado) return;
    void mandar({ correo, clave }, 'clave');
  };
  return (
    <Tarjeta
      titulo={t.titulo}
      subtitulo={t.subtitulo}
      aviso={aviso}
      pie={
        <>
          {t.pie} <Enlace onClick={alRegistrar}>{t.registrar}</Enlace>
        </>
      }
    >
      <form class="formulario" onSubmit={enviar} noValidate>
        <CampoDeTexto
          etiqueta={t.correo}
          valor={correo}
          alCambiar={setCorreo}
          type="email"
          autoComplete="username"
          autoFocus
          error={intentado ? errCorreo : ''}
        />
        <CampoDeTexto
          etiqueta={t.clave}
          valor={clave}
          alCambiar={setClave}
          type="password"
          autoComplete="current-password"
          error={intentado ? errClave : ''}
        />
        <LineaDeError>{error}</LineaDeError>
        <Boton tipo="submit" clase="primario" ocupado={envio.ocupado} textoOcupado={t.botonOcupado}>
          {t.boton}
        </Boton>
        <Enlace onClick={() => alOlvide(correo.trim())}>{t.olvide}</Enlace>
      </form>
    </Tarjeta>
  );
}
