// The screens' addresses in the browser ("#/equipo/<id>"): Back and Forward move between the
// screens visited, and an address can be reloaded or kept. Only what a screen can be opened
// from by itself goes in the address; a screen that needs what the cable handed it (the guide,
// the enrollment run and its outcomes) has none.
import { lugarDe } from './pantallas';
import type { Destino, NombreDePantalla } from './tipos';

// The one datum each addressable screen may carry in its address; null: none.
const DATO: Partial<Record<NombreDePantalla, string | null>> = {
  tablero: null,
  equipo: 'equipoId',
  ubicacion: 'equipoId',
  personas: 'pestana',
  empleado: 'empleadoId',
  'importar-empleados': null,
  politicas: 'grupoId',
  uso: 'grupoId',
  bitacora: null,
  aprobaciones: null,
  ajustes: 'seccion',
  'mis-datos': null,
};
const tieneDireccion = (en: string): en is NombreDePantalla => Object.prototype.hasOwnProperty.call(DATO, en);
// Screens that cannot open without their datum.
const EXIGE_DATO = new Set<NombreDePantalla>(['equipo', 'ubicacion', 'empleado']);

// "#/equipo/eq1", or null when the screen has no address.
export function direccionDe(d: Destino): string | null {
  if (!tieneDireccion(d.en)) return null;
  const clave = DATO[d.en];
  const valor = clave ? d[clave] : null;
  const dato = typeof valor === 'string' || typeof valor === 'number' ? String(valor) : '';
  if (EXIGE_DATO.has(d.en) && !dato) return null;
  return `#/${d.en}${dato ? `/${encodeURIComponent(dato)}` : ''}`;
}

// The screen an address names, or null for one that names none.
export function destinoDeDireccion(hash: string): Destino | null {
  const m = /^#\/([a-z-]+)(?:\/([^/]+))?\/?$/.exec(hash);
  if (!m) return null;
  const en = m[1];
  if (!tieneDireccion(en) || !lugarDe(en)) return null;
  const clave = DATO[en];
  let dato = '';
  try {
    dato = m[2] ? decodeURIComponent(m[2]) : '';
  } catch {
    return null;
  }
  if (!clave && dato) return null;
  if (EXIGE_DATO.has(en) && !dato) return null;
  const d: Destino = { en };
  if (clave && dato) d[clave] = dato;
  // The location screen names its device twice (the id it asks for, and the one it shows).
  if (en === 'ubicacion') d.equipo = dato;
  return d;
}

// Signing out leaves the screen's address behind: whoever signs in next starts on their own first
// screen. (A session that merely expired keeps it, so signing in again goes back there.)
export function olvidarLaDireccion(): void {
  if (typeof location === 'undefined' || typeof history === 'undefined' || !location.hash.startsWith('#/')) return;
  history.replaceState(null, '', `${location.pathname}${location.search}`);
}
