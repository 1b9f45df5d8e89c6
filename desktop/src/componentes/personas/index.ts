// People: employees, groups, a person's page, the import.
import type { Area } from '../marco/tipos';
import { PantallaEmpleado } from './PantallaEmpleado';
import { PantallaImportar } from './PantallaImportar';
import { PantallaPersonas } from './PantallaPersonas';

export const area: Area = {
  pantallas: [
    { en: 'personas', permiso: 'empleados.ver', seccion: 'personas', componente: PantallaPersonas },
    { en: 'empleado', permiso: 'empleados.ver', seccion: 'personas', componente: PantallaEmpleado },
    { en: 'importar-empleados', permiso: 'empleados.gestionar', seccion: 'personas', componente: PantallaImportar },
  ],
  bandas: [],
};
