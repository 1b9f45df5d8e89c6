// The session's calls, in the program (the core keeps the credential) and in a browser (the
// backend's cookie). Everything here fails with an ErrorApi.
import { api, apiGet, apiPost } from '../cliente/api';
import { invocar, invocarMapeado } from '../cliente/comandos';
import { ErrorApi, errorDelNucleo } from '../cliente/errores';
import { enPrograma } from '../puente';
import { type EleccionDeNegocio, leerEleccion, normalizarSesion } from './normalizar';
import type { Sesion } from './tipos';

// What asking for the saved session found.
export type EstadoDeSesion =
  | { estado: 'activa'; sesion: Sesion }
  | { estado: 'sin-sesion' }
  | { estado: 'sin-conexion'; sesionGuardada: boolean };

function sesionORechazo(v: unknown): Sesion {
  const s = normalizarSesion(v);
  if (!s) throw new ErrorApi('servidor', { codigo: 'respuesta_invalida', detalle: v });
  return s;
}

// The gate's own ask: its answers are read here, so a dead session is not announced (that
// would show the expired-session notice to someone who simply has not signed in).
export async function pedirSesion(): Promise<EstadoDeSesion> {
  if (enPrograma()) {
    let r: unknown;
    try {
      r = await invocar('sesion_actual');
    } catch (fallo) {
      if (errorDelNucleo(fallo).tipo === 'sesion') return { estado: 'sin-sesion' };
      return { estado: 'sin-conexion', sesionGuardada: true };
    }
    const o = (r ?? {}) as { estado?: unknown; sesion?: unknown; sesionGuardada?: unknown };
    if (o.estado === 'activa') {
      const s = normalizarSesion(o.sesion);
      return s ? { estado: 'activa', sesion: s } : { estado: 'sin-conexion', sesionGuardada: true };
    }
    if (o.estado === 'sin-conexion') return { estado: 'sin-conexion', sesionGuardada: o.sesionGuardada !== false };
    return { estado: 'sin-sesion' };
  }
  try {
    const r = await api('/api/auth/yo', { anunciar: false });
    const s = normalizarSesion(r);
    return s ? { estado: 'activa', sesion: s } : { estado: 'sin-conexion', sesionGuardada: false };
  } catch (e) {
    if (e instanceof ErrorApi && e.tipo === 'sesion') return { estado: 'sin-sesion' };
    return { estado: 'sin-conexion', sesionGuardada: false };
  }
}

// `GET /api/auth/yo`, as a session (after the second factor is set up, for instance).
export async function pedirYo(): Promise<Sesion> {
  return sesionORechazo(await apiGet('/api/auth/yo'));
}

export interface PedidoDeEntrada {
  correo: string;
  clave: string;
  negocioId?: string | null;
  codigo?: string | null;
  pase?: string | null;
}

export type RespuestaDeEntrada = { tipo: 'sesion'; sesion: Sesion } | { tipo: 'elegir'; eleccion: EleccionDeNegocio };

function leerEntrada(r: unknown): RespuestaDeEntrada {
  const eleccion = leerEleccion(r);
  if (eleccion) return { tipo: 'elegir', eleccion };
  return { tipo: 'sesion', sesion: sesionORechazo(r) };
}

export async function entrar(p: PedidoDeEntrada): Promise<RespuestaDeEntrada> {
  const correo = p.correo.trim().toLowerCase();
  if (enPrograma()) {
    return leerEntrada(
      await invocarMapeado('iniciar_sesion', {
        correo,
        clave: p.clave,
        negocioId: p.negocioId ?? null,
        codigo: p.codigo ?? null,
        pase: p.pase ?? null,
      }),
    );
  }
  const cuerpo: Record<string, unknown> = { correo, clave: p.clave, tipo: 'web' };
  if (p.negocioId) cuerpo.negocioId = p.negocioId;
  if (p.codigo) cuerpo.codigo = p.codigo;
  if (p.pase) cuerpo.pase = p.pase;
  return leerEntrada(await apiPost('/api/auth/entrar', cuerpo));
}

export async function registrarNegocio(datos: Record<string, unknown>): Promise<Sesion> {
  if (enPrograma()) return sesionORechazo(await invocarMapeado('registrar_negocio', { datos }));
  return sesionORechazo(await apiPost('/api/registro', { ...datos, tipo: 'web' }));
}

export async function cambiarNegocio(negocioId: string): Promise<Sesion> {
  if (enPrograma()) return sesionORechazo(await invocarMapeado('cambiar_negocio', { negocioId }));
  return sesionORechazo(await apiPost('/api/auth/cambiar-negocio', { negocioId }));
}

// Never fails: signing out always ends on the sign-in screen.
export async function cerrarSesion(): Promise<void> {
  try {
    if (enPrograma()) await invocarMapeado('cerrar_sesion');
    else await apiPost('/api/auth/salir', {});
  } catch {
    // ignored on purpose
  }
}
