// The enrollment assistant: the phones on the cable and the detection dialog, the brand guide
// screen, the checks before the run, and the band about a guide left half-way.
import { PantallaPendiente } from '../marco/PantallaPendiente';
import { ORDEN_DE_BANDAS, type Area } from '../marco/tipos';
import { BandaGuiaAMedias } from './BandaGuiaAMedias';

export const area: Area = {
  pantallas: [{ en: 'asistente', permiso: 'equipos.alta', seccion: 'flota', componente: PantallaPendiente }],
  bandas: [{ nombre: 'guia-a-medias', orden: ORDEN_DE_BANDAS.guiaAMedias, componente: BandaGuiaAMedias }],
};
