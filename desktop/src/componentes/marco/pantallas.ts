// The program's screens as the frame knows them before their areas load: the permission each
// needs, the section it lights in the title bar, and the area folder that draws it.
import type { Permiso } from '../../sesion/tipos';
import type { NombreDePantalla, NombreDeSeccion } from './tipos';

export type NombreDeArea = 'flota' | 'asistente' | 'alta' | 'personas' | 'reglas' | 'ajustes' | 'bitacora' | 'mis-datos';

interface Lugar {
  permiso: Permiso | null;
  seccion: NombreDeSeccion | null;
  area: NombreDeArea;
}

export const LUGARES: Record<NombreDePantalla, Lugar> = {
  tablero: { permiso: 'equipos.ver', seccion: 'flota', area: 'flota' },
  ajustes: { permiso: null, seccion: null, area: 'ajustes' },
  asistente: { permiso: 'equipos.alta', seccion: 'flota', area: 'asistente' },
  instalando: { permiso: 'equipos.alta', seccion: 'flota', area: 'alta' },
  'alta-lista': { permiso: 'equipos.alta', seccion: 'flota', area: 'alta' },
  'alta-fallida': { permiso: 'equipos.alta', seccion: 'flota', area: 'alta' },
  'alta-rechazada': { permiso: 'equipos.alta', seccion: 'flota', area: 'alta' },
  ubicacion: { permiso: 'equipos.ubicar', seccion: 'flota', area: 'flota' },
  equipo: { permiso: 'equipos.ver', seccion: 'flota', area: 'flota' },
  personas: { permiso: 'empleados.ver', seccion: 'personas', area: 'personas' },
  empleado: { permiso: 'empleados.ver', seccion: 'personas', area: 'personas' },
  'importar-empleados': { permiso: 'empleados.gestionar', seccion: 'personas', area: 'personas' },
  politicas: { permiso: 'politicas.ver', seccion: 'politicas', area: 'reglas' },
  uso: { permiso: 'uso.ver', seccion: 'uso', area: 'bitacora' },
  bitacora: { permiso: 'bitacora.ver', seccion: 'bitacora', area: 'bitacora' },
  aprobaciones: { permiso: 'aprobaciones.decidir', seccion: null, area: 'reglas' },
  'mis-datos': { permiso: 'misdatos.ver', seccion: null, area: 'mis-datos' },
};

export const AREA_DE_PANTALLA = Object.fromEntries(Object.entries(LUGARES).map(([en, l]) => [en, l.area])) as Record<NombreDePantalla, NombreDeArea>;

export function lugarDe(en: string): Lugar | null {
  return (LUGARES as Record<string, Lugar>)[en] ?? null;
}
