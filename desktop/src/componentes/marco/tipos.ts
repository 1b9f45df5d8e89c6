// How a screen plugs into the program: each area folder exports its screens and bands (see
// componentes/areas.ts, marco/registro.ts and COMO-AGREGAR-UNA-PANTALLA.md).
import type { ComponentType } from 'preact';

import type { Permiso } from '../../sesion/tipos';

// The program's screen names.
export type NombreDePantalla =
  | 'tablero'
  | 'ajustes'
  | 'asistente'
  | 'instalando'
  | 'alta-lista'
  | 'alta-fallida'
  | 'alta-rechazada'
  | 'ubicacion'
  | 'equipo'
  | 'personas'
  | 'empleado'
  | 'importar-empleados'
  | 'politicas'
  | 'uso'
  | 'bitacora'
  | 'aprobaciones'
  | 'mis-datos';

// Where the program is: the screen and what it carries (`equipoId`, `seccion`, `pestana`...).
// `volverA` is the screen to return to.
export interface Destino {
  en: NombreDePantalla;
  volverA?: Destino;
  [dato: string]: unknown;
}

export type NombreDeSeccion = 'flota' | 'personas' | 'politicas' | 'uso' | 'bitacora';

export interface PropsDePantalla {
  // The current state of this screen (its `en` and its data).
  destino: Destino;
}

export interface DefinicionDePantalla {
  en: NombreDePantalla;
  // Null: any session may open it.
  permiso: Permiso | null;
  // The section lit in the title bar, or null.
  seccion: NombreDeSeccion | null;
  componente: ComponentType<PropsDePantalla>;
}

export interface DefinicionDeBanda {
  // A unique name, e.g. 'correo-sin-verificar'.
  nombre: string;
  // Place among the bands, top first (see ORDEN_DE_BANDAS).
  orden: number;
  // Draws the band or nothing; it decides for itself with usarPrograma() and `destino`.
  componente: ComponentType<PropsDePantalla>;
}

// The order of the bands above the screens.
export const ORDEN_DE_BANDAS = {
  versionNueva: 10,
  actualizacionDisponible: 20,
  soporte: 30,
  cambioDeEmpresa: 35,
  diagnosticoDeCable: 40,
  actualizacionDeAgente: 50,
  sinConexion: 60,
  guiaAMedias: 70,
  altaEnCamino: 80,
  verificacionDeEmpresa: 90,
  empresaSuspendida: 100,
  correoSinVerificar: 110,
} as const;

// What an area folder's index.ts exports.
export interface Area {
  pantallas: DefinicionDePantalla[];
  bandas?: DefinicionDeBanda[];
}
