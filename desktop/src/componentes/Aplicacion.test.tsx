import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import type { Puente } from '../puente';
import { Aplicacion } from './Aplicacion';

let raiz: HTMLElement;

function puenteDePrueba() {
  const invoke = vi.fn(async (_nombre: string, _args?: Record<string, unknown>) => null as unknown);
  const ventana = { minimizar: vi.fn(), maximizar: vi.fn(), cerrar: vi.fn(), arrastrar: vi.fn(), maximizada: vi.fn(async () => false) };
  const p: Puente = { invoke, listen: vi.fn(() => () => {}), ventana };
  window.__vantel = p;
  return { invoke, ventana };
}

function montar() {
  act(() => render(<Aplicacion />, raiz));
}

function presionar(el: Element, detalle = 1) {
  el.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, button: 0, detail: detalle }));
}

beforeEach(() => {
  raiz = document.createElement('div');
  document.body.appendChild(raiz);
});

afterEach(() => {
  act(() => render(null, raiz));
  raiz.remove();
  delete window.__vantel;
  vi.restoreAllMocks();
});

describe('la página en el programa', () => {
  it('muestra el isotipo y el nombre', () => {
    puenteDePrueba();
    montar();
    expect(raiz.querySelector('h1')?.textContent).toBe('Vantel');
    expect(raiz.querySelector('svg.isotipo[aria-label="Vantel"]')).not.toBeNull();
  });

  it('avisa el ritmo al montar y true al desmontar', () => {
    const { invoke } = puenteDePrueba();
    vi.spyOn(document, 'hasFocus').mockReturnValue(false);
    montar();
    expect(invoke.mock.calls).toEqual([['ritmo_vigilante', { activa: false }]]);
    act(() => render(null, raiz));
    expect(invoke.mock.calls.at(-1)).toEqual(['ritmo_vigilante', { activa: true }]);
  });

  it('un ritmo rechazado por el núcleo no rompe la página', async () => {
    const { invoke } = puenteDePrueba();
    invoke.mockRejectedValue('sin núcleo');
    montar();
    await Promise.resolve();
    expect(raiz.querySelector('h1')).not.toBeNull();
  });

  it.each([
    ['Minimizar', 'minimizar'],
    ['Maximizar', 'maximizar'],
    ['Cerrar', 'cerrar'],
  ] as const)('el botón %s llama a la ventana', (titulo, llamada) => {
    const { ventana } = puenteDePrueba();
    montar();
    const boton = raiz.querySelector<HTMLButtonElement>(`button[title="${titulo}"]`)!;
    presionar(boton);
    boton.click();
    expect(ventana[llamada]).toHaveBeenCalledOnce();
    expect(ventana.arrastrar).not.toHaveBeenCalled();
  });

  it('presionar la barra arrastra la ventana; el doble clic la maximiza', () => {
    const { ventana } = puenteDePrueba();
    montar();
    const nombre = raiz.querySelector('.barra-titulo__nombre')!;
    presionar(nombre);
    expect(ventana.arrastrar).toHaveBeenCalledOnce();
    presionar(nombre, 2); // the second press of a double click must not start another drag
    nombre.dispatchEvent(new MouseEvent('dblclick', { bubbles: true }));
    expect(ventana.arrastrar).toHaveBeenCalledOnce();
    expect(ventana.maximizar).toHaveBeenCalledOnce();
  });
});

describe('la página en un navegador', () => {
  it('no muestra los botones de la ventana ni llama al núcleo', () => {
    montar();
    expect(raiz.querySelector('h1')?.textContent).toBe('Vantel');
    expect(raiz.querySelector('.barra-titulo__ventana')).toBeNull();
    presionar(raiz.querySelector('.barra-titulo')!);
  });
});
