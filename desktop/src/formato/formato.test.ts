import { describe, expect, it } from 'vitest';

import { diaDelNegocio, fechaCorta, fechaEscrita, fechaYHora, horaMinutos, hoyDelNegocio, mascaraDeFecha, tiempoRelativo } from './fechas';
import { marcaYModelo, sinMarcaRepetida } from './telefono';
import { formatearDinero, perfilDePais } from './paises';

describe('tiempo relativo', () => {
  const ahora = Date.parse('2026-12-20T15:00:00Z');
  it.each([
    [null, 'nunca'],
    ['', 'nunca'],
    ['no es fecha', 'nunca'],
    ['2026-12-20T14:59:30Z', 'recién'],
    ['2026-12-20T15:00:10Z', 'recién'],
    ['2026-12-20T14:59:00Z', 'hace 1 min'],
    ['2026-12-20T14:01:00Z', 'hace 59 min'],
    ['2026-12-20T14:00:00Z', 'hace 1 hora'],
    ['2026-12-20T10:30:00Z', 'hace 4 horas'],
    ['2026-12-19T15:00:00Z', 'hace 1 día'],
    ['2026-12-01T15:00:00Z', 'hace 19 días'],
  ])('%s → %s', (cuando, texto) => {
    expect(tiempoRelativo(cuando, ahora)).toBe(texto);
  });
});

describe('fechas en la zona de la empresa', () => {
  it('hora de 24 horas y fecha corta', () => {
    expect(horaMinutos('2026-12-20T21:05:00Z', 'America/Tegucigalpa')).toBe('15:05');
    expect(fechaCorta('2026-12-21T03:00:00Z', 'America/Costa_Rica')).toBe('20/12/2026');
    expect(fechaCorta('2026-03-05')).toBe('05/03/2026');
    expect(fechaYHora('2026-12-20T05:00:00Z', 'America/El_Salvador')).toBe('19/12/2026 23:00');
  });
  it('hoy: el del servidor, o el de la zona del país', () => {
    expect(hoyDelNegocio({ hoy: '2026-12-24', pais: 'HN', zonaHoraria: '' })).toBe('2026-12-24');
    expect(hoyDelNegocio({ hoy: '', pais: 'GT', zonaHoraria: '' }, Date.parse('2026-12-21T04:00:00Z'))).toBe('2026-12-20');
  });
  // An instant's UTC date is the next day for the business's evening hours.
  it.each([
    ['2026-12-21T00:10:00Z', { pais: 'HN', zonaHoraria: 'America/Tegucigalpa' }, '2026-12-20'],
    ['2026-12-21T00:10:00Z', { pais: 'CR', zonaHoraria: '' }, '2026-12-20'],
    ['2026-12-20T18:10:00-06:00', { pais: 'HN', zonaHoraria: 'America/Tegucigalpa' }, '2026-12-20'],
    ['2026-12-21T06:00:00Z', { pais: 'SV', zonaHoraria: 'America/El_Salvador' }, '2026-12-21'],
    ['2026-12-24', { pais: 'HN', zonaHoraria: 'Asia/Tokyo' }, '2026-12-24'],
    ['no es fecha', { pais: 'HN', zonaHoraria: '' }, null],
  ])('el día del negocio de %s', (cuando, negocio, dia) => {
    expect(diaDelNegocio(cuando, negocio)).toBe(dia);
  });
});

