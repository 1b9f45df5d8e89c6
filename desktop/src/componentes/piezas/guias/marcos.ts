// The phone frames the guide draws phones in: the frame picture's size and the screen rectangle
// inside it, in the frame picture's pixels.
import type { IdMarco } from './capas.ts';

export interface Marco {
  id: IdMarco;
  nombre: string;
  nota: string;
  cutout: 'agujero' | 'gota';
  archivo: string;
  mascara?: string;
  marco: { ancho: number; alto: number };
  pantalla: { x: number; y: number; ancho: number; alto: number; radio: number };
}

type Fila = [IdMarco, string, Marco['cutout'], number, number, number, number, number, number, number, string];

const FILAS: readonly Fila[] = [
  ['samsung-galaxy-s', 'Samsung Galaxy S', 'agujero', 1156, 2407, 38, 30, 1080, 2340, 135, 'Gama alta, bordes finos y parejos'],
  ['samsung-galaxy-a-alta', 'Samsung Galaxy A (A3x / A5x)', 'agujero', 1180, 2446, 50, 41, 1080, 2340, 108, 'Gama media, cámara en un agujero arriba al centro'],
  ['samsung-galaxy-a-baja', 'Samsung Galaxy A (A1x / A2x)', 'gota', 1184, 2448, 52, 32, 1080, 2340, 99, 'Gama de entrada, cámara en una gota arriba al centro'],
  ['samsung-galaxy-a-entrada', 'Samsung Galaxy A (A0x)', 'gota', 1200, 2487, 60, 35, 1080, 2340, 91, 'La línea más económica, con el borde de abajo más ancho'],
  ['samsung-galaxy-m', 'Samsung Galaxy M (M3x / M5x)', 'agujero', 1184, 2454, 52, 41, 1080, 2340, 106, 'Línea M de gama media'],
  ['xiaomi-redmi-note', 'Xiaomi / Redmi Note', 'agujero', 1174, 2502, 47, 39, 1080, 2400, 106, 'Redmi Note, POCO y Xiaomi de gama media'],
  ['xiaomi-redmi-c', 'Xiaomi / Redmi serie C', 'gota', 1208, 2612, 64, 35, 1080, 2460, 89, 'Redmi de entrada (13C, A3) con pantalla alta'],
  ['transsion', 'Tecno / Infinix / itel', 'gota', 1214, 2558, 67, 37, 1080, 2400, 86, 'Tecno Spark, Infinix Hot e itel'],
  ['motorola', 'Motorola (moto g / moto e)', 'agujero', 1184, 2521, 52, 43, 1080, 2400, 127, 'moto g desde la serie 30 y moto edge'],
  ['generico-agujero', 'Genérico (agujero)', 'agujero', 1180, 2508, 50, 41, 1080, 2400, 106, 'Para marcas que no reconocemos'],
  ['generico-gota', 'Genérico (gota)', 'gota', 1200, 2547, 60, 35, 1080, 2400, 91, 'Para teléfonos de entrada'],
  ['pixel', 'Google Pixel', 'agujero', 1198, 2531, 55, 58, 1080, 2424, 87, 'Pixel: imagen dibujada del equipo, con su máscara de pantalla'],
];

export const MARCOS: readonly Marco[] = FILAS.map(([id, nombre, cutout, ancho, alto, x, y, pa, pal, radio, nota]) => ({
  id,
  nombre,
  nota,
  cutout,
  archivo: id === 'pixel' ? 'pixel/pixel_9-back.png' : `${id}.svg`,
  ...(id === 'pixel' ? { mascara: 'pixel/pixel_9-back-mascara.png' } : {}),
  marco: { ancho, alto },
  pantalla: { x, y, ancho: pa, alto: pal, radio },
}));

export const MARCO_DE_RESPALDO: IdMarco = 'generico-agujero';
