// The person-and-receipt form's rules, apart from how it is drawn: who uses the phone, which
// group, which consents were ticked on the signed receipt, the validation order and the
// enrollment data it hands back.
import { campos, lista, objeto, texto, textoO } from '../../cliente/leer';
import type { Grupo, Referencia } from '../personas';
import { CONSTANCIA, VALIDACION, VERSION_CONSTANCIA } from './textos';

export type ClaveConsentimiento = 'administracion' | 'usoApps' | 'ubicacion' | 'alojamientoFuera';
export type Consentimientos = Record<ClaveConsentimiento, boolean>;

// The three a person gives beyond the receipt itself, in the receipt's order.
export const CONSENTIMIENTOS_DE_LA_PERSONA = ['usoApps', 'ubicacion', 'alojamientoFuera'] as const;
export const CLAVES_CONSENTIMIENTO: readonly ClaveConsentimiento[] = ['administracion', ...CONSENTIMIENTOS_DE_LA_PERSONA];

// The backend's purpose names for the same four.
const FINALIDADES: Record<string, ClaveConsentimiento> = {
  ADMINISTRACION: 'administracion',
  USO_APPS: 'usoApps',
  UBICACION: 'ubicacion',
  ALOJAMIENTO_FUERA: 'alojamientoFuera',
};

export const NINGUNO: Consentimientos = { administracion: false, usoApps: false, ubicacion: false, alojamientoFuera: false };

// A person of the staff list as the search shows it.
export interface EmpleadoBreve {
  id: string;
  nombre: string;
  documento: string | null;
  grupo: Referencia | null;
  tieneEquipo: boolean;
}

export type Persona =
  | { tipo: 'ninguna' }
  | { tipo: 'existente'; empleado: EmpleadoBreve }
  | { tipo: 'nueva'; nombre: string; documento: string; idempotencia: string };

export interface EstadoPersona {
  persona: Persona;
  grupoId: string; // '' = no group
  consentimientos: Consentimientos;
}

export const ESTADO_INICIAL: EstadoPersona = { persona: { tipo: 'ninguna' }, grupoId: '', consentimientos: NINGUNO };

export interface Consentimiento extends Consentimientos {
  version: string;
  fecha: string;
}

// The enrollment data (`alta`) the form builds; `reemplazaDeviceId` is set by the detection
// dialog, never by the form.
export interface DatosAlta {
  consentimiento: Consentimiento;
  vinculo?: { empleadoId: string } | { grupoId: string };
  empleadoNuevo?: { nombre: string; documento?: string; grupoId?: string; idempotencia: string };
  grupoDelEmpleado?: string;
  persona?: string;
  reemplazaDeviceId?: string;
}

export const MAX_NOMBRE = 120;
export const MAX_DOCUMENTO = 40;
export const MAX_NOMBRE_GRUPO = 60;
export const MIN_BUSQUEDA = 2;
export const ESPERA_BUSQUEDA_MS = 300;
export const LIMITE_BUSQUEDA = 6;


export function hayPersona(p: Persona): boolean {
  return p.tipo !== 'ninguna';
}

// Ticking or unticking one box. The receipt comes first: the others only go with it, and
// unticking it takes them all off.
export function marcar(c: Consentimientos, clave: ClaveConsentimiento, valor: boolean): Consentimientos {
  if (clave === 'administracion') return valor ? { ...c, administracion: true } : { ...NINGUNO };
  if (!c.administracion) return c;
  return { ...c, [clave]: valor };
}

// The consents the country requires beyond the receipt, from the legal profile's effective
// `consentimientosReq`; an unreadable profile requires nothing more.
export function exigidosDelPerfil(legal: unknown): Set<ClaveConsentimiento> {
  const exigidos = new Set<ClaveConsentimiento>();
  for (const f of lista(campos(campos(legal).efectivo).consentimientosReq)) {
    const clave = FINALIDADES[textoO(f)];
    if (clave && clave !== 'administracion') exigidos.add(clave);
  }
  return exigidos;
}

// The group choice shows for anyone but an existing person who already has a group, and only
// when someone is chosen or the phone may go unassigned.
export function muestraGrupo(p: Persona, permitirSinAsignar: boolean): boolean {
  if (p.tipo === 'existente' && p.empleado.grupo) return false;
  return p.tipo !== 'ninguna' || permitirSinAsignar;
}

