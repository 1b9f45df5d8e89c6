// The enrollment assistant: the phones on the cable and the detection dialog, the brand guide
// screen, the checks before the run, and the band about a guide left half-way. The device list's
// add button (`pedirAlta()`) and its lock dialog (`marcarDialogoDeBloqueo()`) reach the assistant
// through the frame's fleet hooks.
import { engancharEnFlota } from '../marco/ganchos';
import { ORDEN_DE_BANDAS, type Area } from '../marco/tipos';
import { BandaGuiaAMedias } from './BandaGuiaAMedias';
import { DeteccionDeTelefonos, marcarDialogoDeBloqueo, pedirAlta } from './Deteccion';
import { PantallaAsistenteDiferida } from './GuiaDiferida';
import './asistente.css';

// "Agregar equipo" on the device list: offers the phone on the cable again, or the guide without one.
// The device list's lock dialog holds the detection dialog back while it is open.
engancharEnFlota({ agregarEquipo: () => pedirAlta(), dialogoDeBloqueo: marcarDialogoDeBloqueo });

export { marcarDialogoDeBloqueo, pedirAlta } from './Deteccion';
export { AntesDelAlta } from './AntesDelAlta';

export const area: Area = {
  pantallas: [{ en: 'asistente', permiso: 'equipos.alta', seccion: 'flota', componente: PantallaAsistenteDiferida }],
  bandas: [
    { nombre: 'guia-a-medias', orden: ORDEN_DE_BANDAS.guiaAMedias, componente: BandaGuiaAMedias },
    // No band of its own: the dialogs that open over the device list when a phone shows up.
    { nombre: 'deteccion-de-telefonos', orden: ORDEN_DE_BANDAS.guiaAMedias, componente: DeteccionDeTelefonos },
  ],
};
