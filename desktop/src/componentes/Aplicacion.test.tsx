import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { instalarPuente, sesionDePrueba } from '../pruebas/puente-simulado';
import { Aplicacion } from './Aplicacion';

let raiz: HTMLElement;

async function montar() {
  await act(async () => {
    render(<Aplicacion />, raiz);
  });
  // The gate's first ask and the program's first loads.
  for (let i = 0; i < 5; i++) await act(async () => {});
}

function presionar(el: Element, detalle = 1) {
  el.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, button: 0, detail: detalle }));
}

const activa = (cambios = {}) => ({ estado: 'activa', sesion: sesionDePrueba(cambios) });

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

describe('la puerta', () => {
  it('sin sesión guardada muestra la entrada', async () => {
    instalarPuente({ sesion_actual: { estado: 'sin-sesion' } });
    await montar();
    expect(raiz.querySelector('h1')?.textContent).toBe('Entrá a Vantel');
    expect(document.title).toBe('Vantel');
  });

  it('sin conexión y con sesión guardada abre el programa sin datos de sesión', async () => {
    instalarPuente({ sesion_actual: { estado: 'sin-conexion', sesionGuardada: true } });
    await montar();
    expect(raiz.querySelector('main')?.getAttribute('data-pantalla')).toBe('tablero');
    expect(raiz.querySelector('nav.secciones')).toBeNull();
  });

  it('con sesión abre el programa con el nombre de la empresa en el título', async () => {
    instalarPuente({ sesion_actual: activa() }, { 'GET /api/devices': [] });
    await montar();
    expect(raiz.querySelector('main')?.getAttribute('data-pantalla')).toBe('tablero');
    expect(document.title).toBe('Ferretería El Sol · Vantel');
    expect(raiz.querySelector('.barra-estado__conexion')?.textContent).toBe('Conectado con el servidor');
  });

  it('el evento sesion-vencida vuelve a la entrada con el aviso y el correo', async () => {
    const p = instalarPuente({ sesion_actual: activa() }, { 'GET /api/devices': [] });
    await montar();
    await act(async () => p.emitir('sesion-vencida', null));
    expect(raiz.querySelector('h1')?.textContent).toBe('Entrá a Vantel');
    expect(raiz.querySelector('[role="alert"]')?.textContent).toBe(
      'Tu sesión se cerró. Entrá de nuevo para seguir: los teléfonos siguen como estaban.',
    );
    expect(raiz.querySelector<HTMLInputElement>('input[type="email"]')?.value).toBe('ana@ejemplo.hn');
  });
});

describe('el programa y la ventana', () => {
  it('avisa el ritmo al montar y true al desmontar', async () => {
    const p = instalarPuente({ sesion_actual: activa() }, { 'GET /api/devices': [] });
    vi.spyOn(document, 'hasFocus').mockReturnValue(false);
    await montar();
    expect(p.llamadas('ritmo_vigilante')).toEqual([{ activa: false }]);
    act(() => render(null, raiz));
    expect(p.llamadas('ritmo_vigilante').at(-1)).toEqual({ activa: true });
  });

  it.each([
    ['Minimizar', 'minimizar'],
    ['Maximizar', 'maximizar'],
    ['Cerrar', 'cerrar'],
  ] as const)('el botón %s llama a la ventana', async (titulo, llamada) => {
    const { ventana } = instalarPuente({ sesion_actual: { estado: 'sin-sesion' } });
    await montar();
    const boton = raiz.querySelector<HTMLButtonElement>(`button[title="${titulo}"]`)!;
    presionar(boton);
    boton.click();
    expect(ventana[llamada]).toHaveBeenCalledOnce();
    expect(ventana.arrastrar).not.toHaveBeenCalled();
  });

  it('presionar la barra arrastra la ventana; el doble clic la maximiza', async () => {
    const { ventana } = instalarPuente({ sesion_actual: { estado: 'sin-sesion' } });
    await montar();
    const nombre = raiz.querySelector('.barra-titulo__nombre')!;
    presionar(nombre);
    expect(ventana.arrastrar).toHaveBeenCalledOnce();
    presionar(nombre, 2); // the second press of a double click must not start another drag
    nombre.dispatchEvent(new MouseEvent('dblclick', { bubbles: true }));
    expect(ventana.arrastrar).toHaveBeenCalledOnce();
    expect(ventana.maximizar).toHaveBeenCalledOnce();
  });

  it('una pantalla que no se puede dibujar muestra la pantalla rota y va al diario', async () => {
    const p = instalarPuente({ sesion_actual: activa() }, { 'GET /api/devices': [] });
    const { cargarTodas, PANTALLAS } = await import('./marco/registro');
    await cargarTodas();
    const original = PANTALLAS.get('tablero')!;
    PANTALLAS.set('tablero', {
      ...original,
      componente: () => {
        throw new Error('se rompió');
      },
    });
    vi.spyOn(console, 'error').mockImplementation(() => {});
    try {
      await montar();
    } finally {
      PANTALLAS.set('tablero', original);
    }
    expect(raiz.querySelector('.pantalla-rota h1')?.textContent).toBe('Vantel se quedó a medias');
    expect(raiz.querySelector('.pantalla-rota pre')?.textContent).toBe('se rompió');
    const registro = p.llamadas('diario_registrar').find((a) => a?.evento === 'ventana.pantalla_rota');
    expect(registro).toMatchObject({ nivel: 'error', datos: { motivo: 'se rompió' } });
  }, 60_000);
});

describe('la página en un navegador', () => {
  it('no muestra los botones de la ventana ni llama al núcleo', async () => {
    vi.stubGlobal(
      'fetch',
      vi.fn(async () => new Response('{"error":"sin_sesion"}', { status: 401 })),
    );
    await montar();
    expect(raiz.querySelector('.barra-titulo__ventana')).toBeNull();
    expect(raiz.querySelector('h1')?.textContent).toBe('Entrá a Vantel');
    vi.unstubAllGlobals();
  });
});
