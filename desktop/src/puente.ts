// The page's only way into the program: the bridge object the window shell injects as
// `window.__vantel` before any script of the page runs. Its presence is also how the page tells
// the program from an ordinary browser, where there is no core behind it.

// The core's commands, by the name the shell dispatches them under.
export const COMANDOS = [
  'estado_adb',
  'preparar_adb',
  'reintentar_adb',
  'listar_telefonos',
  'estado_asistente',
  'revisar_antes_del_alta',
  'dar_de_alta',
  'consultar_alta',
  'reintentar_permiso_de_uso',
  'reintentar_exencion_de_ahorro',
  'ritmo_vigilante',
  'actualizar_agente_por_cable',
  'sesion_actual',
  'iniciar_sesion',
  'registrar_negocio',
  'cambiar_negocio',
  'cerrar_sesion',
  'peticion_api',
  'exportar_a_descargas',
  'conectar_cuenta_google',
  'leer_bitacora',
  'ruta_bitacora',
  'abrir_bitacora',
  'diario_registrar',
  'buscar_actualizacion',
  'instalar_actualizacion',
  'version_del_programa',
  'abrir_enlace',
  'abrir_en_navegador',
] as const;
export type NombreComando = (typeof COMANDOS)[number];

// The events the core emits.
export const EVENTOS = [
  'alta-progreso',
  'telefonos-cambiaron',
  'adb-ok',
  'adb-fallo',
  'agente-actualizacion',
  'actualizacion-progreso',
  'sesion-vencida',
] as const;
export type NombreEvento = (typeof EVENTOS)[number];

export type Argumentos = Record<string, unknown>;

// The window itself: the title bar is drawn by the page, so it moves and closes the window
// through these shell calls (they are not commands of the core).
export interface ControlesDeVentana {
  minimizar(): void;
  // Maximises, or restores when already maximised.
  maximizar(): void;
  cerrar(): void;
  // Starts moving the window with the pointer; called while the mouse button is down.
  arrastrar(): void;
  maximizada(): Promise<boolean>;
  // Prints the document of the page's printing frame (see impresion.ts); the page hears the end
  // as the window event `vantel-impresion-terminada`.
  imprimir?(): void;
}

export interface Puente {
  // Resolves with the command's result; rejects with the failure text exactly as the core gave it.
  invoke(nombre: string, argumentos?: Argumentos): Promise<unknown>;
  // Returns the function that stops listening.
  listen(evento: string, oyente: (datos: unknown) => void): () => void;
  ventana: ControlesDeVentana;
}

declare global {
  interface Window {
    __vantel?: Puente;
  }
}

// What `invocar` rejects with when the page runs in a browser.
export const FUERA_DEL_PROGRAMA = 'fuera-del-programa';

// The bridge, or null outside the program (or when something that is not the bridge took its name).
export function puente(w: Window = window): Puente | null {
  const p = w.__vantel;
  if (!p || typeof p.invoke !== 'function' || typeof p.listen !== 'function') return null;
  return p;
}

export function enPrograma(w: Window = window): boolean {
  return puente(w) !== null;
}

// The plain call: the core's result, or its raw failure (a text) as the rejection.
export function invocar<T = unknown>(nombre: NombreComando, argumentos: Argumentos = {}, w: Window = window): Promise<T> {
  const p = puente(w);
  if (!p) return Promise.reject(FUERA_DEL_PROGRAMA);
  try {
    return p.invoke(nombre, argumentos) as Promise<T>;
  } catch (e) {
    return Promise.reject(e);
  }
}

// Listens to a core event; outside the program nothing ever arrives.
export function escuchar(evento: NombreEvento, oyente: (datos: unknown) => void, w: Window = window): () => void {
  const p = puente(w);
  if (!p) return () => {};
  return p.listen(evento, oyente);
}

// The window controls; null outside the program (a browser tab has no window to drive).
export function ventana(w: Window = window): ControlesDeVentana | null {
  return puente(w)?.ventana ?? null;
}
