// The core's commands, as the screens call them. Screens never touch the bridge themselves.
//   invocar: the plain call (enrollment and cable features): the core's result or its raw failure.
//   invocarMapeado: the session and export features: any failure becomes an ErrorApi, and dead
//   sessions and refused versions are announced to the gate before the error is thrown.
import { type Argumentos, enPrograma, escuchar, invocar, type NombreComando, type NombreEvento } from '../puente';
import { anunciar, ErrorApi, errorDelNucleo, leerFalloDelNucleo } from './errores';

export { enPrograma, escuchar, invocar };
export type { NombreComando, NombreEvento };

export async function invocarMapeado<T = unknown>(nombre: NombreComando, argumentos: Argumentos = {}): Promise<T> {
  try {
    return await invocar<T>(nombre, argumentos);
  } catch (fallo) {
    throw anunciar(errorDelNucleo(fallo));
  }
}

// A cable feature whose failure is one of the core's own operator texts (the Google connection,
// the diagnostic folder): that text becomes the error's message as it came. Error replies, the
// bare `sin-conexion` and dead sessions go through the error model as in `invocarMapeado`.
export async function invocarConTexto<T = unknown>(nombre: NombreComando, argumentos: Argumentos = {}): Promise<T> {
  try {
    return await invocar<T>(nombre, argumentos);
  } catch (fallo) {
    const f = leerFalloDelNucleo(fallo);
    if (f.forma === 'texto' && !f.sinSesion) throw new ErrorApi('rechazado', { mensaje: f.texto, detalle: fallo });
    throw anunciar(errorDelNucleo(fallo));
  }
}

// Cable features (enrollment, cable log, Google accounts, program update) exist only in the
// program; in a browser they say so with this error.
export const MENSAJE_SOLO_EN_PROGRAMA = 'Esto se hace desde el programa de Windows.';

export function soloEnPrograma(): ErrorApi | null {
  return enPrograma() ? null : new ErrorApi('rechazado', { codigo: 'solo_programa', mensaje: MENSAJE_SOLO_EN_PROGRAMA });
}
