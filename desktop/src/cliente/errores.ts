// The page's one error model. Every failure of a backend route or of a mapped core command
// reaches a screen as an `ErrorApi`, whose `mensaje` is always fit to show the operator. The
// core's failure texts are told apart here too (`leerFalloDelNucleo`), and nowhere else.
import { objeto, texto, textoO, type Objeto } from './leer';

export type TipoError = 'sin-conexion' | 'sesion' | 'actualizar' | 'rechazado' | 'servidor';

export const MENSAJES_POR_DEFECTO: Record<TipoError, string> = {
  'sin-conexion': 'No hay conexión con el servidor. Revisá el internet de esta computadora y volvé a intentar.',
  sesion: 'Tu sesión se cerró. Entrá de nuevo para seguir.',
  actualizar: 'Hay una versión nueva de Vantel. Descargala para seguir trabajando.',
  rechazado: 'No se pudo hacer. Revisá los datos y volvé a intentar.',
  servidor: 'El servidor tuvo un problema. Volvé a intentar en un momento.',
};

export const MENSAJE_TIEMPO_AGOTADO =
  'El servidor tardó demasiado en contestar. Puede que lo haya hecho igual: revisá antes de volver a intentar.';

export class ErrorApi extends Error {
  readonly tipo: TipoError;
  // The backend's `error` field, or empty.
  readonly codigo: string;
  readonly mensaje: string;
  readonly estadoHttp: number | null;
  // The whole parsed reply body, or the core's error object.
  readonly detalle: unknown;

  constructor(tipo: TipoError, opciones: { codigo?: string; mensaje?: string; estadoHttp?: number | null; detalle?: unknown } = {}) {
    const mensaje = opciones.mensaje?.trim() ? opciones.mensaje : MENSAJES_POR_DEFECTO[tipo];
    super(mensaje);
    this.name = 'ErrorApi';
    this.tipo = tipo;
    this.codigo = opciones.codigo ?? '';
    this.mensaje = mensaje;
    this.estadoHttp = opciones.estadoHttp ?? null;
    this.detalle = opciones.detalle ?? null;
  }
}

export function esErrorApi(e: unknown): e is ErrorApi {
  return e instanceof ErrorApi;
}

function leerJson(t: string): unknown {
  try {
    return JSON.parse(t);
  } catch {
    return undefined;
  }
}

// Sign-in answers 401 with these codes; they are the operator's mistake, not a dead session.
const CODIGOS_401_DE_ENTRADA = new Set(['credenciales', 'segundo_factor', 'segundo_factor_invalido']);

// From an HTTP status and its body text.
export function errorDeHttp(estado: number, cuerpo: string | null | undefined): ErrorApi {
  const parseado = cuerpo ? leerJson(cuerpo) : undefined;
  const obj = objeto(parseado) ?? {};
  const codigo = textoO(obj.error);
  const mensaje = textoO(obj.mensaje);
  const detalle = parseado === undefined ? null : parseado;
  let tipo: TipoError;
  if (estado === 401 && !CODIGOS_401_DE_ENTRADA.has(codigo)) tipo = 'sesion';
  else if (estado === 426) tipo = 'actualizar';
  else if (estado >= 400 && estado < 500) tipo = 'rechazado';
  else tipo = 'servidor';
  return new ErrorApi(tipo, { codigo, mensaje, estadoHttp: estado, detalle });
}

// ---------------------------------------------------------------- the core's failure text
// A core command that fails hands the page one text (the one the headless mode writes as
// `fallo`), in one of four shapes:
//   `sin-conexion`                        the backend could not be reached (no JSON);
//   `{"error":"<code>","mensaje":"…"}`    an error reply: a code and, mostly, the operator's words;
//   `{"estado":<n>,"cuerpo":"…"}`         a status reply: the backend answered n with that body;
//   any other text                        one of the core's own sentences for the operator, whole
//                                         (one that says "sin sesión" tells of a dead session).
// The page's own stand-in bridge may reject with the reply objects themselves: they read the same.
// Anything else (nothing, a number, a fault of the page's script) is no failure text of the core.
export const SIN_CONEXION = 'sin-conexion';

export type FalloDelNucleo =
  | { forma: 'sin-conexion' }
  | { forma: 'error'; codigo: string; mensaje: string; respuesta: Objeto }
  | { forma: 'estado'; estado: number; cuerpo: string }
  | { forma: 'texto'; texto: string; sinSesion: boolean }
  | { forma: 'ajeno'; valor: unknown };

// "sin sesión" in any case, with or without the accent, joined by a space, a dash or an underscore.
const SIN_SESION = /sin[ _-]sesi[oó]n/i;

export function leerFalloDelNucleo(fallo: unknown): FalloDelNucleo {
  if (typeof fallo === 'string') {
    const t = texto(fallo);
    if (t === null) return { forma: 'ajeno', valor: fallo };
    if (t === SIN_CONEXION) return { forma: 'sin-conexion' };
    if (t.startsWith('{')) {
      const parseado = objeto(leerJson(t));
      if (parseado) return leerRespuesta(parseado);
    }
    return { forma: 'texto', texto: t, sinSesion: SIN_SESION.test(t) };
  }
  const obj = objeto(fallo);
  return obj && !(fallo instanceof Error) ? leerRespuesta(obj) : { forma: 'ajeno', valor: fallo ?? null };
}

