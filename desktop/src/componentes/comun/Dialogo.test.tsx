import { render } from 'preact';
import { act } from 'preact/test-utils';
import { useState } from 'preact/hooks';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { retenerCuadro } from '../../pruebas/cuadro';
import { Dialogo, type BotonCancelar, type BotonPrimario } from './Dialogo';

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
  // The primary button is "Aceptar"; without an accept action, Enter is not its.
  const primario = { texto: 'Aceptar', alPulsar: alAceptar ?? (() => {}), conIntro: !!alAceptar };
  const [abierto, setAbierto] = useState(false);
  return (
    <div>
      <button id="abrir" onClick={() => setAbierto(true)}>
        abrir
      </button>
      {abierto && (
        <Dialogo titulo="Título" alCerrar={() => setAbierto(false)} ocupado={ocupado} alerta cancelar="Cancelar" primario={primario}>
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

const boton = (texto: string) => [...document.querySelectorAll<HTMLButtonElement>('.dialogo button')].find((b) => b.textContent === texto)!;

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
    expect(document.activeElement).toBe(boton('Aceptar'));
  });

  // On a loaded machine the frame after the paint comes late, and the operator may have clicked
  // a field meanwhile: the dialog's focus is already in, and does not come back to take it.
  it('enfoca al aparecer, no un cuadro después: el campo que el operador tocó se queda con el foco', () => {
    const cuadro = retenerCuadro();
    let campo: HTMLElement | null = null;
    try {
      // Drawn outside act, as the page draws it: nothing left for after the paint has run yet.
      render(
        <Dialogo titulo="Título" alCerrar={() => {}} cancelar="Cancelar" primario={{ texto: 'Aceptar', alPulsar: () => {} }}>
          <input id="campo" />
        </Dialogo>,
        raiz,
      );
      expect(document.activeElement).toBe(boton('Aceptar'));
      campo = document.getElementById('campo')!;
      campo.focus();
    } finally {
      cuadro.pasar();
    }
    expect(document.activeElement).toBe(campo);
  });

  it('Tab y Shift+Tab dan la vuelta adentro', () => {
    abrir();
    const ok = boton('Aceptar');
    tecla(ok, 'Tab');
    expect(document.activeElement?.id).toBe('campo');
    tecla(document.activeElement!, 'Tab', true);
    expect(document.activeElement).toBe(boton('Aceptar'));
  });

  it('Escape cierra y el foco vuelve a donde estaba', () => {
    const abridor = abrir();
    tecla(boton('Aceptar'), 'Escape');
    expect(document.querySelector('[role="alertdialog"]')).toBeNull();
    expect(document.activeElement).toBe(abridor);
  });

  it('ocupado no se cierra con Escape ni con el velo', () => {
    abrir({ ocupado: true });
    tecla(boton('Aceptar'), 'Escape');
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
    tecla(boton('Aceptar'), 'Enter');
    tecla(document.getElementById('largo')!, 'Enter');
    expect(alAceptar).not.toHaveBeenCalled();
    tecla(document.getElementById('campo')!, 'Enter');
    expect(alAceptar).toHaveBeenCalledOnce();
  });
});

describe('los botones del diálogo', () => {
  function Par(p: { ocupado?: boolean; primario?: Partial<BotonPrimario>; cancelar?: BotonCancelar; otros?: boolean; enMedio?: boolean; alCerrar?: () => void }) {
    return (
      <Dialogo
        titulo="Título"
        alCerrar={p.alCerrar ?? (() => {})}
        ocupado={p.ocupado}
        cancelar={p.cancelar ?? 'Cancelar'}
        otros={p.otros && <button>Antes</button>}
        enMedio={p.enMedio && <button>En medio</button>}
        primario={{ texto: 'Guardar', alPulsar: () => {}, textoOcupado: 'Guardando…', ...p.primario }}
      >
        <input id="campo" />
      </Dialogo>
    );
  }
  const botones = () => [...document.querySelectorAll<HTMLButtonElement>('.dialogo__acciones button')];
  const mostrar = (p: Parameters<typeof Par>[0]) => act(() => render(<Par {...p} />, raiz));

  it('van en orden: los otros, cancelar, el del medio y el principal, que toma el foco', () => {
    mostrar({ otros: true, enMedio: true });
    expect(botones().map((b) => b.textContent)).toEqual(['Antes', 'Cancelar', 'En medio', 'Guardar']);
    expect(botones()[3].className).toBe('boton boton--primario');
    expect(botones()[1].className).toBe('boton boton--secundario');
    expect(document.activeElement).toBe(botones()[3]);
  });

  it('cancelar cierra, o hace lo suyo', () => {
    const alCerrar = vi.fn();
    const volver = vi.fn();
    mostrar({ alCerrar });
    act(() => boton('Cancelar').click());
    expect(alCerrar).toHaveBeenCalledOnce();
    mostrar({ alCerrar, cancelar: { texto: 'Volver', alPulsar: volver } });
    act(() => boton('Volver').click());
    expect(volver).toHaveBeenCalledOnce();
    expect(alCerrar).toHaveBeenCalledOnce();
  });

  it('ocupado: cancelar deshabilitado y el principal con su texto de espera, sin atender', () => {
    const alPulsar = vi.fn();
    mostrar({ ocupado: true, primario: { alPulsar } });
    expect(boton('Cancelar').disabled).toBe(true);
    const principal = botones()[1];
    expect(principal.textContent).toBe('Guardando…');
    expect(principal.getAttribute('aria-busy')).toBe('true');
    act(() => principal.click());
    tecla(document.getElementById('campo')!, 'Enter');
    expect(alPulsar).not.toHaveBeenCalled();
    // The primary's own state wins over the dialog's.
    mostrar({ ocupado: true, primario: { ocupado: false } });
    expect(botones()[1].textContent).toBe('Guardar');
  });

  it.each([
    ['deshabilitado, con su ayuda', { deshabilitado: true, ayuda: 'Falta el nombre' }, 'boton boton--primario', true, 'Falta el nombre'],
    ['de peligro', { peligro: true }, 'boton boton--atencion', false, null],
  ])('el principal %s', (_caso, primario, clase, deshabilitado, ayuda) => {
    mostrar({ primario });
    const b = boton('Guardar');
    expect(b.className).toBe(clase);
    expect(b.disabled).toBe(deshabilitado);
    expect(b.getAttribute('title')).toBe(ayuda);
  });

  it('Enter en un campo pulsa el principal, salvo que no lo tenga', () => {
    const alPulsar = vi.fn();
    mostrar({ primario: { alPulsar } });
    tecla(document.getElementById('campo')!, 'Enter');
    expect(alPulsar).toHaveBeenCalledOnce();
    mostrar({ primario: { alPulsar, conIntro: false } });
    tecla(document.getElementById('campo')!, 'Enter');
    expect(alPulsar).toHaveBeenCalledOnce();
  });
});
