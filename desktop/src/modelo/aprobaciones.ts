// Four-eyes requests: reading them, their state as of now (a pending request past its deadline
// has expired even before the backend says so), the three tabs and the texts of each request.
import { campos, fecha, items, texto } from '../cliente/leer';

export type EstadoAprobacion = 'PENDIENTE' | 'APROBADA' | 'RECHAZADA' | 'VENCIDA';
export type TipoExportacion = 'uso' | 'bitacora' | 'empleados';

export interface Aprobacion {
  id: string;
  tipo: 'EXPORTACION' | 'EQUIPO_PERDIDO' | null;
  estado: EstadoAprobacion;
  pedidoPor: { id: string; nombre: string | null } | null;
  equipo: { id: string; etiqueta: string | null } | null;
  exportacion: { tipo: TipoExportacion | null; filtro: { grupo?: string; desde?: string; hasta?: string; empleado?: string } } | null;
  motivoCodigo: string | null;
  motivoTexto: string | null;
  decididoPor: string | null;
  venceAt: string | null;
  usableHasta: string | null;
  usadaAt: string | null;
  createdAt: string | null;
  propia: boolean;
}

export const TEXTOS_APROBACIONES = {
  perdido: 'Declarar perdido ',
  unEquipo: 'un equipo',
  exportar: 'Exportar ',
  cosas: { bitacora: 'la bitácora', uso: 'el uso de apps', empleados: 'la nómina' } as Record<TipoExportacion, string>,
  completa: 'completa',
  unaExportacion: 'Una exportación',
  deUnGrupo: 'de un grupo',
  deUnaPersona: 'de una persona',
  pedisteVos: 'Lo pediste vos',
  pidio: 'Lo pidió ',
  alguien: 'alguien de la empresa',
  sinMotivo: 'Sin motivo escrito',
  motivos: {
    ENTREGA_NO_CONFIRMADA: 'Entrega no confirmada',
    EQUIPO_PERDIDO: 'Equipo perdido o robado',
    EMERGENCIA_EMPLEADO: 'Emergencia de seguridad del empleado',
    OTRO: 'Otro motivo',
  } as Record<string, string>,
  espera: 'Espera una decisión hasta las ',
  enMenosDeUno: 'en menos de 1 min',
  aprobadoPor: 'Aprobado por ',
  aprobado: 'Aprobado',
  perdidoHasta: ': perdido hasta las ',
  perdidoTermino: '. El modo perdido terminó el ',
  descargaHasta: ': se puede descargar hasta el ',
  yaNoSeDescarga: '. Ya no se puede descargar',
  noLoAprobo: 'No lo aprobó ',
  noSeAprobo: 'No se aprobó',
  vencio: 'Venció sin que nadie lo decidiera',
};

const ESTADOS: EstadoAprobacion[] = ['PENDIENTE', 'APROBADA', 'RECHAZADA', 'VENCIDA'];

export function leerAprobacion(x: unknown): Aprobacion | null {
  const o = campos(x);
  const id = texto(o.id);
  if (!id) return null;
  const pp = campos(o.pedidoPor);
  const eq = campos(o.equipo);
  const ex = campos(o.exportacion);
  const f = campos(ex.filtro);
  const filtro: NonNullable<Aprobacion['exportacion']>['filtro'] = {};
  for (const k of ['grupo', 'desde', 'hasta', 'empleado'] as const) {
    const v = texto(f[k]);
    if (v) filtro[k] = v;
  }
  const tipoEx = ['uso', 'bitacora', 'empleados'].includes(ex.tipo as string) ? (ex.tipo as TipoExportacion) : null;
  const decidido = campos(o.decididoPor);
  return {
    id,
    tipo: o.tipo === 'EXPORTACION' || o.tipo === 'EQUIPO_PERDIDO' ? o.tipo : null,
    estado: ESTADOS.includes(o.estado as EstadoAprobacion) ? (o.estado as EstadoAprobacion) : 'PENDIENTE',
    pedidoPor: texto(pp.id) ? { id: texto(pp.id)!, nombre: texto(pp.nombre) } : null,
    equipo: texto(eq.id) ? { id: texto(eq.id)!, etiqueta: texto(eq.etiqueta) } : null,
    exportacion: o.exportacion ? { tipo: tipoEx, filtro } : null,
    motivoCodigo: texto(o.motivoCodigo),
    motivoTexto: texto(o.motivoTexto),
    decididoPor: texto(o.decididoPor) ?? texto(decidido.nombre),
    venceAt: fecha(o.venceAt),
    usableHasta: fecha(o.usableHasta),
    usadaAt: fecha(o.usadaAt),
    createdAt: fecha(o.createdAt),
    propia: o.propia === true,
  };
}

export const leerAprobaciones = (x: unknown): Aprobacion[] =>
  items(x).flatMap((a) => leerAprobacion(a) ?? []);

const ms = (iso: string | null) => (iso ? Date.parse(iso) : NaN);

export function estadoEfectivo(a: Aprobacion, ahora: number): EstadoAprobacion {
  if (a.estado === 'PENDIENTE' && ms(a.venceAt) <= ahora) return 'VENCIDA';
  return a.estado;
}

export function exportacionUsable(a: Aprobacion, ahora: number): boolean {
  return a.propia && a.tipo === 'EXPORTACION' && estadoEfectivo(a, ahora) === 'APROBADA' && ms(a.usableHasta) > ahora && !a.usadaAt;
}

const mismoFiltro = (a: Record<string, string | undefined>, b: Record<string, string | undefined>) => {
  const claves = new Set([...Object.keys(a), ...Object.keys(b)]);
  return [...claves].every((k) => (a[k] ?? '') === (b[k] ?? ''));
};

