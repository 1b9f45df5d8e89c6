// Working hours: weekly windows and days without record, shared by the person's schedule dialog
// and the rules panel's schedule editor. Pure rules only; the screens draw them.
import { campos, diaDeCalendario, lista } from '../cliente/leer';

export interface Ventana {
  dia: number; // 1 (lunes) to 7 (domingo)
  desde: string; // HH:MM
  hasta: string; // HH:MM; not after `desde` means the window crosses midnight
}

export type TipoAusencia = 'FERIADO' | 'VACACIONES' | 'INCAPACIDAD' | 'SIN_REGISTRO';

export interface Ausencia {
  desde: string; // YYYY-MM-DD
  hasta: string;
  tipo: TipoAusencia;
}

export interface Horario {
  semana: Ventana[];
  ausencias: Ausencia[];
}

export const TEXTOS_HORARIO = {
  dias: ['Lunes', 'Martes', 'Miércoles', 'Jueves', 'Viernes', 'Sábado', 'Domingo'],
  sinDias: 'Sin días de trabajo',
  sinHoras: 'Sin horas cargadas',
  porSemana: ' por semana',
  tipos: {
    FERIADO: 'Feriado',
    VACACIONES: 'Vacaciones',
    INCAPACIDAD: 'Incapacidad',
    SIN_REGISTRO: 'Día sin registro',
  } as Record<TipoAusencia, string>,
  feriadoLocal: 'Feriado local',
  errores: {
    dia: 'Hay una ventana con un día que no existe.',
    hora: 'Revisá las horas: van como 08:00 o 17:30.',
    igual: 'Una ventana empieza y termina a la misma hora.',
    masDeTres: 'Cada día admite hasta 3 tramos de horario.',
    fecha: 'Revisá las fechas de los días sin registro.',
    rango: 'Un rango de días sin registro termina antes de empezar.',
    // A window that overlaps another would count its hours twice and hide which one holds.
    pisa: (dia: string) => `Dos tramos se pisan el ${dia}: cada hora va en un solo tramo.`,
  },
  noSeMuestra: (n: number, lista: string) =>
    `${n === 1 ? 'Hay un tramo guardado que no se puede mostrar' : `Hay ${n} tramos guardados que no se pueden mostrar`}: ${lista}. Si guardás, ${n === 1 ? 'se quita' : 'se quitan'}.`,
};

export const MAXIMO_POR_DIA = 3;
const HORA = /^([01]\d|2[0-3]):[0-5]\d$/;

export const esHora = (t: unknown): t is string => typeof t === 'string' && HORA.test(t);

// A calendar day written exactly (no spaces around it).
export const esFecha = (t: unknown): t is string => typeof t === 'string' && diaDeCalendario(t) === t;

export const minutos = (hhmm: string) => Number(hhmm.slice(0, 2)) * 60 + Number(hhmm.slice(3, 5));
const hhmm = (min: number) => `${String(Math.floor(min / 60)).padStart(2, '0')}:${String(min % 60).padStart(2, '0')}`;

export const cruzaMedianoche = (v: Ventana) => minutos(v.hasta) <= minutos(v.desde);

const TIPOS: TipoAusencia[] = ['FERIADO', 'VACACIONES', 'INCAPACIDAD', 'SIN_REGISTRO'];

export interface HorarioLeido {
  horario: Horario;
  // What the record held that cannot be shown, in words, so a save never drops it silently.
  descartados: string[];
}

