// The session gate's decisions, apart from any screen: which gate a session answer leads to,
// what a later re-ask may change, and how often to ask.
import type { EstadoDeSesion } from './llamadas';
import type { Sesion } from './tipos';

export type Tono = 'informativa' | 'atencion';
export interface Aviso {
  tono: Tono;
  texto: string;
}

export type Puerta =
  | { en: 'preguntando' }
  | { en: 'sin-servidor' }
  | { en: 'entrar'; correo?: string; aviso?: Aviso }
  | { en: 'crear' }
  | { en: 'verificar'; sesion: Sesion; correo: string }
  | { en: 'olvide'; correo: string }
  | { en: 'segundo-factor-obligatorio'; sesion: Sesion }
  | { en: 'programa'; sesion: Sesion | null };

export const AVISO_SESION_VENCIDA: Aviso = {
  tono: 'atencion',
  texto: 'Tu sesión se cerró. Entrá de nuevo para seguir: los teléfonos siguen como estaban.',
};

// Where a fresh session lands: the forced second factor first when the backend asks for it.
export function puertaDeSesion(sesion: Sesion): Puerta {
  return sesion.requiereSegundoFactor ? { en: 'segundo-factor-obligatorio', sesion } : { en: 'programa', sesion };
}

// The gate that an answer leads to from the start (or from no connection, or when forced).
export function puertaDeRespuesta(r: EstadoDeSesion): Puerta {
  if (r.estado === 'activa') return puertaDeSesion(r.sesion);
  if (r.estado === 'sin-conexion') return r.sesionGuardada ? { en: 'programa', sesion: null } : { en: 'sin-servidor' };
  return { en: 'entrar' };
}

function correoDe(p: Puerta): string | undefined {
  if (p.en === 'programa' || p.en === 'segundo-factor-obligatorio' || p.en === 'verificar') return p.sesion?.usuario.correo || undefined;
  return undefined;
}

// The sign-in gate after a dead session, with its notice and the user's e-mail.
export function puertaDeSesionVencida(actual: Puerta): Puerta | null {
  if (!['programa', 'verificar', 'preguntando', 'segundo-factor-obligatorio'].includes(actual.en)) return null;
  const correo = correoDe(actual);
  return { en: 'entrar', aviso: AVISO_SESION_VENCIDA, ...(correo ? { correo } : {}) };
}

// What a later ask changes; null: nothing.
export function puertaTrasReconsulta(actual: Puerta, r: EstadoDeSesion, forzada = false): Puerta | null {
  if (forzada || actual.en === 'preguntando' || actual.en === 'sin-servidor') return puertaDeRespuesta(r);
  if (actual.en === 'programa' || actual.en === 'segundo-factor-obligatorio') {
    if (r.estado === 'activa') {
      // A second factor still owed keeps its screen; a program with a session takes the new data.
      if (actual.en === 'segundo-factor-obligatorio') return r.sesion.requiereSegundoFactor ? { ...actual, sesion: r.sesion } : puertaDeSesion(r.sesion);
      return { en: 'programa', sesion: r.sesion };
    }
    if (r.estado === 'sin-sesion') return puertaDeSesionVencida(actual);
  }
  return null;
}

export const RECONSULTA_RAPIDA_MS = 15_000;
export const RECONSULTA_LENTA_MS = 5 * 60_000;
export const RECONSULTA_AL_VOLVER_MS = 60_000;

// How often the gate asks again by itself; null: it does not.
export function intervaloDeReconsulta(p: Puerta): number | null {
  if (p.en === 'sin-servidor' || (p.en === 'programa' && !p.sesion)) return RECONSULTA_RAPIDA_MS;
  if (p.en === 'programa') return RECONSULTA_LENTA_MS;
  return null;
}

export function tituloDeVentana(p: Puerta): string {
  if (p.en === 'programa' && p.sesion) return `${p.sesion.negocio.nombre} · Vantel`;
  return 'Vantel';
}
