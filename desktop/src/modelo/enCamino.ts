// The enrollments still on their way (`vantel.alta-en-camino.<business>`): one entry per
// enrollment, so a second run that times out never hides the first one. Each entry lives 48
// hours; the record of an older program (a single entry) still reads.
import { borrar, CLAVES, escribir, leerConVida } from '../almacen';

export const VIDA_ALTA_EN_CAMINO_MS = 48 * 3_600_000;

export interface EnCamino {
  altaId: string;
  etiqueta: string;
  serial: string;
  cuando: number;
  vencida?: boolean;
  rechazo?: string;
}

function leerEntrada(v: unknown): EnCamino | null {
  if (!v || typeof v !== 'object') return null;
  const e = v as Record<string, unknown>;
  if (typeof e.altaId !== 'string' || !e.altaId || typeof e.serial !== 'string' || typeof e.cuando !== 'number') return null;
  return {
    altaId: e.altaId,
    etiqueta: typeof e.etiqueta === 'string' ? e.etiqueta : '',
    serial: e.serial,
    cuando: e.cuando,
    ...(e.vencida === true ? { vencida: true } : {}),
    ...(typeof e.rechazo === 'string' ? { rechazo: e.rechazo } : {}),
  };
}

export function altasEnCamino(negocioId: string | null | undefined, ahora = Date.now()): EnCamino[] {
  const todo = leerConVida(
    CLAVES.altaEnCamino(negocioId),
    VIDA_ALTA_EN_CAMINO_MS,
    (v) => {
      const lista = Array.isArray(v.altas) ? v.altas : [v];
      return { altas: lista.map(leerEntrada).filter((e): e is EnCamino => e !== null), cuando: v.cuando as number };
    },
    ahora,
  );
  return (todo?.altas ?? []).filter((e) => ahora - e.cuando < VIDA_ALTA_EN_CAMINO_MS);
}

function guardar(negocioId: string | null | undefined, altas: EnCamino[]): void {
  if (!altas.length) {
    borrar(CLAVES.altaEnCamino(negocioId));
    return;
  }
  // The record's own time is its newest entry's, so the whole record lives as long as that one.
  escribir(CLAVES.altaEnCamino(negocioId), { altas, cuando: Math.max(...altas.map((a) => a.cuando)) });
}

export function sumarAltaEnCamino(negocioId: string | null | undefined, e: Omit<EnCamino, 'cuando'>, ahora = Date.now()): void {
  const otras = altasEnCamino(negocioId, ahora).filter((a) => a.altaId !== e.altaId);
  guardar(negocioId, [...otras, { ...e, cuando: ahora }]);
}

export function cambiarAltaEnCamino(negocioId: string | null | undefined, altaId: string, cambio: Partial<EnCamino>): void {
  guardar(
    negocioId,
    altasEnCamino(negocioId).map((a) => (a.altaId === altaId ? { ...a, ...cambio } : a)),
  );
}

export function quitarAltaEnCamino(negocioId: string | null | undefined, altaId: string): void {
  guardar(
    negocioId,
    altasEnCamino(negocioId).filter((a) => a.altaId !== altaId),
  );
}

// The newest enrollment on its way (the record holds one entry per enrollment).
export function altaEnCamino(negocioId: string | null | undefined, ahora = Date.now()): EnCamino | null {
  return altasEnCamino(negocioId, ahora).at(-1) ?? null;
}

// A resumed enrollment of this phone replaces the ones of it that were on their way.
export function olvidarAltaEnCamino(negocioId: string | null | undefined, serial: string): void {
  for (const r of altasEnCamino(negocioId)) if (r.serial === serial && !r.vencida && !r.rechazo) quitarAltaEnCamino(negocioId, r.altaId);
}
