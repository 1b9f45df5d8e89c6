import { describe, expect, it } from 'vitest';

import { booleano, campos, diaDeCalendario, fecha, items, lista, numero, objeto, objetos, texto, textoO, textos } from './leer';

const NADA: unknown[] = [undefined, null, true, {}, [], NaN];

describe('los lectores de las respuestas', () => {
  it.each<[unknown, string | null]>([
    ['Rosa', 'Rosa'],
    ['  Rosa Díaz \n', 'Rosa Díaz'],
    ['', null],
    ['   ', null],
    ['\t\n', null],
    [12, '12'],
    [0, '0'],
    [-1.5, '-1.5'],
    [Infinity, null],
    ...NADA.map((v): [unknown, null] => [v, null]),
  ])('texto(%j) es %j', (v, esperado) => {
    expect(texto(v)).toBe(esperado);
    expect(textoO(v)).toBe(esperado ?? '');
    expect(textoO(v, 'Sin nombre')).toBe(esperado ?? 'Sin nombre');
  });

  it.each<[unknown, number | null]>([
    [3, 3],
    [0, 0],
    [-2.5, -2.5],
    ['3', null],
    ['', null],
    [Infinity, null],
    ...NADA.filter((v) => typeof v !== 'number').map((v): [unknown, null] => [v, null]),
    [NaN, null],
  ])('numero(%j) es %j', (v, esperado) => expect(numero(v)).toBe(esperado));

  it('booleano, objeto y lista no adivinan', () => {
    expect([booleano(true), booleano(false), booleano('true'), booleano(1), booleano(null)]).toEqual([true, false, null, null, null]);
    expect(objeto({ a: 1 })).toEqual({ a: 1 });
    expect([objeto([1]), objeto(null), objeto('x')]).toEqual([null, null, null]);
    expect([campos(null), campos([1]), campos({ a: 1 })]).toEqual([{}, {}, { a: 1 }]);
    expect([lista([1, 'a']), lista({ items: [1] }), lista(null)]).toEqual([[1, 'a'], [], []]);
    expect(objetos([{ a: 1 }, null, 'x', [2], { b: 2 }])).toEqual([{ a: 1 }, { b: 2 }]);
  });

  it('una lista de textos se lee con la misma regla, sin vacíos ni repetidos', () => {
    expect(textos([' a', 'b', '', '  ', 'a', 7, null, {}])).toEqual(['a', 'b', '7']);
    expect(textos('a')).toEqual([]);
  });

  it.each([
    [[1, 2], [1, 2]],
    [{ items: [1], siguiente: 'c' }, [1]],
    [{ items: 'x' }, []],
    [{}, []],
    [null, []],
    ['[1]', []],
  ])('items(%j) es %j', (v, esperado) => expect(items(v)).toEqual(esperado));

  it.each([
    ['2026-12-25', '2026-12-25', '2026-12-25'],
    [' 2024-02-29 ', '2024-02-29', '2024-02-29'],
    ['2026-02-29', null, null],
    ['2026-13-01', null, null],
    ['2026-12-25T10:30:00Z', null, '2026-12-25T10:30:00Z'],
    ['2026-12-25T10:30:00.000-06:00', null, '2026-12-25T10:30:00.000-06:00'],
    ['ayer', null, null],
    ['25/12/2026', null, null],
    ['', null, null],
    [1767225600000, null, null],
    [null, null, null],
  ])('diaDeCalendario(%j) es %j y fecha es %j', (v, esDia, esFecha) => {
    expect(diaDeCalendario(v)).toBe(esDia);
    expect(fecha(v)).toBe(esFecha);
  });
});
