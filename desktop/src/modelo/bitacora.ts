// The rules of the audit log and usage screens: periods in the business's days, the filters'
// checks, the export filter and its approval, and the usage figures.
import { campos, diaDeCalendario, fecha, numero, objeto, objetos, texto, textoO } from '../cliente/leer';
import { diaConMes, diaDeLaSemana, sumarDias } from '../formato/duraciones';

// ---------------------------------------------------------------- periods

export type Periodo = 'esta-semana' | 'semana-pasada' | 'ultimos-30';

export const PERIODOS: { valor: Periodo; texto: string }[] = [
  { valor: 'esta-semana', texto: 'Esta semana' },
  { valor: 'semana-pasada', texto: 'Semana pasada' },
  { valor: 'ultimos-30', texto: 'Últimos 30 días' },
];

// The days a period covers, from the business's today (YYYY-MM-DD).
export function diasDelPeriodo(p: Periodo, hoy: string): { desde: string; hasta: string } {
  const lunes = sumarDias(hoy, 1 - diaDeLaSemana(hoy));
  if (p === 'esta-semana') return { desde: lunes, hasta: hoy };
  if (p === 'semana-pasada') return { desde: sumarDias(lunes, -7), hasta: sumarDias(lunes, -1) };
  return { desde: sumarDias(hoy, -29), hasta: hoy };
}

// "3 oct 2026" or "3 oct 2026 al 9 oct 2026".
export function textoDelPeriodo(desde: string, hasta: string): string {
  return desde === hasta ? diaConMes(desde) : `${diaConMes(desde)} al ${diaConMes(hasta)}`;
}

// ---------------------------------------------------------------- the log's filters

export const EVENTOS: { valor: string; texto: string }[] = [
  { valor: '', texto: 'Todo' },
  { valor: 'UBICACION_PEDIDA', texto: 'Pedidos de ubicación' },
  { valor: 'UBICACION_VISTA', texto: 'Ubicaciones vistas' },
  { valor: 'UBICACION_FRECUENCIA_SUPERADA', texto: 'Ubicación pedida más de lo habitual' },
  { valor: 'EQUIPO_DECLARADO_PERDIDO', texto: 'Equipos declarados perdidos' },
  { valor: 'USO_DETALLE_VISTO', texto: 'Uso de una persona visto' },
  { valor: 'EMPLEADO_EXPORTADO', texto: 'Datos de una persona exportados' },
  { valor: 'EXPORTACION_DESCARGADA', texto: 'Exportaciones descargadas' },
  { valor: 'SOPORTE_ACCESO', texto: 'Entradas del soporte de Dolvar' },
];

export const ERRORES_DE_FECHA = {
  desde: 'Revisá la fecha de inicio.',
  hasta: 'Revisá la fecha de fin.',
  orden: 'La fecha de inicio va antes que la de fin.',
} as const;

const diaReal = (d: string) => diaDeCalendario(d) === d;

// The first date error, or null. Empty dates are allowed (no limit on that side).
export function errorDeFechas(desde: string, hasta: string, hoy: string): string | null {
  if (desde && !diaReal(desde)) return ERRORES_DE_FECHA.desde;
  if (hasta && (!diaReal(hasta) || hasta > hoy)) return ERRORES_DE_FECHA.hasta;
  if (desde && hasta && desde > hasta) return ERRORES_DE_FECHA.orden;
  return null;
}

// The person filter set by clicking a name in the list.
export type FiltroDePersona =
  | { tipo: 'usuario'; id: string; nombre: string }
  | { tipo: 'empleado'; id: string; nombre: string }
  | { tipo: 'equipo'; id: string; nombre: string };

// "1 año", "3 años" or "90 días", from the retention setting in days.
export function textoDeRetencion(dias: number): string {
  if (dias > 0 && dias % 365 === 0) {
    const anos = dias / 365;
    return anos === 1 ? '1 año' : `${anos} años`;
  }
  return `${dias} días`;
}

