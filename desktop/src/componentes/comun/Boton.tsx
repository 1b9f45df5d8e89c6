// The page's buttons. `ocupado` shows the busy caption and ignores presses (the call's own
// guard is `usarAccion`; this keeps the button from looking pressable meanwhile).
import type { ComponentChildren, JSX } from 'preact';

export type ClaseDeBoton = 'primario' | 'secundario' | 'texto' | 'atencion';

export interface PropsDeBoton extends Omit<JSX.ButtonHTMLAttributes<HTMLButtonElement>, 'class' | 'type'> {
  clase?: ClaseDeBoton;
  ocupado?: boolean;
  // The caption while busy, e.g. "Entrando…".
  textoOcupado?: string;
  tipo?: 'button' | 'submit';
  children?: ComponentChildren;
  extraClase?: string;
}

export function Boton({ clase = 'secundario', ocupado = false, textoOcupado, tipo = 'button', children, disabled, onClick, extraClase, ...resto }: PropsDeBoton) {
  return (
    <button
      {...resto}
      type={tipo}
      class={`boton boton--${clase}${extraClase ? ` ${extraClase}` : ''}`}
      disabled={disabled}
      aria-busy={ocupado || undefined}
      onClick={(e) => {
        if (ocupado) {
          e.preventDefault();
          return;
        }
        onClick?.(e);
      }}
    >
      {ocupado && textoOcupado ? textoOcupado : children}
    </button>
  );
}

// A button that looks like a link (in running text and footers).
export function Enlace({ children, onClick, ...resto }: Omit<JSX.ButtonHTMLAttributes<HTMLButtonElement>, 'class' | 'type'> & { children?: ComponentChildren }) {
  return (
    <button {...resto} type="button" class="enlace" onClick={onClick}>
      {children}
    </button>
  );
}
