// The page's only persistent data: a few local-storage records, per business. Every read
// tolerates absence and malformed content; every write ignores failures (a full or
// forbidden storage changes nothing for the operator).

const HORA = 3_600_000;

export const VIDA_ALTA_PENDIENTE_MS = 36 * HORA;
export const VIDA_ALTA_EN_CAMINO_MS = 48 * HORA;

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

// The enrollment guide left half-way (ignored after 36 hours).
export interface AltaPendiente {
  telefono: Record<string, unknown>;
  etiqueta: string;
  paso: number;
  cuando: number;
  // The enrollment data of the person-and-receipt form, when it was filled.
  alta?: Record<string, unknown>;
}

// An enrollment whose phone has not registered yet (ignored after 48 hours).
export interface AltaEnCamino {
  altaId: string;
  etiqueta: string;
  serial: string;
  cuando: number;
  vencida?: true;
  rechazo?: string;
}

const esObjeto = (v: unknown): v is Record<string, unknown> => v !== null && typeof v === 'object' && !Array.isArray(v);

// The consent record of an enrollment: version, the business's date and four booleans.
function consentimientoValido(v: unknown): boolean {
  if (!esObjeto(v)) return false;
  return (
    typeof v.version === 'string' &&
    typeof v.fecha === 'string' &&
    /^\d{4}-\d{2}-\d{2}$/.test(v.fecha) &&
    ['administracion', 'usoApps', 'ubicacion', 'alojamientoFuera'].every((k) => typeof v[k] === 'boolean')
  );
}

export function leerAltaPendiente(negocioId: string | null | undefined, ahora: number = Date.now()): AltaPendiente | null {
  return leerConVida(
    CLAVES.altaPendiente(negocioId),
    VIDA_ALTA_PENDIENTE_MS,
    (v) => {
      if (!esObjeto(v.telefono) || typeof v.etiqueta !== 'string') return null;
      if (typeof v.paso !== 'number' || !Number.isInteger(v.paso) || v.paso < 0) return null;
      const r: AltaPendiente = { telefono: v.telefono, etiqueta: v.etiqueta, paso: v.paso, cuando: v.cuando as number };
      // Enrollment data with a malformed consent record is dropped; the guide itself is kept.
      if (esObjeto(v.alta) && consentimientoValido(v.alta.consentimiento)) r.alta = v.alta;
      return r;
    },
    ahora,
  );
}

export function guardarAltaPendiente(negocioId: string | null | undefined, registro: AltaPendiente): void {
  escribir(CLAVES.altaPendiente(negocioId), registro);
}

export function borrarAltaPendiente(negocioId: string | null | undefined): void {
  borrar(CLAVES.altaPendiente(negocioId));
}

export function leerAltaEnCamino(negocioId: string | null | undefined, ahora: number = Date.now()): AltaEnCamino | null {
  return leerConVida(
    CLAVES.altaEnCamino(negocioId),
    VIDA_ALTA_EN_CAMINO_MS,
    (v) => {
      if (typeof v.altaId !== 'string' || typeof v.etiqueta !== 'string' || typeof v.serial !== 'string') return null;
      const r: AltaEnCamino = { altaId: v.altaId, etiqueta: v.etiqueta, serial: v.serial, cuando: v.cuando as number };
      if (v.vencida === true) r.vencida = true;
      if (typeof v.rechazo === 'string') r.rechazo = v.rechazo;
      return r;
    },
    ahora,
  );
}

export function guardarAltaEnCamino(negocioId: string | null | undefined, registro: AltaEnCamino): void {
  escribir(CLAVES.altaEnCamino(negocioId), registro);
}

export function borrarAltaEnCamino(negocioId: string | null | undefined): void {
  borrar(CLAVES.altaEnCamino(negocioId));
}

// The program version the operator chose to skip.
export function leerVersionOmitida(): string | null {
  const v = leer(CLAVES.actualizacionOmitida);
  return typeof v === 'string' && v ? v : null;
}

export function guardarVersionOmitida(version: string): void {
  escribir(CLAVES.actualizacionOmitida, version);
}
