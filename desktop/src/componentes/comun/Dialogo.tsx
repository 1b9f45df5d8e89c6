// The one modal dialog of the page: a veil, focus moved in and trapped (Tab and Shift+Tab
// wrap), Escape or a click on the veil closes it unless it is busy, Enter accepts when the
// dialog has an accept action and the focus is not on a button or a multi-line field, and focus
// goes back where it was on close. A dialog about something that can go wrong uses the alert role.
import type { ComponentChildren, RefObject } from 'preact';
import { createPortal } from 'preact/compat';
import { useEffect, useId, useRef } from 'preact/hooks';

const ENFOCABLES =
  'a[href], button:not([disabled]), input:not([disabled]):not([type="hidden"]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

function enfocables(raiz: HTMLElement): HTMLElement[] {
  return [...raiz.querySelectorAll<HTMLElement>(ENFOCABLES)].filter((el) => !el.closest('[hidden], [inert]'));
}

export interface PropsDeDialogo {
  titulo: ComponentChildren;
  subtitulo?: ComponentChildren;
  children?: ComponentChildren;
  // The buttons row (right-aligned).
  acciones?: ComponentChildren;
  alCerrar: () => void;
  // Enter's action; absent: Enter does nothing special.
  alAceptar?: () => void;
  // While true, Escape and the veil do not close it.
  ocupado?: boolean;
  // Something that can go wrong: role alertdialog.
  alerta?: boolean;
  // The control that takes the focus first; else the last focusable one.
  primerControl?: RefObject<HTMLElement>;
  ancho?: 'chico' | 'mediano' | 'grande';
  // For tests and styling.
  clase?: string;
}

export function Dialogo({ titulo, subtitulo, children, acciones, alCerrar, alAceptar, ocupado = false, alerta = false, primerControl, ancho = 'mediano', clase }: PropsDeDialogo) {
  const caja = useRef<HTMLDivElement>(null);
  const idTitulo = useId();
  const idSub = useId();
  const estado = useRef({ alCerrar, alAceptar, ocupado });
  estado.current = { alCerrar, alAceptar, ocupado };

  useEffect(() => {
    const anterior = document.activeElement as HTMLElement | null;
    const raiz = caja.current!;
    const primero = primerControl?.current ?? enfocables(raiz).at(-1) ?? raiz;
    primero.focus();
    return () => {
      if (anterior && anterior.isConnected && typeof anterior.focus === 'function') anterior.focus();
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const alTeclado = (e: KeyboardEvent) => {
    const raiz = caja.current!;
    if (e.key === 'Escape') {
      e.stopPropagation();
      e.preventDefault();
      if (!estado.current.ocupado) estado.current.alCerrar();
      return;
    }
    if (e.key === 'Tab') {
      const lista = enfocables(raiz);
      if (lista.length === 0) {
        e.preventDefault();
        return;
      }
      const i = lista.indexOf(document.activeElement as HTMLElement);
      if (e.shiftKey && (i <= 0)) {
        e.preventDefault();
        lista[lista.length - 1].focus();
      } else if (!e.shiftKey && (i === -1 || i === lista.length - 1)) {
        e.preventDefault();
        lista[0].focus();
      }
      return;
    }
    if (e.key === 'Enter' && estado.current.alAceptar && !e.isComposing) {
      const t = e.target as HTMLElement;
      if (t.closest('button, a, textarea, select, [role="button"]')) return;
      e.preventDefault();
      if (!estado.current.ocupado) estado.current.alAceptar();
    }
  };

  return createPortal(
    <div
      class="velo"
      onMouseDown={(e) => {
        if (e.target === e.currentTarget && !estado.current.ocupado) estado.current.alCerrar();
      }}
    >
      <div
        ref={caja}
        class={`dialogo dialogo--${ancho}${clase ? ` ${clase}` : ''}`}
        role={alerta ? 'alertdialog' : 'dialog'}
        aria-modal="true"
        aria-labelledby={idTitulo}
        aria-describedby={subtitulo ? idSub : undefined}
        aria-busy={ocupado || undefined}
        tabIndex={-1}
        onKeyDown={alTeclado}
      >
        <h2 class="dialogo__titulo" id={idTitulo}>
          {titulo}
        </h2>
        {subtitulo && (
          <p class="dialogo__subtitulo" id={idSub}>
            {subtitulo}
          </p>
        )}
        <div class="dialogo__cuerpo">{children}</div>
        {acciones && <div class="dialogo__acciones">{acciones}</div>}
      </div>
    </div>,
    document.body,
  );
}
