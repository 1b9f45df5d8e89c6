// The enrollment assistant: the phones on the cable and the detection dialog, the brand guide
// screen, the checks before the run, and the band about a guide left half-way. The device list's
// add button calls `pedirAlta()`; its lock dialog reports itself with `marcarDialogoDeBloqueo()`.
import { ORDEN_DE_BANDAS, type Area } from '../marco/tipos';
import { BandaGuiaAMedias } from './BandaGuiaAMedias';
import { DeteccionDeTelefonos } from './Deteccion';
import { PantallaAsistente } from './Guia';

export { marcarDialogoDeBloqueo, pedirAlta } from './Deteccion';
export { AntesDelAlta } from './AntesDelAlta';

export const area: Area = {
  pantallas: [{ en: 'asistente', permiso: 'equipos.alta', seccion: 'flota', componente: PantallaAsistente }],
  bandas: [
    { nombre: 'guia-a-medias', orden: ORDEN_DE_BANDAS.guiaAMedias, componente: BandaGuiaAMedias },
    // No band of its own: the dialogs that open over the device list when a phone shows up.
    { nombre: 'deteccion-de-telefonos', orden: ORDEN_DE_BANDAS.guiaAMedias, componente: DeteccionDeTelefonos },
  ],
};
