// The rules of "Privacidad y datos": retention periods and the business days left to answer a
// data-subject request (Monday to Friday, the country's holidays and Holy Week excluded).
import { sumarDias } from '../../formato/duraciones';
import { esFeriado } from '../../formato/feriados';
import { TEXTOS_DE_PRIVACIDAD as T } from './textosPrivacidad';

export const PLAZOS_DE_RETENCION = [
  { clave: 'ubicacionDias', texto: 'Ubicación del equipo y coordenadas de cada pedido', fabrica: 30, min: 1, max: 90 },
  { clave: 'usoDias', texto: 'Uso de apps por día', fabrica: 90, min: 7, max: 365 },
  { clave: 'intentosDias', texto: 'Intentos de abrir apps bloqueadas', fabrica: 30, min: 1, max: 90 },
  { clave: 'bitacoraDias', texto: 'Bitácora de accesos y acciones', fabrica: 730, min: 730, max: 1825 },
  { clave: 'bajaDias', texto: 'Datos de un equipo o una persona dados de baja', fabrica: 7, min: 0, max: 30 },
] as const;

export type ClaveDeRetencion = (typeof PLAZOS_DE_RETENCION)[number]['clave'];

// "1 año", "2 años", "1 día", "30 días".
export function duracion(dias: number): string {
  if (dias > 0 && dias % 365 === 0) return dias === 365 ? '1 año' : `${dias / 365} años`;
  return dias === 1 ? '1 día' : `${dias} días`;
}

export function errorDeRetencion(valor: string, min: number, max: number): string | null {
  if (valor.trim() === '') return T.escribiDias;
  const n = Number(valor);
  if (!Number.isInteger(n) || n < min || n > max) return T.entre(min, max);
  return null;
}

const esDiaHabil = (fecha: string, fijos: readonly string[]) => {
  const d = new Date(`${fecha}T12:00:00Z`).getUTCDay();
  return d !== 0 && d !== 6 && !esFeriado(fecha, fijos);
};

// Business days from `hoy` (exclusive) to `vence` (inclusive); negative when the deadline passed.
export function diasHabilesHasta(hoy: string, vence: string, fijos: readonly string[]): number {
  if (vence < hoy) return -1;
  let n = 0;
  for (let d = sumarDias(hoy, 1); d <= vence; d = sumarDias(d, 1)) if (esDiaHabil(d, fijos)) n++;
  return n;
}

export function textoDePlazo(hoy: string, vence: string, fijos: readonly string[]): { texto: string; urgente: boolean } {
  if (vence < hoy) return { texto: T.plazoPaso, urgente: true };
  if (vence === hoy) return { texto: T.venceHoy, urgente: true };
  const n = diasHabilesHasta(hoy, vence, fijos);
  if (n <= 0) return { texto: T.venceHoy, urgente: true };
  return { texto: n === 1 ? T.queda1 : T.quedanN(n), urgente: n <= 3 };
}
