import { afterEach, describe, expect, it, vi } from 'vitest';

import { instalarPuente } from '../pruebas/puente-simulado';
import { api, apiPost, consulta, limiteDe, ruta } from './api';
import { ErrorApi, vigilarErrores } from './errores';

afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
  delete window.__vantel;
});

function servir(respuesta: () => Response | Promise<Response>) {
  const f = vi.fn(async (_url: string, _init: RequestInit) => respuesta());
  vi.stubGlobal('fetch', f);
  return f;
}

async function fallo(p: Promise<unknown>): Promise<ErrorApi> {
  try {
    await p;
  } catch (e) {
    if (e instanceof ErrorApi) return e;
    throw e;
  }
  throw new Error('se esperaba un error');
}

describe('en un navegador', () => {
  it('manda cookies, X-Vantel y el tipo del cuerpo', async () => {
    const f = servir(() => new Response('{"ok":true}', { status: 200 }));
    expect(await apiPost('/api/grupos', { nombre: 'Ventas' })).toEqual({ ok: true });
    const [url, init] = f.mock.calls[0];
    expect(url).toBe('/api/grupos');
    expect(init.credentials).toBe('include');
    expect(init.method).toBe('POST');
    expect(init.body).toBe('{"nombre":"Ventas"}');
    expect(init.headers).toEqual({ 'X-Vantel': '1', 'Content-Type': 'application/json' });
  });

  it('un GET no lleva cuerpo ni Content-Type', async () => {
    const f = servir(() => new Response('[]', { status: 200 }));
    await api('/api/devices');
    expect(f.mock.calls[0][1].body).toBeNull();
    expect(f.mock.calls[0][1].headers).toEqual({ 'X-Vantel': '1' });
  });

  it.each([
    ['un 200 vacío', () => new Response('', { status: 200 }), undefined],
    ['un 204', () => new Response(null, { status: 204 }), undefined],
  ])('%s no da nada', async (_n, r, esperado) => {
    servir(r);
    expect(await api('/api/x', { metodo: 'DELETE' })).toBe(esperado);
  });

  it.each([
    ['HTML en un 200', () => new Response('<!doctype html><p>hola', { status: 200 }), 'servidor', ''],
    ['un 500 sin cuerpo', () => new Response('', { status: 500 }), 'servidor', ''],
    ['un 401 con credenciales', () => new Response('{"error":"credenciales","mensaje":"Mal."}', { status: 401 }), 'rechazado', 'credenciales'],
    ['un 401 de sesión muerta', () => new Response('{"error":"sin_sesion"}', { status: 401 }), 'sesion', 'sin_sesion'],
    ['un 426', () => new Response('{}', { status: 426 }), 'actualizar', ''],
    ['una conexión caída', () => Promise.reject(new TypeError('Failed to fetch')), 'sin-conexion', ''],
  ])('%s', async (_n, r, tipo, codigo) => {
    servir(r as () => Response);
    const e = await fallo(api('/api/devices'));
    expect([e.tipo, e.codigo]).toEqual([tipo, codigo]);
  });

  it('las sesiones muertas y las versiones rechazadas se anuncian; el resto no', async () => {
    const vistos: string[] = [];
    const dejar = vigilarErrores((e) => vistos.push(e.tipo));
    for (const estado of [401, 426, 400, 500]) {
      servir(() => new Response('{}', { status: estado }));
      await fallo(api('/api/x'));
    }
    dejar();
    expect(vistos).toEqual(['sesion', 'actualizar']);
  });

  function silencio() {
    return vi.fn(
      (_url: string, init: RequestInit) =>
        new Promise<Response>((_r, rechazar) => {
          init.signal?.addEventListener('abort', () => rechazar(new DOMException('abortado', 'AbortError')));
        }),
    );
  }

  it('un POST que se queda callado 15 s es tiempo_agotado', async () => {
    vi.useFakeTimers();
    vi.stubGlobal('fetch', silencio());
    const p = fallo(apiPost('/api/grupos', {}));
    await vi.advanceTimersByTimeAsync(15_000);
    const e = await p;
    expect([e.tipo, e.codigo, e.mensaje]).toEqual([
      'servidor',
      'tiempo_agotado',
      'El servidor tardó demasiado en contestar. Puede que lo haya hecho igual: revisá antes de volver a intentar.',
    ]);
  });

  it('un GET que se queda callado es falta de conexión', async () => {
    vi.useFakeTimers();
    vi.stubGlobal('fetch', silencio());
    const p = fallo(api('/api/devices'));
    await vi.advanceTimersByTimeAsync(15_000);
    expect((await p).tipo).toBe('sin-conexion');
  });

  it('la importación espera dos minutos', async () => {
    vi.useFakeTimers();
    const f = silencio();
    vi.stubGlobal('fetch', f);
    let terminado = false;
    const p = fallo(apiPost('/api/empleados/importar?simular=1', {})).finally(() => (terminado = true));
    await vi.advanceTimersByTimeAsync(60_000);
    expect(terminado).toBe(false);
    await vi.advanceTimersByTimeAsync(60_000);
    expect((await p).codigo).toBe('tiempo_agotado');
  });

  it('un POST que falla enseguida es falta de conexión', async () => {
    servir(() => Promise.reject(new TypeError('Failed to fetch')));
    expect((await fallo(apiPost('/api/grupos', {}))).tipo).toBe('sin-conexion');
  });
});

