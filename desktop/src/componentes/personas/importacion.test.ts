import { describe, expect, it } from 'vitest';

import { csvDeEjemplo, decodificarArchivo, elegirDelimitador, partirCsv, recorrerPartes, type Parte } from './importacion';

const cp1252 = (t: string) => Uint8Array.from([...t].map((c) => ({ á: 0xe1, é: 0xe9, ñ: 0xf1, Ñ: 0xd1, '€': 0x80, '“': 0x93, '”': 0x94 })[c] ?? c.charCodeAt(0)));

describe('lectura del archivo', () => {
  it.each<[string, Uint8Array, string | null]>([
    ['UTF-8', new TextEncoder().encode('nombre\nJosé Ñúñez\n'), 'nombre\nJosé Ñúñez\n'],
    ['UTF-8 con BOM', Uint8Array.from([0xef, 0xbb, 0xbf, ...new TextEncoder().encode('nombre\nAna\n')]), 'nombre\nAna\n'],
    ['Windows-1252 de una planilla', cp1252('nombre;grupo\r\nMaría “Peña”;Cañas €\r\n'), 'nombre;grupo\r\nMaría “Peña”;Cañas €\r\n'],
    ['Windows-1252 con BOM de UTF-8 delante', Uint8Array.from([0xef, 0xbb, 0xbf, ...cp1252('nombre\nPeña\n')]), 'nombre\nPeña\n'],
    ['un libro de Excel o UTF-16', Uint8Array.from([0xff, 0xfe, 0x6e, 0x00]), null],
  ])('%s', (_, bytes, texto) => expect(decodificarArchivo(bytes)).toBe(texto));
});

describe('separador', () => {
  it.each<[string, string]>([
    ['nombre,documento,grupo\nA;B,1,2', ','],
    ['nombre;documento;grupo\n"Pérez, Ana";1;2', ';'],
    ['nombre;"apellido, segundo",x', ','],
    ['nombre\nAna', ','],
    ['nombre;documento\r\n', ';'],
  ])('%j usa %s', (texto, sep) => expect(elegirDelimitador(texto)).toBe(sep));
});

const filas = (n: number, sep = ',') => Array.from({ length: n }, (_, i) => `Persona ${i + 1}${sep}D-${i + 1}`).join('\n');

describe('partir en partes', () => {
  it('rechaza lo que no se puede mandar', () => {
    expect(partirCsv('  \n')).toEqual({ ok: false, mensaje: 'Pegá el contenido del CSV o elegí el archivo.' });
    expect(partirCsv('nombre,documento\n\n')).toEqual({ ok: false, mensaje: 'El CSV tiene solo el encabezado. Agregá una fila por cada registro.' });
    expect(partirCsv('nombre;documento\n;\n ; \n')).toEqual({ ok: false, mensaje: 'El CSV tiene solo el encabezado. Agregá una fila por cada persona.' });
    expect(partirCsv(`nombre,documento\n${filas(2001)}`)).toEqual({ ok: false, mensaje: 'Tiene 2001 filas y el máximo es 2000. Partilo en partes.' });
    expect(partirCsv(`nombre\n${'x'.repeat(2 * 1024 * 1024)}`)).toEqual({ ok: false, mensaje: 'El archivo pasa de 2 MB. Partilo en dos y cargá cada parte por separado.' });
  });

  it('2000 filas salen en 20 partes de 100, con el encabezado y el número de línea de cada una', () => {
    const p = partirCsv(`nombre,documento\n${filas(2000)}\n`);
    if (!p.ok) throw new Error(p.mensaje);
    expect(p.total).toBe(2000);
    expect(p.partes.map((x) => x.desdeFila)).toEqual(Array.from({ length: 20 }, (_, i) => 2 + i * 100));
    expect(p.partes[1].csv.split('\n')).toHaveLength(101);
    expect(p.partes[1].csv.startsWith('nombre,documento\nPersona 101,D-101\n')).toBe(true);
    expect(p.partes[19].csv.endsWith('Persona 2000,D-2000')).toBe(true);
  });

  it('un salto de línea entre comillas no parte la fila y cuenta para los números de línea', () => {
    const texto = 'nombre;documento\r\n"Ana\r\nMaría";1\r\n\r\n;;\r\n"Luis ""el Flaco""";2\r\n';
    const p = partirCsv(texto);
    expect(p).toEqual({ ok: true, total: 2, partes: [{ csv: 'nombre;documento\n"Ana\r\nMaría";1\r\n\r\n;;\r\n"Luis ""el Flaco""";2', desdeFila: 2, filas: 2 }] });
  });

  it('las filas en blanco no cuentan, y la parte siguiente empieza en su línea del archivo', () => {
    const texto = `nombre,documento\n\n${filas(100)}\n\n\nÚltima,Z\n`;
    const p = partirCsv(texto);
    if (!p.ok) throw new Error(p.mensaje);
    expect(p.partes.map((x) => [x.desdeFila, x.filas])).toEqual([[3, 100], [105, 1]]);
    expect(p.partes[1].csv).toBe('nombre,documento\nÚltima,Z');
  });

  it('una comilla sin cerrar manda todo en una sola parte', () => {
    const p = partirCsv(`nombre,documento\n${filas(150)}\n"Sin cerrar,3\nOtra,4\n`);
    if (!p.ok) throw new Error(p.mensaje);
    expect(p.partes).toHaveLength(1);
    expect(p.partes[0].desdeFila).toBe(2);
    expect(p.partes[0].csv.endsWith('"Sin cerrar,3\nOtra,4\n')).toBe(true);
  });
});

describe('recorrer las partes', () => {
  const partes: Parte[] = [1, 2, 3].map((i) => ({ csv: `p${i}`, desdeFila: 2 + (i - 1) * 100, filas: 100 }));

  it('suma lo que dice cada parte y ordena los errores por fila', async () => {
    const avance: number[] = [];
    const r = await recorrerPartes(
      partes,
      async (p) => ({ validas: 99, creados: 98, errores: [{ fila: p.desdeFila + 50, motivo: 'x' }, { fila: p.desdeFila, motivo: 'y' }] }),
      (n) => avance.push(n),
      (e) => e,
    );
    expect(avance).toEqual([100, 200, 300]);
    expect([r.validas, r.creados, r.partesHechas, r.fallo]).toEqual([297, 294, 3, null]);
    expect(r.errores.map((e) => e.fila)).toEqual([2, 52, 102, 152, 202, 252]);
  });

  it('la primera que falla corta y no se manda ninguna más', async () => {
    const mandadas: string[] = [];
    const r = await recorrerPartes(
      partes,
      async (p) => {
        mandadas.push(p.csv);
        if (p.csv === 'p2') throw new Error('tiempo');
        return { validas: 100, creados: 100, errores: [] };
      },
      () => {},
      (e) => (e as Error).message,
    );
    expect(mandadas).toEqual(['p1', 'p2']);
    expect([r.partesHechas, r.filasHechas, r.creados, r.fallo]).toEqual([1, 100, 100, 'tiempo']);
  });
});

it('el archivo de ejemplo pone entre comillas lo que tiene espacios, comas o comillas', () => {
  expect(csvDeEjemplo(['nombre', 'grupo'], ['Ana "Nena" Pérez', 'Ventas,Norte'])).toBe('nombre,grupo\n"Ana ""Nena"" Pérez","Ventas,Norte"\n');
});
