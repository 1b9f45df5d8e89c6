// The staff list import: reading the file, counting and cutting its rows into chunks, and
// sending the chunks one after another. The CSV grammar is papaparse's; here only the rules of
// what goes to the backend and how partial results add up.
import Papa from 'papaparse';

import { campos, numero, objetos, textoO } from '../../cliente/leer';

export const LIMITE_BYTES = 2 * 1024 * 1024;
export const LIMITE_FILAS = 2000;
export const FILAS_POR_PARTE = 100;

export const TEXTOS_ARCHIVO = {
  grande: 'El archivo pasa de 2 MB. Partilo en dos y cargá cada parte por separado.',
  ilegible: 'No se pudo leer el archivo. Probá abrirlo en Excel y guardarlo otra vez como CSV.',
  vacio: 'Pegá el contenido del CSV o elegí el archivo.',
  soloEncabezado: 'El CSV tiene solo el encabezado. Agregá una fila por cada registro.',
  muchas: (n: number) => `Tiene ${n} filas y el máximo es 2000. Partilo en partes.`,
  sinFilas: 'El CSV tiene solo el encabezado. Agregá una fila por cada persona.',
};

// Strict UTF-8 first; a file that is not is a spreadsheet's Windows-1252. A leading byte-order
// mark is dropped. Bytes with NUL in them are not a text CSV (a workbook, or UTF-16): null.
export function decodificarArchivo(todos: Uint8Array): string | null {
  if (todos.includes(0)) return null;
  // The mark goes before decoding: Excel writes it even over a file that is not UTF-8 after all.
  const bytes = todos[0] === 0xef && todos[1] === 0xbb && todos[2] === 0xbf ? todos.subarray(3) : todos;
  let texto: string;
  try {
    texto = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true }).decode(bytes);
  } catch {
    texto = desdeWindows1252(bytes);
  }
  return texto.startsWith('\uFEFF') ? texto.slice(1) : texto;
}

// Bytes 0x80 to 0x9F are where Windows-1252 differs from Latin-1 (€, curly quotes, dashes…); some
// engines decode the label as plain Latin-1, so those are mapped here. The five unused bytes stay.
const C1 = '€\u0081‚ƒ„…†‡ˆ‰Š‹Œ\u008DŽ\u008F\u0090‘’“”•–—˜™š›œ\u009DžŸ';
function desdeWindows1252(bytes: Uint8Array): string {
  let texto = '';
  for (let i = 0; i < bytes.length; i += 8192) {
    texto += String.fromCharCode(...bytes.subarray(i, i + 8192));
  }
  return texto.replace(/[\u0080-\u009F]/g, (c) => C1[c.charCodeAt(0) - 0x80]);
}

export function elegirDelimitador(texto: string): ';' | ',' {
  const fin = texto.search(/\r?\n/);
  const encabezado = fin < 0 ? texto : texto.slice(0, fin);
  const contar = (c: string) => encabezado.split(c).length - 1;
  return contar(';') > contar(',') ? ';' : ',';
}

export interface Parte {
  csv: string; // the header line plus the chunk's lines as they stand in the file
  desdeFila: number; // file line number of the chunk's first row (the header is line 1)
  filas: number;
}

export type Particion = { ok: true; total: number; partes: Parte[] } | { ok: false; mensaje: string };

interface Fila {
  inicio: number;
  fin: number; // without the line break that ends it
  vacia: boolean;
}

function leerFilas(texto: string, delimitador: string): { filas: Fila[]; abierta: boolean } {
  const filas: Fila[] = [];
  let abierta = false;
  let inicio = 0;
  Papa.parse<string[]>(texto, {
    delimiter: delimitador,
    skipEmptyLines: false,
    step(r) {
      let fin = Math.min(r.meta.cursor, texto.length);
      const siguiente = fin;
      if (texto[fin - 1] === '\n') fin--;
      if (texto[fin - 1] === '\r') fin--;
      filas.push({ inicio, fin, vacia: r.data.every((c) => c.trim() === '') });
      if (r.errors.some((e) => e.code === 'MissingQuotes')) abierta = true;
      inicio = siguiente;
    },
  });
  return { filas, abierta };
}

const lineaDe = (texto: string, posicion: number) => {
  let n = 1;
  for (let i = texto.indexOf('\n'); i >= 0 && i < posicion; i = texto.indexOf('\n', i + 1)) n++;
  return n;
};

