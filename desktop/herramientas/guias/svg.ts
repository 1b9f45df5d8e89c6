// A small SVG writer for the guide's drawings: integer coordinates, attributes only (an inline
// drawing's <style> would leak into the whole page), and text measured with an estimate of the
// page's Manrope so rows wrap before they overflow.

export interface Caja {
  x: number;
  y: number;
  ancho: number;
  alto: number;
}

const escapar = (t: string) => t.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
const n = (v: number) => String(Math.round(v));

type Atributos = Record<string, string | number | undefined>;
const atributos = (a: Atributos) =>
  Object.entries(a)
    .filter(([, v]) => v !== undefined && v !== '')
    .map(([k, v]) => ` ${k}="${typeof v === 'number' ? n(v) : escapar(v as string)}"`)
    .join('');

// Advance widths of Manrope in ems, by kind of character (close enough to wrap and to keep a
// margin; the contact sheet's pixel check catches what slips through).
const ANGOSTAS = new Set("il.,:;'!|ítjfrI ()[]«»·-/");
const ANCHAS = new Set('mwMWÑ@%');
export function anchoTexto(texto: string, tamano: number, peso = 400): number {
  let em = 0;
  for (const c of texto) {
    if (c === ' ') em += 0.26;
    else if (ANGOSTAS.has(c)) em += 0.3;
    else if (ANCHAS.has(c)) em += 0.86;
    else if (c >= 'A' && c <= 'Z') em += 0.68;
    else if (/[ÁÉÍÓÚ]/.test(c)) em += 0.68;
    else if (c >= '0' && c <= '9') em += 0.6;
    else em += 0.56;
  }
  return em * tamano * (1 + Math.max(0, peso - 400) / 2500);
}

/** Breaks a text into lines no wider than `ancho`. */
export function partir(texto: string, tamano: number, ancho: number, peso = 400): string[] {
  const lineas: string[] = [];
  let actual = '';
  // A word wider than the line (a key's fingerprint) is cut where it fills the line.
  const palabras: string[] = [];
  for (const p of texto.split(/\s+/).filter(Boolean)) {
    let resto = p;
    while (resto.length > 1 && anchoTexto(resto, tamano, peso) > ancho) {
      let corte = resto.length - 1;
      while (corte > 1 && anchoTexto(resto.slice(0, corte), tamano, peso) > ancho) corte--;
      palabras.push(resto.slice(0, corte));
      resto = resto.slice(corte);
    }
    palabras.push(resto);
  }
  for (const palabra of palabras) {
    const prueba = actual ? `${actual} ${palabra}` : palabra;
    if (actual && anchoTexto(prueba, tamano, peso) > ancho) {
      lineas.push(actual);
      actual = palabra;
    } else actual = prueba;
  }
  if (actual) lineas.push(actual);
  return lineas;
}

export class Lienzo {
  private partes: string[] = [];
  constructor(
    readonly ancho: number,
    readonly alto: number,
  ) {}

  rect(x: number, y: number, ancho: number, alto: number, relleno: string, radio = 0, extra: Atributos = {}) {
    this.partes.push(
      `<rect${atributos({ x, y, width: ancho, height: alto, rx: radio || undefined, fill: relleno, ...extra })}/>`,
    );
  }

  circulo(cx: number, cy: number, r: number, relleno: string, extra: Atributos = {}) {
    this.partes.push(`<circle${atributos({ cx, cy, r, fill: relleno, ...extra })}/>`);
  }

  trazo(d: string, color: string, grosor: number, extra: Atributos = {}) {
    this.partes.push(
      `<path${atributos({ d, fill: 'none', stroke: color, 'stroke-width': grosor, 'stroke-linecap': 'round', 'stroke-linejoin': 'round', ...extra })}/>`,
    );
  }

  forma(d: string, relleno: string, extra: Atributos = {}) {
    this.partes.push(`<path${atributos({ d, fill: relleno, ...extra })}/>`);
  }

  texto(
    x: number,
    y: number,
    texto: string,
    tamano: number,
    color: string,
    opciones: { peso?: number; ancla?: 'start' | 'middle' | 'end' } = {},
  ) {
    this.partes.push(
      `<text${atributos({ x, y, 'font-size': tamano, fill: color, 'font-weight': opciones.peso && opciones.peso !== 400 ? opciones.peso : undefined, 'text-anchor': opciones.ancla && opciones.ancla !== 'start' ? opciones.ancla : undefined })}>${escapar(texto)}</text>`,
    );
  }

  /** Writes a wrapped paragraph from its first baseline; answers the height it took. */
  parrafo(
    x: number,
    y: number,
    texto: string,
    tamano: number,
    color: string,
    ancho: number,
    opciones: { peso?: number; ancla?: 'start' | 'middle' | 'end'; interlineado?: number; maxLineas?: number } = {},
  ): number {
    const paso = Math.round(tamano * (opciones.interlineado ?? 1.3));
    let lineas = partir(texto, tamano, ancho, opciones.peso);
    if (opciones.maxLineas && lineas.length > opciones.maxLineas) lineas = lineas.slice(0, opciones.maxLineas);
    lineas.forEach((l, i) => this.texto(x, y + i * paso, l, tamano, color, opciones));
    return lineas.length * paso;
  }

  /** Marks the box of a spot the guide rings: drawn invisibly so checks can find it. */
  marca(caja: Caja, etiqueta: string) {
    this.partes.push(
      `<rect${atributos({ x: caja.x, y: caja.y, width: caja.ancho, height: caja.alto, fill: 'none', 'data-objetivo': etiqueta })}/>`,
    );
  }

  crudo(svg: string) {
    this.partes.push(svg);
  }

  svg(fondo: string): string {
    return (
      `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${this.ancho} ${this.alto}" preserveAspectRatio="none" font-family="Manrope, sans-serif">` +
      `<rect width="${this.ancho}" height="${this.alto}" fill="${fondo}"/>` +
      this.partes.join('') +
      '</svg>'
    );
  }
}