describe('en el programa', () => {
  it('pasa por peticion_api con ruta, método y cuerpo como texto', async () => {
    const p = instalarPuente({}, { 'POST /api/grupos': { id: 'g1' } });
    expect(await apiPost('/api/grupos', { nombre: 'Ventas' })).toEqual({ id: 'g1' });
    expect(p.llamadas('peticion_api')).toEqual([{ ruta: '/api/grupos', metodo: 'POST', cuerpo: '{"nombre":"Ventas"}' }]);
    await api('/api/grupos').catch(() => {});
    expect(p.llamadas('peticion_api')[1]).toEqual({ ruta: '/api/grupos', metodo: 'GET', cuerpo: null });
  });

  it.each([
    ['un estado 500', { estado: 500, cuerpo: '' }, 'servidor', ''],
    ['un cuerpo mayor que el límite del relevo', () => Promise.reject('{"error":"peticion_invalida","mensaje":"No se pudo hacer. Volvé a intentar; si sigue igual, avisale a Dolvar."}'), 'rechazado', 'peticion_invalida'],
    ['una ruta reservada', () => Promise.reject('{"error":"ruta_reservada","mensaje":"Para entrar o registrar tu empresa usá la pantalla de entrar."}'), 'rechazado', 'ruta_reservada'],
    ['sin conexión', () => Promise.reject('sin-conexion'), 'sin-conexion', ''],
  ])('%s', async (_n, r, tipo, codigo) => {
    instalarPuente({}, { 'GET /api/x': r });
    const e = await fallo(api('/api/x'));
    expect([e.tipo, e.codigo]).toEqual([tipo, codigo]);
  });

  it('un POST que el núcleo corta a los 15 s por falta de conexión es tiempo_agotado', async () => {
    vi.useFakeTimers();
    instalarPuente({}, { 'POST /api/x': () => new Promise((_r, rechazar) => setTimeout(() => rechazar('sin-conexion'), 15_000)) });
    const p = fallo(apiPost('/api/x', {}));
    await vi.advanceTimersByTimeAsync(15_000);
    expect((await p).codigo).toBe('tiempo_agotado');
  });
});

describe('rutas y consultas', () => {
  it('deja afuera los valores vacíos y codifica', () => {
    expect(consulta({ q: 'Rosa María', cursor: null, grupo: '', limite: 50, activos: false, nada: undefined })).toBe('?q=Rosa%20Mar%C3%ADa&limite=50&activos=false');
    expect(consulta({})).toBe('');
  });
  it('los segmentos que vienen de datos se codifican', () => {
    const id = '../x?y=1';
    expect(ruta`/api/devices/${id}/ordenes`).toBe('/api/devices/..%2Fx%3Fy%3D1/ordenes');
  });
  it.each([
    ['/api/empleados/importar', 120_000],
    ['/api/empleados/importar/', 120_000],
    ['/api/empleados/importar?simular=1', 120_000],
    ['/api/empleados', 15_000],
    ['/api/empleados/importar/estado', 15_000],
  ])('%s espera %i ms', (r, ms) => {
    expect(limiteDe(r)).toBe(ms);
  });
});
