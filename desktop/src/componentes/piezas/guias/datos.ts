// The drawings' two data files and the screen drawings, fetched once per page life and kept.
import { MARCO_DE_RESPALDO, type Marco } from './marcos.ts';

export interface Objetivo {
  x: number;
  y: number;
  ancho: number;
  alto: number;
}

export interface EntradaPantalla {
  capa: string;
  pantalla: string;
  archivo: string;
  objetivos: Objetivo[];
  paso: string;
  aviso?: string;
}

export interface DatosDibujos {
  marcos: Marco[];
  pantallas: EntradaPantalla[];
  /** `<capa>/<pantalla>` → entry. */
  porClave: Map<string, EntradaPantalla>;
}

export const RAIZ = '/mockups';

async function leerJson<T>(ruta: string): Promise<T> {
  const r = await fetch(`${RAIZ}/${ruta}`);
  if (!r.ok) throw new Error(`${ruta}: ${r.status}`);
  return (await r.json()) as T;
}

let datos: Promise<DatosDibujos> | null = null;
let yaCargados: DatosDibujos | null = null;

/** The data once it has arrived (to draw at once, without a frame of waiting), else null. */
export const datosCargados = () => yaCargados;

/** Both data files; a failed fetch is not kept, so a later picture may try again. */
export function cargarDatos(): Promise<DatosDibujos> {
  datos ??= Promise.all([
    leerJson<Marco[]>('marcos/marcos.json'),
    leerJson<{ pantallas: EntradaPantalla[] }>('pantallas/pantallas.json'),
  ]).then(
    ([marcos, { pantallas }]) =>
      (yaCargados = {
        marcos,
        pantallas,
        porClave: new Map(pantallas.map((p) => [`${p.capa}/${p.pantalla}`, p])),
      }),
    (error) => {
      datos = null;
      throw error;
    },
  );
  return datos;
}

export interface Eleccion {
  marco: Marco;
  /** null: the phone is drawn with an empty screen. */
  pantalla: EntradaPantalla | null;
}

/**
 * The frame and screen a picture draws: an unknown frame falls back to the generic punch-hole
 * one, a screen the layer lacks to the same screen of stock Android.
 */
export function elegir(d: DatosDibujos, marco: string, capa: string, pantalla: string): Eleccion {
  const m = d.marcos.find((x) => x.id === marco) ?? d.marcos.find((x) => x.id === MARCO_DE_RESPALDO) ?? d.marcos[0];
  const p = d.porClave.get(`${capa}/${pantalla}`) ?? d.porClave.get(`android/${pantalla}`) ?? null;
  return { marco: m, pantalla: p };
}

// ---------------------------------------------------------------- screen drawings

const svgs = new Map<string, Promise<SVGSVGElement | null>>();
const listos = new Map<string, SVGSVGElement | null>();

const PROHIBIDOS = 'script, foreignObject, iframe, object, embed';

// Our own drawings, but parsed as data: nothing in them may run or reach out.
function limpiar(svg: Element) {
  svg.querySelectorAll(PROHIBIDOS).forEach((e) => e.remove());
  for (const e of [svg, ...svg.querySelectorAll('*')]) {
    for (const a of [...e.attributes]) {
      if (/^on/i.test(a.name) || (/href$/i.test(a.name) && !a.value.startsWith('#'))) e.removeAttribute(a.name);
    }
  }
}

/** A vector drawing, parsed once and kept; null when it cannot be fetched or read. */
export function cargarSvg(archivo: string): Promise<SVGSVGElement | null> {
  let p = svgs.get(archivo);
  if (!p) {
    p = fetch(`${RAIZ}/pantallas/${archivo}`)
      .then((r) => (r.ok ? r.text() : null))
      .then((texto) => {
        if (texto === null) return null;
        const doc = new DOMParser().parseFromString(texto, 'image/svg+xml');
        const raiz = doc.documentElement;
        if (raiz.nodeName !== 'svg' || doc.querySelector('parsererror')) return null;
        limpiar(raiz);
        raiz.setAttribute('width', '100%');
        raiz.setAttribute('height', '100%');
        raiz.setAttribute('preserveAspectRatio', 'none');
        raiz.setAttribute('aria-hidden', 'true');
        return document.importNode(raiz, true) as unknown as SVGSVGElement;
      })
      .catch(() => null)
      .then((svg) => {
        listos.set(archivo, svg);
        return svg;
      });
    svgs.set(archivo, p);
  }
  return p;
}

/** A drawing already fetched (undefined when it has not arrived yet). */
export const svgListo = (archivo: string) => listos.get(archivo);

/** Fetches every drawing of a layer ahead, so switching steps draws at once. */
export async function precargarCapa(capa: string, pantallas: readonly string[]): Promise<void> {
  const d = await cargarDatos();
  await Promise.all(
    pantallas.map((p) => {
      const e = elegir(d, MARCO_DE_RESPALDO, capa, p).pantalla;
      return e && e.archivo.endsWith('.svg') ? cargarSvg(e.archivo) : null;
    }),
  );
}

/** Forgets everything fetched (for tests). */
export function olvidarTodo() {
  datos = null;
  yaCargados = null;
  svgs.clear();
  listos.clear();
}
