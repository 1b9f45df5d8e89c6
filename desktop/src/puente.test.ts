import { afterEach, describe, expect, it, vi } from 'vitest';

import { enPrograma, escuchar, FUERA_DEL_PROGRAMA, invocar, puente, type Puente, ventana } from './puente';

function puenteDePrueba(): Puente {
  return {
    invoke: vi.fn(async () => null),
    listen: vi.fn(() => () => {}),
    ventana: { minimizar: vi.fn(), maximizar: vi.fn(), cerrar: vi.fn(), arrastrar: vi.fn(), maximizada: vi.fn(async () => false) },
  };
}

afterEach(() => {
  delete window.__vantel;
});

describe('detección del programa', () => {
  it.each([
    ['sin puente', undefined, false],
    ['un objeto cualquiera con ese nombre', { hola: 1 }, false],
    ['invoke sin listen', { invoke: () => null }, false],
    ['el puente', 'puente', true],
  ])('%s', (_nombre, valor, esperado) => {
    window.__vantel = (valor === 'puente' ? puenteDePrueba() : valor) as Puente | undefined;
    expect(enPrograma()).toBe(esperado);
    expect(puente() !== null).toBe(esperado);
    expect(ventana() !== null).toBe(esperado);
  });
});

describe('invocar', () => {
  it('pasa nombre y argumentos y devuelve el resultado del núcleo', async () => {
    const p = puenteDePrueba();
    (p.invoke as ReturnType<typeof vi.fn>).mockResolvedValue({ version: '1.0.0' });
    window.__vantel = p;
    await expect(invocar('version_del_programa')).resolves.toEqual({ version: '1.0.0' });
    await invocar('ritmo_vigilante', { activa: false });
    expect(p.invoke).toHaveBeenNthCalledWith(1, 'version_del_programa', {});
    expect(p.invoke).toHaveBeenNthCalledWith(2, 'ritmo_vigilante', { activa: false });
  });

  it('rechaza con el texto de fallo tal como llega', async () => {
    const p = puenteDePrueba();
    const fallo = '{"error":"sin_sesion","mensaje":"Entrá de nuevo."}';
    (p.invoke as ReturnType<typeof vi.fn>).mockRejectedValue(fallo);
    window.__vantel = p;
    await expect(invocar('sesion_actual')).rejects.toBe(fallo);
  });

  it('un puente que lanza en vez de rechazar también termina en rechazo', async () => {
    const p = puenteDePrueba();
    p.invoke = () => {
      throw 'roto';
    };
    window.__vantel = p;
    await expect(invocar('sesion_actual')).rejects.toBe('roto');
  });

  it('fuera del programa rechaza sin llamar a nada', async () => {
    await expect(invocar('listar_telefonos')).rejects.toBe(FUERA_DEL_PROGRAMA);
  });
});

describe('escuchar', () => {
  it('se suscribe al evento y devuelve la baja del puente', () => {
    const p = puenteDePrueba();
    const baja = vi.fn();
    (p.listen as ReturnType<typeof vi.fn>).mockReturnValue(baja);
    window.__vantel = p;
    const oyente = vi.fn();
    const dejar = escuchar('telefonos-cambiaron', oyente);
    expect(p.listen).toHaveBeenCalledWith('telefonos-cambiaron', oyente);
    dejar();
    expect(baja).toHaveBeenCalledOnce();
  });

  it('fuera del programa no pasa nada y la baja no falla', () => {
    expect(() => escuchar('adb-ok', () => {})()).not.toThrow();
  });
});
