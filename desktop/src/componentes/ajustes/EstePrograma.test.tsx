import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, expect, it } from 'vitest';

import { instalarPuente } from '../../pruebas/puente-simulado';
import { EstePrograma } from './EstePrograma';

let raiz: HTMLElement;

beforeEach(() => {
  raiz = document.createElement('div');
  document.body.appendChild(raiz);
});

afterEach(() => {
  act(() => render(null, raiz));
  raiz.remove();
  delete window.__vantel;
});

const boton = () => [...raiz.querySelectorAll('button')].find((b) => b.textContent === 'Abrir la carpeta del diagnóstico')!;

it('si la carpeta del diagnóstico no se abre, dice por qué', async () => {
  const motivo = 'No se pudo abrir la carpeta: No such file or directory (xdg-open)';
  const puente = instalarPuente({
    ruta_bitacora: '/home/operador/.local/share/work.dolvar.vantel/logs/vantel-cable.log',
    version_del_programa: { version: '1.0.0', build: 'abc', instalacion: 'eq-1', so: 'Debian' },
    abrir_bitacora: () => {
      throw motivo;
    },
  });
  await act(async () => render(<EstePrograma />, raiz));
  await act(async () => {});
  expect(raiz.querySelector('.ruta-diagnostico')?.textContent).toBe('/home/operador/.local/share/work.dolvar.vantel/logs/vantel-cable.log');
  expect(raiz.querySelector('[role="alert"]')).toBeNull();
  await act(async () => boton().click());
  await act(async () => {});
  expect(puente.llamadas('abrir_bitacora')).toHaveLength(1);
  expect(raiz.querySelector('[role="alert"]')?.textContent).toBe(motivo);
});
