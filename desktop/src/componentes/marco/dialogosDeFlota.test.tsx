import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import type { Equipo } from '../../modelo/equipo';
import { DialogoAsignar, DialogoContacto, ofrecerDialogosDeFlota } from './dialogosDeFlota';
import { registrarAreas, type CargasDeAreas } from './registro';

let raiz: HTMLElement;
const equipo = { id: 'eq1', nombre: 'Caja 1' } as Equipo;
const flota = vi.fn(async () => {
  // What flota/index.ts does when its code arrives.
  ofrecerDialogosDeFlota({
    contacto: ({ equipo: e }) => <p>contacto de {e.nombre}</p>,
    asignar: ({ persona }) => <p>asignar a {persona?.nombre}</p>,
  });
  return { area: { pantallas: [], bandas: [] } };
});

beforeEach(() => {
  raiz = document.createElement('div');
  document.body.appendChild(raiz);
  registrarAreas({ flota } as unknown as CargasDeAreas);
});
afterEach(() => {
  render(null, raiz);
  raiz.remove();
});

describe('los diálogos de la flota que abren otras áreas', () => {
  it('pedido antes de que llegue la flota, la carga y se muestra; después se muestra enseguida', async () => {
    await act(async () => {
      render(<DialogoContacto equipo={equipo} cerrar={() => {}} alHecho={() => {}} />, raiz);
    });
    await vi.waitFor(() => expect(raiz.textContent).toBe('contacto de Caja 1'));
    expect(flota).toHaveBeenCalledTimes(1);

    await act(async () => {
      render(<DialogoAsignar persona={{ id: 'p1', nombre: 'Ana', documento: '', grupo: null, tieneEquipo: false }} cerrar={() => {}} alHecho={() => {}} />, raiz);
    });
    expect(raiz.textContent).toBe('asignar a Ana');
    expect(flota).toHaveBeenCalledTimes(1);
  });
});