// Reads a schedule as the backend sends it. Windows and days that make no sense are left out,
// and each one left out is described so the editor can say so.
export function leerHorario(crudo: unknown): HorarioLeido {
  const o = campos(crudo);
  const descartados: string[] = [];
  const semana: Ventana[] = [];
  for (const v of lista(o.semana)) {
    const w = campos(v);
    const dia = Number(w.dia);
    if (Number.isInteger(dia) && dia >= 1 && dia <= 7 && esHora(w.desde) && esHora(w.hasta) && w.desde !== w.hasta) {
      semana.push({ dia, desde: w.desde, hasta: w.hasta });
    } else {
      const nombre = Number.isInteger(dia) && dia >= 1 && dia <= 7 ? TEXTOS_HORARIO.dias[dia - 1] : `día ${String(w.dia ?? '?')}`;
      descartados.push(`${nombre} ${String(w.desde ?? '?')} a ${String(w.hasta ?? '?')}`);
    }
  }
  // More than three windows on one day cannot be shown either: keep the first three by start.
  const ordenada = ordenarSemana(semana);
  const porDia = new Map<number, number>();
  const visibles: Ventana[] = [];
  for (const v of ordenada) {
    const n = (porDia.get(v.dia) ?? 0) + 1;
    porDia.set(v.dia, n);
    if (n <= MAXIMO_POR_DIA) visibles.push(v);
    else descartados.push(`${TEXTOS_HORARIO.dias[v.dia - 1]} ${textoVentana(v)}`);
  }
  const ausencias: Ausencia[] = [];
  for (const a of lista(o.ausencias)) {
    const x = campos(a);
    if (!esFecha(x.desde) || !esFecha(x.hasta) || x.hasta < x.desde) continue;
    const tipo = TIPOS.includes(x.tipo as TipoAusencia) ? (x.tipo as TipoAusencia) : 'SIN_REGISTRO';
    ausencias.push({ desde: x.desde, hasta: x.hasta, tipo });
  }
  return { horario: { semana: visibles, ausencias }, descartados };
}

export function ordenarSemana(semana: Ventana[]): Ventana[] {
  return [...semana].sort((a, b) => a.dia - b.dia || minutos(a.desde) - minutos(b.desde) || minutos(a.hasta) - minutos(b.hasta));
}

export function ordenarAusencias(ausencias: Ausencia[]): Ausencia[] {
  return [...ausencias].sort((a, b) => (a.desde < b.desde ? -1 : a.desde > b.desde ? 1 : a.hasta < b.hasta ? -1 : a.hasta > b.hasta ? 1 : 0));
}

export const textoVentana = (v: Ventana) => `${v.desde} a ${v.hasta}`;
const textoVentanas = (vs: Ventana[]) => vs.map(textoVentana).join(' y ');

// "Lunes a viernes, 08:00 a 17:00" when every working day has the same windows and the days
// follow each other; otherwise each day with its windows.
export function resumenHorario(semana: Ventana[]): string {
  const ordenada = ordenarSemana(semana);
  if (ordenada.length === 0) return TEXTOS_HORARIO.sinDias;
  const dias = [...new Set(ordenada.map((v) => v.dia))];
  const de = (d: number) => ordenada.filter((v) => v.dia === d);
  const primera = textoVentanas(de(dias[0]));
  const iguales = dias.every((d) => textoVentanas(de(d)) === primera);
  const seguidos = dias.every((d, i) => i === 0 || d === dias[i - 1] + 1);
  const nombre = (d: number) => TEXTOS_HORARIO.dias[d - 1];
  if (dias.length > 1 && iguales && seguidos) {
    return `${nombre(dias[0])} a ${nombre(dias[dias.length - 1]).toLowerCase()}, ${primera}`;
  }
  return dias.map((d) => `${nombre(d)} ${textoVentanas(de(d))}`).join(' · ');
}

const SEMANA_MIN = 7 * 24 * 60;

// Each window as spans of the week in minutes from Monday 00:00; a night window runs into the
// next day, and Sunday's night runs into Monday.
function tramos(v: Ventana): Array<[number, number]> {
  const inicio = (v.dia - 1) * 1440 + minutos(v.desde);
  let fin = (v.dia - 1) * 1440 + minutos(v.hasta);
  if (fin <= inicio) fin += 1440;
  return fin <= SEMANA_MIN ? [[inicio, fin]] : [[inicio, SEMANA_MIN], [0, fin - SEMANA_MIN]];
}

// Minutes worked in the week, counting time covered by two windows once.
export function minutosPorSemana(semana: Ventana[]): number {
  const todos = semana.filter((v) => esHora(v.desde) && esHora(v.hasta) && v.desde !== v.hasta).flatMap(tramos).sort((a, b) => a[0] - b[0]);
  let total = 0;
  let [ini, fin] = [-1, -1];
  for (const [a, b] of todos) {
    if (a > fin) {
      total += fin - ini;
      [ini, fin] = [a, b];
    } else fin = Math.max(fin, b);
  }
  return total + fin - ini;
}

export function textoTotalSemanal(semana: Ventana[]): string {
  const total = minutosPorSemana(semana);
  if (total === 0) return TEXTOS_HORARIO.sinHoras;
  const h = Math.floor(total / 60);
  const m = total % 60;
  return `${h} h${m ? ` ${m} min` : ''}${TEXTOS_HORARIO.porSemana}`;
}

