import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { anunciar, ErrorApi } from '../../../cliente/errores';
import { instalarPuente, sesionDePrueba } from '../../../pruebas/puente-simulado';
import { Aplicacion } from '../../Aplicacion';
import '../../areas';
import { cargarArea } from '../registro';
import { reiniciarActualizacion } from './estadoDeActualizacion';

let raiz: HTMLElement;

async function esperar(ms = 0) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
  for (let i = 0; i < 4; i++) await act(async () => {});
}

async function montar() {
  await act(async () => {
    render(<Aplicacion />, raiz);
  });
  await esperar();
}

const activa = () => ({ estado: 'activa', sesion: sesionDePrueba() });
const oferta = (version: string, cambios = {}) => ({ version, obligatoria: false, novedades: [{ version, fecha: '', notas: 'Arregla la lista.' }], ...cambios });
const banda = () => raiz.querySelector('[data-banda="actualizacion-disponible"]');
const dialogo = () => document.querySelector('.dialogo-actualizacion');
const boton = (texto: string) => [...document.querySelectorAll('button')].find((b) => b.textContent === texto)!;

beforeEach(async () => {
  // The band comes with this area's code, which the program fetches after it first shows.
  await cargarArea('ajustes');
  vi.useFakeTimers({ toFake: ['setTimeout', 'setInterval', 'clearTimeout', 'clearInterval'] });
  localStorage.clear();
  reiniciarActualizacion();
  raiz = document.createElement('div');
  document.body.appendChild(raiz);
});

afterEach(() => {
  act(() => render(null, raiz));
  raiz.remove();
  delete window.__vantel;
  vi.useRealTimers();
  vi.restoreAllMocks();
});

// Six hours of the program's timers (the refresh loop included) take a while on a busy machine.
const LARGO = 60_000;

describe('la búsqueda de actualizaciones', () => {
  it('busca 5 segundos después de abrir el programa y después cada 6 horas', async () => {
    const puente = instalarPuente({ sesion_actual: activa(), buscar_actualizacion: null }, { 'GET /api/devices': [] });
    await montar();
    await esperar(4_900);
    expect(puente.llamadas('buscar_actualizacion')).toHaveLength(0);
    await esperar(200);
    expect(puente.llamadas('buscar_actualizacion')).toHaveLength(1);
    await esperar(6 * 3_600_000);
    expect(puente.llamadas('buscar_actualizacion')).toHaveLength(2);
  }, LARGO);

  it('la banda muestra las notas; «Más tarde» la esconde hasta que llegue otra versión', async () => {
    let ofrecida: unknown = oferta('2.0.0');
    instalarPuente({ sesion_actual: activa(), buscar_actualizacion: () => ofrecida }, { 'GET /api/devices': [] });
    await montar();
    await esperar(5_000);
    expect(banda()?.textContent).toContain('Vantel 2.0.0 ya está listo');
    expect(banda()?.textContent).toContain('Arregla la lista. Se instala en un par de minutos y Vantel se vuelve a abrir solo.');
    await act(async () => boton('Más tarde').click());
    expect(banda()).toBeNull();
    expect(JSON.parse(localStorage.getItem('vantel.actualizacion.omitida')!)).toBe('2.0.0');
    await esperar(6 * 3_600_000);
    expect(banda()).toBeNull();
    ofrecida = oferta('2.0.1', { novedades: [] });
    await esperar(6 * 3_600_000);
    expect(banda()?.textContent).toContain('Vantel 2.0.1 ya está listoTrae mejoras y arreglos.');
  }, LARGO);

  it('una búsqueda que falla deja la oferta anterior', async () => {
    let falla = false;
    instalarPuente(
      {
        sesion_actual: activa(),
        buscar_actualizacion: () => {
          if (falla) throw 'sin conexión';
          return oferta('2.0.0');
        },
      },
      { 'GET /api/devices': [] },
    );
    await montar();
    await esperar(5_000);
    falla = true;
    await esperar(6 * 3_600_000);
    expect(banda()).not.toBeNull();
  }, LARGO);
});

