// The enrollment run and its outcomes.
import { PantallaPendiente } from '../marco/PantallaPendiente';
import type { Area } from '../marco/tipos';

export const area: Area = {
  pantallas: [
    { en: 'instalando', permiso: 'equipos.alta', seccion: 'flota', componente: PantallaPendiente },
    { en: 'alta-lista', permiso: 'equipos.alta', seccion: 'flota', componente: PantallaPendiente },
    { en: 'alta-fallida', permiso: 'equipos.alta', seccion: 'flota', componente: PantallaPendiente },
    { en: 'alta-rechazada', permiso: 'equipos.alta', seccion: 'flota', componente: PantallaPendiente },
  ],
  bandas: [],
};
