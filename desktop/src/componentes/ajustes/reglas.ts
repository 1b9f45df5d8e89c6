// The checks and cleaning of the settings forms.
import { TEXTOS_DE_EMPRESA as TE } from './textos';

export interface Identidad {
  nombre: string;
  telefono: string;
  direccion: string;
  documentoFiscal: string;
}

export type ErroresDeIdentidad = Partial<Record<keyof Identidad, string>>;

// Inner spaces collapsed, ends trimmed.
export function colapsar(v: string): string {
  return v.replace(/\s+/gu, ' ').trim();
}

export function erroresDeIdentidad(d: Identidad): ErroresDeIdentidad {
  const e: ErroresDeIdentidad = {};
  const nombre = colapsar(d.nombre);
  if (nombre.length < 2) e.nombre = TE.sinNombre;
  else if (nombre.length > 80) e.nombre = TE.hasta80;
  if (d.telefono.trim().length > 30) e.telefono = TE.hasta30;
  if (d.direccion.trim().length > 200) e.direccion = TE.hasta200;
  if (d.documentoFiscal.trim().length > 40) e.documentoFiscal = TE.hasta40;
  return e;
}

// The changed fields only, cleaned; a cleared field goes as null.
export function cambiosDeIdentidad(antes: Identidad, ahora: Identidad): Record<string, string | null> {
  const cambios: Record<string, string | null> = {};
  const limpio = (k: keyof Identidad, v: string) => (k === 'nombre' ? colapsar(v) : v.trim());
  for (const k of ['nombre', 'telefono', 'direccion', 'documentoFiscal'] as const) {
    const a = limpio(k, antes[k]);
    const b = limpio(k, ahora[k]);
    if (a !== b) cambios[k] = b === '' ? null : b;
  }
  return cambios;
}
