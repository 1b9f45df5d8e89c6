// What a fleet dialog is given, and what it tells the screen that opened it.
import type { Equipo, EstadoOrdenado } from '../../modelo/equipo';
import type { EmpleadoBreve } from '../../modelo/persona/formulario';

export type Hecho =
  // A lock or unlock order went out: the row shows the new state at once.
  | { tipo: 'bloqueo'; equipoId: string; estadoDeseado: EstadoOrdenado }
  // The name changed (null: cleared, the serial or id shows again).
  | { tipo: 'nombre'; equipoId: string; etiqueta: string | null }
  // An order that changes the device went out: reload a little later.
  | { tipo: 'orden'; equipoId: string }
  // The device changed on the server right away: reload now.
  | { tipo: 'cambio'; equipoId: string };

export interface PropsDeDialogo {
  equipo: Equipo;
  cerrar: () => void;
  alHecho: (h: Hecho) => void;
}

// Giving a device to a person, with one side fixed: the device or the person.
export type PropsDeAsignacion = Omit<PropsDeDialogo, 'equipo'> &
  ({ equipo: Equipo; persona?: undefined } | { persona: EmpleadoBreve; equipo?: undefined });
