import { afterEach, describe, expect, it, vi } from 'vitest';

import { CLAVES, escribir, guardarVersionOmitida, leer, leerConVida, leerVersionOmitida } from './almacen';
import { claveDeIdempotencia } from './idempotencia';

const VIDA_ALTA_PENDIENTE_MS = 36 * 3_600_000;

afterEach(() => {
  localStorage.clear();
  vi.restoreAllMocks();
});

describe('almacén local', () => {
  it('las claves son por empresa', () => {
    expect(CLAVES.altaPendiente('n1')).toBe('vantel.alta-pendiente.n1');
    expect(CLAVES.altaEnCamino(null)).toBe('vantel.alta-en-camino.sin-negocio');
  });

  it('lo que está roto se lee como nada', () => {
    localStorage.setItem('x', '{roto');
    expect(leer('x')).toBeNull();
    expect(leer('no-esta')).toBeNull();
  });

  it('un registro vencido no se ofrece', () => {
    const ahora = Date.now();
    const validar = (v: Record<string, unknown>) => (typeof v.etiqueta === 'string' ? { cuando: v.cuando as number, etiqueta: v.etiqueta } : null);
    escribir('a', { cuando: ahora - VIDA_ALTA_PENDIENTE_MS - 1, etiqueta: 'Ventas 07' });
    escribir('b', { cuando: ahora - 1000, etiqueta: 'Ventas 08' });
    escribir('c', { cuando: ahora - 1000, etiqueta: 3 });
    escribir('d', { cuando: 'ayer', etiqueta: 'x' });
    expect(leerConVida('a', VIDA_ALTA_PENDIENTE_MS, validar, ahora)).toBeNull();
    expect(leerConVida('b', VIDA_ALTA_PENDIENTE_MS, validar, ahora)?.etiqueta).toBe('Ventas 08');
    expect(leerConVida('c', VIDA_ALTA_PENDIENTE_MS, validar, ahora)).toBeNull();
    expect(leerConVida('d', VIDA_ALTA_PENDIENTE_MS, validar, ahora)).toBeNull();
  });

  it('una escritura que falla se ignora', () => {
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('lleno');
    });
    expect(() => escribir('x', 1)).not.toThrow();
  });
});

describe('claves de idempotencia', () => {
  it('distintas cada vez; sin randomUUID, hora y azar en hexadecimal', () => {
    expect(claveDeIdempotencia()).not.toBe(claveDeIdempotencia());
    vi.spyOn(crypto, 'randomUUID').mockImplementation(() => {
      throw new Error('no');
    });
    expect(claveDeIdempotencia()).toMatch(/^[0-9a-f]+-[0-9a-f]{16}-[0-9a-f]{16}$/);
  });
});

describe('la versión omitida', () => {
  it('se guarda y se lee', () => {
    expect(leerVersionOmitida()).toBeNull();
    guardarVersionOmitida('1.4.0');
    expect(leerVersionOmitida()).toBe('1.4.0');
  });
});
