import { describe, expect, test } from 'vitest';

import { cambiosDeIdentidad, erroresDeIdentidad, type Identidad } from './reglas';

const base: Identidad = { nombre: 'Los Pinos', telefono: '2222-3333', direccion: 'Col. Palmira', documentoFiscal: '0801' };

describe('los datos de la empresa', () => {
  test.each([
    [{ nombre: ' a ' }, { nombre: 'La empresa necesita un nombre.' }],
    [{ nombre: 'x'.repeat(81) }, { nombre: 'Hasta 80 letras.' }],
    [{ nombre: `${'x'.repeat(40)}    ${'y'.repeat(39)}` }, {}],
    [{ telefono: '1'.repeat(31) }, { telefono: 'Hasta 30 caracteres.' }],
    [{ direccion: 'd'.repeat(201) }, { direccion: 'Hasta 200 caracteres.' }],
    [{ documentoFiscal: 'r'.repeat(41) }, { documentoFiscal: 'Hasta 40 caracteres.' }],
  ])('%j', (cambio, errores) => {
    expect(erroresDeIdentidad({ ...base, ...cambio })).toEqual(errores);
  });

  test('solo van los campos cambiados; los vaciados van como null y el nombre sin espacios de más', () => {
    expect(cambiosDeIdentidad(base, base)).toEqual({});
    expect(cambiosDeIdentidad(base, { ...base, nombre: '  Los   Pinos ' })).toEqual({});
    expect(cambiosDeIdentidad(base, { ...base, nombre: 'Los  Pinos  S.A.', telefono: '  ' })).toEqual({ nombre: 'Los Pinos S.A.', telefono: null });
  });
});
