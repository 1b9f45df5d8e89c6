import { describe, expect, it } from 'vitest';

import { tiempoDeContacto } from './Contacto';

describe('el tiempo de la prueba de contacto', () => {
  it.each([
    [850, '850 ms'],
    [999.4, '999 ms'],
    [1000, '1,0 segundos'],
    [2449, '2,4 segundos'],
    [31_000, '31,0 segundos'],
  ])('%d ms', (ms, texto) => expect(tiempoDeContacto(ms)).toBe(texto));
});
