// The readers of what the backend (and the core) send as JSON: every screen and record reads its
// replies through these, so a field means the same everywhere. A reader never throws; what is
// not of its kind reads as absent (null), and the caller picks the default it shows.
//
// The one rule for text: a string is read trimmed, and a text that is empty after trimming is
// absent, the same as a missing field or a null. A finite number where text is expected reads
// as its decimal text (ids and codes sometimes come as numbers). Nothing else is text.

export type Objeto = Record<string, unknown>;

// A JSON object (not a list), or null.
export function objeto(v: unknown): Objeto | null {
  return v !== null && typeof v === 'object' && !Array.isArray(v) ? (v as Objeto) : null;
}

// The fields of an object; anything else reads as an object without fields.
export function campos(v: unknown): Objeto {
  return objeto(v) ?? {};
}

// Text by the rule above, or null.
export function texto(v: unknown): string | null {
  if (typeof v === 'string') {
    const t = v.trim();
    return t === '' ? null : t;
  }
  return typeof v === 'number' && Number.isFinite(v) ? String(v) : null;
}

// Text by the rule above, with a default for absent text ('' unless told).
export function textoO(v: unknown, porDefecto = ''): string {
  return texto(v) ?? porDefecto;
}

// A finite number, or null (a numeric text is not a number: the backend sends numbers as such).
export function numero(v: unknown): number | null {
  return typeof v === 'number' && Number.isFinite(v) ? v : null;
}

export function booleano(v: unknown): boolean | null {
  return typeof v === 'boolean' ? v : null;
}

// A JSON list, or an empty one.
export function lista(v: unknown): unknown[] {
  return Array.isArray(v) ? v : [];
}

// The objects of a list, others left out.
export function objetos(v: unknown): Objeto[] {
  return lista(v).flatMap((x): Objeto[] => {
    const o = objeto(x);
    return o ? [o] : [];
  });
}

// The texts of a list by the text rule, absent ones left out, each once, in order.
export function textos(v: unknown): string[] {
  return [...new Set(lista(v).flatMap((x) => texto(x) ?? []))];
}

// A list reply: routes answer a bare list or `{ items: [...] }` (paged ones add a cursor).
export function items<T = unknown>(v: unknown): T[] {
  return (Array.isArray(v) ? v : lista(objeto(v)?.items)) as T[];
}

const DIA = /^\d{4}-\d{2}-\d{2}$/;

// A calendar day `YYYY-MM-DD` that exists (no 2026-02-30), or null.
export function diaDeCalendario(v: unknown): string | null {
  const t = texto(v);
  if (t === null || !DIA.test(t)) return null;
  const [a, m, d] = t.split('-').map(Number);
  const f = new Date(Date.UTC(a, m - 1, d));
  return f.getUTCFullYear() === a && f.getUTCMonth() === m - 1 && f.getUTCDate() === d ? t : null;
}

// A moment, as the ISO text the backend sent (a day or a date and time), or null when it does not read as one.
export function fecha(v: unknown): string | null {
  const t = typeof v === 'string' ? texto(v) : null;
  return t !== null && diaDeCalendario(t.slice(0, 10)) !== null && Number.isFinite(Date.parse(t)) ? t : null;
}
