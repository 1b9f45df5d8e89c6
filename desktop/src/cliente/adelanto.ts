// The first elements of a long JSON list, read from the reply's text without parsing the rest:
// the device list's first screenful can be drawn before a big business's whole reply is parsed.

const ESPACIO = new Set([0x20, 0x0a, 0x0d, 0x09]);

function saltarEspacios(t: string, i: number): number {
  while (i < t.length && ESPACIO.has(t.charCodeAt(i))) i++;
  return i;
}

// Where the value starting at `i` ends (one past it), or -1 when the text ends first. Objects and
// arrays by their brackets, outside strings; strings by their closing quote, past escapes;
// anything else up to the next separator (JSON.parse then says whether it reads).
function finDelValor(t: string, i: number): number {
  const c = t.charCodeAt(i);
  if (c === 0x22) return finDeCadena(t, i);
  if (c === 0x7b || c === 0x5b) {
    let hondura = 0;
    for (let k = i; k < t.length; k++) {
      const d = t.charCodeAt(k);
      if (d === 0x22) {
        k = finDeCadena(t, k) - 1;
        if (k < 0) return -1;
      } else if (d === 0x7b || d === 0x5b) {
        hondura++;
      } else if (d === 0x7d || d === 0x5d) {
        if (--hondura === 0) return k + 1;
      }
    }
    return -1;
  }
  let k = i;
  while (k < t.length) {
    const d = t.charCodeAt(k);
    if (d === 0x2c || d === 0x5d || d === 0x7d || ESPACIO.has(d)) break;
    k++;
  }
  return k < t.length ? k : -1;
}

function finDeCadena(t: string, i: number): number {
  for (let k = i + 1; k < t.length; k++) {
    const d = t.charCodeAt(k);
    if (d === 0x5c) k++;
    else if (d === 0x22) return k + 1;
  }
  return -1;
}

// The first `cuantos` elements of the JSON array `texto`, parsed (all of them when it has fewer).
// Null when the text is not an array or its first elements do not read: the whole parse then
// says what is wrong.
export function primerosDeUnaLista(texto: string, cuantos: number): unknown[] | null {
  let i = saltarEspacios(texto, 0);
  if (texto.charCodeAt(i) !== 0x5b) return null;
  i = saltarEspacios(texto, i + 1);
  const primeros: unknown[] = [];
  if (texto.charCodeAt(i) === 0x5d) return primeros;
  while (primeros.length < cuantos) {
    const fin = finDelValor(texto, i);
    if (fin < 0) return null;
    try {
      primeros.push(JSON.parse(texto.slice(i, fin)));
    } catch {
      return null;
    }
    i = saltarEspacios(texto, fin);
    const c = texto.charCodeAt(i);
    if (c === 0x5d) return primeros;
    if (c !== 0x2c) return null;
    i = saltarEspacios(texto, i + 1);
  }
  return primeros;
}
