// The one modal dialog of the page: a veil, focus moved in and trapped (Tab and Shift+Tab
// wrap), Escape or a click on the veil closes it unless it is busy, Enter presses the primary
// button when the focus is not on a button or a multi-line field, and focus goes back where it
// was on close. A dialog about something that can go wrong uses the alert role. Its buttons are
// the pair every dialog has (cancel, then the primary one), with any others beside them.
// Opened, it sits centred; growing (an error line appears), it keeps its top edge where it is,
// so what the pointer is on does not move, and moves up only when it would leave the window.
import type { ComponentChildren, RefObject } from 'preact';
import { createPortal } from 'preact/compat';
import { useLayoutEffect, useRef } from 'preact/hooks';

import { Boton } from './Boton';
import { usarIdUnico } from './id';

const ENFOCABLES =
  'a[href], button:not([disabled]), input:not([disabled]):not([type="hidden"]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

function enfocables(raiz: HTMLElement): HTMLElement[] {
  return [...raiz.querySelectorAll<HTMLElement>(ENFOCABLES)].filter((el) => !el.closest('[hidden], [inert]'));
}

// The button that closes without doing anything: its text, or its text with what it does
// instead of closing (e.g. going back a step). Disabled while the dialog is busy, unless told.
export type BotonCancelar = string | { texto: string; alPulsar?: () => void; deshabilitado?: boolean };

// The button that does what the dialog is for.
export interface BotonPrimario {
  texto: ComponentChildren;
  alPulsar: () => void;
  // Busy: the button shows `textoOcupado` and ignores presses. Default: the dialog's own state.
  ocupado?: boolean;
  textoOcupado?: string;
  deshabilitado?: boolean;
  // Something that cannot be undone (erase, lock, deactivate): the warning colour.
  peligro?: boolean;
  // Enter in a field presses it (its action decides whether there is enough to go on). Default true.
  conIntro?: boolean;
  // Why it is disabled, as the button's tooltip.
  ayuda?: string;
}

export interface PropsDeDialogo {
  titulo: ComponentChildren;
  subtitulo?: ComponentChildren;
  children?: ComponentChildren;
  // The buttons row (right-aligned): `otros`, cancel, `enMedio`, primary.
  cancelar?: BotonCancelar;
  primario?: BotonPrimario;
  otros?: ComponentChildren;
  enMedio?: ComponentChildren;
  alCerrar: () => void;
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

export function Dialogo({ titulo, subtitulo, children, cancelar, primario, otros, enMedio, alCerrar, ocupado = false, alerta = false, primerControl, ancho = 'mediano', clase }: PropsDeDialogo) {
  const caja = useRef<HTMLDivElement>(null);
  const idTitulo = usarIdUnico('dialogo');
  const idSub = usarIdUnico('dialogo');
  const alAceptar = primario && primario.conIntro !== false ? primario.alPulsar : undefined;
  const estado = useRef({ alCerrar, alAceptar, ocupado });
  estado.current = { alCerrar, alAceptar, ocupado };
  usarBordeDeArribaFijo(caja);

  // The focus moves in as the dialog is put in the page, before the browser handles another click
  // or key: moved after the paint, on a slow machine it came a frame late and took the focus
  // from the field the operator had already clicked, and the keys typed there went elsewhere.
  useLayoutEffect(() => {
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
        {(otros || cancelar || enMedio || primario) && (
          <div class="dialogo__acciones">
            {otros}
            {cancelar !== undefined && <BotonDeCancelar boton={cancelar} alCerrar={alCerrar} ocupado={ocupado} />}
            {enMedio}
            {primario && (
              <Boton
                clase={primario.peligro ? 'atencion' : 'primario'}
                onClick={primario.alPulsar}
                ocupado={primario.ocupado ?? ocupado}
                textoOcupado={primario.textoOcupado}
                disabled={primario.deshabilitado}
                title={primario.ayuda}
              >
                {primario.texto}
              </Boton>
            )}
          </div>
        )}
      </div>
    </div>,
    document.body,
  );
}

function BotonDeCancelar({ boton, alCerrar, ocupado }: { boton: BotonCancelar; alCerrar: () => void; ocupado: boolean }) {
  const b = typeof boton === 'string' ? { texto: boton } : boton;
  return (
    <Boton onClick={b.alPulsar ?? alCerrar} disabled={b.deshabilitado ?? ocupado}>
      {b.texto}
    </Boton>
  );
}

// The veil centres the dialog when it opens (and when the window changes size); after that the
// dialog's top edge stays put while it grows, until its bottom would leave the window.
function usarBordeDeArribaFijo(caja: RefObject<HTMLDivElement>) {
  useLayoutEffect(() => {
    const dialogo = caja.current;
    const velo = dialogo?.parentElement;
    if (!dialogo || !velo) return;
    let arriba: number | null = null;
    const ubicar = (centrar: boolean) => {
      const estilo = getComputedStyle(velo);
      const alto = velo.clientHeight - (parseFloat(estilo.paddingTop) || 0) - (parseFloat(estilo.paddingBottom) || 0);
      const libre = Math.max(0, alto - dialogo.offsetHeight);
      arriba = centrar || arriba === null ? Math.floor(libre / 2) : Math.min(arriba, libre);
      dialogo.style.marginTop = `${arriba}px`;
    };
    ubicar(true);
    if (typeof ResizeObserver === 'undefined') return;
    const alCrecer = new ResizeObserver(() => ubicar(false));
    const alCambiarLaVentana = new ResizeObserver(() => ubicar(true));
    alCrecer.observe(dialogo);
    alCambiarLaVentana.observe(velo);
    return () => {
      alCrecer.disconnect();
      alCambiarLaVentana.disconnect();
    };
  }, [caja]);
}