// My latest request for one export with exactly this filter, and what it allows now.
export function pedidoDeExportacion(
  lista: Aprobacion[],
  tipo: TipoExportacion,
  filtro: Record<string, string | undefined>,
  ahora: number,
): { usable: Aprobacion | null; pendiente: Aprobacion | null } {
  const mias = lista
    .filter((a) => a.propia && a.tipo === 'EXPORTACION' && a.exportacion?.tipo === tipo && mismoFiltro(a.exportacion.filtro, filtro))
    .sort((x, y) => (y.createdAt ?? '').localeCompare(x.createdAt ?? ''));
  return {
    usable: mias.find((a) => exportacionUsable(a, ahora)) ?? null,
    pendiente: mias.find((a) => estadoEfectivo(a, ahora) === 'PENDIENTE') ?? null,
  };
}

export interface Pestanas {
  paraDecidir: Aprobacion[];
  mias: Aprobacion[];
  decididas: Aprobacion[];
}

const masNuevo = (x: Aprobacion, y: Aprobacion) => (y.createdAt ?? '').localeCompare(x.createdAt ?? '');

export function repartir(lista: Aprobacion[], ahora: number): Pestanas {
  const otros = lista.filter((a) => !a.propia);
  return {
    paraDecidir: otros.filter((a) => estadoEfectivo(a, ahora) === 'PENDIENTE').sort((x, y) => ms(x.venceAt) - ms(y.venceAt)),
    mias: lista.filter((a) => a.propia).sort(masNuevo),
    decididas: otros.filter((a) => estadoEfectivo(a, ahora) !== 'PENDIENTE').sort(masNuevo),
  };
}

export interface Formatos {
  fecha: (iso: string) => string; // a day
  fechaHora: (iso: string) => string;
  hora: (iso: string) => string; // HH:MM
}

export function textoQue(a: Aprobacion, f: Formatos, nombreGrupo: (id: string) => string | null): string {
  const t = TEXTOS_APROBACIONES;
  if (a.tipo === 'EQUIPO_PERDIDO') return `${t.perdido}${a.equipo?.etiqueta ?? t.unEquipo}`;
  const tipo = a.exportacion?.tipo;
  if (!tipo) return t.unaExportacion;
  const filtro = a.exportacion?.filtro ?? {};
  const partes: string[] = [];
  if (filtro.desde && filtro.hasta) partes.push(`del ${f.fecha(filtro.desde)} al ${f.fecha(filtro.hasta)}`);
  else if (filtro.desde) partes.push(`desde el ${f.fecha(filtro.desde)}`);
  else if (filtro.hasta) partes.push(`hasta el ${f.fecha(filtro.hasta)}`);
  if (filtro.grupo) {
    const nombre = nombreGrupo(filtro.grupo);
    partes.push(nombre ? `del grupo ${nombre}` : t.deUnGrupo);
  }
  if (filtro.empleado) partes.push(t.deUnaPersona);
  return `${t.exportar}${t.cosas[tipo]} ${partes.length ? partes.join(', ') : t.completa}`;
}

export function textoQuien(a: Aprobacion, relativo: string | null): string {
  const t = TEXTOS_APROBACIONES;
  const base = a.propia ? t.pedisteVos : `${t.pidio}${a.pedidoPor?.nombre ?? t.alguien}`;
  return relativo ? `${base}, ${relativo}` : base;
}

export function textoMotivo(a: Aprobacion): string {
  const etiqueta = a.motivoCodigo ? TEXTOS_APROBACIONES.motivos[a.motivoCodigo] ?? null : null;
  const escrito = a.motivoTexto?.trim() || null;
  if (etiqueta && escrito && escrito !== etiqueta) return `${etiqueta}: ${escrito}`;
  return escrito ?? etiqueta ?? TEXTOS_APROBACIONES.sinMotivo;
}

export function faltaPara(hasta: number, ahora: number): string {
  const min = Math.floor((hasta - ahora) / 60000);
  if (min < 1) return TEXTOS_APROBACIONES.enMenosDeUno;
  if (min < 60) return `en ${min} min`;
  const h = Math.floor(min / 60);
  const m = min % 60;
  return `en ${h} h${m ? ` ${m} min` : ''}`;
}

export function textoEstado(a: Aprobacion, ahora: number, f: Formatos): string {
  const t = TEXTOS_APROBACIONES;
  switch (estadoEfectivo(a, ahora)) {
    case 'PENDIENTE':
      return a.venceAt ? `${t.espera}${f.hora(a.venceAt)} (${faltaPara(ms(a.venceAt), ahora)})` : t.espera.trimEnd().replace(/ hasta las$/, '');
    case 'APROBADA': {
      let linea = a.decididoPor ? `${t.aprobadoPor}${a.decididoPor}` : t.aprobado;
      const vigente = ms(a.usableHasta) > ahora;
      if (a.tipo === 'EQUIPO_PERDIDO') {
        if (a.usableHasta) linea += vigente ? `${t.perdidoHasta}${f.hora(a.usableHasta)}` : `${t.perdidoTermino}${f.fechaHora(a.usableHasta)}`;
      } else if (vigente && !a.usadaAt && a.usableHasta) linea += `${t.descargaHasta}${f.fechaHora(a.usableHasta)}`;
      else linea += t.yaNoSeDescarga;
      return linea;
    }
    case 'RECHAZADA':
      return a.decididoPor ? `${t.noLoAprobo}${a.decididoPor}` : t.noSeAprobo;
    default:
      return t.vencio;
  }
}
