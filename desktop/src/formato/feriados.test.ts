import { describe, expect, it } from 'vitest';

import { domingoDePascua, esFeriado, feriadosDelAnio, feriadosFijos, leerFeriados } from './feriados';

describe('feriados', () => {
  it('las fechas fijas son las de cada país', () => {
    expect(esFeriado('2026-09-15', feriadosFijos('HN'))).toBe(true);
    expect(esFeriado('2026-07-19', feriadosFijos('NI'))).toBe(true);
    expect(esFeriado('2026-07-19', feriadosFijos('CR'))).toBe(false);
    // A code with its currency, or an unknown one, reads as its profile does.
    expect(feriadosFijos('SV:USD')).toEqual(feriadosFijos('SV'));
    expect(feriadosFijos('ZZ')).toEqual(feriadosFijos('HN'));
  });

  it.each([
    [2000, '2000-04-23'],
    [2019, '2019-04-21'],
    [2024, '2024-03-31'],
    [2025, '2025-04-20'],
    [2026, '2026-04-05'],
    [2027, '2027-03-28'],
    [2038, '2038-04-25'],
    [2285, '2285-03-22'],
  ])('Pascua de %i es %s', (anio, fecha) => expect(domingoDePascua(anio)).toBe(fecha));

  const SV = ['01-01', '05-01', '05-10', '06-17', '08-06', '09-15', '11-02', '12-25'];

  it('suma jueves y viernes santo a las fechas fijas, en orden', () => {
    const fechas = feriadosDelAnio(SV, 2026).map((f) => f.fecha);
    expect(fechas).toEqual(['2026-01-01', '2026-04-02', '2026-04-03', '2026-05-01', '2026-05-10', '2026-06-17', '2026-08-06', '2026-09-15', '2026-11-02', '2026-12-25']);
    // Holy week falls in March some years.
    expect(feriadosDelAnio(SV, 2024).slice(1, 3)).toEqual([
      { fecha: '2024-03-28', nombre: 'Jueves Santo' },
      { fecha: '2024-03-29', nombre: 'Viernes Santo' },
    ]);
  });

  it('mira el año de la fecha, no solo el actual', () => {
    expect(esFeriado('2027-03-26', SV)).toBe(true);
    expect(esFeriado('2026-03-26', SV)).toBe(false);
    expect(esFeriado('2031-12-25', SV)).toBe(true);
    expect(esFeriado('2026-12-25', SV, [{ fecha: '2026-12-24', nombre: 'Nochebuena' }])).toBe(false);
  });

  it('la lista del servidor se lee con fecha o desde, en orden, y sin nombre es feriado nacional', () => {
    expect(
      leerFeriados([{ fecha: '2026-12-25', nombre: ' Navidad ' }, { desde: '2026-09-15' }, { fecha: '2026-02-30' }, 'basura', { fecha: '2026-01-01', nombre: '' }]),
    ).toEqual([
      { fecha: '2026-01-01', nombre: 'Feriado nacional' },
      { fecha: '2026-09-15', nombre: 'Feriado nacional' },
      { fecha: '2026-12-25', nombre: 'Navidad' },
    ]);
    expect(leerFeriados(null)).toEqual([]);
  });
});
