// The title bar. The window has no system frame, so this bar is where the window is dragged
// from, and inside the program it carries the minimise, maximise and close buttons.
import type { ComponentChildren } from 'preact';

import { ventana } from '../puente';
import { Isotipo } from './Isotipo';

// Presses on these never start a window drag: they are the bar's own controls.
const CONTROLES = 'button, a, input, select, textarea, [role="menu"], [data-sin-arrastre]';

export function BarraDeTitulo({ children }: { children?: ComponentChildren }) {
  const controles = ventana();
  const alPresionar = (e: MouseEvent) => {
    if (!controles || e.button !== 0 || e.detail > 1) return;
    if ((e.target as Element | null)?.closest?.(CONTROLES)) return;
    controles.arrastrar();
  };
  const alDobleClic = (e: MouseEvent) => {
    if (!controles || (e.target as Element | null)?.closest?.(CONTROLES)) return;
    controles.maximizar();
  };
  return (
    <header class="barra-titulo" onMouseDown={alPresionar} onDblClick={alDobleClic}>
      <div class="barra-titulo__marca">
        <Isotipo />
        <span class="barra-titulo__nombre">Vantel</span>
      </div>
      <div class="barra-titulo__centro">{children}</div>
      {controles && (
        <div class="barra-titulo__ventana">
          <button type="button" class="boton-ventana" title="Minimizar" aria-label="Minimizar" onClick={() => controles.minimizar()}>
            <svg width="10" height="10" viewBox="0 0 10 10" aria-hidden="true">
              <path d="M1 5h8" stroke="currentColor" stroke-width="1.2" />
            </svg>
          </button>
          <button type="button" class="boton-ventana" title="Maximizar" aria-label="Maximizar" onClick={() => controles.maximizar()}>
            <svg width="10" height="10" viewBox="0 0 10 10" aria-hidden="true">
              <rect x="1.1" y="1.1" width="7.8" height="7.8" fill="none" stroke="currentColor" stroke-width="1.2" />
            </svg>
          </button>
          <button
            type="button"
            class="boton-ventana boton-ventana--cerrar"
            title="Cerrar"
            aria-label="Cerrar"
            onClick={() => controles.cerrar()}
          >
            <svg width="10" height="10" viewBox="0 0 10 10" aria-hidden="true">
              <path d="M1.5 1.5l7 7M8.5 1.5l-7 7" stroke="currentColor" stroke-width="1.2" />
            </svg>
          </button>
        </div>
      )}
    </header>
  );
}
