// Where other areas plug into the fleet screens without the fleet knowing them: the enrollment
// entry point behind "Agregar equipo", the phone-detection dialog drawn over the device list, and
// who is told that the lock dialog is open.
// An area sets these once from its index.ts; anything left unset is simply not offered.
import type { ComponentType } from 'preact';

import type { Destino } from './tipos';

export interface GanchosDeFlota {
  // "Agregar equipo" inside the program; unset: it opens the assistant screen.
  agregarEquipo?: (ir: (d: Destino) => void, desde: Destino) => void;
  // Drawn over the device list (the dialog that pops up when a phone is connected).
  sobreElTablero?: ComponentType<{ destino: Destino }>;
  // The lock dialog (or its failure) opened or closed: the detection dialog waits meanwhile.
  dialogoDeBloqueo?: (abierto: boolean) => void;
}

export const ganchos: GanchosDeFlota = {};

export function engancharEnFlota(g: GanchosDeFlota): void {
  Object.assign(ganchos, g);
}
