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
