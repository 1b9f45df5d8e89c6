// Addresses opened outside the page: through the program's opener, or a new tab in a browser.
import { ORIGEN_WEB } from './ajustes';
import { enPrograma, invocar } from './puente';

export function abrirEnlace(url: string): void {
  if (enPrograma()) {
    invocar('abrir_enlace', { url }).catch(() => {});
    return;
  }
  const w = window.open(url, '_blank', 'noopener,noreferrer');
  if (w) w.opener = null;
}

// A page of the product web site, e.g. "/terminos".
export function paginaWeb(camino: string): string {
  return ORIGEN_WEB + camino;
}

// A download address from the backend is used only when it is on the product web site.
export function direccionDeDescarga(url: unknown): string {
  if (typeof url === 'string' && (url === ORIGEN_WEB || url.startsWith(ORIGEN_WEB + '/'))) return url;
  return paginaWeb('/descargas/');
}
