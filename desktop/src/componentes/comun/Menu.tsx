// The page's one menu button. The list is drawn in the top layer (a popover, above the rows,
// cards, dialogs and status bar it opens over), placed under or over its button and always
// inside the window, so no container cuts it; it follows its button when the window is resized
// or what is under it scrolls.
// Keys: ArrowDown on the button opens it, arrows, Home and End move, Enter chooses, Escape
// closes and gives the focus back to the button, Tab closes and moves on. Escape is the menu's
// only while the focus is in it or on its button; the focus going anywhere else (a dialog that
// opens, a click on a field) closes it, so an open menu never stands over a dialog nor takes
// a key meant for something else.
import type { ComponentChildren } from 'preact';
import { createPortal } from 'preact/compat';
import { useCallback, useLayoutEffect, useRef, useState } from 'preact/hooks';

import { usarIdUnico } from './id';

export interface EntradaDeMenu {
  clave: string;
  texto: ComponentChildren;
  alElegir: () => void;
  // Shown but not chosen (its `ayuda` says why).
  deshabilitada?: boolean;
  ayuda?: string;
  // A choice among several (role menuitemradio): the current one is checked and not chosen again.
  marcada?: boolean;
}

export interface PropsDeMenu {
  // The list's accessible name; also the button's when `etiquetaDelBoton` is absent and the
  // button shows only a symbol.
  etiqueta: string;
  entradas: EntradaDeMenu[];
  // What the button shows (a "⋯" when absent) and its name for screen readers when it differs.
  children?: ComponentChildren;
  etiquetaDelBoton?: string;
  titulo?: string;
  claseDelBoton?: string;
  disabled?: boolean;
  ocupado?: boolean;
  tabIndex?: number;
  // A heading drawn at the top of the list, and notes under the entries.
  cabecera?: ComponentChildren;
  notas?: ComponentChildren;
  // The entries are choices (menuitemradio) rather than actions.
  eleccion?: boolean;
  // Which edge of the button the list lines up with.
  alinear?: 'inicio' | 'fin';
}

const MARGEN = 8;
const SEPARACION = 4;

// Where the list goes: under the button (over it when there is more room there), lined up with
// one of its edges and moved in to stay inside the window; taller than the room, it scrolls.
export function lugarDelMenu(
  boton: { left: number; right: number; top: number; bottom: number },
  lista: { width: number; height: number },
  ventana: { ancho: number; alto: number },
  alinear: 'inicio' | 'fin',
): { left: number; top: number; maxHeight: number } {
  const abajo = ventana.alto - boton.bottom - SEPARACION - MARGEN;
  const arriba = boton.top - SEPARACION - MARGEN;
  const haciaAbajo = lista.height <= abajo || abajo >= arriba;
  const maxHeight = Math.max(80, haciaAbajo ? abajo : arriba);
  const alto = Math.min(lista.height, maxHeight);
  let top = haciaAbajo ? boton.bottom + SEPARACION : boton.top - SEPARACION - alto;
  top = Math.max(MARGEN, Math.min(top, ventana.alto - MARGEN - alto));
  let left = alinear === 'fin' ? boton.right - lista.width : boton.left;
  left = Math.max(MARGEN, Math.min(left, ventana.ancho - MARGEN - lista.width));
  return { left: Math.round(left), top: Math.round(top), maxHeight: Math.floor(maxHeight) };
}

type ConPopover = HTMLElement & { showPopover?: () => void; hidePopover?: () => void };

