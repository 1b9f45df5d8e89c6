import { render } from 'preact';
import { act } from 'preact/test-utils';
import { useState } from 'preact/hooks';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';

import { CampoDeFecha } from './Fecha';

let raiz: HTMLElement;
let visto: string[];
beforeEach(() => {
  raiz = document.createElement('div');
  document.body.appendChild(raiz);
  visto = [];
});
afterEach(() => {
  act(() => render(null, raiz));
  raiz.remove();
});

function Prueba({ inicial }: { inicial: string }) {
  const [v, setV] = useState(inicial);
  return (
    <>
      <CampoDeFecha
        etiqueta="Desde"
        valor={v}
        alCambiar={(n) => {
          visto.push(n);
          setV(n);
        }}
      />
      <button type="button" onClick={() => setV('2026-01-31')}>
        otra
      </button>
    </>
  );
}

const entrada = () => raiz.querySelector('input[type="text"]') as HTMLInputElement;
function escribir(texto: string) {
  act(() => {
    entrada().value = texto;
    entrada().dispatchEvent(new Event('input', { bubbles: true }));
  });
}
const salir = () => act(() => {
  entrada().dispatchEvent(new FocusEvent('blur'));
});

describe('campo de fecha', () => {
  it('muestra el día primero y da la fecha entera recién cuando está completa', () => {
    act(() => render(<Prueba inicial="2026-12-05" />, raiz));
    expect(entrada().value).toBe('05/12/2026');
    escribir('0');
    escribir('0105');
    expect(entrada().value).toBe('01/05');
    expect(visto).toEqual([]);
    escribir('01052026');
    expect(entrada().value).toBe('01/05/2026');
    expect(visto).toEqual(['2026-05-01']);
    // A date that comes from outside replaces what is shown.
    act(() => {
      raiz.querySelector('button:not(.entrada-fecha__boton)')!.dispatchEvent(new MouseEvent('click', { bubbles: true }));
    });
    expect(entrada().value).toBe('31/01/2026');
  });

  it('lo que no es una fecha lo dice al salir, y el campo queda sin fecha', () => {
    act(() => render(<Prueba inicial="2026-12-05" />, raiz));
    escribir('31/02/2026');
    expect(raiz.querySelector('.campo__error')).toBeNull();
    salir();
    expect(raiz.querySelector('.campo__error')?.textContent).toBe('Escribí la fecha como dd/mm/aaaa.');
    expect(entrada().getAttribute('aria-invalid')).toBe('true');
    expect(entrada().value).toBe('31/02/2026');
    expect(visto).toEqual(['']);
    escribir('28/02/2026');
    expect(raiz.querySelector('.campo__error')).toBeNull();
    expect(visto).toEqual(['', '2026-02-28']);
  });
});
