// People and groups as the backend sends them, read into plain records, and the texts the
// screens build from them.
import { campos, items, lista, numero, texto } from '../cliente/leer';
import { leerHorario, type Horario } from './horario';

export const TEXTOS_MODELO = {
  sinDocumento: 'Sin documento ni código',
  codigo: 'Código',
  sinGrupo: 'Sin grupo',
  sinEquipo: 'Sin equipo',
  unEquipo: 'Un equipo',
  cortas: { usoApps: 'Uso de apps', ubicacion: 'Ubicación', alojamientoFuera: 'Datos fuera del país' },
  ningunaAutorizacion: 'Sin autorizaciones de uso de apps, ubicación ni datos fuera del país.',
  todasAutorizadas: 'Autorizó uso de apps, ubicación y datos fuera del país.',
  autorizo: 'Autorizó ',
  noAutorizo: 'No autorizó ',
  finalidades: {
    ADMINISTRACION: 'Administración del teléfono',
    USO_APPS: 'Registro del uso de apps en horario laboral',
    UBICACION: 'Ubicación a pedido, con aviso en cada pedido',
    ALOJAMIENTO_FUERA: 'Datos guardados fuera del país',
  },
  origenes: { CONSTANCIA: 'en la constancia de entrega', STAFF: 'en una constancia firmada después', EMPLEADO: 'por la persona' },
  lineaConsentimiento: { si: 'Lo autorizó', no: 'No lo autorizó', retiro: 'Lo retiró', sin: 'Sin constancia anotada' },
  estadoConsentimiento: { si: 'Autorizada', no: 'No autorizada', retiro: 'Retirada' },
  cierres: { retiro: 'Se le retiró', baja: 'Baja de la persona', borrado: 'Se borró el teléfono', desvinculado: 'Equipo dado de baja', otro: 'Cerrada' },
  misDatos: {
    usuario: 'Tiene usuario para ver lo suyo',
    desactivado: 'Su usuario quedó desactivado con la baja',
    telefono: 'Lo ve en su teléfono',
    nada: 'Todavía no tiene dónde verlos',
  },
  tiposGrupo: { DEPARTAMENTO: 'Departamento', SUCURSAL: 'Sucursal', TURNO: 'Turno' },
};

export type Finalidad = keyof typeof TEXTOS_MODELO.finalidades;
export const FINALIDADES: Finalidad[] = ['ADMINISTRACION', 'USO_APPS', 'UBICACION', 'ALOJAMIENTO_FUERA'];
export type TipoGrupo = keyof typeof TEXTOS_MODELO.tiposGrupo;
export const TIPOS_GRUPO: TipoGrupo[] = ['DEPARTAMENTO', 'SUCURSAL', 'TURNO'];

export interface Referencia {
  id: string;
  nombre: string;
}

export interface Consentimientos {
  administracion: boolean;
  usoApps: boolean;
  ubicacion: boolean;
  alojamientoFuera: boolean;
}

export interface Empleado {
  id: string;
  nombre: string;
  documento: string | null;
  codigoInterno: string | null;
  correo: string | null;
  telefono: string | null;
  grupo: Referencia | null;
  activo: boolean;
  bajaAt: string | null;
  equipo: { id: string; etiqueta: string | null; model: string | null } | null;
  consentimientos: Consentimientos;
  tieneUsuario: boolean;
}

export interface Asignacion {
  deviceId: string;
  etiqueta: string | null;
  desde: string | null;
  hasta: string | null;
  motivoCierre: string | null;
}

export interface RegistroConsentimiento {
  finalidad: Finalidad;
  otorgado: boolean;
  version: string | null;
  origen: string | null;
  registradoAt: string;
}

export interface FichaEmpleado extends Empleado {
  asignaciones: Asignacion[];
  horario: { semana: Horario['semana'] | null; ausencias: Horario['ausencias']; descartados: string[] };
  historialConsentimientos: RegistroConsentimiento[];
}

export interface Grupo {
  id: string;
  nombre: string;
  tipo: TipoGrupo;
  zonaHoraria: string | null;
  zonaEfectiva: string | null;
  activo: boolean;
  equipos: number;
  empleados: number;
  supervisores: Referencia[];
  politicaPropia: boolean;
  horarioPropio: boolean;
}

const id = texto;
// A count: a whole number, none when it is missing or below one.
const cuenta = (x: unknown) => Math.max(0, Math.floor(numero(x) ?? 0));

function referencia(x: unknown, nombrePorDefecto = ''): Referencia | null {
  const o = campos(x);
  const i = id(o.id);
  return i ? { id: i, nombre: texto(o.nombre) ?? nombrePorDefecto } : null;
}

export function leerEmpleado(x: unknown): Empleado | null {
  const o = campos(x);
  const i = id(o.id);
  if (!i) return null;
  const eq = campos(o.equipo);
  const c = campos(o.consentimientos);
  return {
    id: i,
    nombre: texto(o.nombre) ?? '',
    documento: texto(o.documento),
    codigoInterno: texto(o.codigoInterno),
    correo: texto(o.correo),
    telefono: texto(o.telefono),
    grupo: referencia(o.grupo),
    activo: o.activo !== false,
    bajaAt: texto(o.bajaAt),
    equipo: id(eq.id) ? { id: id(eq.id) as string, etiqueta: texto(eq.etiqueta), model: texto(eq.model) } : null,
    consentimientos: { administracion: c.administracion === true, usoApps: c.usoApps === true, ubicacion: c.ubicacion === true, alojamientoFuera: c.alojamientoFuera === true },
    tieneUsuario: o.tieneUsuario === true,
  };
}

