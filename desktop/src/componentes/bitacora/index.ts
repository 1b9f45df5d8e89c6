// The audit log and usage.
import type { Area } from '../marco/tipos';
import { Bitacora } from './Bitacora';
import { Uso } from './Uso';

export const area: Area = {
  pantallas: [
    { en: 'bitacora', permiso: 'bitacora.ver', seccion: 'bitacora', componente: Bitacora },
    { en: 'uso', permiso: 'uso.ver', seccion: 'uso', componente: Uso },
  ],
  bandas: [],
};
