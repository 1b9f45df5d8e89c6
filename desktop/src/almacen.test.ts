import { afterEach, describe, expect, it, vi } from 'vitest';

import {
  borrarAltaEnCamino,
  CLAVES,
  escribir,
  guardarAltaEnCamino,
  guardarAltaPendiente,
  guardarVersionOmitida,
  leer,
  leerAltaEnCamino,
  leerAltaPendiente,
  leerConVida,
  leerVersionOmitida,
  VIDA_ALTA_PENDIENTE_MS,
} from './almacen';
import { claveDeIdempotencia } from './idempotencia';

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

describe('registros de las altas', () => {
  const ahora = Date.parse('2026-12-20T15:00:00Z');
  const consentimiento = { version: '2026-10-18', fecha: '2026-12-20', administracion: true, usoApps: false, ubicacion: false, alojamientoFuera: false };

  it('la guía a medias: con sus datos, sin datos rotos, y vencida a las 36 horas', () => {
    guardarAltaPendiente('n1', { telefono: { serial: 'R58M' }, etiqueta: 'Ventas 07', paso: 3, cuando: ahora - 1000, alta: { consentimiento } });
    expect(leerAltaPendiente('n1', ahora)?.alta).toEqual({ consentimiento });
    guardarAltaPendiente('n1', { telefono: { serial: 'R58M' }, etiqueta: 'Ventas 07', paso: 3, cuando: ahora - 1000, alta: { consentimiento: { ...consentimiento, usoApps: 'sí' } } });
    const sinAlta = leerAltaPendiente('n1', ahora);
    expect(sinAlta?.etiqueta).toBe('Ventas 07');
    expect(sinAlta?.alta).toBeUndefined();
    expect(leerAltaPendiente('n1', ahora + 36 * 3_600_000)).toBeNull();
    expect(leerAltaPendiente('otra', ahora)).toBeNull();
    escribir(CLAVES.altaPendiente('n1'), { telefono: {}, etiqueta: 'x', paso: -1, cuando: ahora });
    expect(leerAltaPendiente('n1', ahora)).toBeNull();
  });

  it('el alta en camino: 48 horas, con su vencimiento y su rechazo', () => {
    guardarAltaEnCamino(null, { altaId: 'a1', etiqueta: 'Caja 2', serial: 'R58M', cuando: ahora - 47 * 3_600_000, vencida: true, rechazo: 'No se pudo.' });
    expect(leerAltaEnCamino(null, ahora)).toMatchObject({ altaId: 'a1', vencida: true, rechazo: 'No se pudo.' });
    expect(localStorage.getItem('vantel.alta-en-camino.sin-negocio')).not.toBeNull();
    expect(leerAltaEnCamino(null, ahora + 2 * 3_600_000)).toBeNull();
    borrarAltaEnCamino(null);
    expect(localStorage.getItem('vantel.alta-en-camino.sin-negocio')).toBeNull();
  });

  it('la versión omitida', () => {
    expect(leerVersionOmitida()).toBeNull();
    guardarVersionOmitida('1.4.0');
    expect(leerVersionOmitida()).toBe('1.4.0');
  });
});