// The day where two windows first overlap, or null.
export function diaSolapado(semana: Ventana[]): number | null {
  const validas = semana.filter((v) => esHora(v.desde) && esHora(v.hasta) && v.desde !== v.hasta && v.dia >= 1 && v.dia <= 7);
  const spans = validas.flatMap(tramos).sort((a, b) => a[0] - b[0]);
  for (let i = 1; i < spans.length; i++) {
    for (let j = 0; j < i; j++) {
      if (spans[i][0] < spans[j][1] && spans[j][0] < spans[i][1]) return Math.floor(spans[i][0] / 1440) + 1;
    }
  }
  return null;
}

// The first problem of a schedule, in the operator's words, or null when it can be saved.
export function validarHorario(h: Horario): string | null {
  const e = TEXTOS_HORARIO.errores;
  if (h.semana.some((v) => !Number.isInteger(v.dia) || v.dia < 1 || v.dia > 7)) return e.dia;
  if (h.semana.some((v) => !esHora(v.desde) || !esHora(v.hasta))) return e.hora;
  if (h.semana.some((v) => v.desde === v.hasta)) return e.igual;
  for (let d = 1; d <= 7; d++) if (h.semana.filter((v) => v.dia === d).length > MAXIMO_POR_DIA) return e.masDeTres;
  if (h.ausencias.some((a) => !esFecha(a.desde) || !esFecha(a.hasta))) return e.fecha;
  if (h.ausencias.some((a) => a.hasta < a.desde)) return e.rango;
  const pisa = diaSolapado(h.semana);
  if (pisa !== null) return e.pisa(TEXTOS_HORARIO.dias[pisa - 1].toLowerCase());
  return null;
}

export const SEMANA_HABITUAL: Ventana[] = [1, 2, 3, 4, 5].map((dia) => ({ dia, desde: '08:00', hasta: '17:00' }));

// The rules panel's "Agregar tramo": one hour after where the day's last window ends (capped at
// 23:59), or 08:00 to 17:00 when the day has none or its last window crosses midnight. A day
// whose last window already ends at 23:59 has no room left: null, so no empty window appears.
export function tramoSiguiente(semana: Ventana[], dia: number): Ventana | null {
  const delDia = ordenarSemana(semana.filter((v) => v.dia === dia && esHora(v.desde) && esHora(v.hasta)));
  if (semana.filter((v) => v.dia === dia).length >= MAXIMO_POR_DIA) return null;
  const ultima = delDia[delDia.length - 1];
  if (!ultima || cruzaMedianoche(ultima)) return { dia, desde: '08:00', hasta: '17:00' };
  const inicio = minutos(ultima.hasta);
  if (inicio >= 23 * 60 + 59) return null;
  return { dia, desde: ultima.hasta, hasta: hhmm(Math.min(inicio + 60, 23 * 60 + 59)) };
}

// The person's dialog "Agregar un tramo": the day after the last window's (at most Sunday),
// 08:00 to 17:00.
export function tramoDePersona(semana: Ventana[]): Ventana {
  const ultimo = semana.length ? semana[semana.length - 1].dia : 0;
  return { dia: Math.min(Math.max(ultimo, 0) + 1, 7), desde: '08:00', hasta: '17:00' };
}

// "Copiar el lunes a martes, miércoles, jueves y viernes".
export function copiarLunes(semana: Ventana[]): Ventana[] {
  const lunes = semana.filter((v) => v.dia === 1);
  const resto = semana.filter((v) => v.dia < 2 || v.dia > 5);
  return ordenarSemana([...resto, ...[2, 3, 4, 5].flatMap((dia) => lunes.map((v) => ({ ...v, dia })))]);
}

const claveSemana = (s: Ventana[]) => JSON.stringify(ordenarSemana(s).map((v) => [v.dia, v.desde, v.hasta]));
const claveAusencias = (a: Ausencia[]) => JSON.stringify(ordenarAusencias(a).map((x) => [x.desde, x.hasta, x.tipo]));

export function mismoHorario(a: Horario, b: Horario): boolean {
  return claveSemana(a.semana) === claveSemana(b.semana) && claveAusencias(a.ausencias) === claveAusencias(b.ausencias);
}
