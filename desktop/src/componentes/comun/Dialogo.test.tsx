import { render } from 'preact';
import { act } from 'preact/test-utils';
import { useState } from 'preact/hooks';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { Dialogo } from './Dialogo';

let raiz: HTMLElement;
beforeEach(() => {
  raiz = document.createElement('div');
  document.body.appendChild(raiz);
});
afterEach(() => {
  act(() => render(null, raiz));
  raiz.remove();
});

function Prueba({ alAceptar, ocupado = false }: { alAceptar?: () => void; ocupado?: boolean }) {
  const [abierto, setAbierto] = useState(false);
  return (
    <div>
      <button id="abrir" onClick={() => setAbierto(true)}>
        abrir
      </button>
      {abierto && (
        <Dialogo titulo="Título" alCerrar={() => setAbierto(false)} alAceptar={alAceptar} ocupado={ocupado} alerta acciones={<button id="ok">Aceptar</button>}>
          <input id="campo" />
          <textarea id="largo" />
        </Dialogo>
      )}
    </div>
  );
}

const tecla = (el: Element, key: string, shiftKey = false) =>
  act(() => {
    el.dispatchEvent(new KeyboardEvent('keydown', { key, shiftKey, bubbles: true, cancelable: true }));
  });

function abrir(props = {}) {
  act(() => render(<Prueba {...props} />, raiz));
  const boton = raiz.querySelector<HTMLButtonElement>('#abrir')!;
  boton.focus();
  act(() => boton.click());
  return boton;
}

describe('el diálogo', () => {
  it('es modal, con rol de alerta, y enfoca el último control', () => {
    abrir();
    const d = document.querySelector('[role="alertdialog"]')!;
    expect(d.getAttribute('aria-modal')).toBe('true');
    expect(document.getElementById(d.getAttribute('aria-labelledby')!)?.textContent).toBe('Título');
    expect(document.activeElement?.id).toBe('ok');
  });

  it('Tab y Shift+Tab dan la vuelta adentro', () => {
    abrir();
    const ok = document.getElementById('ok')!;
    tecla(ok, 'Tab');
    expect(document.activeElement?.id).toBe('campo');
    tecla(document.activeElement!, 'Tab', true);
    expect(document.activeElement?.id).toBe('ok');
  });

  it('Escape cierra y el foco vuelve a donde estaba', () => {
    const boton = abrir();
    tecla(document.getElementById('ok')!, 'Escape');
    expect(document.querySelector('[role="alertdialog"]')).toBeNull();
    expect(document.activeElement).toBe(boton);
  });

  it('ocupado no se cierra con Escape ni con el velo', () => {
    abrir({ ocupado: true });
    tecla(document.getElementById('ok')!, 'Escape');
    const velo = document.querySelector('.velo')!;
    act(() => {
      velo.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));
    });
    expect(document.querySelector('[role="alertdialog"]')).not.toBeNull();
  });

  it('el velo cierra', () => {
    abrir();
    act(() => {
      document.querySelector('.velo')!.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));
    });
    expect(document.querySelector('[role="alertdialog"]')).toBeNull();
  });

  it('Enter acepta desde un campo, no desde un botón ni un texto largo', () => {
    const alAceptar = vi.fn();
    abrir({ alAceptar });
    tecla(document.getElementById('ok')!, 'Enter');
    tecla(document.getElementById('largo')!, 'Enter');
    expect(alAceptar).not.toHaveBeenCalled();
    tecla(document.getElementById('campo')!, 'Enter');
    expect(alAceptar).toHaveBeenCalledOnce();
  });
});
