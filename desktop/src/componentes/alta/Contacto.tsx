// The contact test: a PING to the device, then its outcome read every 2 seconds for a minute.
import { useEffect, useState } from 'preact/hooks';

import { apiGet, apiPost, ruta } from '../../cliente/api';
import { usarMontado } from '../../concurrencia';
import { Boton, Dialogo } from '../comun';
import { usarPrograma } from '../marco/contexto';
import { type EquipoDeLista, nombreDeEquipo } from './corrida';
import { CONTACTO } from './textos';

export const CADA_MS = 2_000;
export const MINUTO_MS = 60_000;
const DESENLACES = new Set(['APPLIED', 'FAILED', 'EXPIRED', 'SUPERSEDED']);

type Estado = { paso: 'esperando' } | { paso: 'contesto'; ms: number } | { paso: 'sin-respuesta' } | { paso: 'no-salio' };

// "850 ms" under a second, else "2,4 segundos".
export function tiempoDeRespuesta(ms: number): string {
  if (ms < 1000) return `${Math.round(ms)} ms`;
  return `${(ms / 1000).toFixed(1).replace('.', ',')} segundos`;
}

// What the device's detail says of one command: still pending, its outcome, or gone (failed).
export function desenlaceDeOrden(detalle: unknown, comandoId: string): 'pendiente' | 'APPLIED' | 'fallo' {
  const d = (detalle && typeof detalle === 'object' ? detalle : {}) as Record<string, unknown>;
  const pendientes = Array.isArray(d.pendingCommands) ? d.pendingCommands : [];
  if (pendientes.some((c) => (c as { id?: unknown })?.id === comandoId)) return 'pendiente';
  const auditoria = Array.isArray(d.lastAudit) ? d.lastAudit : [];
  const e = auditoria.find((a) => {
    const x = a as { commandId?: unknown; event?: unknown };
    return x?.commandId === comandoId && typeof x.event === 'string' && DESENLACES.has(x.event);
  }) as { event: string } | undefined;
  return e?.event === 'APPLIED' ? 'APPLIED' : 'fallo';
}

export function DialogoContacto({ equipo, alCerrar }: { equipo: EquipoDeLista; alCerrar: () => void }) {
  const { refrescar } = usarPrograma();
  const montado = usarMontado();
  const [estado, ponerEstado] = useState<Estado>({ paso: 'esperando' });
  const [vuelta, ponerVuelta] = useState(0);

  useEffect(() => {
    let vivo = true;
    const seguir = () => vivo && montado();
    void (async () => {
      ponerEstado({ paso: 'esperando' });
      const inicio = Date.now();
      let comandoId = '';
      try {
        const r = (await apiPost(ruta`/api/devices/${equipo.id}/commands`, { type: 'PING', reason: CONTACTO.motivo })) as { commandId?: unknown; id?: unknown } | null;
        // The command's id comes as `commandId` (older replies: `id`).
        const id = r?.commandId ?? r?.id;
        comandoId = typeof id === 'string' ? id : '';
      } catch {
        comandoId = '';
      }
      if (!seguir()) return;
      if (!comandoId) {
        ponerEstado({ paso: 'no-salio' });
        return;
      }
      while (seguir() && Date.now() - inicio < MINUTO_MS) {
        await new Promise((r) => setTimeout(r, CADA_MS));
        if (!seguir()) return;
        let detalle: unknown;
        try {
          detalle = await apiGet(ruta`/api/devices/${equipo.id}`);
        } catch {
          continue;
        }
        const d = desenlaceDeOrden(detalle, comandoId);
        if (d === 'pendiente') continue;
        if (d === 'APPLIED') {
          refrescar();
          const contacto = (detalle as { contactoMs?: unknown }).contactoMs;
          ponerEstado({ paso: 'contesto', ms: typeof contacto === 'number' && contacto > 0 ? contacto : Date.now() - inicio });
        } else ponerEstado({ paso: 'sin-respuesta' });
        return;
      }
      if (seguir()) ponerEstado({ paso: 'sin-respuesta' });
    })();
    return () => {
      vivo = false;
    };
  }, [vuelta]);

  return (
    <Dialogo
      titulo={CONTACTO.titulo}
      alCerrar={alCerrar}
      acciones={
        <>
          {(estado.paso === 'sin-respuesta' || estado.paso === 'no-salio') && <Boton onClick={() => ponerVuelta((v) => v + 1)}>{CONTACTO.otraVez}</Boton>}
          <Boton clase="primario" onClick={alCerrar}>
            {CONTACTO.cerrar}
          </Boton>
        </>
      }
    >
      <div class="alta-tarjeta">
        <strong>{nombreDeEquipo(equipo)}</strong>
        <span>{[equipo.manufacturer, equipo.model].filter(Boolean).join(' ')}</span>
      </div>
      <div role="status" aria-live="polite">
        {estado.paso === 'esperando' && <p>{CONTACTO.esperando}</p>}
        {estado.paso === 'contesto' && (
          <>
            <p class="alta-tiempo">{tiempoDeRespuesta(estado.ms)}</p>
            <p>{estado.ms < 30_000 ? CONTACTO.rapido : CONTACTO.lento}</p>
          </>
        )}
        {estado.paso === 'sin-respuesta' && (
          <>
            <p>{CONTACTO.sinRespuesta}</p>
            <h3>{CONTACTO.queSignifica}</h3>
            <p>{CONTACTO.noSePerdio}</p>
          </>
        )}
        {estado.paso === 'no-salio' && <p>{CONTACTO.noSalio}</p>}
      </div>
    </Dialogo>
  );
}
