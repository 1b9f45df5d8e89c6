// The contact test, from a device's menu and from the enrollment's outcome: a PING, then the
// device read every 2 seconds for up to a minute until the order has an outcome. An order that
// could not even be sent says so, instead of promising that it waits on the phone.
import { useEffect, useState } from 'preact/hooks';

import { usarMontado } from '../../../concurrencia';
import { Boton, Dialogo } from '../../comun';
import { desenlaceDeOrden } from '../../../modelo/equipo';
import { leerDetalle, mandarOrden } from '../ordenes';
import { TarjetaDeEquipo } from '../piezas';
import { D } from '../textos';
import type { PropsDeDialogo } from '../../marco/tiposDeDialogos';

export const CADA_MS = 2000;
export const LIMITE_MS = 60_000;
export const LENTO_MS = 30_000;

// "850 ms" under a second, else "2,4 segundos".
export const tiempoDeContacto = (ms: number) => (ms < 1000 ? `${Math.round(ms)} ms` : `${(ms / 1000).toFixed(1).replace('.', ',')} segundos`);

type Estado = { tipo: 'esperando' } | { tipo: 'contesto'; ms: number } | { tipo: 'sin-respuesta' } | { tipo: 'no-salio' };

export function DialogoContacto({ equipo, cerrar, alHecho }: PropsDeDialogo) {
  const [estado, setEstado] = useState<Estado>({ tipo: 'esperando' });
  // "Probar otra vez" sends a new PING.
  const [vuelta, setVuelta] = useState(0);
  const montado = usarMontado();
  useEffect(() => {
    let vivo = true;
    let reloj: ReturnType<typeof setTimeout> | undefined;
    const inicio = Date.now();
    setEstado({ tipo: 'esperando' });
    (async () => {
      let id: string | null;
      try {
        id = (await mandarOrden(equipo.id, 'PING')).commandId;
      } catch {
        if (vivo && montado()) setEstado({ tipo: 'no-salio' });
        return;
      }
      if (!id) return vivo && setEstado({ tipo: 'no-salio' });
      const leer = async () => {
        if (!vivo) return;
        try {
          const d = await leerDetalle(equipo.id);
          if (!vivo) return;
          const r = desenlaceDeOrden(d, id!);
          if (r.estado === 'aplicada') {
            alHecho({ tipo: 'cambio', equipoId: equipo.id });
            return setEstado({ tipo: 'contesto', ms: d.equipo.contactoMs ?? Date.now() - inicio });
          }
          // Not yet in the recent log counts as still on its way: it is asked again, and only a
          // minute without an outcome says the phone did not answer.
          if (r.estado !== 'en-camino' && r.estado !== 'sin-rastro') return setEstado({ tipo: 'sin-respuesta' });
        } catch {
          // A failed read is skipped.
        }
        if (Date.now() - inicio >= LIMITE_MS) return setEstado({ tipo: 'sin-respuesta' });
        reloj = setTimeout(leer, CADA_MS);
      };
      reloj = setTimeout(leer, CADA_MS);
    })();
    return () => {
      vivo = false;
      if (reloj) clearTimeout(reloj);
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [vuelta]);
  const c = D.contacto;
  const fallo = estado.tipo === 'sin-respuesta' || estado.tipo === 'no-salio';
  return (
    <Dialogo
      titulo={c.titulo}
      alCerrar={cerrar}
      alerta={fallo}
      otros={fallo && <Boton onClick={() => setVuelta((v) => v + 1)}>{c.otraVez}</Boton>}
      cancelar={D.cerrar}
    >
      <TarjetaDeEquipo equipo={equipo} />
      {estado.tipo === 'esperando' && (
        <p role="status">
          <span class="girador" aria-hidden="true" /> {c.esperando}
        </p>
      )}
      {estado.tipo === 'contesto' && (
        <div role="status">
          <p>
            <strong>{c.contesto(tiempoDeContacto(estado.ms))}</strong>
          </p>
          <p>{estado.ms < LENTO_MS ? c.rapido : c.lento}</p>
        </div>
      )}
      {estado.tipo === 'sin-respuesta' && (
        <div role="alert">
          <p>{c.sinRespuesta}</p>
          <h3 class="dialogo__subtitulo-seccion">{c.queSignifica}</h3>
          <p>{c.queSignificaTexto}</p>
        </div>
      )}
      {estado.tipo === 'no-salio' && <p role="alert">{c.noSalio}</p>}
    </Dialogo>
  );
}
