// The backend route client. In the program every route goes through the core's relay
// (`peticion_api`), which holds the session's credential; in a browser the page calls the
// backend itself, with the session cookie and the `X-Vantel: 1` header.
import { HOST_WEB, URL_BACKEND } from '../ajustes';
import { enPrograma, invocar } from '../puente';
import { anunciar, ErrorApi, errorDeHttp, errorDelNucleo, MENSAJE_TIEMPO_AGOTADO, SIN_CONEXION } from './errores';

export type Metodo = 'GET' | 'POST' | 'PUT' | 'PATCH' | 'DELETE';

export const LIMITE_MS = 15_000;
export const LIMITE_IMPORTAR_MS = 120_000;

// The time limit of a route: the people import may take two minutes.
export function limiteDe(ruta: string): number {
  const camino = ruta.split('?')[0].replace(/\/+$/, '');
  return camino === '/api/empleados/importar' ? LIMITE_IMPORTAR_MS : LIMITE_MS;
}

// A query string from a map; absent or empty values are left out. Starts with "?" when not empty.
export function consulta(valores: Record<string, string | number | boolean | null | undefined>): string {
  const partes: string[] = [];
  for (const [clave, valor] of Object.entries(valores)) {
    if (valor === undefined || valor === null || valor === '') continue;
    partes.push(`${encodeURIComponent(clave)}=${encodeURIComponent(String(valor))}`);
  }
  return partes.length ? `?${partes.join('&')}` : '';
}

// A path segment taken from data (an id): percent-encoded, so it can never change the route.
export function segmento(valor: string | number): string {
  return encodeURIComponent(String(valor));
}

// A route from fixed parts and data segments: ruta`/api/devices/${id}/ordenes` encodes `id`.
export function ruta(partes: TemplateStringsArray, ...valores: (string | number)[]): string {
  let r = partes[0];
  valores.forEach((v, i) => {
    r += segmento(v) + partes[i + 1];
  });
  return r;
}

interface Respuesta {
  estado: number;
  cuerpo: string;
}

// The origin a browser sends to: the backend's own when the page comes from the product web
// site, else the page's (the stand-in serves both).
export function origenEnNavegador(): string {
  return location.host === HOST_WEB ? URL_BACKEND : '';
}

async function enviarEnNavegador(r: string, metodo: Metodo, cuerpo: string | null, limite: number): Promise<Respuesta> {
  const control = new AbortController();
  const reloj = setTimeout(() => control.abort(), limite);
  try {
    const headers: Record<string, string> = { 'X-Vantel': '1' };
    if (cuerpo !== null) headers['Content-Type'] = 'application/json';
    const res = await fetch(origenEnNavegador() + r, {
      method: metodo,
      credentials: 'include',
      headers,
      body: cuerpo,
      signal: control.signal,
    });
    return { estado: res.status, cuerpo: await res.text() };
  } catch {
    // The same failure the core's relay has without a network, read by the same rule.
    throw SIN_CONEXION;
  } finally {
    clearTimeout(reloj);
  }
}

async function enviarPorElPrograma(r: string, metodo: Metodo, cuerpo: string | null): Promise<Respuesta> {
  const res = await invocar<unknown>('peticion_api', { ruta: r, metodo, cuerpo });
  const o = res as Partial<Respuesta> | null;
  if (!o || typeof o.estado !== 'number') throw new ErrorApi('servidor', { detalle: res });
  return { estado: o.estado, cuerpo: typeof o.cuerpo === 'string' ? o.cuerpo : '' };
}

export interface OpcionesApi {
  metodo?: Metodo;
  // Serialised as JSON; absent means no body.
  cuerpo?: unknown;
  // False: the gate is not told about a dead session or a refused version (for the gate's own
  // session ask, which reads those answers itself).
  anunciar?: boolean;
}

// Calls a backend route. Resolves with the parsed reply (undefined for an empty 2xx body);
// rejects with an ErrorApi, after announcing dead sessions and refused versions to the gate.
export async function api<T = unknown>(r: string, opciones: OpcionesApi = {}): Promise<T> {
  return leer<T>(await pedir(r, opciones));
}

// A GET whose reply the caller parses when it suits it: its text, and `leer` to parse it whole
// (the same result or ErrorApi as `api`). The same errors as `api` before that.
export async function apiGetSinLeer(r: string): Promise<{ texto: string; leer: <T = unknown>() => T }> {
  const respuesta = await pedir(r, {});
  return { texto: respuesta.cuerpo, leer: <T>() => leer<T>(respuesta) };
}

// A 2xx reply, or the ErrorApi the route's failure is (announced to the gate).
async function pedir(r: string, opciones: OpcionesApi): Promise<Respuesta> {
  const metodo = opciones.metodo ?? 'GET';
  const cuerpo = opciones.cuerpo === undefined ? null : JSON.stringify(opciones.cuerpo);
  const limite = limiteDe(r);
  const inicio = Date.now();
  const avisar = opciones.anunciar === false ? (e: ErrorApi) => e : anunciar;
  let respuesta: Respuesta;
  try {
    respuesta = enPrograma() ? await enviarPorElPrograma(r, metodo, cuerpo) : await enviarEnNavegador(r, metodo, cuerpo, limite);
  } catch (fallo) {
    let e = errorDelNucleo(fallo);
    // A write that went silent until the limit may have happened on the server all the same.
    if (e.tipo === 'sin-conexion' && metodo !== 'GET' && Date.now() - inicio >= limite - 500) {
      e = new ErrorApi('servidor', { codigo: 'tiempo_agotado', mensaje: MENSAJE_TIEMPO_AGOTADO, detalle: e.detalle });
    }
    throw avisar(e);
  }
  if (respuesta.estado < 200 || respuesta.estado > 299) throw avisar(errorDeHttp(respuesta.estado, respuesta.cuerpo));
  return respuesta;
}

function leer<T>(respuesta: Respuesta): T {
  if (respuesta.cuerpo.trim() === '') return undefined as T;
  try {
    return JSON.parse(respuesta.cuerpo) as T;
  } catch {
    throw new ErrorApi('servidor', { estadoHttp: respuesta.estado, detalle: respuesta.cuerpo.slice(0, 500) });
  }
}

// Shorthands.
export const apiGet = <T = unknown>(r: string) => api<T>(r);
export const apiPost = <T = unknown>(r: string, cuerpo: unknown = {}) => api<T>(r, { metodo: 'POST', cuerpo });
export const apiPut = <T = unknown>(r: string, cuerpo: unknown) => api<T>(r, { metodo: 'PUT', cuerpo });
export const apiPatch = <T = unknown>(r: string, cuerpo: unknown) => api<T>(r, { metodo: 'PATCH', cuerpo });
export const apiDelete = <T = unknown>(r: string, cuerpo?: unknown) => api<T>(r, { metodo: 'DELETE', cuerpo });
