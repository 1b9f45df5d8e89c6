// Dates and times as the operator reads them, in the business's own time zone.
import type { Negocio } from '../sesion/tipos';
import { perfilDePais } from './paises';

const MINUTO = 60_000;
const HORA = 60 * MINUTO;
const DIA = 24 * HORA;

function comoFecha(v: string | number | Date | null | undefined): Date | null {
  if (v === null || v === undefined || v === '') return null;
  const d = v instanceof Date ? v : new Date(v);
  return Number.isNaN(d.getTime()) ? null : d;
}

// "nunca", "recién", "hace 5 min", "hace 1 hora", "hace 3 horas", "hace 2 días".
export function tiempoRelativo(cuando: string | number | Date | null | undefined, ahora: number = Date.now()): string {
  const d = comoFecha(cuando);
  if (!d) return 'nunca';
  const pasado = Math.max(0, ahora - d.getTime());
  if (pasado < MINUTO) return 'recién';
  if (pasado < HORA) return `hace ${Math.floor(pasado / MINUTO)} min`;
  if (pasado < DIA) {
    const h = Math.floor(pasado / HORA);
    return `hace ${h} ${h === 1 ? 'hora' : 'horas'}`;
  }
  const n = Math.floor(pasado / DIA);
  return `hace ${n} ${n === 1 ? 'día' : 'días'}`;
}

// Formatters are costly to build and a list shows many dates: one per zone and shape.
const formateadores = new Map<string, Intl.DateTimeFormat>();

function formateador(zona: string | undefined, opciones: Intl.DateTimeFormatOptions): Intl.DateTimeFormat {
  const clave = `${zona ?? ''}|${JSON.stringify(opciones)}`;
  let f = formateadores.get(clave);
  if (!f) {
    try {
      f = new Intl.DateTimeFormat('en-GB', { ...opciones, timeZone: zona, hourCycle: 'h23' });
    } catch {
      f = new Intl.DateTimeFormat('en-GB', { ...opciones, hourCycle: 'h23' });
    }
    formateadores.set(clave, f);
  }
  return f;
}

function partes(d: Date, zona: string | undefined, opciones: Intl.DateTimeFormatOptions): Record<string, string> {
  const r: Record<string, string> = {};
  for (const p of formateador(zona, opciones).formatToParts(d)) r[p.type] = p.value;
  return r;
}

// "14:05" (24-hour).
export function horaMinutos(cuando: string | number | Date | null | undefined, zona?: string): string {
  const d = comoFecha(cuando);
  if (!d) return '';
  const p = partes(d, zona, { hour: '2-digit', minute: '2-digit' });
  return `${p.hour}:${p.minute}`;
}

// "20/12/2026".
export function fechaCorta(cuando: string | number | Date | null | undefined, zona?: string): string {
  const d = comoFecha(cuando);
  if (!d) return '';
  if (typeof cuando === 'string' && /^\d{4}-\d{2}-\d{2}$/.test(cuando)) {
    const [a, m, dd] = cuando.split('-');
    return `${dd}/${m}/${a}`;
  }
  const p = partes(d, zona, { day: '2-digit', month: '2-digit', year: 'numeric' });
  return `${p.day}/${p.month}/${p.year}`;
}

// "20/12/2026 14:05".
export function fechaYHora(cuando: string | number | Date | null | undefined, zona?: string): string {
  const d = comoFecha(cuando);
  if (!d) return '';
  return `${fechaCorta(d, zona)} ${horaMinutos(d, zona)}`;
}

// YYYY-MM-DD of an instant in a time zone.
export function diaEnZona(cuando: Date | number, zona: string): string {
  const p = partes(new Date(cuando), zona, { day: '2-digit', month: '2-digit', year: 'numeric' });
  return `${p.year}-${p.month}-${p.day}`;
}

const SOLO_DIA = /^\d{4}-\d{2}-\d{2}$/;

// The business's time zone: its own, else its country's.
export const zonaDelNegocio = (negocio: Pick<Negocio, 'pais' | 'zonaHoraria'> | null): string => negocio?.zonaHoraria || perfilDePais(negocio?.pais).zonaHoraria;

// The business's current date: the backend's `hoy`, else today in the business's time zone.
export function hoyDelNegocio(negocio: Pick<Negocio, 'hoy' | 'pais' | 'zonaHoraria'> | null, ahora: number = Date.now()): string {
  if (negocio?.hoy && SOLO_DIA.test(negocio.hoy)) return negocio.hoy;
  return diaEnZona(ahora, zonaDelNegocio(negocio));
}

// The business's date (YYYY-MM-DD) of an instant the backend sent, to compare with its `hoy`: an
// instant's UTC date is the day before or after for part of every day. A bare date stays as it
// is; what is not a date gives null.
export function diaDelNegocio(cuando: string, negocio: Pick<Negocio, 'pais' | 'zonaHoraria'> | null): string | null {
  if (SOLO_DIA.test(cuando)) return cuando;
  const d = comoFecha(cuando);
  return d ? diaEnZona(d, zonaDelNegocio(negocio)) : null;
}

// A date as typed in a date field: "5/12/2026", "05-12-2026", "05.12.2026", or "2026-12-05"
// (pasted from elsewhere), as YYYY-MM-DD; '' for an empty field; null while it is not a whole,
// real day. Day first always: the machine's locale has no say in it.
export function fechaEscrita(texto: string): string | null {
  const t = texto.trim();
  if (!t) return '';
  let a: number, m: number, d: number;
  const iso = /^(\d{4})-(\d{1,2})-(\d{1,2})$/.exec(t);
  const nuestro = /^(\d{1,2})[/.-](\d{1,2})[/.-](\d{4})$/.exec(t);
  if (iso) [a, m, d] = [Number(iso[1]), Number(iso[2]), Number(iso[3])];
  else if (nuestro) [d, m, a] = [Number(nuestro[1]), Number(nuestro[2]), Number(nuestro[3])];
  else return null;
  const dia = new Date(Date.UTC(a, m - 1, d));
  if (a < 1000 || dia.getUTCFullYear() !== a || dia.getUTCMonth() !== m - 1 || dia.getUTCDate() !== d) return null;
  return `${String(a).padStart(4, '0')}-${String(m).padStart(2, '0')}-${String(d).padStart(2, '0')}`;
}

// What a date field shows while the operator types: the slashes come by themselves when a
// day or month is full ("0512" → "05/12", "05122026" → "05/12/2026"), typed ones are kept
// ("5/12/2026"), and a full year takes no more. Other separators are left alone.
export function mascaraDeFecha(texto: string): string {
  if (!/^[\d/]*$/.test(texto)) return texto;
  const largos = [2, 2, 4];
  let parte = 0;
  let largo = 0;
  let visto = '';
  for (const c of texto) {
    if (c === '/') {
      if (largo > 0 && parte < 2) {
        visto += '/';
        parte++;
        largo = 0;
      }
      continue;
    }
    if (largo === largos[parte]) {
      if (parte === 2) break;
      visto += '/';
      parte++;
      largo = 0;
    }
    visto += c;
    largo++;
  }
  return visto;
}
