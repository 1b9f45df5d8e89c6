// The open sessions of "Mi cuenta": read, ordered (the current first, then by last use or
// creation, newest first) and described.
import { items, objeto, texto, textoO } from '../../cliente/leer';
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

export function leerSesiones(v: unknown): SesionAbierta[] {
  return items(v).flatMap((crudo) => {
    const x = objeto(crudo);
    const id = texto(x?.id);
    if (!x || !id) return [];
    return [
      {
        id,
        tipo: textoO(x.tipo),
        etiqueta: textoO(x.etiqueta),
        negocio: textoO(x.negocio),
        creadaAt: textoO(x.creadaAt),
        ultimoUsoAt: textoO(x.ultimoUsoAt),
        actual: x.actual === true,
      },
    ];
  });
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
