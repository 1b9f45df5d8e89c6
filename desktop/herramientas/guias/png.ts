// A minimal PNG writer (8-bit RGBA, one deflate stream) for the one raster frame.
import { deflateSync } from 'node:zlib';

const TABLA_CRC = (() => {
  const t = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    t[n] = c >>> 0;
  }
  return t;
})();

function crc(datos: Uint8Array): number {
  let c = 0xffffffff;
  for (const b of datos) c = TABLA_CRC[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function trozo(tipo: string, datos: Uint8Array): Buffer {
  const cuerpo = Buffer.concat([Buffer.from(tipo, 'ascii'), datos]);
  const largo = Buffer.alloc(4);
  largo.writeUInt32BE(datos.length);
  const suma = Buffer.alloc(4);
  suma.writeUInt32BE(crc(cuerpo));
  return Buffer.concat([largo, cuerpo, suma]);
}

/** Encodes `rgba` (ancho × alto × 4 bytes, rows top to bottom) as a PNG file. */
export function png(ancho: number, alto: number, rgba: Uint8Array): Buffer {
  const filas = Buffer.alloc((ancho * 4 + 1) * alto);
  for (let y = 0; y < alto; y++) {
    filas[y * (ancho * 4 + 1)] = 0; // no filter
    filas.set(rgba.subarray(y * ancho * 4, (y + 1) * ancho * 4), y * (ancho * 4 + 1) + 1);
  }
  const cabecera = Buffer.alloc(13);
  cabecera.writeUInt32BE(ancho, 0);
  cabecera.writeUInt32BE(alto, 4);
  cabecera[8] = 8; // bit depth
  cabecera[9] = 6; // RGBA
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    trozo('IHDR', cabecera),
    trozo('IDAT', deflateSync(filas, { level: 9 })),
    trozo('IEND', new Uint8Array(0)),
  ]);
}

/** Coverage (0 to 1) of a rounded rectangle at a pixel's centre, with one pixel of antialiasing. */
export function cobertura(px: number, py: number, x: number, y: number, ancho: number, alto: number, radio: number): number {
  const cx = Math.min(Math.max(px, x + radio), x + ancho - radio);
  const cy = Math.min(Math.max(py, y + radio), y + alto - radio);
  const dentro = Math.hypot(px - cx, py - cy) - radio;
  return Math.min(1, Math.max(0, 0.5 - dentro));
}