function leerRespuesta(obj: Objeto): FalloDelNucleo {
  if (typeof obj.estado === 'number') return { forma: 'estado', estado: obj.estado, cuerpo: typeof obj.cuerpo === 'string' ? obj.cuerpo : '' };
  const codigo = texto(obj.error);
  if (typeof obj.error === 'string' && codigo) return { forma: 'error', codigo, mensaje: textoO(obj.mensaje), respuesta: obj };
  return { forma: 'ajeno', valor: obj };
}

// The operator's words a failure of the core carries, or null: its own sentence, the message
// of an error reply, the backend's message of a status reply; the connection's words without a network.
export function palabrasDelFallo(f: FalloDelNucleo): string | null {
  switch (f.forma) {
    case 'texto':
      return f.texto;
    case 'error':
      return f.mensaje || null;
    case 'estado': {
      const e = errorDeHttp(f.estado, f.cuerpo);
      return tieneMensajePropio(e) ? e.mensaje : null;
    }
    case 'sin-conexion':
      return MENSAJES_POR_DEFECTO['sin-conexion'];
    default:
      return null;
  }
}

// From what a core command failed with. A plain text reads as a lost connection: the relay of
// backend routes fails with plain text only when the network or the web engine failed.
export function errorDelNucleo(fallo: unknown): ErrorApi {
  if (fallo instanceof ErrorApi) return fallo;
  const f = leerFalloDelNucleo(fallo);
  switch (f.forma) {
    case 'estado':
      return errorDeHttp(f.estado, f.cuerpo);
    case 'error':
      return new ErrorApi(f.codigo === 'sin_sesion' ? 'sesion' : 'rechazado', { codigo: f.codigo, mensaje: f.mensaje, detalle: f.respuesta });
    case 'texto':
      return new ErrorApi(f.sinSesion ? 'sesion' : 'sin-conexion', { detalle: fallo });
    case 'sin-conexion':
      return new ErrorApi('sin-conexion', { detalle: fallo });
    default:
      return new ErrorApi('sin-conexion', { detalle: f.valor });
  }
}

// Anything thrown inside a screen's call, as an ErrorApi (a plain bug reads as a server problem).
export function comoErrorApi(e: unknown): ErrorApi {
  if (e instanceof ErrorApi) return e;
  if (e instanceof Error) return new ErrorApi('servidor', { detalle: e.message });
  return errorDelNucleo(e);
}

// The session watchers: the gate listens here for dead sessions and refused versions.
type Vigia = (e: ErrorApi) => void;
const vigias = new Set<Vigia>();

export function vigilarErrores(vigia: Vigia): () => void {
  vigias.add(vigia);
  return () => vigias.delete(vigia);
}

// Tells the watchers about `sesion` and `actualizar` errors; hands the error back for throwing.
export function anunciar(e: ErrorApi): ErrorApi {
  if (e.tipo === 'sesion' || e.tipo === 'actualizar') {
    for (const v of [...vigias]) {
      try {
        v(e);
      } catch {
        // One watcher's fault must not hide the error from the caller.
      }
    }
  }
  return e;
}

// Wait errors carry `segundos` in their body.
export function esDeEspera(e: unknown): boolean {
  return e instanceof ErrorApi && (e.codigo === 'espera' || e.codigo === 'demasiados_intentos');
}

export function mensajeDeEspera(e: ErrorApi): string {
  const bruto = objeto(e.detalle)?.segundos;
  const n = typeof bruto === 'number' && Number.isFinite(bruto) ? bruto : Number(bruto);
  const segundos = bruto === undefined || bruto === null || !Number.isFinite(n) ? 60 : Math.max(1, Math.ceil(n));
  if (segundos < 60) return `Por seguridad hay que esperar ${segundos} segundos antes de volver a intentar.`;
  const minutos = Math.ceil(segundos / 60);
  return `Por seguridad hay que esperar ${minutos} ${minutos === 1 ? 'minuto' : 'minutos'} antes de volver a intentar.`;
}

// True when the message came from the backend (or a rule of ours), not the type's default.
export function tieneMensajePropio(e: ErrorApi): boolean {
  return e.mensaje !== MENSAJES_POR_DEFECTO[e.tipo];
}

// What a form shows for a failed call: the wait message, else the error's message. Only a lost
// connection (or a failure that is not an ErrorApi) takes the form's `porDefecto`, which names
// what did not happen and points at the connection; a server fault, a dead session, a refused
// version or a refusal without a reason keep the type's own words, since "check the
// connection" would send the operator the wrong way.
export function mensajeParaFormulario(e: unknown, porDefecto: string): string {
  if (!(e instanceof ErrorApi)) return porDefecto;
  if (esDeEspera(e)) return mensajeDeEspera(e);
  return e.tipo === 'sin-conexion' && !tieneMensajePropio(e) ? porDefecto : e.mensaje;
}