export function grupoRepetido(nombre: string, grupos: readonly Pick<Grupo, 'id' | 'nombre'>[]): boolean {
  const buscado = nombre.trim().toLocaleLowerCase('es');
  return grupos.some((g) => g.nombre.trim().toLocaleLowerCase('es') === buscado);
}

export function puedeBuscar(consulta: string): boolean {
  return consulta.trim().length >= MIN_BUSQUEDA;
}

// A receipt text as it goes inside a sentence: lower case, without its final full stop.
function enMinusculaSinPunto(t: string): string {
  return t.replace(/\.\s*$/, '').toLocaleLowerCase('es');
}

// The first rule that fails, or null when the form is valid.
export function validar(e: EstadoPersona, exigidos: ReadonlySet<ClaveConsentimiento>): string | null {
  if (e.persona.tipo === 'nueva' && e.persona.nombre.trim().length < 2) return VALIDACION.nombreNuevo;
  if (!e.consentimientos.administracion) return VALIDACION.constancia;
  if (!hayPersona(e.persona)) return null;
  const faltan = CONSENTIMIENTOS_DE_LA_PERSONA.filter((c) => exigidos.has(c) && !e.consentimientos[c]);
  if (faltan.length === 0) return null;
  return VALIDACION.exigidos + faltan.map((c) => enMinusculaSinPunto(CONSTANCIA.casillas[c])).join('; ') + '.';
}

// The enrollment data of a valid form. `fecha` is the business's date (YYYY-MM-DD).
export function datosDelAlta(e: EstadoPersona, fecha: string): DatosAlta {
  const conPersona = hayPersona(e.persona);
  const c = e.consentimientos;
  const propio = (v: boolean) => c.administracion && conPersona && v;
  const consentimiento: Consentimiento = {
    version: VERSION_CONSTANCIA,
    fecha,
    administracion: c.administracion,
    usoApps: propio(c.usoApps),
    ubicacion: propio(c.ubicacion),
    alojamientoFuera: propio(c.alojamientoFuera),
  };
  const p = e.persona;
  if (p.tipo === 'existente') {
    const datos: DatosAlta = { consentimiento, vinculo: { empleadoId: p.empleado.id }, persona: p.empleado.nombre };
    if (!p.empleado.grupo && e.grupoId) datos.grupoDelEmpleado = e.grupoId;
    return datos;
  }
  if (p.tipo === 'nueva') {
    const nombre = p.nombre.trim();
    const nuevo: NonNullable<DatosAlta['empleadoNuevo']> = { nombre, idempotencia: p.idempotencia };
    const documento = p.documento.trim();
    if (documento) nuevo.documento = documento;
    if (e.grupoId) nuevo.grupoId = e.grupoId;
    return { consentimiento, empleadoNuevo: nuevo, persona: nombre };
  }
  return e.grupoId ? { consentimiento, vinculo: { grupoId: e.grupoId } } : { consentimiento };
}

// A stored consent record is used only when it has the shape the run sends.
export function consentimientoValido(v: unknown): v is Consentimiento {
  if (!v || typeof v !== 'object') return false;
  const c = v as Record<string, unknown>;
  return (
    typeof c.version === 'string' &&
    typeof c.fecha === 'string' &&
    /^\d{4}-\d{2}-\d{2}$/.test(c.fecha) &&
    CLAVES_CONSENTIMIENTO.every((k) => typeof c[k] === 'boolean')
  );
}

// A staff-list item from `GET /api/empleados`, read defensively.
export function leerEmpleado(v: unknown): EmpleadoBreve | null {
  const o = objeto(v);
  const id = texto(o?.id);
  if (!o || !id) return null;
  const g = objeto(o.grupo);
  const grupoId = texto(g?.id);
  return {
    id,
    nombre: textoO(o.nombre),
    documento: texto(o.documento),
    grupo: g && grupoId ? { id: grupoId, nombre: textoO(g.nombre) } : null,
    tieneEquipo: objeto(o.equipo) !== null,
  };
}

// The second line of a match: its group and whether it already has a phone.
export function detalleDeCoincidencia(e: EmpleadoBreve, yaTieneEquipo: string): string {
  return [e.grupo?.nombre, e.tieneEquipo ? yaTieneEquipo : ''].filter(Boolean).join(' · ');
}
