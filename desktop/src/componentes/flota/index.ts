// Fleet: the device list (tablero), a device's page and its location.
import { PantallaPendiente } from '../marco/PantallaPendiente';
import type { Area } from '../marco/tipos';

export const area: Area = {
  pantallas: [
    { en: 'tablero', permiso: 'equipos.ver', seccion: 'flota', componente: PantallaPendiente },
    { en: 'equipo', permiso: 'equipos.ver', seccion: 'flota', componente: PantallaPendiente },
    { en: 'ubicacion', permiso: 'equipos.ubicar', seccion: 'flota', componente: PantallaPendiente },
  ],
  bandas: [],
};
