import { afterEach, describe, expect, it, vi } from 'vitest';

import { altaEnCamino, altasEnCamino, quitarAltaEnCamino, sumarAltaEnCamino } from './enCamino';

afterEach(() => {
  localStorage.clear();
  vi.restoreAllMocks();
});

describe('el alta en camino', () => {
  const ahora = Date.parse('2026-12-20T15:00:00Z');

  it('el alta en camino: 48 horas, con su vencimiento y su rechazo', () => {
    vi.spyOn(Date, 'now').mockReturnValue(ahora);
    sumarAltaEnCamino(null, { altaId: 'a1', etiqueta: 'Caja 2', serial: 'R58M', vencida: true, rechazo: 'No se pudo.' }, ahora - 47 * 3_600_000);
    expect(altasEnCamino(null, ahora)).toMatchObject([{ altaId: 'a1', vencida: true, rechazo: 'No se pudo.' }]);
    expect(localStorage.getItem('vantel.alta-en-camino.sin-negocio')).not.toBeNull();
    expect(altaEnCamino(null, ahora + 2 * 3_600_000)).toBeNull();
    quitarAltaEnCamino(null, 'a1');
    expect(localStorage.getItem('vantel.alta-en-camino.sin-negocio')).toBeNull();
  });
});