export function resumenDeBitacora(diasDeRetencion: number | null): string {
  const base = 'Quién hizo qué, y por qué. No se puede cambiar ni borrar';
  if (diasDeRetencion && diasDeRetencion > 0) return `${base}; se guarda ${textoDeRetencion(diasDeRetencion)} y después se borra sola.`;
  return `${base}.`;
}

// ---------------------------------------------------------------- exports and approvals

export interface Aprobacion {
  id: string;
  tipo: string;
  estado: string;
  propia: boolean;
  exportacion: { tipo: string; filtro: Record<string, string> } | null;
  decididoPor: { nombre: string } | null;
  venceAt: string | null;
  usableHasta: string | null;
  usadaAt: string | null;
  createdAt: string;
}

export function leerAprobacion(v: unknown): Aprobacion | null {
  const a = objeto(v);
  const id = texto(a?.id);
  if (!a || !id) return null;
  const exp = objeto(a.exportacion);
  const filtro: Record<string, string> = {};
  for (const [k, x] of Object.entries(campos(exp?.filtro))) {
    const t = texto(x);
    if (t) filtro[k] = t;
  }
  const decidido = objeto(a.decididoPor);
  return {
    id,
    tipo: textoO(a.tipo),
    estado: textoO(a.estado),
    propia: a.propia === true,
    exportacion: exp ? { tipo: textoO(exp.tipo), filtro } : null,
    decididoPor: decidido ? { nombre: textoO(decidido.nombre) } : null,
    venceAt: fecha(a.venceAt),
    usableHasta: fecha(a.usableHasta),
    usadaAt: fecha(a.usadaAt),
    createdAt: textoO(a.createdAt),
  };
}

function mismoFiltro(a: Record<string, string>, b: Record<string, string>): boolean {
  const ka = Object.keys(a).filter((k) => a[k]);
  const kb = Object.keys(b).filter((k) => b[k]);
  return ka.length === kb.length && ka.every((k) => a[k] === b[k]);
}

export type EstadoDeExportacion =
  | { estado: 'usable'; aprobacion: Aprobacion }
  | { estado: 'pendiente'; aprobacion: Aprobacion }
  | { estado: 'ninguna' };

// What my requests say of an export with this filter: an approved usable one, a pending one
// still in time, or none (a pending one past its deadline counts as expired).
export function estadoDeExportacion(
  aprobaciones: readonly Aprobacion[],
  tipo: string,
  filtro: Record<string, string>,
  ahora: number = Date.now(),
): EstadoDeExportacion {
  const mias = aprobaciones
    .filter((a) => a.propia && a.tipo === 'EXPORTACION' && a.exportacion?.tipo === tipo && mismoFiltro(a.exportacion.filtro, filtro))
    .sort((x, y) => (x.createdAt < y.createdAt ? 1 : x.createdAt > y.createdAt ? -1 : 0));
  const usable = mias.find(
    (a) => a.estado === 'APROBADA' && !a.usadaAt && a.usableHasta !== null && new Date(a.usableHasta).getTime() > ahora,
  );
  if (usable) return { estado: 'usable', aprobacion: usable };
  const pendiente = mias.find((a) => a.estado === 'PENDIENTE' && (a.venceAt === null || new Date(a.venceAt).getTime() > ahora));
  if (pendiente) return { estado: 'pendiente', aprobacion: pendiente };
  return { estado: 'ninguna' };
}

// The log export's filter: only the dates and, when the person filter is an employee, `empleado`.
export function filtroDeExportacionDeBitacora(desde: string, hasta: string, persona: FiltroDePersona | null): Record<string, string> {
  const f: Record<string, string> = {};
  if (desde) f.desde = desde;
  if (hasta) f.hasta = hasta;
  if (persona?.tipo === 'empleado') f.empleado = persona.id;
  return f;
}

