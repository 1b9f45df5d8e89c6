// Which guide layer and which phone frame a phone gets, from what the phone says of itself.

export type Capa =
  | 'android'
  | 'oneui6'
  | 'oneui7'
  | 'hyperos'
  | 'myux'
  | 'hios'
  | 'emui'
  | 'magicos'
  | 'alcatel'
  | 'myos'
  | 'blu'
  | 'nokia';

export interface DatosCapa {
  capa: Capa;
  nombre: string;
  cubre: string;
}

// In the order the drawings' data file lists them.
export const CAPAS: readonly DatosCapa[] = [
  { capa: 'android', nombre: 'Android puro', cubre: 'Pixel, emulador y teléfonos cercanos al Android de fábrica' },
  { capa: 'oneui6', nombre: 'One UI 6 (Samsung, Android 14 y anteriores)', cubre: 'Galaxy A y M hasta Android 14' },
  { capa: 'oneui7', nombre: 'One UI 7 y 8 (Samsung, Android 15 y 16)', cubre: 'Galaxy A y M con Android 15 o 16' },
  { capa: 'hyperos', nombre: 'HyperOS / MIUI (Xiaomi)', cubre: 'Redmi, POCO y Xiaomi' },
  { capa: 'myux', nombre: 'My UX (Motorola)', cubre: 'moto g, moto e y moto edge' },
  { capa: 'hios', nombre: 'HiOS / XOS (Tecno, Infinix, itel)', cubre: 'Tecno, Infinix e itel' },
  { capa: 'emui', nombre: 'EMUI / HarmonyOS (Huawei)', cubre: 'Huawei nova, Y, P y Mate' },
  { capa: 'magicos', nombre: 'MagicOS (Honor)', cubre: 'Honor X, Magic y Play' },
  { capa: 'alcatel', nombre: 'Alcatel / TCL', cubre: 'Alcatel 1, 3 y U (también TCL)' },
  { capa: 'myos', nombre: 'MyOS (ZTE)', cubre: 'ZTE Blade, Axon y nubia' },
  { capa: 'blu', nombre: 'BLU', cubre: 'Teléfonos BLU' },
  { capa: 'nokia', nombre: 'Nokia', cubre: 'Teléfonos Nokia y HMD' },
];

export const ES_CAPA_ONE_UI = (capa: string) => capa === 'oneui6' || capa === 'oneui7';

// The Android major version in a text such as "14", "15.0" or "8.1.0"; null when there is none.
function versionMayor(versionAndroid: string | null | undefined): number | null {
  const m = /^\s*(\d+)/.exec(versionAndroid ?? '');
  return m ? Number(m[1]) : null;
}

const contiene = (texto: string, palabras: readonly string[]) => palabras.some((p) => texto.includes(p));

const XIAOMI = ['xiaomi', 'redmi', 'poco'];
const MOTOROLA = ['motorola', 'lenovo'];
const TRANSSION = ['tecno', 'infinix', 'itel', 'transsion'];

// Ordered: the first row whose words the lower-cased maker contains wins.
const CAPA_DE_FABRICANTE: readonly [readonly string[], Capa][] = [
  [XIAOMI, 'hyperos'],
  [MOTOROLA, 'myux'],
  [TRANSSION, 'hios'],
  [['huawei'], 'emui'],
  [['honor'], 'magicos'],
  [['alcatel', 'tcl'], 'alcatel'],
  [['zte', 'nubia'], 'myos'],
  [['blu'], 'blu'],
  [['nokia', 'hmd'], 'nokia'],
];

/**
 * The guide layer of a maker. Samsung phones get One UI 6 when their Android version is known
 * and is 14 or lower, and One UI 7 otherwise (also while the version is still unknown, which is
 * what a new phone from the box shows until it authorises the cable).
 */
