// Rules: policies and approvals.
import type { Area } from '../marco/tipos';
import { PantallaAprobaciones } from './PantallaAprobaciones';
import { PantallaPoliticas } from './PantallaPoliticas';

export const area: Area = {
  pantallas: [
    { en: 'politicas', permiso: 'politicas.ver', seccion: 'politicas', componente: PantallaPoliticas },
    { en: 'aprobaciones', permiso: 'aprobaciones.decidir', seccion: null, componente: PantallaAprobaciones },
  ],
  bandas: [],
};
