// Settings: business, lock screen, privacy, users, rescue accounts, my account, this program;
// and the program update band.
import { ORDEN_DE_BANDAS, type Area } from '../marco/tipos';
import { BandaActualizacion } from '../marco/actualizacion/Actualizaciones';
import { Ajustes } from './Ajustes';

export const area: Area = {
  pantallas: [{ en: 'ajustes', permiso: null, seccion: null, componente: Ajustes }],
  bandas: [{ nombre: 'actualizacion-disponible', orden: ORDEN_DE_BANDAS.actualizacionDisponible, componente: BandaActualizacion }],
};
