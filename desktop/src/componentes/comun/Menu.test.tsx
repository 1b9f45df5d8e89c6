import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { Menu, lugarDelMenu } from './Menu';

describe('dónde se abre la lista', () => {
  const ventana = { ancho: 900, alto: 600 };
  const lista = { width: 240, height: 200 };
  it.each([
    // A button at the left edge with the list lined up on its right edge: moved in, not off-screen.
    ['pegado a la izquierda', { left: 10, right: 60, top: 100, bottom: 130 }, 'fin', { left: 8, top: 134 }],
    ['pegado a la derecha', { left: 860, right: 900, top: 100, bottom: 130 }, 'inicio', { left: 652, top: 134 }],
    // Near the bottom (over the status bar) it opens above the button.
    ['cerca del borde de abajo', { left: 300, right: 360, top: 540, bottom: 570 }, 'inicio', { left: 300, top: 336 }],
  ] as const)('%s', (_n, boton, alinear, esperado) => {
    const r = lugarDelMenu(boton, lista, ventana, alinear);
    expect({ left: r.left, top: r.top }).toEqual(esperado);
    expect(r.left + lista.width).toBeLessThanOrEqual(ventana.ancho);
  });
  it('una lista más alta que el lugar se achica para entrar y se desplaza', () => {
    const r = lugarDelMenu({ left: 300, right: 360, top: 200, bottom: 230 }, { width: 240, height: 900 }, ventana, 'inicio');
    expect(r.top).toBeGreaterThanOrEqual(8);
    expect(r.top + r.maxHeight).toBeLessThanOrEqual(ventana.alto - 8);
  });
});

describe('el menú con el teclado', () => {
  let raiz: HTMLElement;
  beforeEach(() => {
    raiz = document.createElement('div');
    document.body.appendChild(raiz);
  });
  afterEach(() => {
    act(() => render(null, raiz));
    raiz.remove();
  });
  const tecla = (el: Element, key: string) =>
    act(() => {
      el.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }));
    });

  it('abre con la flecha, se mueve, elige con clic y Escape devuelve el foco al botón', async () => {
    const elegida = vi.fn();
    act(() =>
      render(
        <Menu
          etiqueta="Acciones"
          entradas={[
            { clave: 'a', texto: 'Primera', alElegir: () => {} },
            { clave: 'b', texto: 'Segunda', alElegir: elegida },
          ]}
        />,
        raiz,
      ),
    );
    const boton = raiz.querySelector('button')!;
    await tecla(boton, 'ArrowDown');
    // The list is not inside the button's container: it is drawn over everything, in the body.
    const lista = document.body.querySelector('[role="menu"]')!;
    expect(raiz.contains(lista)).toBe(false);
    expect(boton.getAttribute('aria-expanded')).toBe('true');
    expect(boton.getAttribute('aria-controls')).toBe(lista.id);
    expect(document.activeElement?.textContent).toBe('Primera');
    await tecla(document.activeElement!, 'ArrowDown');
    expect(document.activeElement?.textContent).toBe('Segunda');
    await tecla(document.activeElement!, 'ArrowDown');
    expect(document.activeElement?.textContent).toBe('Primera');
    await tecla(document.activeElement!, 'Escape');
    expect(document.querySelector('[role="menu"]')).toBeNull();
    expect(document.activeElement).toBe(boton);
    act(() => boton.click());
    act(() => (document.querySelectorAll<HTMLElement>('[role="menuitem"]')[1]!).click());
    expect(elegida).toHaveBeenCalledOnce();
    expect(document.querySelector('[role="menu"]')).toBeNull();
  });

  it('Escape es del menú solo con el foco en él o en su botón; el foco en otro lado lo cierra', async () => {
    act(() =>
      render(
        <div>
          <Menu etiqueta="Empresas" entradas={[{ clave: 'a', texto: 'Una', alElegir: () => {} }]} />
          <input id="otro" />
        </div>,
        raiz,
      ),
    );
    const boton = raiz.querySelector('button')!;
    const otro = raiz.querySelector<HTMLInputElement>('#otro')!;
    // A key pressed elsewhere is not the menu's: it stays open and the key goes on untouched.
    act(() => boton.click());
    const ajena = new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true });
    act(() => {
      otro.dispatchEvent(ajena);
    });
    expect(ajena.defaultPrevented).toBe(false);
    expect(document.querySelector('[role="menu"]')).not.toBeNull();
    // On its button, Escape closes it.
    boton.focus();
    await tecla(boton, 'Escape');
    expect(document.querySelector('[role="menu"]')).toBeNull();
    expect(document.activeElement).toBe(boton);
    // Open, and the focus goes somewhere else (a dialog opening, a field clicked): it closes.
    act(() => boton.click());
    expect(document.querySelector('[role="menu"]')).not.toBeNull();
    act(() => otro.focus());
    expect(document.querySelector('[role="menu"]')).toBeNull();
    expect(boton.getAttribute('aria-expanded')).toBe('false');
    expect(document.activeElement).toBe(otro);
  });
});
