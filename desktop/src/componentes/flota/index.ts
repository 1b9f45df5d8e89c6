// Fleet: the device list (tablero), a device's page and its location.
import { ofrecerDialogosDeFlota } from '../marco/dialogosDeFlota';
import type { Area } from '../marco/tipos';
import { DialogoAsignar } from './dialogos/Asignar';
import { DialogoContacto } from './dialogos/Contacto';
import { PaginaEquipo } from './equipo/PaginaEquipo';
import { Tablero } from './Tablero';
import { PantallaUbicacion } from './ubicacion/PantallaUbicacion';

// The contact test and the assignment open from the enrollment run and a person's page too.
ofrecerDialogosDeFlota({ contacto: DialogoContacto, asignar: DialogoAsignar });

export const area: Area = {
  pantallas: [
    { en: 'tablero', permiso: 'equipos.ver', seccion: 'flota', componente: Tablero },
    { en: 'equipo', permiso: 'equipos.ver', seccion: 'flota', componente: PaginaEquipo },
    { en: 'ubicacion', permiso: 'equipos.ubicar', seccion: 'flota', componente: PantallaUbicacion },
  ],
  bandas: [],
};

export { engancharEnFlota } from '../marco/ganchos';