export function capaDeFabricante(fabricante: string | null | undefined, versionAndroid?: string | null): Capa {
  const f = (fabricante ?? '').toLowerCase();
  if (f.includes('samsung')) {
    const v = versionMayor(versionAndroid);
    return v !== null && v <= 14 ? 'oneui6' : 'oneui7';
  }
  for (const [palabras, capa] of CAPA_DE_FABRICANTE) {
    if (contiene(f, palabras)) return capa;
  }
  return 'android';
}

/**
 * The layer for a guide already under way on `anterior`: a Samsung guide keeps the One UI layer
 * it started on, so the version turning up halfway (the phone authorised the cable) never moves
 * the operator to another list of steps. Any other change of maker takes the new maker's layer.
 */
export function capaEstable(
  anterior: Capa | null | undefined,
  fabricante: string | null | undefined,
  versionAndroid?: string | null,
): Capa {
  const nueva = capaDeFabricante(fabricante, versionAndroid);
  return anterior && ES_CAPA_ONE_UI(anterior) && ES_CAPA_ONE_UI(nueva) ? anterior : nueva;
}

export type IdMarco =
  | 'samsung-galaxy-s'
  | 'samsung-galaxy-a-alta'
  | 'samsung-galaxy-a-baja'
  | 'samsung-galaxy-a-entrada'
  | 'samsung-galaxy-m'
  | 'xiaomi-redmi-note'
  | 'xiaomi-redmi-c'
  | 'transsion'
  | 'motorola'
  | 'generico-agujero'
  | 'generico-gota'
  | 'pixel';

function marcoSamsung(m: string): IdMarco {
  if (/(?:^|[^a-z0-9])sm-s\d/.test(m) || m.includes('galaxy s')) return 'samsung-galaxy-s';
  const serieM = /sm-m(\d)|galaxy m ?(\d)/.exec(m);
  if (serieM) return Number(serieM[1] ?? serieM[2]) <= 1 ? 'samsung-galaxy-a-baja' : 'samsung-galaxy-m';
  const serieA = /sm-a(\d)|galaxy a ?(\d)/.exec(m);
  if (serieA) {
    const n = Number(serieA[1] ?? serieA[2]);
    if (n === 0) return 'samsung-galaxy-a-entrada';
    return n <= 2 ? 'samsung-galaxy-a-baja' : 'samsung-galaxy-a-alta';
  }
  return 'samsung-galaxy-a-alta';
}

// Redmi's entry line: "redmi 13c", "redmi a3" (as whole words).
const REDMI_C = /(?:^|[^a-z0-9])redmi ?(?:\d{1,2}c|a\d)(?![a-z0-9])/;
// moto e as its own word (moto e13, moto e 22; not moto edge), and moto g with a number: below 30
// both are the entry line with a notch.
const MOTO_E = /moto e(?: ?\d|(?![a-z]))/;
const MOTO_G = /moto g ?(\d+)/;

/** The phone frame of a maker and model (both as the phone reports them). */
export function marcoDeModelo(fabricante: string | null | undefined, modelo: string | null | undefined): IdMarco {
  const f = (fabricante ?? '').toLowerCase();
  const m = (modelo ?? '').toLowerCase();
  if (f.includes('google') || m.includes('pixel')) return 'pixel';
  if (f.includes('samsung')) return marcoSamsung(m);
  if (contiene(f, XIAOMI)) return REDMI_C.test(m) ? 'xiaomi-redmi-c' : 'xiaomi-redmi-note';
  if (contiene(f, MOTOROLA)) {
    if (MOTO_E.test(m)) return 'generico-gota';
    const g = MOTO_G.exec(m);
    return g && Number(g[1]) < 30 ? 'generico-gota' : 'motorola';
  }
  if (contiene(f, TRANSSION)) return 'transsion';
  if (contiene(f, ['alcatel', 'tcl'])) return 'generico-gota';
  if (contiene(f, ['huawei', 'honor'])) return 'generico-agujero';
  if (f.includes('blu')) return 'generico-gota';
  return 'generico-agujero';
}
