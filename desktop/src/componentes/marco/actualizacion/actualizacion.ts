// The program update offer as the page reads it, and the texts of its download progress.
import { numero, objeto, objetos, texto, textoO } from '../../../cliente/leer';

export interface Novedad {
  version: string;
  fecha: string;
  notas: string;
}

export interface Oferta {
  version: string;
  obligatoria: boolean;
  novedades: Novedad[];
  // Set when this program cannot install the offer itself (the system's package manager
  // installed it): the core's explanation of how the new version is installed.
  comoSeInstala?: string;
}

// Versions and notes are texts the core wrote; a number there is a fault, not a version.
const soloTexto = (v: unknown) => (typeof v === 'string' ? texto(v) : null);

// What `buscar_actualizacion` answered: null (or anything without a version) is no update.
export function leerOferta(v: unknown): Oferta | null {
  const o = objeto(v);
  const version = soloTexto(o?.version);
  if (!o || !version) return null;
  const novedades: Novedad[] = objetos(o.novedades).flatMap((x) => {
    const de = soloTexto(x.version);
    const notas = soloTexto(x.notas);
    return de && notas ? [{ version: de, fecha: textoO(x.fecha), notas }] : [];
  });
  const oferta: Oferta = { version, obligatoria: o.obligatoria === true, novedades };
  const comoSeInstala = soloTexto(o.comoSeInstala);
  if (comoSeInstala) oferta.comoSeInstala = comoSeInstala;
  return oferta;
}

export interface Progreso {
  bajado: number;
  total: number | null;
}

export function leerProgreso(v: unknown): Progreso | null {
  const o = objeto(v);
  if (!o) return null;
  const total = numero(o.total);
  return { bajado: Math.max(0, numero(o.bajado) ?? 0), total: total !== null && total > 0 ? total : null };
}

// The percentage when the total is known, else null.
export function porcentaje(p: Progreso): number | null {
  if (!p.total) return null;
  return Math.min(100, Math.floor((p.bajado / p.total) * 100));
}

// Megabytes with at most one decimal and a decimal comma: 1,5; 12; 0,3.
export function megas(bytes: number): string {
  const redondeado = Math.round((bytes / 1_048_576) * 10) / 10;
  return String(redondeado).replace('.', ',');
}

// Whether a progress event has reached the known total (the download is over: installing).
export function completo(p: Progreso): boolean {
  return p.total !== null && p.bajado >= p.total;
}
