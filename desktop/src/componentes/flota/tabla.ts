// What the operator does with the rows of the device list as a table: sort them by a column,
// see how many of how many are in view, take them to a spreadsheet, and pick several at once
// for the orders a single row has.
import { fechaCorta, fechaYHora } from '../../formato/fechas';
import { type Contexto, botonesDe } from './lista';
import { type Equipo, chipDe, sinAcentos } from '../../modelo/equipo';
import { T } from './textos';

// ---- Sorting ----

export type Columna = 'nombre' | 'persona' | 'estado' | 'bateria' | 'senal';
export const COLUMNAS: readonly Columna[] = ['nombre', 'persona', 'estado', 'bateria', 'senal'];
export type Sentido = 'asc' | 'desc';
export interface Orden {
  columna: Columna;
  sentido: Sentido;
}

// A header press: a new column sorts ascending, the same one turns the sense around.
export const siguienteOrden = (actual: Orden | null, columna: Columna): Orden =>
  actual?.columna === columna ? { columna, sentido: actual.sentido === 'asc' ? 'desc' : 'asc' } : { columna, sentido: 'asc' };

export const ariaSort = (o: Orden | null, c: Columna): 'ascending' | 'descending' | 'none' => (o?.columna !== c ? 'none' : o.sentido === 'asc' ? 'ascending' : 'descending');

// Working, locked, without signal, then released: the order of the state chips' weight.
const RANGO_DE_ESTADO = { activo: 0, restringido: 1, 'sin-senal': 2 } as const;

// A device's key for a column: text compared without case or accents, or a number. Null (no
// person, no battery reading, never reported) always goes last, whatever the sense.
type Clave = string | number | null;
// Runs of digits compare by their value ("Caja 2" before "Caja 10"): padded to one width, so the
// keys compare as plain strings, far cheaper than a collator over thousands of rows.
const textoComparable = (t: string) => sinAcentos(t.trim()).replace(/\d+/g, (d) => d.padStart(16, '0'));
function claveDe(e: Equipo, c: Columna): Clave {
  switch (c) {
    case 'nombre':
      return textoComparable(e.nombre);
    case 'persona':
      return e.empleado ? textoComparable(e.empleado.nombre) : null;
    case 'estado':
      return e.liberado ? 3 : RANGO_DE_ESTADO[e.estado];
    case 'bateria':
      return e.bateria;
    case 'senal': {
      const t = e.ultimaSenal ? Date.parse(e.ultimaSenal) : NaN;
      return Number.isFinite(t) ? t : null;
    }
  }
}

// Keys are worked out once per device object (objects are kept while the device is unchanged).
const claves = new WeakMap<Equipo, Partial<Record<Columna, Clave>>>();
function claveGuardada(e: Equipo, c: Columna): Clave {
  let g = claves.get(e);
  if (!g) claves.set(e, (g = {}));
  let k = g[c];
  if (k === undefined) k = g[c] = claveDe(e, c);
  return k;
}

// The rows in the chosen order; ties keep the list's own order, so a refresh that changes
// nothing moves nothing. Without an order the rows are given back as they are.
export function ordenar(equipos: readonly Equipo[], o: Orden | null): readonly Equipo[] {
  if (!o || equipos.length < 2) return equipos;
  const signo = o.sentido === 'asc' ? 1 : -1;
  const marcadas = equipos.map((e, i) => ({ e, i, k: claveGuardada(e, o.columna) }));
  marcadas.sort((a, b) => {
    if (a.k === null || b.k === null) return a.k === b.k ? a.i - b.i : a.k === null ? 1 : -1;
    if (a.k !== b.k) return (a.k < b.k ? -1 : 1) * signo;
    return a.i - b.i;
  });
  return marcadas.map((m) => m.e);
}

// ---- The count ----

// "<n> de <total>" when a filter or the search leaves out some of the devices the tab's universe
// has (the managed ones, or under "De baja" the released ones); null when all are in view.
export function cuentaEnVista(visibles: number, total: number): string | null {
  return visibles < total ? T.tabla.cuenta(visibles, total) : null;
}

// ---- Spreadsheet ----

// Cells are separated by ";" and the file starts with the UTF-8 mark: the way a spreadsheet set
// to Spanish opens a file by double-click, accents and all.
const SEPARADOR = ';';
const MARCA_UTF8 = '\uFEFF';
const FIN_DE_LINEA = '\r\n';

// A cell that starts like a formula would be run by the spreadsheet: names and models come from
// operators and phones, so such a text is written with a leading apostrophe.
const COMO_FORMULA = /^[=+\-@\t\r]/;
// A long run of digits (an IMEI, a numeric serial) would be read as a number and shown as
// 3,51E+14: it goes as a text formula of digits only, which a spreadsheet shows whole.
const SOLO_DIGITOS_LARGO = /^\d{12,}$/;

