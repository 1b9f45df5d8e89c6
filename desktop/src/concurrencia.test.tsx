import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { type Accion, type Carga, Secuencia, usarAccion, usarCarga } from './concurrencia';

let raiz: HTMLElement;
beforeEach(() => {
  raiz = document.createElement('div');
  document.body.appendChild(raiz);
});
afterEach(() => {
  act(() => render(null, raiz));
  raiz.remove();
});

function promesa<T>() {
  let resolver!: (v: T) => void;
  let rechazar!: (e: unknown) => void;
  const p = new Promise<T>((a, b) => {
    resolver = a;
    rechazar = b;
  });
  return { p, resolver, rechazar };
}

describe('cargas', () => {
  it('una respuesta vieja que llega tarde no pisa a la nueva', async () => {
    const pedidos: ReturnType<typeof promesa<string>>[] = [];
    let carga!: Carga<string>;
    function C({ q }: { q: string }) {
      carga = usarCarga(() => {
        const x = promesa<string>();
        pedidos.push(x);
        return x.p;
      }, [q]);
      return null;
    }
    act(() => render(<C q="a" />, raiz));
    act(() => render(<C q="ab" />, raiz));
    await act(async () => pedidos[1].resolver('nueva'));
    await act(async () => pedidos[0].resolver('vieja'));
    expect(carga.datos).toBe('nueva');
  });

  it('después de desmontar no se toca nada', async () => {
    const x = promesa<string>();
    const espia = vi.spyOn(console, 'error').mockImplementation(() => {});
    function C() {
      usarCarga(() => x.p, []);
      return null;
    }
    act(() => render(<C />, raiz));
    act(() => render(null, raiz));
    await act(async () => x.resolver('tarde'));
    expect(espia).not.toHaveBeenCalled();
  });

  it('un error queda como ErrorApi y los datos anteriores se conservan', async () => {
    let carga!: Carga<number>;
    let n = 0;
    function C() {
      carga = usarCarga(async () => {
        n++;
        if (n === 2) throw 'sin-conexion';
        return n;
      }, []);
      return null;
    }
    act(() => render(<C />, raiz));
    await act(async () => {});
    expect(carga.datos).toBe(1);
    await act(async () => carga.recargar());
    await act(async () => {});
    expect(carga.datos).toBe(1);
    expect(carga.error?.tipo).toBe('sin-conexion');
  });
});

describe('acciones', () => {
  it('no se repite mientras corre, y dice si salió', async () => {
    const x = promesa<string>();
    const hacer = vi.fn(() => x.p);
    let accion!: Accion<[], string>;
    function C() {
      accion = usarAccion(hacer);
      return null;
    }
    act(() => render(<C />, raiz));
    let primera!: Promise<unknown>;
    act(() => {
      primera = accion.ejecutar();
    });
    expect(accion.ocupado).toBe(true);
    const segunda = await accion.ejecutar();
    expect(segunda).toEqual({ ok: false, error: null });
    await act(async () => x.resolver('listo'));
    expect(await primera).toEqual({ ok: true, valor: 'listo' });
    expect(hacer).toHaveBeenCalledOnce();
    expect(accion.ocupado).toBe(false);
  });

  it('un fallo queda en error', async () => {
    let accion!: Accion<[], never>;
    function C() {
      accion = usarAccion(() => Promise.reject('{"error":"datos_invalidos","mensaje":"Falta el nombre."}'));
      return null;
    }
    act(() => render(<C />, raiz));
    let r: unknown;
    await act(async () => {
      r = await accion.ejecutar();
    });
    expect(accion.error?.mensaje).toBe('Falta el nombre.');
    expect(r).toMatchObject({ ok: false });
  });
});

it('secuencia', () => {
  const s = new Secuencia();
  const a = s.siguiente();
  const b = s.siguiente();
  expect([s.esUltima(a), s.esUltima(b)]).toEqual([false, true]);
  s.anular();
  expect(s.esUltima(b)).toBe(false);
});
