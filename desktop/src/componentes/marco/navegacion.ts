// The program's sections and screens: who may open what, and where a session starts.
import type { Permiso, Sesion } from '../../sesion/tipos';
import type { DefinicionDePantalla, Destino, NombreDePantalla, NombreDeSeccion } from './tipos';

export interface Seccion {
  nombre: NombreDeSeccion;
  texto: string;
  permiso: Permiso;
  pantalla: NombreDePantalla;
}

export const SECCIONES: readonly Seccion[] = [
  { nombre: 'flota', texto: 'Flota', permiso: 'equipos.ver', pantalla: 'tablero' },
  { nombre: 'personas', texto: 'Personas', permiso: 'empleados.ver', pantalla: 'personas' },
  { nombre: 'politicas', texto: 'Políticas', permiso: 'politicas.ver', pantalla: 'politicas' },
  { nombre: 'uso', texto: 'Uso', permiso: 'uso.ver', pantalla: 'uso' },
  { nombre: 'bitacora', texto: 'Bitácora', permiso: 'bitacora.ver', pantalla: 'bitacora' },
];

// Without session data (backend unreachable with a saved session) everything is allowed.
export function puede(sesion: Sesion | null, permiso: Permiso | null | undefined): boolean {
  if (!permiso || !sesion) return true;
  return sesion.permisos.includes(permiso);
}

// Any of a list.
export function puedeAlguno(sesion: Sesion | null, permisos: readonly Permiso[]): boolean {
  return !sesion || permisos.some((p) => sesion.permisos.includes(p));
}

// The sections of the bar; without session data only "Flota".
export function seccionesPermitidas(sesion: Sesion | null): Seccion[] {
  if (!sesion) return [SECCIONES[0]];
  return SECCIONES.filter((s) => sesion.permisos.includes(s.permiso));
}

export function pantallaInicial(sesion: Sesion | null): Destino {
  if (!sesion) return { en: 'tablero' };
  if (sesion.usuario.rol === 'EMPLEADO') return { en: 'mis-datos' };
  const primera = seccionesPermitidas(sesion)[0];
  return primera ? { en: primera.pantalla } : { en: 'ajustes' };
}

export function permitida(sesion: Sesion | null, destino: Destino, pantallas: ReadonlyMap<string, DefinicionDePantalla>): boolean {
  const def = pantallas.get(destino.en);
  if (!def) return false;
  return puede(sesion, def.permiso);
}

// The screen to show for a session: the requested one when allowed, else the initial one.
export function destinoPermitido(sesion: Sesion | null, destino: Destino, pantallas: ReadonlyMap<string, DefinicionDePantalla>): Destino {
  return permitida(sesion, destino, pantallas) ? destino : pantallaInicial(sesion);
}

// The sections of the settings screen, in order; `permisos` empty: always shown (a list: any).
export type NombreDeSeccionDeAjustes = 'negocio' | 'marca' | 'privacidad' | 'usuarios' | 'cuentas-rescate' | 'mi-cuenta' | 'programa';

export interface SeccionDeAjustes {
  nombre: NombreDeSeccionDeAjustes;
  texto: string;
  permisos: readonly Permiso[];
}

export const SECCIONES_DE_AJUSTES: readonly SeccionDeAjustes[] = [
  { nombre: 'negocio', texto: 'Empresa', permisos: ['negocio.editar'] },
  { nombre: 'marca', texto: 'Pantalla de bloqueo', permisos: ['negocio.editar'] },
  { nombre: 'privacidad', texto: 'Privacidad y datos', permisos: ['negocio.editar', 'derechos.gestionar'] },
  { nombre: 'usuarios', texto: 'Usuarios', permisos: ['usuarios.gestionar'] },
  { nombre: 'cuentas-rescate', texto: 'Cuentas de rescate', permisos: ['negocio.cuentasRescate'] },
  { nombre: 'mi-cuenta', texto: 'Mi cuenta', permisos: [] },
  { nombre: 'programa', texto: 'Este programa', permisos: [] },
];

// Without session data only "Este programa".
export function seccionesDeAjustesPermitidas(sesion: Sesion | null): SeccionDeAjustes[] {
  if (!sesion) return SECCIONES_DE_AJUSTES.filter((s) => s.nombre === 'programa');
  return SECCIONES_DE_AJUSTES.filter((s) => s.permisos.length === 0 || s.permisos.some((p) => sesion.permisos.includes(p)));
}

// The requested section when allowed, else the first allowed one.
export function seccionDeAjustes(sesion: Sesion | null, pedida: unknown): NombreDeSeccionDeAjustes {
  const permitidas = seccionesDeAjustesPermitidas(sesion);
  return permitidas.find((s) => s.nombre === pedida)?.nombre ?? permitidas[0].nombre;
}
