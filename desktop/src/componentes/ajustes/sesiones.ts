// The open sessions of "Mi cuenta": read, ordered (the current first, then by last use or
// creation, newest first) and described.
import { fechaCorta, tiempoRelativo } from '../../formato/fechas';
import { TEXTOS_DE_MI_CUENTA as T } from './textos';

export interface SesionAbierta {
  id: string;
  tipo: string;
  etiqueta: string;
  negocio: string;
  creadaAt: string;
  ultimoUsoAt: string;
  actual: boolean;
}

const txt = (v: unknown) => (typeof v === 'string' ? v : '');

export function leerSesiones(v: unknown): SesionAbierta[] {
  const lista = Array.isArray(v) ? v : v && typeof v === 'object' && Array.isArray((v as { items?: unknown }).items) ? (v as { items: unknown[] }).items : [];
  return lista
    .filter((x): x is Record<string, unknown> => !!x && typeof x === 'object' && typeof (x as { id?: unknown }).id === 'string')
    .map((x) => ({
      id: x.id as string,
      tipo: txt(x.tipo),
      etiqueta: txt(x.etiqueta),
      negocio: txt(x.negocio),
      creadaAt: txt(x.creadaAt),
      ultimoUsoAt: txt(x.ultimoUsoAt),
      actual: x.actual === true,
    }));
}

export function ordenarSesiones(lista: SesionAbierta[]): SesionAbierta[] {
  const cuando = (s: SesionAbierta) => Date.parse(s.ultimoUsoAt || s.creadaAt) || 0;
  return [...lista].sort((a, b) => Number(b.actual) - Number(a.actual) || cuando(b) - cuando(a));
}

export function nombreDeSesion(s: SesionAbierta): string {
  return s.etiqueta || (s.tipo === 'escritorio' ? T.vantelWindows : T.navegador);
}

export function detalleDeSesion(s: SesionAbierta, variasEmpresas: boolean, ahora = Date.now()): string {
  return (
    (variasEmpresas ? `${s.negocio} · ` : '') +
    (s.tipo === 'escritorio' ? T.programaWindows : T.web) +
    (s.creadaAt ? T.abierta(fechaCorta(s.creadaAt)) : '') +
    (!s.actual && (s.ultimoUsoAt || s.creadaAt) ? T.usada(tiempoRelativo(s.ultimoUsoAt || s.creadaAt, ahora)) : '')
  );
}
