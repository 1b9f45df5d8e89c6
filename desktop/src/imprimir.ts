// Printing a stand-alone document (the delivery receipt, the recovery-code sheet, the copy of
// "Mis datos"): it goes into an invisible frame, which asks to be printed. In the program the
// window shell prints the frame's document through the GTK print dialog and says when its print
// operation ended (WebKit ignores a frame's own print() in a window driven by tests, so the
// request goes through the bridge); in a browser the frame prints itself and its `afterprint`
// says it. The frame stays until then; a print that never reports its end is cleaned up after a
// minute.
import { ventana } from './puente';

export const ATRIBUTO_IMPRESION = 'data-vantel-impresion';
// What the window shell dispatches on the page's window when its print operation is over
// (printed, saved, failed or cancelled).
export const EVENTO_IMPRESION_TERMINADA = 'vantel-impresion-terminada';

export const ESPERA_ANTES_DE_IMPRIMIR_MS = 150;
export const ESPERA_TRAS_IMPRIMIR_MS = 500;
export const ESPERA_MAXIMA_MS = 60_000;

const ESCAPES: Record<string, string> = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };

export function escaparHtml(v: unknown): string {
  return String(v ?? '').replace(/[&<>"']/g, (c) => ESCAPES[c]);
}

// The fonts of the page, for documents that need them (addresses of this page's origin).
export function estiloDeFuentes(): string {
  const o = location.origin;
  return (
    `@font-face{font-family:'Manrope';font-weight:200 800;src:url('${o}/fuentes/manrope-latin-wght-normal.woff2') format('woff2');}` +
    `@font-face{font-family:'JetBrains Mono';font-weight:400;src:url('${o}/fuentes/jetbrains-mono-latin-400-normal.woff2') format('woff2');}` +
    `@font-face{font-family:'JetBrains Mono';font-weight:500;src:url('${o}/fuentes/jetbrains-mono-latin-500-normal.woff2') format('woff2');}`
  );
}

export interface Impresion {
  // Resolves once the frame is gone.
  terminada: Promise<void>;
}

// Prints `html` (a whole document, every value already escaped) through a hidden frame.
export function imprimirDocumento(html: string, doc: Document = document): Impresion {
  const win = doc.defaultView ?? window;
  const marco = doc.createElement('iframe');
  marco.setAttribute(ATRIBUTO_IMPRESION, '');
  marco.setAttribute('aria-hidden', 'true');
  marco.setAttribute('tabindex', '-1');
  marco.title = 'Impresión';
  // Laid out but out of sight: a frame that is not displayed prints nothing in some engines.
  marco.style.cssText = 'position:fixed;right:0;bottom:0;width:0;height:0;border:0;opacity:0;pointer-events:none;';

  let resolver!: () => void;
  const terminada = new Promise<void>((r) => (resolver = r));
  const relojes: ReturnType<typeof setTimeout>[] = [];
  let quitado = false;
  let pedida = false;

  const quitar = () => {
    if (quitado) return;
    quitado = true;
    relojes.forEach(clearTimeout);
    win.removeEventListener(EVENTO_IMPRESION_TERMINADA, alTerminar);
    marco.remove();
    resolver();
  };
  const alTerminar = () => {
    if (!pedida || quitado) return;
    relojes.push(setTimeout(quitar, ESPERA_TRAS_IMPRIMIR_MS));
  };

  win.addEventListener(EVENTO_IMPRESION_TERMINADA, alTerminar);
  relojes.push(setTimeout(quitar, ESPERA_MAXIMA_MS));
  marco.addEventListener(
    'load',
    () => {
      relojes.push(
        setTimeout(() => {
          const w = marco.contentWindow;
          if (!w || quitado) return quitar();
          pedida = true;
          const shell = ventana(win);
          try {
            if (shell?.imprimir) {
              shell.imprimir();
            } else {
              w.addEventListener('afterprint', alTerminar);
              w.focus();
              w.print();
            }
          } catch {
            quitar();
          }
        }, ESPERA_ANTES_DE_IMPRIMIR_MS),
      );
    },
    { once: true },
  );
  marco.srcdoc = html;
  doc.body.appendChild(marco);
  return { terminada };
}