describe('la instalación', () => {
  it('muestra el avance en porcentaje, pasa a instalar al llegar al total, y un fallo deja reintentar', async () => {
    let terminar: (v: unknown) => void = () => {};
    let fallar: (e: unknown) => void = () => {};
    const puente = instalarPuente(
      {
        sesion_actual: activa(),
        buscar_actualizacion: oferta('2.0.0'),
        instalar_actualizacion: () =>
          new Promise((ok, mal) => {
            terminar = ok;
            fallar = mal;
          }),
      },
      { 'GET /api/devices': [] },
    );
    await montar();
    await esperar(5_000);
    await act(async () => boton('Actualizar').click());
    expect(dialogo()?.textContent).toContain('Actualizar a Vantel 2.0.0');
    await act(async () => boton('Actualizar ahora').click());
    expect(dialogo()?.textContent).toContain('Preparando la descarga…');
    // A second press while it runs does nothing (the buttons are gone, and the store ignores it).
    expect([...dialogo()!.querySelectorAll('button')]).toHaveLength(0);
    await act(async () => puente.emitir('actualizacion-progreso', { bajado: 40, total: 160 }));
    expect(dialogo()?.textContent).toContain('Descargando, 25 %');
    expect(dialogo()?.querySelector('[role="progressbar"]')?.getAttribute('aria-valuenow')).toBe('25');
    await act(async () => puente.emitir('actualizacion-progreso', { bajado: 160, total: 160 }));
    expect(dialogo()?.textContent).toContain('Instalando. Vantel se va a cerrar y se vuelve a abrir solo.');
    await act(async () => fallar({ error: 'firma_invalida', mensaje: 'El paquete no está firmado por Dolvar.' }));
    await esperar();
    expect(dialogo()?.querySelector('[role="alert"]')?.textContent).toBe('El paquete no está firmado por Dolvar.');
    expect(boton('Volver a intentar')).toBeTruthy();
    expect(boton('Descargar desde la página')).toBeTruthy();
    // Progress after the end is not listened to.
    await act(async () => puente.emitir('actualizacion-progreso', { bajado: 10, total: 160 }));
    expect(dialogo()?.textContent).not.toContain('Descargando');
    // The core gave its offer to the failed installation: the retry asks for it again first.
    const busquedas = puente.llamadas('buscar_actualizacion').length;
    await act(async () => boton('Volver a intentar').click());
    await esperar();
    expect(puente.llamadas('buscar_actualizacion')).toHaveLength(busquedas + 1);
    expect(dialogo()?.textContent).toContain('Preparando la descarga…');
    await act(async () => puente.emitir('actualizacion-progreso', { bajado: 3 * 1_048_576 }));
    expect(dialogo()?.textContent).toContain('Descargando, 3 MB');
    await act(async () => terminar(null));
    await esperar();
    expect(dialogo()?.textContent).toContain('Instalando. Vantel se va a cerrar y se vuelve a abrir solo.');
    expect(puente.llamadas('instalar_actualizacion')).toHaveLength(2);
  });

  it('al reintentar se vuelve a buscar: sin versión nueva se cierra, y una búsqueda que falla lo dice', async () => {
    const respuestas = [
      () => oferta('2.0.0'),
      () => Promise.reject({ error: 'sin-conexion', mensaje: 'No se pudo buscar si hay una versión nueva.' }),
      () => null,
    ];
    const puente = instalarPuente(
      {
        sesion_actual: activa(),
        buscar_actualizacion: () => respuestas.shift()!(),
        instalar_actualizacion: () => Promise.reject({ error: 'actualizacion_fallo', mensaje: 'No se pudo instalar la versión nueva. Revisá el internet y volvé a intentar.' }),
      },
      { 'GET /api/devices': [] },
    );
    await montar();
    await esperar(5_000);
    await act(async () => boton('Actualizar').click());
    await act(async () => boton('Actualizar ahora').click());
    await esperar();
    expect(dialogo()?.querySelector('[role="alert"]')?.textContent).toBe('No se pudo instalar la versión nueva. Revisá el internet y volvé a intentar.');
    await act(async () => boton('Volver a intentar').click());
    await esperar();
    expect(dialogo()?.querySelector('[role="alert"]')?.textContent).toBe('No se pudo buscar si hay una versión nueva.');
    expect(puente.llamadas('instalar_actualizacion')).toHaveLength(1);
    await act(async () => boton('Volver a intentar').click());
    await esperar();
    expect(dialogo()).toBeNull();
    expect(banda()).toBeNull();
    expect(puente.llamadas('instalar_actualizacion')).toHaveLength(1);
  });

  it('una obligatoria se muestra sobre la entrada al rechazar la versión, y no se cierra', async () => {
    instalarPuente({ sesion_actual: { estado: 'sin-sesion' }, buscar_actualizacion: oferta('3.0.0', { obligatoria: true }) });
    await montar();
    expect(dialogo()).toBeNull();
    await act(async () => {
      anunciar(new ErrorApi('actualizar'));
    });
    await esperar();
    expect(dialogo()?.textContent).toContain('Hay que actualizar Vantel');
    expect(dialogo()?.textContent).toContain('Versión 3.0.0');
    // The refused-version band gives way to the dialog, which says the same and installs it.
    expect(document.querySelector('[data-banda="version-nueva"]')).toBeNull();
    expect(dialogo()?.textContent).toContain('Esta versión hace falta para seguir trabajando con el servidor.');
    expect([...dialogo()!.querySelectorAll('button')].map((b) => b.textContent)).toEqual(['Actualizar ahora']);
    await act(async () => {
      document.querySelector('.dialogo')!.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
    });
    expect(dialogo()).not.toBeNull();
    expect(raiz.querySelector('h1')?.textContent).toBe('Entrá a Vantel');
  });

  describe('en un programa que instaló el sistema', () => {
    const COMO = 'Este Vantel se instaló con el instalador de programas.\n\nDescargalo con «Descargar desde la página».';

    it('la banda y el diálogo dicen cómo se instala y ofrecen la descarga, nunca una instalación', async () => {
      const puente = instalarPuente(
        { sesion_actual: activa(), buscar_actualizacion: oferta('2.0.0', { comoSeInstala: COMO }), abrir_enlace: null },
        { 'GET /api/devices': [] },
      );
      await montar();
      await esperar(5_000);
      expect(banda()?.textContent).toContain('Arregla la lista. Se instala con el paquete nuevo, encima de este.');
      await act(async () => boton('Actualizar').click());
      expect([...dialogo()!.querySelectorAll('p')].map((p) => p.textContent)).toEqual([
        'Este Vantel se instaló con el instalador de programas.',
        'Descargalo con «Descargar desde la página».',
      ]);
      expect(dialogo()?.textContent).not.toContain('Vantel se vuelve a abrir solo');
      expect([...dialogo()!.querySelectorAll('button')].map((b) => b.textContent)).toEqual(['Ahora no', 'Descargar desde la página']);
      // Enter does not install either.
      await act(async () => {
        document.querySelector('.dialogo')!.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
      });
      await act(async () => boton('Descargar desde la página').click());
      await esperar();
      expect(puente.llamadas('instalar_actualizacion')).toHaveLength(0);
      expect(puente.llamadas('abrir_enlace')).toHaveLength(1);
    });

    it('la obligatoria tampoco se cierra, y solo ofrece la descarga', async () => {
      instalarPuente({ sesion_actual: { estado: 'sin-sesion' }, buscar_actualizacion: oferta('3.0.0', { obligatoria: true, comoSeInstala: COMO }) });
      await montar();
      await act(async () => {
        anunciar(new ErrorApi('actualizar'));
      });
      await esperar();
      expect(dialogo()?.textContent).toContain('Hay que actualizar Vantel');
      expect(dialogo()?.textContent).toContain('Este Vantel se instaló con el instalador de programas.');
      expect([...dialogo()!.querySelectorAll('button')].map((b) => b.textContent)).toEqual(['Descargar desde la página']);
      await act(async () => {
        document.querySelector('.dialogo')!.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
      });
      expect(dialogo()).not.toBeNull();
    });
  });
});
