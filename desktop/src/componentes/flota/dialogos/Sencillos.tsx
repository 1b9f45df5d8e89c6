// The dialogs that change one thing and say how it went: the name, a notice to the phone, the
// rescue account, and unlinking a phone that will not answer again.
import type { Ref } from 'preact';
import { useEffect, useRef, useState } from 'preact/hooks';

import { apiGet } from '../../../cliente/api';
import type { ErrorApi } from '../../../cliente/errores';
import { usarAccion, usarMontado } from '../../../concurrencia';
import { Campo, CampoDeTexto, Casilla, Dialogo, LineaDeError, type BotonCancelar, type BotonPrimario } from '../../comun';
import { usarPrograma } from '../../marco/contexto';
import { cambiarEtiqueta, desvincular, esRechazo, mandarOrden } from '../ordenes';
import { TarjetaDeEquipo } from '../piezas';
import { D } from '../textos';
import type { PropsDeDialogo } from '../../marco/tiposDeDialogos';

const mensajeO = (e: ErrorApi | null, generico: string) => (e ? (esRechazo(e) ? e.mensaje : generico) : null);

export function DialogoNombre({ equipo, cerrar, alHecho }: PropsDeDialogo) {
  const inicial = equipo.nombrePropio ? equipo.nombre : '';
  const [valor, setValor] = useState(inicial);
  const campo = useRef<HTMLInputElement>(null);
  const guardar = usarAccion((etiqueta: string) => cambiarEtiqueta(equipo.id, etiqueta));
  const limpio = valor.trim();
  const cambio = limpio !== inicial.trim();
  const aceptar = async () => {
    if (!cambio) return;
    const r = await guardar.ejecutar(limpio);
    if (r.ok) {
      alHecho({ tipo: 'nombre', equipoId: equipo.id, etiqueta: limpio || null });
      cerrar();
    }
  };
  return (
    <Dialogo
      titulo={equipo.nombrePropio ? D.nombre.titulo(equipo.nombre) : D.nombre.tituloSinNombre}
      alCerrar={cerrar}
      ocupado={guardar.ocupado}
      primerControl={campo}
      cancelar={D.cancelar}
      primario={{ texto: D.nombre.guardar, alPulsar: aceptar, deshabilitado: !cambio, textoOcupado: D.nombre.guardando }}
    >
      <p>{D.nombre.texto}</p>
      <CampoDeTexto etiqueta={D.nombre.campo} valor={valor} alCambiar={setValor} maxLength={80} placeholder={equipo.serial ?? D.nombre.marcador} entradaRef={campo} />
      {limpio === '' && equipo.serial && (
        <div class="nota-suave">
          <strong>{D.nombre.vacioTitulo}</strong>
          <div>{D.nombre.vacioTexto(equipo.serial)}</div>
        </div>
      )}
      {guardar.error && (
        <LineaDeError>
          <strong>{D.nombre.fallo}</strong> {mensajeO(guardar.error, D.nombre.falloRed)}
        </LineaDeError>
      )}
    </Dialogo>
  );
}

// The notice's title and message, for one phone or for several selected ones.
export function CamposDeAviso({ titulo, setTitulo, mensaje, setMensaje, primero }: { titulo: string; setTitulo: (t: string) => void; mensaje: string; setMensaje: (t: string) => void; primero: Ref<HTMLInputElement> }) {
  return (
    <>
      <CampoDeTexto etiqueta={D.aviso.tituloCampo} valor={titulo} alCambiar={setTitulo} maxLength={60} placeholder={D.aviso.tituloMarcador} entradaRef={primero} />
      <Campo etiqueta={D.aviso.mensaje}>
        {({ id, describedBy }) => (
          <textarea
            id={id}
            class="entrada entrada--area"
            rows={3}
            maxLength={240}
            placeholder={D.aviso.mensajeMarcador}
            value={mensaje}
            aria-describedby={describedBy}
            onInput={(e) => setMensaje(e.currentTarget.value)}
          />
        )}
      </Campo>
    </>
  );
}

export function DialogoAviso({ equipo, cerrar, alHecho }: PropsDeDialogo) {
  const [titulo, setTitulo] = useState('');
  const [mensaje, setMensaje] = useState('');
  const [enviado, setEnviado] = useState(false);
  const primero = useRef<HTMLInputElement>(null);
  const mandar = usarAccion(() => mandarOrden(equipo.id, 'AVISO', { payload: { titulo: titulo.trim(), mensaje: mensaje.trim() } }));
  const listo = titulo.trim() !== '' && mensaje.trim() !== '';
  const aceptar = async () => {
    if (!listo) return;
    if ((await mandar.ejecutar()).ok) {
      setEnviado(true);
      alHecho({ tipo: 'orden', equipoId: equipo.id });
    }
  };
  if (enviado)
    return (
      <Dialogo titulo={D.aviso.exito} alCerrar={cerrar} primario={{ texto: D.listo, alPulsar: cerrar, conIntro: false }}>
        <p>{D.aviso.exitoTexto}</p>
      </Dialogo>
    );
  return (
    <Dialogo
      titulo={D.aviso.titulo}
      alCerrar={cerrar}
      ocupado={mandar.ocupado}
      primerControl={primero}
      cancelar={D.cancelar}
      primario={{ texto: D.aviso.mandar, alPulsar: aceptar, deshabilitado: !listo, textoOcupado: D.aviso.mandando }}
    >
      <TarjetaDeEquipo equipo={equipo} />
      <p>{D.aviso.texto}</p>
      <CamposDeAviso titulo={titulo} setTitulo={setTitulo} mensaje={mensaje} setMensaje={setMensaje} primero={primero} />
      {mandar.error && (
        <LineaDeError>
          <strong>{D.aviso.fallo}</strong> {mensajeO(mandar.error, D.aviso.falloRed)}
        </LineaDeError>
      )}
    </Dialogo>
  );
}

