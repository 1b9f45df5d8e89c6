import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { instalarPuente, sesionDePrueba } from '../../pruebas/puente-simulado';
import { Aplicacion } from '../Aplicacion';
import { usarPrograma } from './contexto';
import '../areas';
import { cargarTodas, PANTALLAS } from './registro';

let raiz: HTMLElement;
beforeEach(() => {
  vi.useFakeTimers();
  raiz = document.createElement('div');
  document.body.appendChild(raiz);
});
afterEach(() => {
  act(() => render(null, raiz));
  raiz.remove();
  delete window.__vantel;
  vi.useRealTimers();
});

async function montar() {
  await act(async () => {
    render(<Aplicacion />, raiz);
  });
  for (let i = 0; i < 6; i++) await act(async () => {});
}

const pantalla = () => raiz.querySelector('main')?.getAttribute('data-pantalla');
const secciones = () => [...raiz.querySelectorAll('nav.secciones button')].map((b) => b.textContent);
const activa = (c = {}) => ({ estado: 'activa', sesion: sesionDePrueba(c) });

describe('la barra de título y la navegación', () => {
  it('una sola sección permitida no muestra la navegación', async () => {
    instalarPuente({ sesion_actual: activa({ rol: 'AUDITOR', permisos: ['bitacora.ver', 'derechos.gestionar'] }) }, { 'GET /api/auth/yo': sesionDePrueba() });
    await montar();
    expect(pantalla()).toBe('bitacora');
    expect(secciones()).toEqual([]);
  });

  it('las secciones llevan a su pantalla y el botón de ajustes recuerda de dónde vino', async () => {
    instalarPuente({ sesion_actual: activa() }, { 'GET /api/devices': [] });
    await montar();
    expect(secciones()).toEqual(['Flota', 'Personas', 'Políticas', 'Uso', 'Bitácora']);
    await act(async () => (raiz.querySelectorAll('nav.secciones button')[1] as HTMLButtonElement).click());
    expect(pantalla()).toBe('personas');
    expect(raiz.querySelector('nav.secciones [aria-current="page"]')?.textContent).toBe('Personas');
    await act(async () => raiz.querySelector<HTMLButtonElement>('button[title="Ajustes"]')!.click());
    expect(pantalla()).toBe('ajustes');
  });

  it('mientras instala no se navega ni se cambia de empresa', async () => {
    await cargarTodas();
    const original = PANTALLAS.get('tablero')!;
    PANTALLAS.set('tablero', {
      ...original,
      componente: () => {
        const p = usarPrograma();
        return <button id="instalar" onClick={() => p.ir({ en: 'instalando' })} />;
      },
    });
    const p = instalarPuente(
      { sesion_actual: activa({ negocios: [{ id: 'negocio000001', nombre: 'Ferretería El Sol', rol: 'DUENO' }, { id: 'otra', nombre: 'Otra', rol: 'ADMIN' }] }) },
      { 'GET /api/devices': [] },
    );
    try {
      await montar();
      await act(async () => raiz.querySelector<HTMLButtonElement>('#instalar')!.click());
    } finally {
      PANTALLAS.set('tablero', original);
    }
    expect(pantalla()).toBe('instalando');
    await act(async () => (raiz.querySelectorAll('nav.secciones button')[1] as HTMLButtonElement).click());
    await act(async () => raiz.querySelector<HTMLButtonElement>('button[title="Ajustes"]')!.click());
    expect(pantalla()).toBe('instalando');
    await act(async () => raiz.querySelector<HTMLButtonElement>('.barra-titulo__empresa--menu')!.click());
    await act(async () => (document.querySelector('[role="menuitemradio"][aria-checked="false"]') as HTMLElement).click());
    expect(p.llamadas('cambiar_negocio')).toEqual([]);
  }, 60_000);

  it('el botón de aprobaciones aparece con el número y se va cuando vuelve a cero', async () => {
    let pendientes = 2;
    instalarPuente({ sesion_actual: activa() }, { 'GET /api/devices': [], 'GET /api/aprobaciones/pendientes/contar': () => ({ pendientes }) });
    await montar();
    const boton = () => raiz.querySelector('button[title="Pedidos que esperan la aprobación de otra persona"]');
    expect(boton()?.textContent).toBe('Aprobaciones2');
    pendientes = 0;
    await act(async () => {
      await vi.advanceTimersByTimeAsync(20_000);
    });
    expect(boton()).toBeNull();
  });
});

