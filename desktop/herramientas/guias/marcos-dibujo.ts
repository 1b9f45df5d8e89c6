// The phone frames: a body, its bezel and the dark screen area, as vector drawings sized exactly
// as the frame table says; the Pixel's as a raster picture with its mask.
import type { Marco } from '../../src/componentes/piezas/guias/marcos.ts';
import { cobertura, png } from './png.ts';

// Body colours by family: the metal edge, the body and the bezel.
const ACABADOS: Record<string, [string, string]> = {
  'samsung-galaxy-s': ['#9aa3ad', '#2a2d31'],
  'samsung-galaxy-a-alta': ['#b7bcc4', '#26292d'],
  'samsung-galaxy-a-baja': ['#8d949c', '#1f2226'],
  'samsung-galaxy-a-entrada': ['#7f868e', '#1c1f22'],
  'samsung-galaxy-m': ['#6f7c8c', '#202429'],
  'xiaomi-redmi-note': ['#a9b0b8', '#24272b'],
  'xiaomi-redmi-c': ['#7d8a99', '#1d2024'],
  transsion: ['#8b93a6', '#1e2126'],
  motorola: ['#8e8aa6', '#22232a'],
  'generico-agujero': ['#9ca3ab', '#232629'],
  'generico-gota': ['#858c94', '#1f2225'],
  pixel: ['#c9ccd1', '#2b2e33'],
};

const CRISTAL = '#0b0c0e';

export function marcoSvg(m: Marco): string {
  const { ancho, alto } = m.marco;
  const p = m.pantalla;
  const [borde, cuerpo] = ACABADOS[m.id];
  // The body's corner follows the screen's, plus the bezel around it.
  const radio = p.radio + Math.min(p.x, p.y);
  const r = (x: number, y: number, w: number, h: number, rx: number, fill: string, extra = '') =>
    `<rect x="${x}" y="${y}" width="${w}" height="${h}" rx="${rx}" fill="${fill}"${extra}/>`;
  const abajo = alto - p.y - p.alto;
  return (
    `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${ancho} ${alto}" width="${ancho}" height="${alto}">` +
    r(0, 0, ancho, alto, radio, borde) +
    r(6, 6, ancho - 12, alto - 12, radio - 6, cuerpo) +
    r(12, 12, ancho - 24, alto - 24, radio - 12, CRISTAL) +
    // A faint highlight along the top edge of the glass.
    r(18, 14, ancho - 36, 4, 2, '#ffffff', ' opacity="0.08"') +
    r(p.x, p.y, p.ancho, p.alto, p.radio, '#000000') +
    // The speaker slot in the top bezel, and a chin mark for phones with a thick lower bezel.
    r(ancho / 2 - 70, Math.max(8, p.y / 2 - 4), 140, 8, 4, '#2d3035') +
    (abajo > 60 ? r(ancho / 2 - 40, alto - abajo / 2 - 3, 80, 6, 3, '#1d2024') : '') +
    '</svg>'
  );
}

/** The Pixel's frame as a raster picture, and its mask (the screen in white). */
export function marcoPixel(m: Marco): { imagen: Buffer; mascara: Buffer } {
  const { ancho, alto } = m.marco;
  const p = m.pantalla;
  const radio = p.radio + Math.min(p.x, p.y);
  const imagen = new Uint8Array(ancho * alto * 4);
  const mascara = new Uint8Array(ancho * alto * 4);
  const capas: [number, number, number, number, number, [number, number, number]][] = [
    [0, 0, ancho, alto, radio, [0xc9, 0xcc, 0xd1]],
    [7, 7, ancho - 14, alto - 14, radio - 7, [0x2b, 0x2e, 0x33]],
    [14, 14, ancho - 28, alto - 28, radio - 14, [0x0b, 0x0c, 0x0e]],
    [p.x, p.y, p.ancho, p.alto, p.radio, [0, 0, 0]],
  ];
  for (let y = 0; y < alto; y++) {
    for (let x = 0; x < ancho; x++) {
      const px = x + 0.5;
      const py = y + 0.5;
      let rgb: [number, number, number] = [0, 0, 0];
      let a = 0;
      for (const [cx, cy, w, h, rr, color] of capas) {
        const c = cobertura(px, py, cx, cy, w, h, rr);
        if (c <= 0) continue;
        if (a === 0) {
          rgb = color;
          a = c;
        } else rgb = rgb.map((v, i) => v + (color[i] - v) * c) as [number, number, number];
      }
      const i = (y * ancho + x) * 4;
      imagen[i] = rgb[0];
      imagen[i + 1] = rgb[1];
      imagen[i + 2] = rgb[2];
      imagen[i + 3] = Math.round(a * 255);
      const s = cobertura(px, py, p.x, p.y, p.ancho, p.alto, p.radio);
      mascara[i] = mascara[i + 1] = mascara[i + 2] = 255;
      mascara[i + 3] = Math.round(s * 255);
    }
  }
  return { imagen: png(ancho, alto, imagen), mascara: png(ancho, alto, mascara) };
}
