import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import type { PasoComprobable } from './reglas';
import type { EstadoGuia } from '../../modelo/telefonos';
import { PasoDeLaGuia, SondeoDeEstado, type EstadoDelPaso } from './seguimiento';

const estado = (c: Partial<EstadoGuia> = {}): EstadoGuia => ({
  visible: true,
  estado: 'device',
  autorizado: false,
  setupTerminado: false,
  modoArchivos: false,
  instalarViaUsb: null,
  depuracionSeguridad: null,
  cuentas: null,
  ...c,
});

const pasos: PasoComprobable[] = [
  { inicial: true },
  { inicial: true },
  { comprobacion: 'depuracion' },
  { comprobacion: 'modo-archivos' },
  { comprobacion: 'autorizado' },
  { comprobacion: 'sin-cuentas' },
];

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('el sondeo del estado', () => {
  const respuestas = () => {
    const pedidos: string[] = [];
    let contestar: (v: unknown) => void = () => {};
    let fallar: (v: unknown) => void = () => {};
    const pedir = (serial: string) => {
      pedidos.push(serial);
      return new Promise((ok, mal) => ((contestar = ok), (fallar = mal)));
    };
    return { pedidos, pedir, contestar: (v: unknown) => contestar(v), fallar: (v: unknown) => fallar(v) };
  };

  it('pregunta 2,5 s después de cada respuesta con la página a la vista, 8 s oculta, y para al cerrar', async () => {
    const r = respuestas();
    const vistos: EstadoGuia[] = [];
    const s = new SondeoDeEstado(r.pedir, (e) => vistos.push(e));
    s.iniciar('R58');
    expect(r.pedidos).toEqual(['R58']);
    vi.advanceTimersByTime(10_000);
    expect(r.pedidos).toHaveLength(1); // nothing new until the reply
    r.contestar(estado());
    await vi.advanceTimersByTimeAsync(2499);
    expect(r.pedidos).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(r.pedidos).toHaveLength(2);
    r.fallar('sin-conexion');
    Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
    await vi.advanceTimersByTimeAsync(7999);
    expect(r.pedidos).toHaveLength(2);
    await vi.advanceTimersByTimeAsync(1);
    expect(r.pedidos).toHaveLength(3);
    Object.defineProperty(document, 'visibilityState', { value: 'visible', configurable: true });
    expect(vistos).toHaveLength(1); // the failure kept the last status
    s.detener();
    r.contestar(estado({ autorizado: true }));
    await vi.advanceTimersByTimeAsync(60_000);
    expect(r.pedidos).toHaveLength(3);
    expect(vistos).toHaveLength(1);
  });

  it('sin número de serie no pregunta, pero sigue atento al que llegue', async () => {
    const r = respuestas();
    const s = new SondeoDeEstado(r.pedir, () => {});
    s.iniciar('');
    await vi.advanceTimersByTimeAsync(10_000);
    expect(r.pedidos).toEqual([]);
    s.iniciar('ZX1');
    expect(r.pedidos).toEqual(['ZX1']);
    s.detener();
  });
});

describe('el paso de la guía', () => {
  const seguir = (guardado: number | null) => {
    const cambios: EstadoDelPaso[] = [];
    const g = new PasoDeLaGuia(pasos, guardado, (e) => cambios.push(e));
    return { g, cambios };
  };

  it('arranca en el primer paso sin cumplir con la primera respuesta, salvo que haya un paso guardado', () => {
    const a = seguir(null);
    a.g.alEstado(estado({ setupTerminado: true }));
    expect(a.g.actual().paso).toBe(3);
    const b = seguir(1);
    b.g.alEstado(estado({ setupTerminado: true }));
    expect(b.g.actual().paso).toBe(1);
    expect(seguir(99).g.actual().paso).toBe(5);
  });

  it('con todo cumplido abre en el último, y un paso cumplido al entrar no avanza solo', () => {
    const { g } = seguir(null);
    const todo = estado({ setupTerminado: true, modoArchivos: true, autorizado: true, cuentas: 0 });
    g.alEstado(todo);
    expect(g.actual().paso).toBe(5);
    g.ir(2);
    g.alEstado(todo);
    vi.advanceTimersByTime(5000);
    expect(g.actual()).toMatchObject({ paso: 2, avanzando: false });
  });

  it('cuando el cable muestra el paso hecho avisa, y a los 1,6 s pasa salteando lo ya cumplido', () => {
    const { g } = seguir(null);
    g.alEstado(estado());
    expect(g.actual().paso).toBe(0);
    g.alEstado(estado({ setupTerminado: true, modoArchivos: true }));
    expect(g.actual()).toMatchObject({ paso: 0, avanzando: true });
    vi.advanceTimersByTime(1599);
    expect(g.actual().paso).toBe(0);
    vi.advanceTimersByTime(1);
    // Past the second welcome screen, the debugging step and the cable mode, all met.
    expect(g.actual()).toMatchObject({ paso: 4, avanzando: false });
  });

  it('moverse a mano cancela el avance pendiente', () => {
    const { g } = seguir(null);
    g.alEstado(estado());
    g.alEstado(estado({ setupTerminado: true }));
    g.atras();
    g.ir(3);
    vi.advanceTimersByTime(5000);
    expect(g.actual().paso).toBe(3);
  });

  it('al adoptar un teléfono de otra capa vuelve al primer paso; de la misma, se queda', () => {
    const { g } = seguir(2);
    g.cambiarPasos(pasos, true);
    expect(g.actual().paso).toBe(2);
    g.cambiarPasos(pasos.slice(1), false);
    expect(g.actual().paso).toBe(0);
  });
});
