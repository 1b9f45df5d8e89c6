import { describe, expect, test } from 'vitest';

import { completo, leerOferta, leerProgreso, megas, porcentaje } from './actualizacion';
import { lineaDeEstado } from './textos';

describe('la oferta de actualización', () => {
  test.each([
    [null, null],
    [{}, null],
    [{ version: '' }, null],
    [{ version: '  ' }, null],
    [{ version: 3 }, null],
  ])('%j no es una actualización', (v, esperado) => {
    expect(leerOferta(v)).toBe(esperado);
  });

  test('solo es obligatoria si lo dice, y descarta novedades sin versión o sin notas', () => {
    const o = leerOferta({
      version: '2.1.0',
      obligatoria: 'true',
      novedades: [{ version: '2.1.0', notas: 'Arreglos.' }, { version: 2, notas: 'x' }, { version: '2.0.9' }, 'basura', { version: '2.0.8', fecha: '2026-01-02', notas: 'Más.' }],
    });
    expect(o).toEqual({
      version: '2.1.0',
      obligatoria: false,
      novedades: [
        { version: '2.1.0', fecha: '', notas: 'Arreglos.' },
        { version: '2.0.8', fecha: '2026-01-02', notas: 'Más.' },
      ],
    });
    expect(leerOferta({ version: '3.0.0', obligatoria: true })?.obligatoria).toBe(true);
  });
});

describe('el progreso de la descarga', () => {
  test.each([
    [{ bajado: 0, total: 1000 }, 'Descargando, 0 %'],
    [{ bajado: 999, total: 1000 }, 'Descargando, 99 %'],
    [{ bajado: 1500, total: 1000 }, 'Descargando, 100 %'],
    [{ bajado: 1_572_864 }, 'Descargando, 1,5 MB'],
    [{ bajado: 1_572_864, total: 0 }, 'Descargando, 1,5 MB'],
    [{ bajado: 12 * 1_048_576, total: null }, 'Descargando, 12 MB'],
    [{ bajado: 300_000 }, 'Descargando, 0,3 MB'],
  ])('%j se lee «%s»', (evento, texto) => {
    expect(lineaDeEstado('descargando', leerProgreso(evento))).toBe(texto);
  });

  test('antes de cualquier progreso y al instalar', () => {
    expect(lineaDeEstado('descargando', null)).toBe('Preparando la descarga…');
    expect(lineaDeEstado('instalando', { bajado: 10, total: 10 })).toBe('Instalando. Vantel se va a cerrar y se vuelve a abrir solo.');
  });

  test('llegar al total es pasar a instalar; sin total nunca', () => {
    expect(completo({ bajado: 10, total: 10 })).toBe(true);
    expect(completo({ bajado: 9, total: 10 })).toBe(false);
    expect(completo({ bajado: 10_000, total: null })).toBe(false);
    expect(porcentaje({ bajado: 5, total: null })).toBeNull();
    expect(megas(0)).toBe('0');
  });
});
