// The shapes of the guide's data.
import type { Capa } from './capas.ts';

export type Comprobacion = 'depuracion' | 'interruptores-extra' | 'modo-archivos' | 'autorizado' | 'sin-cuentas';

export interface Pregunta {
  pregunta: string;
  respuesta: string;
}

export interface Aviso {
  titulo: string;
  texto: string;
}

export interface Paso {
  /** Key of the drawing: `<capa>/<pantalla>.svg`. */
  pantalla: string;
  /** A step of the phone's factory welcome. */
  inicial: boolean;
  comprobacion: Comprobacion | null;
  titulo: string;
  instruccion: string;
  /** Other names the option may have ("También puede llamarse"). */
  variantes?: string;
  /** What the phone shows next ("Qué va a pasar"). */
  queVaAPasar?: string;
  aviso?: Aviso;
  /** How many taps the step asks for (badge on the first ring). */
  repeticiones?: number;
  /** Questions and answers behind "No encuentro esta opción". */
  ayuda: readonly Pregunta[];
}

export type PasosPorCapa = Record<Capa, readonly Paso[]>;
