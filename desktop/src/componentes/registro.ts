// Every screen and band of the program, gathered from the area folders. An area plugs in by
// exporting `area` from its folder's index.ts and being listed here once.
import { area as ajustes } from './ajustes';
import { area as alta } from './alta';
import { area as asistente } from './asistente';
import { area as bitacora } from './bitacora';
import { area as entrada } from './entrada/bandas';
import { area as flota } from './flota';
import type { Area, DefinicionDeBanda, DefinicionDePantalla } from './marco/tipos';
import { area as marco } from './marco/bandas';
import { area as misDatos } from './mis-datos';
import { area as personas } from './personas';
import { area as reglas } from './reglas';

export const AREAS: readonly Area[] = [marco, entrada, flota, asistente, alta, personas, reglas, ajustes, bitacora, misDatos];

export function pantallasDe(areas: readonly Area[]): Map<string, DefinicionDePantalla> {
  const m = new Map<string, DefinicionDePantalla>();
  for (const a of areas) for (const p of a.pantallas) m.set(p.en, p);
  return m;
}

export function bandasDe(areas: readonly Area[]): DefinicionDeBanda[] {
  return areas.flatMap((a) => a.bandas ?? []).sort((x, y) => x.orden - y.orden);
}

export const PANTALLAS = pantallasDe(AREAS);
export const BANDAS = bandasDe(AREAS);
