// People: employees, groups, a person's page, the import.
import { PantallaPendiente } from '../marco/PantallaPendiente';
import type { Area } from '../marco/tipos';

export const area: Area = {
  pantallas: [
    { en: 'personas', permiso: 'empleados.ver', seccion: 'personas', componente: PantallaPendiente },
    { en: 'empleado', permiso: 'empleados.ver', seccion: 'personas', componente: PantallaPendiente },
    { en: 'importar-empleados', permiso: 'empleados.gestionar', seccion: 'personas', componente: PantallaPendiente },
  ],
  bandas: [],
};
