// What the session gate (Aplicacion.tsx) hands to the screens it shows: the sign-in screens and
// the program. Here, below both, so neither imports the gate back.
import type { Puerta } from '../../sesion/puerta';
import type { Sesion } from '../../sesion/tipos';

export interface ControlDeLaPuerta {
  puerta: Puerta;
  irA: (p: Puerta) => void;
  // A session from sign-in, registration, verification...: to the program (or the second factor).
  alSesion: (s: Sesion) => void;
  // Asks for the session again now and applies the answer.
  preguntar: () => Promise<void>;
  salir: () => void;
  versionRechazada: boolean;
  urlDescarga: string;
}
