// The page's only persistent data: a few local-storage records, per business. Every read
// tolerates absence and malformed content; every write ignores failures (a full or
// forbidden storage changes nothing for the operator). The records themselves, and how long each
// lives, are with their readers: the guide left half-way in modelo/guiaPendiente.ts, the
// enrollments on their way in modelo/enCamino.ts.

const HORA = 3_600_000;

export function claveDeNegocio(prefijo: string, negocioId: string | null | undefined): string {
  return `${prefijo}.${negocioId && negocioId.trim() ? negocioId : 'sin-negocio'}`;
}

export function leer(clave: string): unknown {
  try {
    const t = window.localStorage.getItem(clave);
    return t === null ? null : JSON.parse(t);
  } catch {
    return null;
  }
}

export function escribir(clave: string, valor: unknown): void {
  try {
    window.localStorage.setItem(clave, JSON.stringify(valor));
  } catch {
    // ignored on purpose
  }
}

export function borrar(clave: string): void {
  try {
    window.localStorage.removeItem(clave);
  } catch {
    // ignored on purpose
  }
}

// A record with a `cuando` (ms since epoch) that is ignored once older than `vidaMs`.
// `validar` turns the stored value into the record, or null when it is malformed.
export function leerConVida<T extends { cuando: number }>(
  clave: string,
  vidaMs: number,
  validar: (v: Record<string, unknown>) => T | null,
  ahora: number = Date.now(),
): T | null {
  const v = leer(clave);
  if (!v || typeof v !== 'object' || Array.isArray(v)) return null;
  const cuando = (v as { cuando?: unknown }).cuando;
  if (typeof cuando !== 'number' || !Number.isFinite(cuando) || ahora - cuando > vidaMs || cuando > ahora + HORA) return null;
  try {
    return validar(v as Record<string, unknown>);
  } catch {
    return null;
  }
}

// The keys of this page.
export const CLAVES = {
  altaPendiente: (negocioId: string | null | undefined) => claveDeNegocio('vantel.alta-pendiente', negocioId),
  altaEnCamino: (negocioId: string | null | undefined) => claveDeNegocio('vantel.alta-en-camino', negocioId),
  actualizacionOmitida: 'vantel.actualizacion.omitida',
} as const;

// The program version the operator chose to skip.
export function leerVersionOmitida(): string | null {
  const v = leer(CLAVES.actualizacionOmitida);
  return typeof v === 'string' && v ? v : null;
}

export function guardarVersionOmitida(version: string): void {
  escribir(CLAVES.actualizacionOmitida, version);
}
