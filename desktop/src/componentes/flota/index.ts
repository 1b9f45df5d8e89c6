// Fleet: the device list (tablero), a device's page and its location.
import type { Area } from '../marco/tipos';
import { PaginaEquipo } from './equipo/PaginaEquipo';
import { Tablero } from './Tablero';
import { PantallaUbicacion } from './ubicacion/PantallaUbicacion';

export const area: Area = {
  pantallas: [
    { en: 'tablero', permiso: 'equipos.ver', seccion: 'flota', componente: Tablero },
    { en: 'equipo', permiso: 'equipos.ver', seccion: 'flota', componente: PaginaEquipo },
    { en: 'ubicacion', permiso: 'equipos.ubicar', seccion: 'flota', componente: PantallaUbicacion },
  ],
  bandas: [],
};

export { engancharEnFlota } from '../marco/ganchos';
