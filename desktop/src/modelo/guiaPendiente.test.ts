import { afterEach, describe, expect, it, vi } from 'vitest';

import { CLAVES, escribir } from '../almacen';
import { guardarGuiaPendiente, guiaPendiente } from './guiaPendiente';
import type { DatosAlta } from './persona/formulario';
import { leerTelefono, type TelefonoCable } from './telefonos';

afterEach(() => {
  localStorage.clear();
  vi.restoreAllMocks();
});

describe('la guía a medias', () => {
  const ahora = Date.parse('2026-12-20T15:00:00Z');
  const consentimiento = { version: '2026-10-18', fecha: '2026-12-20', administracion: true, usoApps: false, ubicacion: false, alojamientoFuera: false };
  const telefono = leerTelefono({ serial: 'R58M', estado: 'device', situacion: 'listo' }) as TelefonoCable;
  const alta = (c: unknown) => ({ consentimiento: c }) as unknown as DatosAlta;

  it('la guía a medias: con sus datos, sin datos rotos, y vencida a las 36 horas', () => {
    vi.spyOn(Date, 'now').mockReturnValue(ahora - 1000);
    guardarGuiaPendiente('n1', { telefono, etiqueta: 'Ventas 07', paso: 3, alta: alta(consentimiento) });
    expect(guiaPendiente('n1', ahora)?.alta).toEqual({ consentimiento });
    guardarGuiaPendiente('n1', { telefono, etiqueta: 'Ventas 07', paso: 3, alta: alta({ ...consentimiento, usoApps: 'sí' }) });
    const sinAlta = guiaPendiente('n1', ahora);
    expect(sinAlta?.etiqueta).toBe('Ventas 07');
    expect(sinAlta?.alta).toBeUndefined();
    expect(guiaPendiente('n1', ahora + 36 * 3_600_000)).toBeNull();
    expect(guiaPendiente('otra', ahora)).toBeNull();
    escribir(CLAVES.altaPendiente('n1'), { telefono: {}, etiqueta: 'x', paso: 0, cuando: ahora });
    expect(guiaPendiente('n1', ahora)).toBeNull();
  });
});
