// "Cuentas de rescate": the business's Google accounts that a factory-reset phone asks for.
// Connecting one runs the core's `conectar_cuenta_google` (program only); only the latest
// attempt's result counts, and "Cancelar" drops the result of the attempt it cancels.
import { useRef, useState } from 'preact/hooks';

import { apiGet, apiPut } from '../../cliente/api';
import { campos, numero, objetos, texto, textoO } from '../../cliente/leer';
import { enPrograma, invocarConTexto } from '../../cliente/comandos';
import { comoErrorApi, ErrorApi, mensajeParaFormulario } from '../../cliente/errores';
import { usarAccion, usarCarga, usarMontado } from '../../concurrencia';
import { abrirEnlace, direccionDeDescarga } from '../../enlaces';
import { fechaCorta } from '../../formato/fechas';
import { Aviso, Boton, Casilla, Cargando, EstadoError, LineaDeError } from '../comun';
import { usarPrograma } from '../marco/contexto';
import { TEXTOS_DE_RESCATE as T, textoDePropagacion } from './textosRescate';

interface CuentaDeRescate {
  numero: string;
  correo: string | null;
  conectadaEl: string | null;
}

interface Ajustes {
  cuentas: CuentaDeRescate[];
  maximo: number;
  confirmadoEl: string | null;
}

function leerAjustes(v: unknown): Ajustes {
  const o = campos(v);
  const maximo = numero(o.maximoCuentas);
  return {
    cuentas: leerCuentas(o.cuentasRescate),
    maximo: maximo !== null && maximo > 0 ? maximo : 2,
    confirmadoEl: texto(campos(o.confirmacion).confirmadoEl),
  };
}

function leerCuentas(v: unknown): CuentaDeRescate[] {
  return objetos(v).flatMap((x) => {
    const numero = texto(x.numero);
    return numero ? [{ numero, correo: texto(x.correo), conectadaEl: texto(x.conectadaEl) }] : [];
  });
}

const ranura = (i: number) =>
  i === 0 ? { titulo: T.principal, texto: T.principalTexto } : i === 1 ? { titulo: T.respaldo, texto: T.respaldoTexto } : { titulo: T.adicional(i + 1), texto: T.adicionalTexto };

