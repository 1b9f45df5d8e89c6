// My data: what the business keeps about the employee who signed in.
import type { Area } from '../marco/tipos';
import { MisDatos } from './MisDatos';

export const area: Area = {
  pantallas: [{ en: 'mis-datos', permiso: 'misdatos.ver', seccion: null, componente: MisDatos }],
  bandas: [],
};
