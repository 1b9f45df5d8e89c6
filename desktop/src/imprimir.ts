// Printed documents (the recovery-code sheet, the delivery receipt): a stand-alone page built
// as text with every value escaped, printed through an invisible frame.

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

export const ESPERA_ANTES_DE_IMPRIMIR_MS = 150;
export const QUITAR_TRAS_IMPRIMIR_MS = 500;
export const QUITAR_A_MAS_TARDAR_MS = 60_000;

// `html` is a whole document whose values were escaped with escaparHtml. Returns the frame
// (for tests); it removes itself 0.5 s after printing ends, or after 60 s at the latest.
export function imprimirDocumento(html: string, doc: Document = document): HTMLIFrameElement {
  const marco = doc.createElement('iframe');
  marco.setAttribute('aria-hidden', 'true');
  marco.tabIndex = -1;
  marco.style.cssText = 'position:fixed;right:0;bottom:0;width:0;height:0;border:0;visibility:hidden';
  let quitado = false;
  const quitar = () => {
    if (quitado) return;
    quitado = true;
    marco.remove();
  };
  const limite = setTimeout(quitar, QUITAR_A_MAS_TARDAR_MS);
  marco.addEventListener('load', () => {
    const w = marco.contentWindow;
    if (!w) return;
    w.addEventListener('afterprint', () => {
      clearTimeout(limite);
      setTimeout(quitar, QUITAR_TRAS_IMPRIMIR_MS);
    });
    setTimeout(() => {
      try {
        w.focus();
        w.print();
      } catch {
        quitar();
      }
    }, ESPERA_ANTES_DE_IMPRIMIR_MS);
  });
  marco.srcdoc = html;
  doc.body.appendChild(marco);
  return marco;
}