// Checks the text before anything is sent and cuts it into the chunks the backend receives.
export function partirCsv(texto: string): Particion {
  if (texto.trim() === '') return { ok: false, mensaje: TEXTOS_ARCHIVO.vacio };
  if (new TextEncoder().encode(texto).length > LIMITE_BYTES) return { ok: false, mensaje: TEXTOS_ARCHIVO.grande };
  const { filas, abierta } = leerFilas(texto, elegirDelimitador(texto));
  // Rows whose raw text is blank are not rows; the first of the others is the header.
  const conTexto = filas.filter((f) => texto.slice(f.inicio, f.fin).trim() !== '');
  const [encabezado, ...datos] = conTexto;
  if (!encabezado || datos.length === 0) return { ok: false, mensaje: TEXTOS_ARCHIVO.soloEncabezado };
  if (datos.length > LIMITE_FILAS) return { ok: false, mensaje: TEXTOS_ARCHIVO.muchas(datos.length) };
  const cabeza = texto.slice(encabezado.inicio, encabezado.fin);
  const utiles = datos.filter((f) => !f.vacia);
  if (utiles.length === 0) return { ok: false, mensaje: TEXTOS_ARCHIVO.sinFilas };
  // A quote left open makes the row limits guesswork: the backend gets the whole text at once.
  if (abierta) {
    return { ok: true, total: utiles.length, partes: [{ csv: `${cabeza}\n${texto.slice(utiles[0].inicio)}`, desdeFila: lineaDe(texto, utiles[0].inicio), filas: utiles.length }] };
  }
  const partes: Parte[] = [];
  for (let i = 0; i < utiles.length; i += FILAS_POR_PARTE) {
    const grupo = utiles.slice(i, i + FILAS_POR_PARTE);
    partes.push({
      csv: `${cabeza}\n${texto.slice(grupo[0].inicio, grupo[grupo.length - 1].fin)}`,
      desdeFila: lineaDe(texto, grupo[0].inicio),
      filas: grupo.length,
    });
  }
  return { ok: true, total: utiles.length, partes };
}

export interface ErrorDeFila {
  fila: number;
  motivo: string;
}

export interface RespuestaParte {
  validas: number;
  creados: number;
  errores: ErrorDeFila[];
}

export function leerRespuestaParte(crudo: unknown): RespuestaParte {
  const o = campos(crudo);
  const cuenta = (x: unknown) => Math.max(0, Math.floor(numero(x) ?? 0));
  const errores: ErrorDeFila[] = objetos(o.errores).map((x) => ({ fila: cuenta(x.fila), motivo: textoO(x.motivo) }));
  return { validas: cuenta(o.validas), creados: cuenta(o.creados), errores };
}

export interface Recorrido<E> {
  partesHechas: number;
  filasHechas: number;
  validas: number;
  creados: number;
  errores: ErrorDeFila[]; // sorted by row
  fallo: E | null; // the error of the chunk that stopped the run
}

// Sends the chunks strictly one after another; the first failure stops the run. What the
// finished chunks said is kept whole, so partial results can be told exactly.
export async function recorrerPartes<E>(
  partes: Parte[],
  enviar: (parte: Parte) => Promise<RespuestaParte>,
  alAvanzar: (filasHechas: number) => void,
  comoError: (e: unknown) => E,
  seguir: () => boolean = () => true,
): Promise<Recorrido<E>> {
  const r: Recorrido<E> = { partesHechas: 0, filasHechas: 0, validas: 0, creados: 0, errores: [], fallo: null };
  for (const parte of partes) {
    if (!seguir()) break;
    try {
      const respuesta = await enviar(parte);
      r.partesHechas++;
      r.filasHechas += parte.filas;
      r.validas += respuesta.validas;
      r.creados += respuesta.creados;
      r.errores.push(...respuesta.errores);
      alAvanzar(r.filasHechas);
    } catch (e) {
      r.fallo = comoError(e);
      break;
    }
  }
  r.errores.sort((a, b) => a.fila - b.fila);
  return r;
}

// The example file: the header and one row, fields quoted when they hold a comma, a quote or a
// space.
export function csvDeEjemplo(columnas: readonly string[], ejemplo: readonly string[]): string {
  const campo = (t: string) => (/[", ]/.test(t) ? `"${t.replace(/"/g, '""')}"` : t);
  return `${columnas.map(campo).join(',')}\n${ejemplo.map(campo).join(',')}\n`;
}
