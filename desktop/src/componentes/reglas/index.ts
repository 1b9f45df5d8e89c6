// Rules: policies and approvals.
import { PantallaPendiente } from '../marco/PantallaPendiente';
import type { Area } from '../marco/tipos';

export const area: Area = {
  pantallas: [
    { en: 'politicas', permiso: 'politicas.ver', seccion: 'politicas', componente: PantallaPendiente },
    { en: 'aprobaciones', permiso: 'aprobaciones.decidir', seccion: null, componente: PantallaPendiente },
  ],
  bandas: [],
};
