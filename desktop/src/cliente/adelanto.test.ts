import { describe, expect, it } from 'vitest';

import { primerosDeUnaLista } from './adelanto';

// Elements whose text holds what could fool a bracket count: brackets, quotes and backslashes
// inside strings, escapes, nested lists, scalars of every kind, spacing and line breaks.
const LISTA = [
  { id: 'a', etiqueta: 'Caja [1] {norte}', nota: 'dijo "hola" \\ y se fue', pendientes: [{ tipo: 'BLOQUEAR', datos: { a: [1, [2]] } }] },
  { id: 'b', etiqueta: null, nombre: 'Ñandú \u00e9 \u2028 😀', lista: [] },
  'suelto ]',
  42.5e-3,
  true,
  null,
  [[], {}],
  { id: 'c', vacio: '', barra: '\\' },
];

describe('primerosDeUnaLista', () => {
  const compacto = JSON.stringify(LISTA);
  const espaciado = JSON.stringify(LISTA, null, 2).replace(/\n/g, '\r\n\t');

  it.each([
    ['compacto', compacto],
    ['con espacios y saltos de línea', ` ${espaciado} `],
  ])('lee los primeros elementos tal como JSON.parse (%s)', (_, texto) => {
    for (let n = 1; n <= LISTA.length + 2; n++) expect(primerosDeUnaLista(texto, n)).toEqual(LISTA.slice(0, n));
  });

  it('lee solo hasta donde le piden: lo que sigue puede estar cortado o roto', () => {
    const texto = compacto.slice(0, compacto.indexOf('"suelto') + 3);
    expect(primerosDeUnaLista(texto, 2)).toEqual(LISTA.slice(0, 2));
    expect(primerosDeUnaLista(texto, 3)).toBeNull();
  });

  it.each([
    ['una lista vacía', '[]', []],
    ['una lista vacía con espacios', ' [ \n ] ', []],
    ['un objeto', '{"items":[{"id":"a"}]}', null],
    ['un texto vacío', '', null],
    ['un elemento que no es JSON', '[{"id":"a"},{id:"b"}]', null],
    ['un número mal escrito', '[01, 2]', null],
    ['un separador que falta', '[{"id":"a"} {"id":"b"}]', null],
    ['una cadena sin cerrar', '[{"id":"a\\"}]', null],
    ['un objeto sin cerrar', '[{"id":"a"', null],
  ])('%s', (_, texto, esperado) => {
    expect(primerosDeUnaLista(texto, 2)).toEqual(esperado);
  });
});
