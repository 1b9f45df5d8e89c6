// Every screen and band of the program, gathered from the areas that register here. The frame
// knows no area: the program's entry hands over the one list of areas (componentes/areas.ts), and
// each area plugs in by exporting `area` from its folder's index.ts.
//
// The areas are loaded apart from the page's first script, right after the program screen
// first shows: the window is usable at once, and each area's code comes in a moment later (or
// when one of its screens is asked for first). Which screen belongs to which area, and the
// permission and section of each, are known beforehand (marco/pantallas.ts).
import { useEffect, useState } from 'preact/hooks';

import { area as marco } from './bandas';
import { AREA_DE_PANTALLA, type NombreDeArea } from './pantallas';
import type { Area, DefinicionDeBanda, DefinicionDePantalla, NombreDePantalla } from './tipos';

export type CargasDeAreas = Record<NombreDeArea, () => Promise<{ area: Area }>>;

// Until the entry registers its list, nothing is loadable.
let CARGAS = {} as CargasDeAreas;

export function bandasDe(areas: readonly Area[]): DefinicionDeBanda[] {
  return areas.flatMap((a) => a.bandas ?? []).sort((x, y) => x.orden - y.orden);
}

// The screens and bands loaded so far (the frame's own bands from the start).
export const PANTALLAS = new Map<string, DefinicionDePantalla>();
const cargadas: Area[] = [marco];
export let BANDAS: DefinicionDeBanda[] = bandasDe(cargadas);

const oyentes = new Set<() => void>();

const enCamino = new Map<NombreDeArea, Promise<void>>();

function sumar(area: Area) {
  for (const p of area.pantallas) if (!PANTALLAS.has(p.en)) PANTALLAS.set(p.en, p);
  cargadas.push(area);
  BANDAS = bandasDe(cargadas);
  for (const o of [...oyentes]) o();
}

// The entry's list: the areas loaded later, and those drawn from the start (their bands too).
export function registrarAreas(cargas: CargasDeAreas, desdeElInicio: readonly Area[] = []): void {
  CARGAS = cargas;
  for (const a of desdeElInicio) if (!cargadas.includes(a)) sumar(a);
}

export function cargarArea(nombre: NombreDeArea): Promise<void> {
  let p = enCamino.get(nombre);
  if (!p) {
    const cargar = CARGAS[nombre];
    // Nothing registered the list (a screen tested alone): the area is simply not there.
    if (!cargar) return Promise.reject(new Error(`sin el área ${nombre}`));
    p = cargar().then((m) => sumar(m.area));
    // A failed load may be tried again.
    p.catch(() => enCamino.delete(nombre));
    enCamino.set(nombre, p);
  }
  return p;
}

export function cargarPantalla(en: NombreDePantalla): Promise<void> {
  return cargarArea(AREA_DE_PANTALLA[en]);
}

export function cargarTodas(): Promise<void> {
  return Promise.all((Object.keys(CARGAS) as NombreDeArea[]).map(cargarArea)).then(() => undefined);
}

// Draws again whenever an area arrives.
export function usarRegistro(): number {
  const [vuelta, setVuelta] = useState(0);
  useEffect(() => {
    const o = () => setVuelta((v) => v + 1);
    oyentes.add(o);
    return () => {
      oyentes.delete(o);
    };
  }, []);
  return vuelta;
}
