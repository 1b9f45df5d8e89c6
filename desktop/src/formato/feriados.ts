// Public holidays, all in this one place: each country's fixed dates, Holy Thursday and Good
// Friday (from Easter), and the holiday list the backend sends. Schedules, the usage rules and
// the privacy deadlines read them from here.
import { diaDeCalendario, objetos, textoO } from '../cliente/leer';
import { sumarDias } from './duraciones';
import { perfilDePais } from './paises';

// Fixed public holidays of each country, MM-DD.
const FIJOS: Readonly<Record<string, readonly string[]>> = {
  HN: ['01-01', '04-14', '05-01', '09-15', '10-03', '10-12', '10-21', '12-25'],
  SV: ['01-01', '05-01', '05-10', '06-17', '08-06', '09-15', '11-02', '12-25'],
  GT: ['01-01', '05-01', '06-30', '09-15', '10-20', '11-01', '12-25'],
  NI: ['01-01', '05-01', '07-19', '09-14', '09-15', '12-08', '12-25'],
  CR: ['01-01', '04-11', '05-01', '07-25', '08-02', '08-15', '08-31', '09-15', '12-01', '12-25'],
};

// The fixed holidays of a country code (an unknown one reads as the default country, as its profile does).
export function feriadosFijos(pais: string | null | undefined): readonly string[] {
  return FIJOS[perfilDePais(pais).codigo] ?? [];
}

// Easter Sunday by the anonymous Gregorian computus, as YYYY-MM-DD.
export function domingoDePascua(anio: number): string {
  const a = anio % 19;
  const b = Math.floor(anio / 100);
  const c = anio % 100;
  const d = Math.floor(b / 4);
  const e = b % 4;
  const f = Math.floor((b + 8) / 25);
  const g = Math.floor((b - f + 1) / 3);
  const h = (19 * a + b - d - g + 15) % 30;
  const i = Math.floor(c / 4);
  const k = c % 4;
  const l = (32 + 2 * e + 2 * i - h - k) % 7;
  const m = Math.floor((a + 11 * h + 22 * l) / 451);
  const mes = Math.floor((h + l - 7 * m + 114) / 31);
  const dia = ((h + l - 7 * m + 114) % 31) + 1;
  return `${anio}-${String(mes).padStart(2, '0')}-${String(dia).padStart(2, '0')}`;
}

export interface Feriado {
  fecha: string;
  nombre: string;
}

export const NOMBRES_FERIADOS = { fijo: 'Feriado nacional', jueves: 'Jueves Santo', viernes: 'Viernes Santo' };

// The holidays of one year from the country's fixed dates (MM-DD), sorted by date.
export function feriadosDelAnio(fijos: readonly string[], anio: number): Feriado[] {
  const pascua = domingoDePascua(anio);
  const lista: Feriado[] = fijos.map((md) => ({ fecha: `${anio}-${md}`, nombre: NOMBRES_FERIADOS.fijo }));
  lista.push({ fecha: sumarDias(pascua, -3), nombre: NOMBRES_FERIADOS.jueves }, { fecha: sumarDias(pascua, -2), nombre: NOMBRES_FERIADOS.viernes });
  return lista.filter((f) => diaDeCalendario(f.fecha) === f.fecha).sort((x, y) => (x.fecha < y.fecha ? -1 : 1));
}

// Whether a day is a holiday: the backend's list when it sent one, else the computed holidays of
// that day's own year (a date of next January is checked against next year's holidays).
export function esFeriado(fecha: string, fijos: readonly string[], delServidor: readonly Feriado[] = []): boolean {
  if (delServidor.length) return delServidor.some((f) => f.fecha === fecha);
  return feriadosDelAnio(fijos, Number(fecha.slice(0, 4))).some((f) => f.fecha === fecha);
}

// The backend's holiday list: each `fecha` (or `desde`) and `nombre`.
export function leerFeriados(crudo: unknown): Feriado[] {
  const lista: Feriado[] = [];
  for (const x of objetos(crudo)) {
    const fecha = diaDeCalendario(x.fecha) ?? diaDeCalendario(x.desde);
    if (fecha) lista.push({ fecha, nombre: textoO(x.nombre, NOMBRES_FERIADOS.fijo) });
  }
  return lista.sort((x, y) => (x.fecha < y.fecha ? -1 : 1));
}
