import { describe, expect, test } from 'vitest';

import { diasHabilesHasta, duracion, errorDeRetencion, textoDePlazo } from './privacidad';

const HN = ['01-01', '04-14', '05-01', '09-15', '10-03', '10-12', '10-21', '12-25'];

describe('los plazos en días hábiles', () => {
  test('saltan los fines de semana', () => {
    // Friday 2026-01-09 → Monday 12 and Tuesday 13.
    expect(diasHabilesHasta('2026-01-09', '2026-01-13', HN)).toBe(2);
  });
  test('saltan Jueves y Viernes Santo y los feriados fijos', () => {
    // Easter 2026 is April 5: Holy Thursday April 2, Good Friday April 3.
    expect(diasHabilesHasta('2026-03-31', '2026-04-06', HN)).toBe(2);
    // April 14 is a fixed holiday in Honduras (a Tuesday in 2026).
    expect(diasHabilesHasta('2026-04-13', '2026-04-15', HN)).toBe(1);
  });
  test.each([
    ['2026-01-12', '2026-01-09', 'El plazo ya pasó', true],
    ['2026-01-12', '2026-01-12', 'Vence hoy', true],
    ['2026-01-12', '2026-01-13', 'Queda 1 día hábil', true],
    ['2026-01-12', '2026-01-15', 'Quedan 3 días hábiles', true],
    ['2026-01-12', '2026-01-23', 'Quedan 9 días hábiles', false],
  ])('hoy %s, vence %s: «%s»', (hoy, vence, texto, urgente) => {
    expect(textoDePlazo(hoy, vence, HN)).toEqual({ texto, urgente });
  });
});

describe('la retención', () => {
  test.each([
    [730, '2 años'],
    [365, '1 año'],
    [1, '1 día'],
    [30, '30 días'],
    [0, '0 días'],
  ])('%i días se leen «%s»', (d, t) => expect(duracion(d)).toBe(t));
  test('los límites', () => {
    expect(errorDeRetencion('', 1, 90)).toBe('Escribí la cantidad de días.');
    expect(errorDeRetencion('0', 1, 90)).toBe('Entre 1 y 90 días.');
    expect(errorDeRetencion('91', 1, 90)).toBe('Entre 1 y 90 días.');
    expect(errorDeRetencion('0', 0, 30)).toBeNull();
  });
});