export function CuentasDeRescate() {
  const p = usarPrograma();
  const carga = usarCarga(async () => leerAjustes(await apiGet('/api/negocio/ajustes')), []);
  const [entiendo, setEntiendo] = useState(false);
  const [nota, setNota] = useState<{ ok: boolean; texto: string } | null>(null);
  const [esperando, setEsperando] = useState(false);
  const [invitacion, setInvitacion] = useState(false);
  const intento = useRef(0);
  const montado = usarMontado();
  const guardar = usarAccion(async (cuentas: CuentaDeRescate[]) => {
    const r = await apiPut<{ cuentasRescate?: unknown; propagacion?: { encolados?: unknown; sinSoporte?: unknown } }>('/api/negocio/ajustes/cuentas-rescate', {
      cuentas: cuentas.map((c) => ({ numero: c.numero, correo: c.correo, conectadaEl: c.conectadaEl })),
    });
    return r ?? {};
  });
  const confirmar = usarAccion(() => apiPut<{ confirmacion?: { confirmadoEl?: unknown } }>('/api/negocio/ajustes/confirmacion-muro', {}));
  const puede = p.puede('negocio.cuentasRescate');

  if (carga.error && !carga.datos)
    return (
      <div class="seccion-ajustes">
        <h1 class="titulo-pantalla">{T.titulo}</h1>
        <EstadoError error={new ErrorApi(carga.error.tipo, { mensaje: T.falloLeer })} alReintentar={carga.recargar} />
      </div>
    );
  if (!carga.datos) return <Cargando />;
  const a = carga.datos;

  const guardarLista = async (cuentas: CuentaDeRescate[]) => {
    const r = await guardar.ejecutar(cuentas);
    if (!r.ok) {
      if (r.error) setNota({ ok: false, texto: mensajeParaFormulario(r.error, T.falloGuardar) });
      return;
    }
    const n = (x: unknown) => Math.max(0, numero(x) ?? 0);
    carga.poner({ ...a, cuentas: r.valor.cuentasRescate !== undefined ? leerCuentas(r.valor.cuentasRescate) : cuentas });
    setNota({ ok: true, texto: textoDePropagacion(n(r.valor.propagacion?.encolados), n(r.valor.propagacion?.sinSoporte)) });
  };

  const conectar = async () => {
    setNota(null);
    if (!enPrograma()) return setInvitacion(true);
    if (a.cuentas.length >= a.maximo) return setNota({ ok: false, texto: T.maximo(a.maximo) });
    const este = ++intento.current;
    setEsperando(true);
    let cuenta: CuentaDeRescate;
    try {
      const r = campos(await invocarConTexto('conectar_cuenta_google'));
      cuenta = { numero: textoO(r.numero), correo: texto(r.correo), conectadaEl: null };
    } catch (e) {
      if (este === intento.current && montado()) {
        setEsperando(false);
        setNota({ ok: false, texto: comoErrorApi(e).mensaje });
      }
      return;
    }
    // A later attempt, or "Cancelar", took this one's place.
    if (este !== intento.current || !montado()) return;
    setEsperando(false);
    const repetida = a.cuentas.find((c) => c.numero === cuenta.numero);
    if (repetida) return setNota({ ok: false, texto: T.repetida(repetida.correo ?? cuenta.correo ?? cuenta.numero) });
    if (a.cuentas.length === 0 && !a.confirmadoEl) {
      const c = await confirmar.ejecutar();
      if (!c.ok) {
        if (c.error) setNota({ ok: false, texto: mensajeParaFormulario(c.error, T.falloGuardar) });
        return;
      }
      const cuando = c.valor?.confirmacion?.confirmadoEl;
      a.confirmadoEl = typeof cuando === 'string' ? cuando : new Date().toISOString();
    }
    await guardarLista([...a.cuentas, cuenta]);
  };
  const cancelar = () => {
    intento.current++;
    setEsperando(false);
  };

  const hayCasilla = puede && a.cuentas.length === 0 && !a.confirmadoEl;
  const listoParaConectar = !hayCasilla || entiendo;
  const ocupado = guardar.ocupado || confirmar.ocupado;
  const ranuras = a.cuentas.length + (puede && a.cuentas.length < a.maximo ? 1 : 0);

  return (
    <div class="seccion-ajustes">
      <h1 class="titulo-pantalla">{T.titulo}</h1>
      <p class="seccion-ajustes__texto">{T.texto}</p>
      {!puede && <Aviso tono="informativa">{T.sinPermiso}</Aviso>}
      {hayCasilla && (
        <Casilla marcada={entiendo} alCambiar={setEntiendo}>
          {T.entiendoQue}
          <strong>{T.entiendoNegrita}</strong>
          {T.entiendoCola}
        </Casilla>
      )}
      {Array.from({ length: ranuras }, (_, i) => {
        const r = ranura(i);
        const c = a.cuentas[i];
        return (
          <div class="bloque-ajustes" data-ranura={i + 1} key={i}>
            <h2 class="bloque-ajustes__titulo">{r.titulo}</h2>
            <p class="bloque-ajustes__texto">{r.texto}</p>
            {c ? (
              <div class="fila-cabeza">
                <div>
                  <strong>{c.correo || T.cuentaDeGoogle}</strong>
                  {c.conectadaEl && <div class="bloque-ajustes__nota">{T.conectadaEl(fechaCorta(c.conectadaEl))}</div>}
                </div>
                {puede &&
                  (a.cuentas.length > 1 ? (
                    <Boton disabled={ocupado} onClick={() => void guardarLista(a.cuentas.filter((x) => x.numero !== c.numero))}>
                      {T.quitar}
                    </Boton>
                  ) : (
                    <span class="bloque-ajustes__nota">{T.noSeQuita}</span>
                  ))}
              </div>
            ) : esperando ? (
              <div class="fila-cabeza">
                <span role="status">{T.esperando}</span>
                <Boton onClick={cancelar}>{T.cancelar}</Boton>
              </div>
            ) : (
              <div class="fila-cabeza">
                {!listoParaConectar ? <span class="bloque-ajustes__nota">{T.marcaLaCasilla}</span> : <span />}
                <Boton clase="primario" disabled={!listoParaConectar} ocupado={ocupado} onClick={() => void conectar()}>
                  {T.conectar}
                </Boton>
              </div>
            )}
          </div>
        );
      })}
      {invitacion && (
        <Aviso tono="informativa">
          {T.soloPrograma}{' '}
          <Boton clase="texto" onClick={() => abrirEnlace(direccionDeDescarga(null))}>
            {T.descargar}
          </Boton>
        </Aviso>
      )}
      {nota && (nota.ok ? <p role="status" class="bloque-ajustes__resultado">{nota.texto}</p> : <LineaDeError>{nota.texto}</LineaDeError>)}
      {a.cuentas.length === 1 && (
        <div class="bloque-ajustes" data-bloque="resumen">
          <p class="bloque-ajustes__texto">
            {T.unaSola}
            <strong>{T.unaSolaNegrita}</strong>
            {T.unaSolaCola}
          </p>
          <p class="bloque-ajustes__texto">{T.porEso}</p>
        </div>
      )}
      {a.cuentas.length >= 2 && a.confirmadoEl && (
        <p class="bloque-ajustes__texto" data-bloque="resumen">
          {(a.cuentas.length === 2 ? T.lasDos : T.hayN(a.cuentas.length)) + T.aceptada(fechaCorta(a.confirmadoEl)) + (a.cuentas.length > 2 ? T.deMas : '')}
        </p>
      )}
    </div>
  );
}
