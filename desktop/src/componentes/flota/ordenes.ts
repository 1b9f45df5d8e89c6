// The routes of the fleet, in one place: a device's detail and the commands that go to it.
import { apiGet, apiPatch, apiPost, ruta } from '../../cliente/api';
import type { ErrorApi } from '../../cliente/errores';
import { type DetalleEquipo, type TipoOrden, cuerpoDeOrden, detalleDesde } from '../../modelo/equipo';

export async function leerDetalle(equipoId: string): Promise<DetalleEquipo> {
  const r = await apiGet(ruta`/api/devices/${equipoId}`);
  const d = detalleDesde(r);
  if (!d) throw new Error('respuesta sin equipo');
  return d;
}

export async function mandarOrden(equipoId: string, tipo: TipoOrden, extras: Record<string, unknown> = {}): Promise<{ commandId: string | null }> {
  const r = await apiPost<{ commandId?: unknown } | undefined>(ruta`/api/devices/${equipoId}/commands`, cuerpoDeOrden(tipo, extras));
  return { commandId: typeof r?.commandId === 'string' || typeof r?.commandId === 'number' ? String(r.commandId) : null };
}

export const cambiarEtiqueta = (equipoId: string, etiqueta: string) => apiPatch(ruta`/api/devices/${equipoId}/etiqueta`, { etiqueta });
export const desvincular = (equipoId: string) => apiPost(ruta`/api/devices/${equipoId}/desvincular`, {});

// A failure after which the order may still have reached the server: the call timed out, or the
// connection dropped before the answer came.
export const esIncierto = (e: ErrorApi | null) => !!e && (e.codigo === 'tiempo_agotado' || e.tipo === 'sin-conexion');
// A refusal by the backend (4xx): its message says why, and nothing changed.
export const esRechazo = (e: ErrorApi | null) => !!e && e.tipo === 'rechazado';
