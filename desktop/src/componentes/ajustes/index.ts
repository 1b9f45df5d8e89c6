// Settings: business, lock screen, privacy, users, rescue accounts, my account, this program.
import { PantallaPendiente } from '../marco/PantallaPendiente';
import type { Area } from '../marco/tipos';

export const area: Area = {
  pantallas: [{ en: 'ajustes', permiso: null, seccion: null, componente: PantallaPendiente }],
  bandas: [],
};