export function celdaCsv(v: string | number | null): string {
  if (v === null) return '';
  if (typeof v === 'number') return String(v);
  let t = v;
  if (SOLO_DIGITOS_LARGO.test(t)) return `="${t}"`;
  if (COMO_FORMULA.test(t)) t = `'${t}`;
  return /[";\r\n]/.test(t) ? `"${t.replace(/"/g, '""')}"` : t;
}

// The state as the row's chip reads it.
export function textoDeEstado(e: Pick<Equipo, 'estado' | 'enTransito' | 'liberado' | 'liberacionEnCamino'>): string {
  return e.liberado ? T.fila.deBaja : e.liberacionEnCamino ? T.fila.borrando : chipDe(e).texto;
}

// The rows in view, in their order, as the file's text. Dates in the business's time zone,
// dd/mm/aaaa as the rest of the page writes them.
export function csvDeEquipos(equipos: readonly Equipo[], zona: string | undefined): string {
  const c = T.tabla.csv;
  const lineas = [c.cabecera.map(celdaCsv).join(SEPARADOR)];
  for (const e of equipos) {
    lineas.push(
      [
        e.nombre,
        e.empleado?.nombre ?? T.fila.sinAsignar,
        e.grupo?.nombre ?? null,
        textoDeEstado(e),
        e.bateria === null ? null : Math.round(e.bateria),
        e.ultimaSenal ? fechaYHora(e.ultimaSenal, zona) : c.nunca,
        e.modelo,
        e.serial,
        e.imei,
        e.fechaAlta ? fechaCorta(e.fechaAlta, zona) : null,
      ]
        .map(celdaCsv)
        .join(SEPARADOR),
    );
  }
  return MARCA_UTF8 + lineas.join(FIN_DE_LINEA) + FIN_DE_LINEA;
}

export const nombreDelCsv = (hoy: string) => `flota-${hoy}.csv`;

// ---- Selection ----

// A checkbox press on the row at `indice` of the rows in view. With Shift, every row from the
// last one pressed to this one takes this one's new state; otherwise only this one toggles.
export function alternar(
  seleccion: ReadonlySet<string>,
  visibles: readonly Pick<Equipo, 'id'>[],
  indice: number,
  ancla: number | null,
  conShift: boolean,
): Set<string> {
  const nueva = new Set(seleccion);
  const id = visibles[indice]?.id;
  if (id === undefined) return nueva;
  const marcar = !seleccion.has(id);
  const [desde, hasta] = conShift && ancla !== null && ancla < visibles.length ? [Math.min(ancla, indice), Math.max(ancla, indice)] : [indice, indice];
  for (let i = desde; i <= hasta; i++) {
    const x = visibles[i]!.id;
    if (marcar) nueva.add(x);
    else nueva.delete(x);
  }
  return nueva;
}

// The selected devices among those in view, in their order (a device selected and then left out
// by a filter or the search is not acted on).
export function seleccionEnVista<E extends Pick<Equipo, 'id'>>(seleccion: ReadonlySet<string>, visibles: readonly E[]): E[] {
  if (seleccion.size === 0) return [];
  return visibles.filter((e) => seleccion.has(e.id));
}

// "Select all in view": all of them, or none when all were already.
export function todosONinguno(seleccion: ReadonlySet<string>, visibles: readonly Pick<Equipo, 'id'>[]): Set<string> {
  const todos = visibles.length > 0 && visibles.every((e) => seleccion.has(e.id));
  return todos ? new Set() : new Set(visibles.map((e) => e.id));
}

// ---- Orders to the selection ----

export type OrdenEnGrupo = 'bloquear' | 'desbloquear' | 'aviso';

// Why a selected device is left out of an order: what its row shows instead of that action.
export type Omision = 'ya-bloqueado' | 'ya-activo' | 'no-administrado' | 'esperando';

// The devices an order goes to, exactly those whose own row offers it enabled, and those left
// out with the reason. Null when the operator may not give the order at all (no bulk button).
export function repartoDe(orden: OrdenEnGrupo, equipos: readonly Equipo[], ctx: Contexto): { van: Equipo[]; omitidos: { equipo: Equipo; motivo: Omision }[] } | null {
  if (!ctx.permisos.has('equipos.ordenes')) return null;
  const van: Equipo[] = [];
  const omitidos: { equipo: Equipo; motivo: Omision }[] = [];
  for (const e of equipos) {
    const b = botonesDe(e, ctx);
    const leyenda: Omision | null = e.liberado ? 'no-administrado' : e.liberacionEnCamino ? 'esperando' : null;
    if (orden === 'aviso') {
      if (e.liberado) omitidos.push({ equipo: e, motivo: 'no-administrado' });
      else van.push(e);
    } else if (leyenda) omitidos.push({ equipo: e, motivo: leyenda });
    else if (orden === 'bloquear' && !b.bloqueo.bloquear) omitidos.push({ equipo: e, motivo: 'ya-bloqueado' });
    else if (orden === 'desbloquear' && b.bloqueo.bloquear) omitidos.push({ equipo: e, motivo: 'ya-activo' });
    else van.push(e);
  }
  return { van, omitidos };
}

// Whether the selection's button for an order is enabled (as the row's: with the server, and a
// lock only while the business may lock).
export function ordenHabilitada(orden: OrdenEnGrupo, ctx: Contexto): boolean {
  return ctx.conServidor && (orden !== 'bloquear' || ctx.puedeBloquear);
}

// One device's outcome, and the summary that groups the failures by their reason.
export type Salida = { equipo: Equipo; ok: true } | { equipo: Equipo; ok: false; motivo: string };

export interface Resumen {
  salieron: Equipo[];
  fallaron: { motivo: string; equipos: Equipo[] }[];
  omitidos: { motivo: Omision; equipos: Equipo[] }[];
}

export function resumenDe(salidas: readonly Salida[], omitidos: readonly { equipo: Equipo; motivo: Omision }[]): Resumen {
  const salieron: Equipo[] = [];
  const fallos = new Map<string, Equipo[]>();
  for (const s of salidas) {
    if (s.ok) salieron.push(s.equipo);
    else fallos.set(s.motivo, [...(fallos.get(s.motivo) ?? []), s.equipo]);
  }
  const om = new Map<Omision, Equipo[]>();
  for (const o of omitidos) om.set(o.motivo, [...(om.get(o.motivo) ?? []), o.equipo]);
  return {
    salieron,
    fallaron: [...fallos].map(([motivo, equipos]) => ({ motivo, equipos })),
    omitidos: [...om].map(([motivo, equipos]) => ({ motivo, equipos })),
  };
}
