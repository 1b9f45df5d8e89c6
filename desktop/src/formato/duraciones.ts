// Durations and calendar words as the usage and my-data screens write them.

// Seconds rounded to minutes: "menos de 1 min", "12 min", "2 h", "2 h 5 min".
export function duracion(segundos: number): string {
  const minutos = Math.round(Math.max(0, Number.isFinite(segundos) ? segundos : 0) / 60);
  if (minutos < 1) return 'menos de 1 min';
  if (minutos < 60) return `${minutos} min`;
  const h = Math.floor(minutos / 60);
  const m = minutos % 60;
  return m === 0 ? `${h} h` : `${h} h ${m} min`;
}

export const MESES_CORTOS = ['ene', 'feb', 'mar', 'abr', 'may', 'jun', 'jul', 'ago', 'sep', 'oct', 'nov', 'dic'] as const;
// Monday first, as the schedules number them (1 = lunes … 7 = domingo).
export const DIAS = ['lunes', 'martes', 'miércoles', 'jueves', 'viernes', 'sábado', 'domingo'] as const;
export const DIAS_CORTOS = ['lun', 'mar', 'mié', 'jue', 'vie', 'sáb', 'dom'] as const;

function partesDeDia(dia: string): [number, number, number] | null {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(dia);
  if (!m) return null;
  return [Number(m[1]), Number(m[2]), Number(m[3])];
}

// "3 oct 2026" for a YYYY-MM-DD day.
export function diaConMes(dia: string): string {
  const p = partesDeDia(dia);
  if (!p) return dia;
  return `${p[2]} ${MESES_CORTOS[p[1] - 1]} ${p[0]}`;
}

// Day of the week of a YYYY-MM-DD day, 1 = Monday … 7 = Sunday.
export function diaDeLaSemana(dia: string): number {
  const p = partesDeDia(dia);
  if (!p) return 1;
  const d = new Date(Date.UTC(p[0], p[1] - 1, p[2])).getUTCDay();
  return d === 0 ? 7 : d;
}

// "lun 3 oct" (the usage bars' labels).
export function etiquetaDeDia(dia: string): string {
  const p = partesDeDia(dia);
  if (!p) return dia;
  return `${DIAS_CORTOS[diaDeLaSemana(dia) - 1]} ${p[2]} ${MESES_CORTOS[p[1] - 1]}`;
}

// A YYYY-MM-DD day moved by whole days (calendar arithmetic, no time zone involved).
export function sumarDias(dia: string, n: number): string {
  const p = partesDeDia(dia);
  if (!p) return dia;
  const d = new Date(Date.UTC(p[0], p[1] - 1, p[2] + n));
  return d.toISOString().slice(0, 10);
}