describe('cambiar de empresa', () => {
  const dos = { negocios: [{ id: 'negocio000001', nombre: 'Ferretería El Sol', rol: 'DUENO' }, { id: 'otra', nombre: 'Otra', rol: 'ADMIN' }] };
  const elegirLaOtra = async () => {
    await act(async () => raiz.querySelector<HTMLButtonElement>('.barra-titulo__empresa--menu')!.click());
    await act(async () => (document.querySelector('[role="menuitemradio"][aria-checked="false"]') as HTMLElement).click());
    for (let i = 0; i < 4; i++) await act(async () => {});
  };

  it.each([
    ['sin conexión', 'sin-conexion', 'No se pudo cambiar de empresa. Revisá la conexión y volvé a intentar.'],
    ['con el mensaje del servidor', JSON.stringify({ cuerpo: '{"error":"negocio_ajeno","mensaje":"Tu usuario no tiene acceso a esa empresa."}', estado: 403 }), 'Tu usuario no tiene acceso a esa empresa.'],
  ])('si falla, %s: la banda con Entendido, y la empresa sigue', async (_n, fallo, texto) => {
    instalarPuente({ sesion_actual: activa(dos), cambiar_negocio: () => Promise.reject(fallo) }, { 'GET /api/devices': [] });
    await montar();
    await elegirLaOtra();
    const banda = raiz.querySelector('[data-banda="cambio-de-empresa"]')!;
    expect(banda.querySelector('.banda__titulo')?.textContent).toBe('No se pudo cambiar de empresa');
    expect(banda.querySelector('.banda__texto')?.textContent).toBe(texto);
    expect(document.title).toBe('Ferretería El Sol · Vantel');
    await act(async () => banda.querySelector('button')!.click());
    expect(raiz.querySelector('[data-banda="cambio-de-empresa"]')).toBeNull();
  });

  it('si sale bien, el programa se arma de nuevo con la otra empresa', async () => {
    const otra = sesionDePrueba({ ...dos, negocio: { id: 'otra', nombre: 'Otra' } });
    const p = instalarPuente({ sesion_actual: activa(dos), cambiar_negocio: otra }, { 'GET /api/devices': [] });
    await montar();
    await act(async () => (raiz.querySelectorAll('nav.secciones button')[1] as HTMLButtonElement).click());
    expect(pantalla()).toBe('personas');
    await elegirLaOtra();
    expect(p.llamadas('cambiar_negocio')).toEqual([{ negocioId: 'otra' }]);
    expect(document.title).toBe('Otra · Vantel');
    expect(pantalla()).toBe('tablero');
  });
});