export function leerFicha(x: unknown): FichaEmpleado | null {
  const base = leerEmpleado(x);
  if (!base) return null;
  const o = campos(x);
  const h = campos(o.horario);
  const leido = leerHorario({ semana: h.semana ?? [], ausencias: h.ausencias });
  const asignaciones: Asignacion[] = lista(o.asignaciones).flatMap((a) => {
    const y = campos(a);
    const d = id(y.deviceId);
    return d ? [{ deviceId: d, etiqueta: texto(y.etiqueta), desde: texto(y.desde), hasta: texto(y.hasta), motivoCierre: texto(y.motivoCierre) }] : [];
  });
  const historial: RegistroConsentimiento[] = lista(o.historialConsentimientos).flatMap((r) => {
    const y = campos(r);
    const f = y.finalidad as Finalidad;
    const cuando = texto(y.registradoAt);
    return FINALIDADES.includes(f) && cuando ? [{ finalidad: f, otorgado: y.otorgado === true, version: texto(y.version), origen: texto(y.origen), registradoAt: cuando }] : [];
  });
  return {
    ...base,
    asignaciones,
    horario: { semana: Array.isArray(h.semana) ? leido.horario.semana : null, ausencias: leido.horario.ausencias, descartados: leido.descartados },
    historialConsentimientos: historial,
  };
}

export function leerGrupo(x: unknown): Grupo | null {
  const o = campos(x);
  const i = id(o.id);
  if (!i) return null;
  const tipo = TIPOS_GRUPO.includes(o.tipo as TipoGrupo) ? (o.tipo as TipoGrupo) : 'DEPARTAMENTO';
  return {
    id: i,
    nombre: texto(o.nombre) ?? '',
    tipo,
    zonaHoraria: texto(o.zonaHoraria),
    zonaEfectiva: texto(o.zonaEfectiva),
    activo: o.activo !== false,
    equipos: cuenta(o.equipos),
    empleados: cuenta(o.empleados),
    supervisores: lista(o.supervisores).flatMap((s) => referencia(s) ?? []),
    politicaPropia: o.politicaPropia === true,
    horarioPropio: o.horarioPropio === true,
  };
}

export const leerGrupos = (x: unknown): Grupo[] => items(x).flatMap((g) => leerGrupo(g) ?? []);

export function iniciales(nombre: string): string {
  const partes = nombre.trim().split(/\s+/).filter(Boolean);
  const letras = partes.length > 1 ? [partes[0], partes[partes.length - 1]] : partes;
  return letras.map((p) => [...p][0]?.toUpperCase() ?? '').join('') || '?';
}

export function identificacion(e: Pick<Empleado, 'documento' | 'codigoInterno'>): string {
  const partes = [e.documento, e.codigoInterno ? `${TEXTOS_MODELO.codigo} ${e.codigoInterno}` : null].filter(Boolean);
  return partes.length ? partes.join(' · ') : TEXTOS_MODELO.sinDocumento;
}

export function textoEquipo(eq: Empleado['equipo'], porDefecto = TEXTOS_MODELO.unEquipo): string {
  if (!eq) return TEXTOS_MODELO.sinEquipo;
  return eq.etiqueta ?? eq.model ?? porDefecto;
}

const unir = (lista: string[], y: string) => (lista.length < 2 ? lista.join('') : `${lista.slice(0, -1).join(', ')}${y}${lista[lista.length - 1]}`);

// The dots' sentence: what the person authorised among use of apps, location and data abroad.
export function textoAutorizaciones(c: Consentimientos): string {
  const claves = ['usoApps', 'ubicacion', 'alojamientoFuera'] as const;
  const si = claves.filter((k) => c[k]).map((k) => TEXTOS_MODELO.cortas[k].toLowerCase());
  const no = claves.filter((k) => !c[k]).map((k) => TEXTOS_MODELO.cortas[k].toLowerCase());
  if (si.length === 0) return TEXTOS_MODELO.ningunaAutorizacion;
  if (no.length === 0) return TEXTOS_MODELO.todasAutorizadas;
  return `${TEXTOS_MODELO.autorizo}${unir(si, ' y ')}. ${TEXTOS_MODELO.noAutorizo}${unir(no, ' ni ')}.`;
}

export function ultimoPorFinalidad(historial: RegistroConsentimiento[]): Map<Finalidad, RegistroConsentimiento> {
  const ultimo = new Map<Finalidad, RegistroConsentimiento>();
  for (const r of historial) {
    const previo = ultimo.get(r.finalidad);
    if (!previo || r.registradoAt >= previo.registradoAt) ultimo.set(r.finalidad, r);
  }
  return ultimo;
}

