// My data: what the business keeps about the employee who signed in.
import { PantallaPendiente } from '../marco/PantallaPendiente';
import type { Area } from '../marco/tipos';

export const area: Area = {
  pantallas: [{ en: 'mis-datos', permiso: 'misdatos.ver', seccion: null, componente: PantallaPendiente }],
  bandas: [],
};