type PasoRescate = 'mandando' | 'enviada' | 'sin-cuentas' | 'fallo';

export function DialogoRescate({ equipo, cerrar, alHecho }: PropsDeDialogo) {
  const { ir, destino } = usarPrograma();
  const [paso, setPaso] = useState<PasoRescate>('mandando');
  const [vuelta, setVuelta] = useState(0);
  const montado = usarMontado();
  useEffect(() => {
    setPaso('mandando');
    (async () => {
      try {
        const ajustes = await apiGet<{ cuentasRescate?: { numero?: unknown }[] }>('/api/negocio/ajustes');
        const numeros = (ajustes?.cuentasRescate ?? [])
          .map((c) => c?.numero)
          .filter((n): n is string | number => typeof n === 'string' || typeof n === 'number')
          .map(String);
        if (numeros.length === 0) {
          if (montado()) setPaso('sin-cuentas');
          return;
        }
        await mandarOrden(equipo.id, 'FRP_SET', { payload: { accountIds: numeros } });
        if (!montado()) return;
        setPaso('enviada');
        alHecho({ tipo: 'orden', equipoId: equipo.id });
      } catch {
        if (montado()) setPaso('fallo');
      }
    })();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [vuelta]);
  const botones: { cancelar?: BotonCancelar; primario?: BotonPrimario } =
    paso === 'enviada'
      ? { primario: { texto: D.rescate.entendido, alPulsar: cerrar, conIntro: false } }
      : paso === 'sin-cuentas'
        ? {
            cancelar: D.rescate.ahoraNo,
            primario: {
              texto: D.rescate.abrirAjustes,
              alPulsar: () => {
                cerrar();
                ir({ en: 'ajustes', seccion: 'cuentas-rescate', volverA: destino });
              },
              conIntro: false,
            },
          }
        : paso === 'fallo'
          ? { cancelar: D.cerrar, primario: { texto: D.reintentar, alPulsar: () => setVuelta((v) => v + 1), conIntro: false } }
          : {};
  return (
    <Dialogo titulo={D.rescate.titulo} alCerrar={cerrar} ocupado={paso === 'mandando'} alerta={paso === 'fallo'} {...botones}>
      <TarjetaDeEquipo equipo={equipo} />
      {paso === 'mandando' && (
        <p role="status">
          <span class="girador" aria-hidden="true" /> {D.rescate.mandando}
        </p>
      )}
      {paso === 'enviada' && D.rescate.enviada.map((t) => <p key={t}>{t}</p>)}
      {paso === 'sin-cuentas' && <p>{D.rescate.sinCuentas}</p>}
      {paso === 'fallo' && <p role="alert">{D.rescate.fallo}</p>}
    </Dialogo>
  );
}

export function DialogoBaja({ equipo, cerrar, alHecho }: PropsDeDialogo) {
  const [tilde, setTilde] = useState(false);
  const baja = usarAccion(() => desvincular(equipo.id));
  const aceptar = async () => {
    if (!tilde) return;
    if ((await baja.ejecutar()).ok) {
      alHecho({ tipo: 'cambio', equipoId: equipo.id });
      cerrar();
    }
  };
  return (
    <Dialogo
      titulo={D.baja.titulo(equipo.nombre)}
      alCerrar={cerrar}
      ocupado={baja.ocupado}
      alerta
      cancelar={D.cancelar}
      primario={{ texto: D.baja.boton, alPulsar: aceptar, deshabilitado: !tilde, textoOcupado: D.baja.enviando, peligro: true }}
    >
      <p>{D.baja.intro}</p>
      <ul class="lista-puntos">
        {D.baja.puntos.map((t) => (
          <li key={t}>{t}</li>
        ))}
      </ul>
      <Casilla marcada={tilde} alCambiar={setTilde}>
        {D.baja.tilde}
      </Casilla>
      {baja.error && (
        <LineaDeError>
          <strong>{D.baja.fallo}</strong> {mensajeO(baja.error, D.baja.falloRed)}
        </LineaDeError>
      )}
    </Dialogo>
  );
}