describe('perfiles de país y dinero', () => {
  it.each([
    [1234.5, 'HN', 'L 1,234.50'],
    [1234.5, 'SV', '$1,234.50'],
    [1234567.891, 'GT', 'Q 1,234,567.89'],
    [99, 'NI', 'C$99.00'],
    [1234567.5, 'CR', '₡1\u00a0234\u00a0567,50'],
    [-20, 'HN', '-L 20.00'],
    [1000, 'XX', 'L 1,000.00'],
    [5, 'HN:USD', '$ 5.00'],
  ])('%f en %s', (monto, pais, texto) => {
    expect(formatearDinero(monto, pais)).toBe(texto);
  });

  it('un código desconocido es Honduras; CC:MON cambia la moneda', () => {
    expect(perfilDePais('ZZ').codigo).toBe('HN');
    expect(perfilDePais(undefined).codigo).toBe('HN');
    const p = perfilDePais('SV:USD');
    expect([p.codigo, p.moneda, p.simbolo]).toEqual(['SV', 'USD', '$']);
    const q = perfilDePais('GT:USD');
    expect([q.codigo, q.moneda, q.simbolo, q.locale]).toEqual(['GT', 'USD', '$', 'es-GT']);
  });

});

describe('fechas escritas en un campo', () => {
  it.each([
    ['05/12/2026', '2026-12-05'],
    ['5/12/2026', '2026-12-05'],
    ['05-12-2026', '2026-12-05'],
    ['05.12.2026', '2026-12-05'],
    [' 29/02/2028 ', '2028-02-29'],
    ['2026-12-05', '2026-12-05'],
    ['', ''],
    ['   ', ''],
    ['29/02/2027', null],
    ['31/04/2026', null],
    ['12/13/2026', null],
    ['00/12/2026', null],
    ['05/12', null],
    ['05/12/26', null],
    ['hoy', null],
  ])('«%s»', (texto, dia) => {
    expect(fechaEscrita(texto)).toBe(dia);
  });

  it('el día va primero, y lo que se muestra se vuelve a leer igual', () => {
    expect(fechaCorta(fechaEscrita('12/05/2026')!)).toBe('12/05/2026');
    expect(fechaEscrita('12/05/2026')).toBe('2026-05-12');
  });

  it.each([
    ['0', '0'],
    ['05', '05'],
    ['051', '05/1'],
    ['0512', '05/12'],
    ['05122', '05/12/2'],
    ['05122026', '05/12/2026'],
    ['0512202699', '05/12/2026'],
    ['05/12', '05/12'],
    ['5-12-2026', '5-12-2026'],
    ['13/122', '13/12/2'],
    ['5/12/2026', '5/12/2026'],
    ['05//12', '05/12'],
    ['/05', '05'],
  ])('mientras se escribe «%s» se ve «%s»', (texto, visto) => {
    expect(mascaraDeFecha(texto)).toBe(visto);
  });
});

describe('el nombre de un teléfono', () => {
  it.each([
    ['Samsung', 'Galaxy A15', 'Samsung Galaxy A15'],
    ['TECNO', 'TECNO SPARK 20', 'TECNO SPARK 20'],
    ['OPPO', 'OPPO A38', 'OPPO A38'],
    ['Xiaomi', 'Redmi 13C', 'Xiaomi Redmi 13C'],
    ['motorola', 'Motorola edge 40', 'Motorola edge 40'],
    ['Infinix', 'Infinix-X6831', 'Infinix-X6831'],
    ['Moto', 'Motorola g54', 'Moto Motorola g54'],
    [' HONOR ', ' X6b ', 'HONOR X6b'],
    ['', 'nova Y72', 'nova Y72'],
    ['Huawei', '', 'Huawei'],
    [null, undefined, ''],
  ])('%s + %s', (fabricante, modelo, visto) => {
    expect(marcaYModelo(fabricante, modelo)).toBe(visto);
  });

  it.each([
    ['TECNO TECNO SPARK 20', 'TECNO', 'TECNO SPARK 20'],
    ['OPPO OPPO A38', 'OPPO', 'OPPO A38'],
    ['Samsung Galaxy A15', 'Samsung', 'Samsung Galaxy A15'],
    ['Equipo sin identificar', null, 'Equipo sin identificar'],
    ['TECNO', 'TECNO', 'TECNO'],
  ])('la lista: «%s» de %s se ve «%s»', (unido, fabricante, visto) => {
    expect(sinMarcaRepetida(unido, fabricante)).toBe(visto);
  });
});