describe('el lazo de refresco y la barra de estado', () => {
  it('sin conexión dice Reintentando y la hora del último contacto; vuelve a probar a los 15 s', async () => {
    let caido = false;
    const p = instalarPuente({ sesion_actual: activa() }, { 'GET /api/devices': () => (caido ? Promise.reject('sin-conexion') : []) });
    await montar();
    expect(raiz.querySelector('.barra-estado__conexion')?.textContent).toBe('Conectado con el servidor');
    expect(raiz.querySelector('.barra-estado__derecha')?.textContent).toBe('Actualizado recién');
    caido = true;
    await act(async () => {
      await vi.advanceTimersByTimeAsync(20_000);
    });
    expect(raiz.querySelector('.barra-estado__conexion')?.textContent).toBe('Reintentando conexión…');
    expect(raiz.querySelector('.barra-estado__derecha')?.textContent).toMatch(/^Último contacto \d\d:\d\d$/);
    const antes = p.llamadas('peticion_api').length;
    await act(async () => {
      await vi.advanceTimersByTimeAsync(15_000);
    });
    expect(p.llamadas('peticion_api').length).toBe(antes + 1);
  });

  it('la hora del último contacto es la de la empresa, no la de esta computadora', async () => {
    // 15:30 in UTC is 09:30 in Costa Rica; the computer's zone (the tests run in UTC) is not it.
    vi.setSystemTime(new Date('2026-12-05T15:30:00Z'));
    let caido = false;
    instalarPuente(
      { sesion_actual: activa({ negocio: { pais: 'CR', zonaHoraria: 'America/Costa_Rica' } }) },
      { 'GET /api/devices': () => (caido ? Promise.reject('sin-conexion') : []) },
    );
    await montar();
    caido = true;
    await act(async () => {
      await vi.advanceTimersByTimeAsync(20_000);
    });
    expect(raiz.querySelector('.barra-estado__derecha')?.textContent).toBe('Último contacto 09:30');
  });

  it('sin equipos.ver pregunta por la sesión en lugar de los equipos', async () => {
    const p = instalarPuente({ sesion_actual: activa({ rol: 'EMPLEADO', permisos: ['misdatos.ver'] }) }, { 'GET /api/auth/yo': sesionDePrueba() });
    await montar();
    // The employee's own screen loads its data too; the refresh loop asks only for the session.
    const rutas = p.llamadas('peticion_api').map((a) => String((a as { ruta?: unknown }).ruta));
    expect(rutas).toContain('/api/auth/yo');
    expect(rutas).not.toContain('/api/devices');
  });

  it('los cuatro eventos del cable se escuchan al montar y después se lista una vez', async () => {
    const p = instalarPuente({ sesion_actual: activa(), listar_telefonos: [{ serial: 'R58M' }] }, { 'GET /api/devices': [] });
    await montar();
    const oidos = (window.__vantel!.listen as unknown as { mock: { calls: [string][] } }).mock.calls.map((c) => c[0]);
    expect(oidos).toEqual(expect.arrayContaining(['telefonos-cambiaron', 'adb-fallo', 'adb-ok', 'agente-actualizacion', 'sesion-vencida']));
    expect(p.llamadas('listar_telefonos')).toHaveLength(1);
  });

  it.each([
    ['adb roto: la banda del cable aparece aunque el aviso del vigilante haya pasado antes', { ok: false, causa: 'colgado', titulo: 'El cable dejó de responder', texto: 't', queHacer: 'q' }, false, 'El cable dejó de responder'],
    ['adb sano: no hay banda', { ok: true, causa: 'listo', titulo: '', texto: '', queHacer: '' }, false, null],
    ['un adb-ok que llega antes de la respuesta manda sobre ella', { ok: false, causa: 'colgado', titulo: 'El cable dejó de responder', texto: 't', queHacer: 'q' }, true, null],
  ])('al montar se pregunta una vez por adb: %s', async (_caso, estado, okAntes, titulo) => {
    let responder: (v: unknown) => void = () => {};
    const p = instalarPuente({ sesion_actual: activa(), estado_adb: () => new Promise((r) => (responder = r)) }, { 'GET /api/devices': [] });
    await montar();
    if (okAntes) await act(async () => p.emitir('adb-ok', null));
    await act(async () => responder(estado));
    await act(async () => {
      await vi.advanceTimersByTimeAsync(10);
    });
    expect(p.llamadas('estado_adb')).toHaveLength(1);
    expect(raiz.querySelector('[data-banda="cable"] .banda__titulo')?.textContent ?? null).toBe(titulo);
  });

  it.each([
    ['una empresa grande: sus primeros equipos van adelante y la lista, entera después', 100, [[undefined, 80], [100, null]]],
    ['una chica: la lista entera de una vez', 79, [[79, null]]],
  ])('la primera lista de equipos: %s', async (_caso, cuantos, esperado) => {
    await cargarTodas();
    const original = PANTALLAS.get('tablero')!;
    const vistos: [number | undefined, number | null][] = [];
    PANTALLAS.set('tablero', {
      ...original,
      componente: () => {
        const p = usarPrograma();
        const visto: [number | undefined, number | null] = [p.equipos === undefined ? undefined : (p.equipos as unknown[]).length, p.equiposAdelanto ? p.equiposAdelanto.length : null];
        const ultimo = vistos.at(-1);
        if (!ultimo || ultimo[0] !== visto[0] || ultimo[1] !== visto[1]) vistos.push(visto);
        return null;
      },
    });
    const lista = Array.from({ length: cuantos }, (_, i) => ({ id: `eq${i}`, etiqueta: `Caja {${i}}` }));
    try {
      instalarPuente({ sesion_actual: activa() }, { 'GET /api/devices': lista });
      await montar();
      await act(async () => {
        await vi.advanceTimersByTimeAsync(200);
      });
      // The next refreshes read the whole reply at once.
      await act(async () => {
        await vi.advanceTimersByTimeAsync(20_000);
      });
    } finally {
      PANTALLAS.set('tablero', original);
    }
    expect(vistos.filter(([e, a]) => e !== undefined || a !== null)).toEqual(esperado);
  });
});
