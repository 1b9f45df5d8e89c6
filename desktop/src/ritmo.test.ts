import { afterEach, describe, expect, it, vi } from 'vitest';

import { vigilarRitmo } from './ritmo';

// A document whose visibility and focus the test sets, firing the events the browser would.
function documentoDePrueba(visible: boolean, enfocado: boolean) {
  const estado = { visible, enfocado };
  const doc = document;
  vi.spyOn(doc, 'visibilityState', 'get').mockImplementation(() => (estado.visible ? 'visible' : 'hidden'));
  vi.spyOn(doc, 'hasFocus').mockImplementation(() => estado.enfocado);
  return {
    doc,
    enfocar(si: boolean) {
      estado.enfocado = si;
      window.dispatchEvent(new Event(si ? 'focus' : 'blur'));
    },
    mostrar(si: boolean) {
      estado.visible = si;
      doc.dispatchEvent(new Event('visibilitychange'));
    },
  };
}

afterEach(() => vi.restoreAllMocks());

describe('ritmo del vigilante', () => {
  it.each([
    ['visible y con foco', true, true, true],
    ['visible sin foco', true, false, false],
    ['oculto con foco', false, true, false],
    ['oculto sin foco', false, false, false],
  ])('al montar %s', (_caso, visible, enfocado, esperado) => {
    const d = documentoDePrueba(visible, enfocado);
    const avisos: boolean[] = [];
    const parar = vigilarRitmo((a) => avisos.push(a), d.doc);
    expect(avisos).toEqual([esperado]);
    parar();
  });

  it('avisa solo cuando la condición cambia', () => {
    const d = documentoDePrueba(true, true);
    const avisos: boolean[] = [];
    const parar = vigilarRitmo((a) => avisos.push(a), d.doc);
    d.enfocar(true); // sin cambio
    d.enfocar(false);
    d.enfocar(false); // sin cambio
    d.mostrar(false); // sigue inactiva
    d.enfocar(true); // oculta: sigue inactiva
    d.mostrar(true);
    expect(avisos).toEqual([true, false, true]);
    parar();
  });

  it('al parar avisa true y deja de escuchar', () => {
    const d = documentoDePrueba(true, false);
    const avisos: boolean[] = [];
    const parar = vigilarRitmo((a) => avisos.push(a), d.doc);
    parar();
    d.enfocar(true);
    d.enfocar(false);
    expect(avisos).toEqual([false, true]);
  });

  it('un aviso que falla no corta los siguientes', () => {
    const d = documentoDePrueba(true, true);
    const avisos: boolean[] = [];
    const parar = vigilarRitmo((a) => {
      avisos.push(a);
      throw new Error('sin núcleo');
    }, d.doc);
    d.enfocar(false);
    expect(() => parar()).not.toThrow();
    expect(avisos).toEqual([true, false, true]);
  });
});