export function Menu({ etiqueta, entradas, children, etiquetaDelBoton, titulo, claseDelBoton = 'boton boton--texto boton--icono', disabled, ocupado, tabIndex, cabecera, notas, eleccion = false, alinear = 'fin' }: PropsDeMenu) {
  const [abierto, setAbierto] = useState(false);
  const boton = useRef<HTMLButtonElement>(null);
  const lista = useRef<HTMLDivElement>(null);
  const idLista = usarIdUnico('menu');

  const cerrar = useCallback((devolverFoco: boolean) => {
    setAbierto(false);
    if (devolverFoco) boton.current?.focus();
  }, []);

  const ubicar = useCallback(() => {
    const b = boton.current;
    const l = lista.current;
    if (!b || !l) return;
    l.style.maxHeight = '';
    const r = b.getBoundingClientRect();
    const medida = { width: l.offsetWidth, height: l.offsetHeight };
    const v = { ancho: document.documentElement.clientWidth || innerWidth, alto: document.documentElement.clientHeight || innerHeight };
    const { left, top, maxHeight } = lugarDelMenu(r, medida, v, alinear);
    // Set here, not through a render: placed before the frame is drawn, and focusable at once.
    Object.assign(l.style, { left: `${left}px`, top: `${top}px`, maxHeight: `${maxHeight}px` });
  }, [alinear]);

  useLayoutEffect(() => {
    if (!abierto) return;
    const l = lista.current as ConPopover | null;
    if (l && typeof l.showPopover === 'function') {
      try {
        l.showPopover();
      } catch {
        // Already shown, or the engine has no top layer: the style's stacking order stands in.
      }
    }
    ubicar();
    // In the same frame the list shows: a key pressed right after the click lands in it.
    const primera = l?.querySelector<HTMLElement>('[role^="menuitem"]:not([disabled]):not([aria-disabled="true"])') ?? l?.querySelector<HTMLElement>('[role^="menuitem"]');
    primera?.focus({ preventScroll: true });
  }, [abierto, ubicar]);

  // In the same frame the list shows, like the focus: a press or a focus change right after it
  // opens already finds these listening (an effect after the paint may come later than that).
  useLayoutEffect(() => {
    if (!abierto) return;
    const fuera = (e: MouseEvent) => {
      const el = e.target as Node;
      if (!lista.current?.contains(el) && !boton.current?.contains(el)) setAbierto(false);
    };
    // What is under it scrolled (or a new window size moved it): the list follows its button, and
    // closes once the button is out of sight.
    const desplazado = (e: Event) => {
      if (lista.current?.contains(e.target as Node)) return;
      const r = boton.current?.getBoundingClientRect();
      if (!r || r.bottom < 0 || r.top > innerHeight || r.right < 0 || r.left > innerWidth) setAbierto(false);
      else ubicar();
    };
    const foco = (e: FocusEvent) => {
      const el = e.target as Node;
      if (!lista.current?.contains(el) && !boton.current?.contains(el)) setAbierto(false);
    };
    // The engine closed the list by itself (its own Escape handling of the top layer): the state
    // follows, so the button does not stay "expanded" over nothing.
    const l = lista.current;
    const cambio = (e: Event) => {
      if ((e as Event & { newState?: string }).newState === 'closed') setAbierto(false);
    };
    document.addEventListener('mousedown', fuera);
    document.addEventListener('focusin', foco);
    document.addEventListener('scroll', desplazado, true);
    window.addEventListener('resize', ubicar);
    l?.addEventListener('toggle', cambio);
    return () => {
      l?.removeEventListener('toggle', cambio);
      document.removeEventListener('focusin', foco);
      document.removeEventListener('mousedown', fuera);
      document.removeEventListener('scroll', desplazado, true);
      window.removeEventListener('resize', ubicar);
    };
  }, [abierto, ubicar]);

  const elegir = (en: EntradaDeMenu) => {
    if (en.deshabilitada || en.marcada) return;
    setAbierto(false);
    en.alElegir();
  };

  const teclas = (e: KeyboardEvent) => {
    const items = [...(lista.current?.querySelectorAll<HTMLElement>('[role^="menuitem"]') ?? [])];
    const i = items.indexOf(document.activeElement as HTMLElement);
    if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      e.preventDefault();
      e.stopPropagation();
      const j = e.key === 'ArrowDown' ? (i + 1) % items.length : (i - 1 + items.length) % items.length;
      items[j]?.focus();
    } else if (e.key === 'Home' || e.key === 'End') {
      e.preventDefault();
      e.stopPropagation();
      items[e.key === 'Home' ? 0 : items.length - 1]?.focus();
    } else if (e.key === 'Escape') {
      e.preventDefault();
      e.stopPropagation();
      cerrar(true);
    } else if (e.key === 'Tab') {
      // The focus goes back to the button first, so Tab moves on from there.
      cerrar(true);
    }
  };

  const rol = eleccion ? 'menuitemradio' : 'menuitem';
  return (
    <>
      <button
        ref={boton}
        type="button"
        class={claseDelBoton}
        aria-label={etiquetaDelBoton ?? (children ? undefined : etiqueta)}
        title={titulo ?? (children ? undefined : etiqueta)}
        aria-haspopup="menu"
        aria-expanded={abierto}
        aria-controls={abierto ? idLista : undefined}
        aria-busy={ocupado || undefined}
        tabIndex={tabIndex}
        disabled={disabled}
        onClick={() => !ocupado && setAbierto((a) => !a)}
        onKeyDown={(e) => {
          if (e.key === 'ArrowDown' && !abierto && !ocupado) {
            e.preventDefault();
            e.stopPropagation();
            setAbierto(true);
          } else if (e.key === 'Escape' && abierto) {
            e.preventDefault();
            e.stopPropagation();
            cerrar(true);
          }
        }}
      >
        {children ?? <span aria-hidden="true">⋯</span>}
      </button>
      {abierto &&
        createPortal(
          <div ref={lista} id={idLista} class="menu-flotante" role="menu" aria-label={etiqueta} popover="manual" data-menu-abierto onKeyDown={teclas}>
            {cabecera && (
              <div class="menu-flotante__cabecera" aria-hidden="true">
                {cabecera}
              </div>
            )}
            {entradas.map((en) => (
              <button
                key={en.clave}
                type="button"
                role={rol}
                tabIndex={-1}
                class={`menu-flotante__item${en.marcada ? ' menu-flotante__item--actual' : ''}`}
                aria-checked={eleccion ? !!en.marcada : undefined}
                disabled={en.deshabilitada}
                aria-disabled={en.marcada || undefined}
                title={en.ayuda}
                onClick={() => elegir(en)}
              >
                {eleccion && (
                  <span class="menu-flotante__marca" aria-hidden="true">
                    {en.marcada ? '✓' : ''}
                  </span>
                )}
                {en.texto}
              </button>
            ))}
            {notas}
          </div>,
          document.body,
        )}
    </>
  );
}
