// Lock and unlock: the confirmation, and the failure dialog that says what state the phone is in.
// After a time-out or a dropped connection the order may have gone, so the dialog looks at the
// device's pending orders before it offers a retry.
import { useEffect, useState } from 'preact/hooks';

import type { ErrorApi } from '../../../cliente/errores';
import { usarAccion } from '../../../concurrencia';
import { Dialogo } from '../../comun';
import type { Equipo } from '../../../modelo/equipo';
import { esIncierto, esRechazo, leerDetalle, mandarOrden } from '../ordenes';
import { TarjetaDeEquipo } from '../piezas';
import { D } from '../textos';
import { ganchos } from '../../marco/ganchos';
import type { PropsDeDialogo } from '../../marco/tiposDeDialogos';

type Revision = 'revisando' | 'en-camino' | 'no-esta' | 'no-se-sabe';

export function DialogoBloqueo({ equipo, cerrar, alHecho }: PropsDeDialogo) {
  const bloquear = equipo.estadoDeseado !== 'restringido';
  // While it (or its failure) is open, a phone plugged in does not pop its dialog over it.
  useEffect(() => {
    ganchos.dialogoDeBloqueo?.(true);
    return () => ganchos.dialogoDeBloqueo?.(false);
  }, []);
  const [fallo, setFallo] = useState<ErrorApi | null>(null);
  const orden = usarAccion(() => mandarOrden(equipo.id, bloquear ? 'LOCK' : 'UNLOCK'));

  const confirmar = async () => {
    const r = await orden.ejecutar();
    if (r.ok) {
      alHecho({ tipo: 'bloqueo', equipoId: equipo.id, estadoDeseado: bloquear ? 'restringido' : 'activo' });
      cerrar();
    } else if (r.error) {
      setFallo(r.error);
    }
  };

  if (fallo) return <FalloDeBloqueo equipo={equipo} bloquear={bloquear} error={fallo} cerrar={cerrar} reintentar={() => setFallo(null)} alHecho={alHecho} />;

  const textos = bloquear ? D.bloqueo.bloquear : D.bloqueo.desbloquear;
  return (
    <Dialogo
      titulo={D.bloqueo.titulo(bloquear, equipo.nombre)}
      alCerrar={cerrar}
      ocupado={orden.ocupado}
      clase="dialogo-bloqueo"
      cancelar={D.cancelar}
      primario={{ texto: D.bloqueo.boton(bloquear), alPulsar: confirmar, textoOcupado: D.bloqueo.enviando, peligro: bloquear }}
    >
      <TarjetaDeEquipo equipo={equipo} />
      {textos.map((t) => (
        <p key={t}>{t}</p>
      ))}
    </Dialogo>
  );
}

function FalloDeBloqueo({ equipo, bloquear, error, cerrar, reintentar, alHecho }: { equipo: Equipo; bloquear: boolean; error: ErrorApi; cerrar: () => void; reintentar: () => void; alHecho: PropsDeDialogo['alHecho'] }) {
  const incierto = esIncierto(error);
  const [revision, setRevision] = useState<Revision | null>(incierto ? 'revisando' : null);
  const buscado = bloquear ? 'restringido' : 'activo';

  useEffect(() => {
    if (!incierto) return;
    let vivo = true;
    leerDetalle(equipo.id)
      .then((d) => {
        if (!vivo) return;
        const pendiente = d.pendingCommands.some((o) => o.type === (bloquear ? 'LOCK' : 'UNLOCK'));
        const llego = pendiente || d.equipo.estadoDeseado === buscado;
        setRevision(llego ? 'en-camino' : 'no-esta');
        if (llego) alHecho({ tipo: 'bloqueo', equipoId: equipo.id, estadoDeseado: buscado });
      })
      .catch(() => vivo && setRevision('no-se-sabe'));
    return () => {
      vivo = false;
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const rechazo = esRechazo(error);
  const sigue = equipo.estadoDeseado === 'restringido' ? 'Bloqueado' : 'Activo';
  const ofreceReintento = !incierto || revision === 'no-esta' || revision === 'no-se-sabe';
  return (
    <Dialogo
      titulo={D.bloqueo.fallo(bloquear)}
      alCerrar={cerrar}
      alerta
      clase="dialogo-bloqueo-fallo"
      cancelar={D.cerrar}
      primario={ofreceReintento ? { texto: D.reintentar, alPulsar: reintentar, conIntro: false } : undefined}
    >
      <p>{rechazo ? error.mensaje : incierto ? D.bloqueo.incierto : D.bloqueo.sinMandar}</p>
      <h3 class="dialogo__subtitulo-seccion">{D.bloqueo.estadoActual}</h3>
      {incierto ? (
        <p role="status">
          {revision === 'revisando'
            ? D.bloqueo.revisando
            : revision === 'en-camino'
              ? D.bloqueo.enCamino
              : revision === 'no-esta'
                ? D.bloqueo.noEsta
                : D.bloqueo.noSeSabe}
        </p>
      ) : (
        <p>
          {D.bloqueo.sigue}
          <strong>{sigue}</strong>
          {D.bloqueo.nadaCambio}
          {!rechazo && D.bloqueo.reintentarLuego}
        </p>
      )}
    </Dialogo>
  );
}