// A withdrawal is the person taking back what they had given.
const esRetiro = (r: RegistroConsentimiento) => !r.otorgado && r.origen === 'EMPLEADO';

export function lineaConsentimiento(r: RegistroConsentimiento | undefined, fecha: (iso: string) => string): { texto: string; estado: string | null } {
  const t = TEXTOS_MODELO.lineaConsentimiento;
  if (!r) return { texto: t.sin, estado: null };
  const estado = esRetiro(r) ? 'retiro' : r.otorgado ? 'si' : 'no';
  let linea = `${t[estado]} el ${fecha(r.registradoAt)}`;
  // A withdrawal names no origin (it is always the person's), but still the receipt version.
  if (estado !== 'retiro') {
    const origen = TEXTOS_MODELO.origenes[r.origen as keyof typeof TEXTOS_MODELO.origenes];
    if (origen) linea += `, ${origen}`;
  }
  if (r.version) linea += ` (constancia ${r.version})`;
  return { texto: linea, estado: TEXTOS_MODELO.estadoConsentimiento[estado] };
}

export function textoCierre(motivo: string | null): string {
  const c = TEXTOS_MODELO.cierres;
  return motivo && motivo in c && motivo !== 'otro' ? c[motivo as keyof typeof c] : c.otro;
}

export function textoMisDatos(e: Empleado): string {
  const m = TEXTOS_MODELO.misDatos;
  if (e.tieneUsuario) return e.activo ? m.usuario : m.desactivado;
  return e.equipo ? m.telefono : m.nada;
}

// Names compared as the operator reads them: case, accents and repeated spaces do not count.
export const normalizar = (t: string) =>
  t.normalize('NFD').replace(/\p{M}/gu, '').toLowerCase().replace(/\s+/g, ' ').trim();

// Suggested file names: the base lower-cased without accents, other runs as "-", then the
// business date and the extension.
export function nombreDeArchivo(base: string, fecha: string, extension: string): string {
  const tallo = base.normalize('NFD').replace(/\p{M}/gu, '').toLowerCase().replace(/[^a-z0-9]+/g, '-').replace(/^-+|-+$/g, '');
  return `${tallo || 'datos'}-${fecha}.${extension}`;
}

export const ZONAS: Array<[string, string]> = [
  ['America/El_Salvador', 'El Salvador'],
  ['America/Guatemala', 'Guatemala'],
  ['America/Tegucigalpa', 'Honduras'],
  ['America/Managua', 'Nicaragua'],
  ['America/Costa_Rica', 'Costa Rica'],
  ['America/Panama', 'Panamá'],
  ['America/Mexico_City', 'México (centro)'],
  ['America/Cancun', 'México (Quintana Roo)'],
];

export function etiquetaZona(zona: string): string {
  const conocida = ZONAS.find(([z]) => z === zona);
  return conocida ? conocida[1] : zona.replace(/^America\//, '').replace(/_/g, ' ');
}

export const TEXTOS_VALIDACION = {
  nombreCorto: 'Escribí el nombre y el apellido.',
  nombreLargo: 'El nombre admite hasta 120 letras.',
  documento: 'El documento admite hasta 40 caracteres.',
  codigo: 'El código admite hasta 40 caracteres.',
  correo: 'Revisá el correo: le falta algo, como la arroba o el dominio.',
  telefono: 'Escribí solo números, espacios o guiones.',
  grupoCorto: 'Escribí el nombre del grupo.',
  grupoLargo: 'El nombre admite hasta 60 letras.',
  grupoRepetido: 'Ya hay un grupo con ese nombre.',
};

export interface DatosPersona {
  nombre: string;
  documento: string;
  codigoInterno: string;
  correo: string;
  telefono: string;
  grupoId: string;
}

export type ErroresPersona = Partial<Record<keyof DatosPersona, string>>;

const largo = (t: string) => [...t].length;

export function validarPersona(d: DatosPersona): ErroresPersona {
  const v = TEXTOS_VALIDACION;
  const e: ErroresPersona = {};
  const nombre = d.nombre.trim();
  if (largo(nombre) < 2) e.nombre = v.nombreCorto;
  else if (largo(nombre) > 120) e.nombre = v.nombreLargo;
  if (largo(d.documento.trim()) > 40) e.documento = v.documento;
  if (largo(d.codigoInterno.trim()) > 40) e.codigoInterno = v.codigo;
  const correo = d.correo.trim();
  if (correo && !/^[^\s@]+@[^\s@]+\.[^\s@]+$/.test(correo)) e.correo = v.correo;
  const telefono = d.telefono.trim();
  if (telefono && !/^[+\d][\d -]{6,20}$/.test(telefono)) e.telefono = v.telefono;
  return e;
}

export function validarNombreGrupo(nombre: string, grupos: Grupo[], propioId: string | null): string | null {
  const v = TEXTOS_VALIDACION;
  const n = nombre.trim();
  if (largo(n) < 2) return v.grupoCorto;
  if (largo(n) > 60) return v.grupoLargo;
  if (grupos.some((g) => g.id !== propioId && normalizar(g.nombre) === normalizar(n))) return v.grupoRepetido;
  return null;
}
