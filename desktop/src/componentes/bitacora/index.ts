// The audit log and usage.
import { PantallaPendiente } from '../marco/PantallaPendiente';
import type { Area } from '../marco/tipos';

export const area: Area = {
  pantallas: [
    { en: 'bitacora', permiso: 'bitacora.ver', seccion: 'bitacora', componente: PantallaPendiente },
    { en: 'uso', permiso: 'uso.ver', seccion: 'uso', componente: PantallaPendiente },
  ],
  bandas: [],
};
