// What every screen of the program reads: the session, permissions, navigation, the phones on
// the cable and the last device list of the refresh loop. Screens use these hooks, never the
// gate or the bridge directly.
import { createContext } from 'preact';
import { useContext } from 'preact/hooks';

import type { Permiso, Sesion } from '../../sesion/tipos';
import { puede as puedeCon } from './navegacion';
import type { Destino } from './tipos';

export type EstadoDeConexion = 'comprobando' | 'conectado' | 'reintentando';

// The cable diagnostic of the phone watcher (`adb-fallo`): null while adb works.
export interface DiagnosticoDeCable {
  titulo: string;
  texto: string;
  queHacer: string;
  [campo: string]: unknown;
}

export interface ContextoDelPrograma {
  // Null when the backend could not be reached but a session is saved.
  sesion: Sesion | null;
  puede: (permiso: Permiso | null | undefined) => boolean;
  // The current screen.
  destino: Destino;
  // Opens a screen (refused while an enrollment is installing, unless `forzar`).
  ir: (destino: Destino, opciones?: { forzar?: boolean }) => void;
  // Back to `destino.volverA`, else the initial screen.
  volver: () => void;
  // Notes data in the current screen's state without leaving it (the guide's current step, a
  // tab), so that `volverA` brings the operator back to the same place.
  anotar: (datos: Record<string, unknown>) => void;
  // Replaces the session data (after an e-mail verification, a name change...).
  reemplazarSesion: (sesion: Sesion) => void;
  cerrarSesion: () => void;
  cambiarNegocio: (negocioId: string) => void;
  // Phones on the cable (`listar_telefonos`, `telefonos-cambiaron`); always empty in a browser.
  telefonos: unknown[];
  diagnosticoDeCable: DiagnosticoDeCable | null;
  // The last `agente-actualizacion` event, until a screen clears it.
  actualizacionDeAgente: unknown | null;
  limpiarActualizacionDeAgente: () => void;
  // The refresh loop: `GET /api/devices` as it last answered (raw), and the connection state.
  equipos: unknown;
  // While a big business's first list is parsed (`equipos` still undefined): its first elements,
  // for the device list's first screenful alone; no other screen may take them for the list.
  equiposAdelanto?: readonly unknown[] | null;
  conexion: EstadoDeConexion;
  ultimoContacto: number | null;
  refrescar: () => void;
  aprobacionesPendientes: number;
  // A refused version (HTTP 426) was seen: the band asks for the new version until restart.
  versionRechazada: boolean;
  urlDescarga: string;
  // The program (true) or a browser tab (false).
  enPrograma: boolean;
}

export const ContextoPrograma = createContext<ContextoDelPrograma | null>(null);

export function usarPrograma(): ContextoDelPrograma {
  const c = useContext(ContextoPrograma);
  if (!c) throw new Error('usarPrograma fuera del programa');
  return c;
}

export function usarSesion(): Sesion | null {
  return usarPrograma().sesion;
}

export function usarPermiso(permiso: Permiso): boolean {
  const c = useContext(ContextoPrograma);
  return c ? c.puede(permiso) : false;
}

export { puedeCon };
