import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, expect, it, vi } from 'vitest';

import { CLAVES } from '../../almacen';
import { instalarPuente, sesionDePrueba } from '../../pruebas/puente-simulado';
import { normalizarSesion } from '../../sesion/normalizar';
import { ContextoPrograma, type ContextoDelPrograma } from '../marco/contexto';
import type { Destino } from '../marco/tipos';
import { BandaGuiaAMedias } from './BandaGuiaAMedias';

const NEGOCIO = 'negocio000001';
const HORA = 3_600_000;
let raiz: HTMLElement;
let ir: ReturnType<typeof vi.fn>;

const registro = (c: Record<string, unknown> = {}) => ({
  telefono: { serial: 'M1', estado: 'device', fabricante: 'motorola', modelo: 'moto g54 5G', situacion: 'listo' },
  etiqueta: 'Ventas 07',
  paso: 4,
  cuando: Date.now(),
  alta: { consentimiento: { version: '2026-10-18', fecha: '2026-12-20', administracion: true, usoApps: false, ubicacion: false, alojamientoFuera: false } },
  ...c,
});

async function dibujar(destino: Destino = { en: 'tablero' }, enPrograma = true) {
  const sesion = normalizarSesion(sesionDePrueba({ negocio: { id: NEGOCIO } }));
  const contexto = { sesion, puede: () => true, enPrograma, ir } as unknown as ContextoDelPrograma;
  await act(async () => {
    render(
      <ContextoPrograma.Provider value={contexto}>
        <BandaGuiaAMedias destino={destino} />
      </ContextoPrograma.Provider>,
      raiz,
    );
  });
}

beforeEach(() => {
  instalarPuente();
  localStorage.clear();
  ir = vi.fn();
  raiz = document.createElement('div');
  document.body.appendChild(raiz);
});
afterEach(() => {
  render(null, raiz);
  raiz.remove();
});

it('ofrece seguir la guía donde quedó, con sus datos', async () => {
  localStorage.setItem(CLAVES.altaPendiente(NEGOCIO), JSON.stringify(registro()));
  await dibujar();
  expect(raiz.textContent).toContain('Quedó una configuración a medias');
  expect(raiz.textContent).toContain('«Ventas 07» · motorola moto g54 5G. La guía quedó donde ibas: podés seguirla aunque la computadora todavía no vea el teléfono.');
  await act(async () => (raiz.querySelector('.boton--primario') as HTMLButtonElement).click());
  expect(ir).toHaveBeenCalledWith(expect.objectContaining({ en: 'asistente', paso: 4, etiqueta: 'Ventas 07', alta: registro().alta }));
});

it('«Descartar» borra el registro; uno de más de 36 horas, otra pantalla o el navegador no la muestran', async () => {
  localStorage.setItem(CLAVES.altaPendiente(NEGOCIO), JSON.stringify(registro({ etiqueta: '' })));
  await dibujar();
  expect(raiz.textContent).toContain('Un equipo · motorola moto g54 5G.');
  await act(async () => (raiz.querySelector('.boton--texto') as HTMLButtonElement).click());
  expect(localStorage.getItem(CLAVES.altaPendiente(NEGOCIO))).toBeNull();
  expect(raiz.textContent).toBe('');

  localStorage.setItem(CLAVES.altaPendiente(NEGOCIO), JSON.stringify(registro({ cuando: Date.now() - 37 * HORA })));
  await dibujar();
  expect(raiz.textContent).toBe('');
  localStorage.setItem(CLAVES.altaPendiente(NEGOCIO), JSON.stringify(registro()));
  await dibujar({ en: 'personas' });
  expect(raiz.textContent).toBe('');
  await dibujar({ en: 'tablero' }, false);
  expect(raiz.textContent).toBe('');
});

it('un consentimiento guardado mal formado se deja de lado y la guía pedirá los datos', async () => {
  localStorage.setItem(CLAVES.altaPendiente(NEGOCIO), JSON.stringify(registro({ alta: { consentimiento: { version: 1 } } })));
  await dibujar();
  await act(async () => (raiz.querySelector('.boton--primario') as HTMLButtonElement).click());
  expect(ir.mock.calls[0][0].alta).toBeUndefined();
});
