// The dialogs that change one thing and say how it went: the name, a notice to the phone, the
// rescue account, and unlinking a phone that will not answer again.
import type { Ref } from 'preact';
import { useEffect, useRef, useState } from 'preact/hooks';

import { apiGet } from '../../../cliente/api';
import type { ErrorApi } from '../../../cliente/errores';
import { usarAccion, usarMontado } from '../../../concurrencia';
import { Boton, Campo, CampoDeTexto, Casilla, Dialogo, LineaDeError } from '../../comun';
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
      alAceptar={aceptar}
      ocupado={guardar.ocupado}
      primerControl={campo}
      acciones={
        <>
          <Boton onClick={cerrar} disabled={guardar.ocupado}>
            {D.cancelar}
          </Boton>
          <Boton clase="primario" onClick={aceptar} disabled={!cambio} ocupado={guardar.ocupado} textoOcupado={D.nombre.guardando}>
            {D.nombre.guardar}
          </Boton>
        </>
      }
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
      <Dialogo titulo={D.aviso.exito} alCerrar={cerrar} acciones={<Boton clase="primario" onClick={cerrar}>{D.listo}</Boton>}>
        <p>{D.aviso.exitoTexto}</p>
      </Dialogo>
    );
  return (
    <Dialogo
      titulo={D.aviso.titulo}
      alCerrar={cerrar}
      alAceptar={aceptar}
      ocupado={mandar.ocupado}
      primerControl={primero}
      acciones={
        <>
          <Boton onClick={cerrar} disabled={mandar.ocupado}>
            {D.cancelar}
          </Boton>
          <Boton clase="primario" onClick={aceptar} disabled={!listo} ocupado={mandar.ocupado} textoOcupado={D.aviso.mandando}>
            {D.aviso.mandar}
          </Boton>
        </>
      }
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
  const acciones =
    paso === 'enviada' ? (
      <Boton clase="primario" onClick={cerrar}>
        {D.rescate.entendido}
      </Boton>
    ) : paso === 'sin-cuentas' ? (
      <>
        <Boton onClick={cerrar}>{D.rescate.ahoraNo}</Boton>
        <Boton
          clase="primario"
          onClick={() => {
            cerrar();
            ir({ en: 'ajustes', seccion: 'cuentas-rescate', volverA: destino });
          }}
        >
          {D.rescate.abrirAjustes}
        </Boton>
      </>
    ) : paso === 'fallo' ? (
      <>
        <Boton onClick={cerrar}>{D.cerrar}</Boton>
        <Boton clase="primario" onClick={() => setVuelta((v) => v + 1)}>
          {D.reintentar}
        </Boton>
      </>
    ) : null;
  return (
    <Dialogo titulo={D.rescate.titulo} alCerrar={cerrar} ocupado={paso === 'mandando'} alerta={paso === 'fallo'} acciones={acciones}>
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
      alAceptar={aceptar}
      ocupado={baja.ocupado}
      alerta
      acciones={
        <>
          <Boton onClick={cerrar} disabled={baja.ocupado}>
            {D.cancelar}
          </Boton>
          <Boton clase="atencion" onClick={aceptar} disabled={!tilde} ocupado={baja.ocupado} textoOcupado={D.baja.enviando}>
            {D.baja.boton}
          </Boton>
        </>
      }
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
