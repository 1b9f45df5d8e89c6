// The enrollment assistant (phone on the cable, brand guide steps).
import { PantallaPendiente } from '../marco/PantallaPendiente';
import type { Area } from '../marco/tipos';

export const area: Area = {
  pantallas: [{ en: 'asistente', permiso: 'equipos.alta', seccion: 'flota', componente: PantallaPendiente }],
  bandas: [],
};