// The note shown when filters that the export does not carry are set.
export function notaDeExportacion(evento: string, persona: FiltroDePersona | null): string | null {
  const otros = !!evento || (persona !== null && persona.tipo !== 'empleado');
  if (!otros) return null;
  return `La exportación lleva solo las fechas${persona?.tipo === 'empleado' ? ' y la persona' : ''}: el resto de los filtros no se aplica.`;
}

export function nombreDeExportacionDeBitacora(desde: string, hasta: string): string {
  if (!desde && !hasta) return 'bitacora.csv';
  return `bitacora-${desde || 'inicio'}-a-${hasta || 'hoy'}.csv`;
}

// ---------------------------------------------------------------- usage figures

export interface DiaDeUso {
  dia: string;
  trabajo: number;
  bloqueadas: number;
  otras: number;
}
export interface ResumenDeUso {
  desde: string;
  hasta: string;
  empleadosConDatos: number;
  insuficiente: boolean;
  porDia: DiaDeUso[];
  porCategoria: { categoria: string; segundos: number }[];
  apps: { paquete: string; nombre: string; lista: 'trabajo' | 'bloqueo'; segundos: number }[];
  intentosBloqueados: number;
  empleado: { id: string; nombre: string } | null;
}

// Seconds and counts: none when missing or not above zero.
const num = (v: unknown) => Math.max(0, numero(v) ?? 0);

export function leerResumenDeUso(v: unknown): ResumenDeUso {
  const r = campos(v);
  const insuficiente = r.insuficiente === true;
  const emp = objeto(r.empleado);
  return {
    desde: textoO(r.desde),
    hasta: textoO(r.hasta),
    empleadosConDatos: num(r.empleadosConDatos),
    insuficiente,
    porDia: insuficiente
      ? []
      : objetos(r.porDia)
          .filter((d) => diaDeCalendario(d.dia) !== null)
          .map((d) => ({ dia: textoO(d.dia), trabajo: num(d.trabajo), bloqueadas: num(d.bloqueadas), otras: num(d.otras) }))
          .sort((a, b) => (a.dia < b.dia ? -1 : 1)),
    porCategoria: insuficiente
      ? []
      : objetos(r.porCategoria).map((c) => ({ categoria: textoO(c.categoria, 'sin_categoria'), segundos: num(c.segundos) })),
    apps: insuficiente
      ? []
      : objetos(r.apps)
          .filter((a) => a.lista === 'trabajo' || a.lista === 'bloqueo')
          .map((a) => ({
            paquete: textoO(a.paquete),
            nombre: textoO(a.nombre, textoO(a.paquete)),
            lista: a.lista as 'trabajo' | 'bloqueo',
            segundos: num(a.segundos),
          })),
    intentosBloqueados: insuficiente ? 0 : num(r.intentosBloqueados),
    empleado: emp && texto(emp.id) ? { id: textoO(emp.id), nombre: textoO(emp.nombre) } : null,
  };
}

// The period's average of one kind: over the days with any use of that kind only, so days
// without use do not lower it.
export function promedioPorDia(dias: readonly DiaDeUso[], clave: 'trabajo' | 'bloqueadas' | 'otras'): number {
  const conUso = dias.filter((d) => d[clave] > 0);
  if (!conUso.length) return 0;
  return Math.round(conUso.reduce((s, d) => s + d[clave], 0) / conUso.length);
}

export function estaVacio(r: ResumenDeUso): boolean {
  const segundos = r.porDia.reduce((s, d) => s + d.trabajo + d.bloqueadas + d.otras, 0) + r.porCategoria.reduce((s, c) => s + c.segundos, 0);
  return segundos === 0 && r.intentosBloqueados === 0;
}

// A bar's length relative to the largest, at least 2 % when not zero.
export function largoRelativo(valor: number, mayor: number): number {
  if (valor <= 0 || mayor <= 0) return 0;
  return Math.max(2, (valor / mayor) * 100);
}
