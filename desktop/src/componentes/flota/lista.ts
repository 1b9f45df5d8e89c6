// The device list's rules: the filter tabs and their counts, the search, the person select, the
// header line, the row note, the empty states and which actions a row offers.
import { T } from './textos';
import { type Equipo, type LecturaDeEquipos, type Referencia, buscableDe, conCambios, sinAcentos, ubicabilidad } from '../../modelo/equipo';

export type Filtro = 'atencion' | 'agente-frenado' | 'todos' | 'activo' | 'restringido' | 'sin-senal' | 'sin-asignar' | 'liberados';

export const FILTROS: readonly Filtro[] = ['atencion', 'agente-frenado', 'todos', 'activo', 'restringido', 'sin-senal', 'sin-asignar', 'liberados'];
// Shown only while some device belongs to them.
const CONDICIONALES: readonly Filtro[] = ['atencion', 'agente-frenado', 'liberados'];

// ---- Row note ----

export type TonoNota = 'aviso' | 'ambar' | 'gris';
export interface Nota {
  clave: string;
  texto: string;
  ayuda: string;
  tono: TonoNota;
}

export function textoDeFrenada(e: Pick<Equipo, 'actualizacionFrenada'>): { titulo: string; texto: string } | null {
  const f = e.actualizacionFrenada;
  if (!f) return null;
  const verificacion = f.motivo === 'VERIFICACION';
  const version = f.versionName ?? (f.versionCode !== null ? String(f.versionCode) : null);
  return {
    titulo: verificacion ? T.frenada.tituloVerificacion : T.frenada.tituloOtro,
    texto: T.frenada.texto + (version ? T.frenada.version(version) : '') + (verificacion ? T.frenada.verificacion : '') + T.frenada.cierre,
  };
}

// Whether the business's rescue accounts are in use: some device has protection active.
export const cuentasEnUso = (equipos: readonly Equipo[]) => equipos.some((e) => e.protegidoAnteReset);
// Whether a device's note depends on the rescue accounts being in use (it supports the protection
// and lacks it).
export const notaSegunCuentas = (e: Equipo) => e.puedeProteger && !e.protegidoAnteReset;

// Whether one of the six warning notes applies (the first six checks of `notaDe`, same order):
// what "Necesitan atención" counts, without building the note's texts.
export const tieneAviso = (e: Equipo) =>
  !e.liberado && (e.faltaExencionDeAhorro || !!e.segundoPlanoFrenado || e.desbloqueoOemActivo || e.muroFallo || e.actualizacionFrenada !== null || e.politica?.estado === 'fallo');

export function notaDe(e: Equipo, cuentasDeRescateEnUso: boolean): Nota | null {
  if (e.liberado) return null;
  const n = T.notas;
  const aviso = (clave: string, t: { texto: string; ayuda: string }): Nota => ({ clave, ...t, tono: 'aviso' });
  if (e.faltaExencionDeAhorro) return aviso('ahorro', n.ahorro);
  if (e.segundoPlanoFrenado) return aviso('segundo-plano', n.segundoPlano);
  if (e.desbloqueoOemActivo) return aviso('oem', n.oem);
  if (e.muroFallo) return aviso('muro-fallo', n.muroFallo);
  const frenada = textoDeFrenada(e);
  if (frenada) return aviso('frenada', { texto: n.frenada.texto, ayuda: `${frenada.titulo}. ${frenada.texto}` });
  if (e.politica?.estado === 'fallo') return aviso('politica', n.politica);
  if (e.intentosBloqueadosHoy > 0)
    return { clave: 'intentos', texto: n.intentos.texto(e.intentosBloqueadosHoy), ayuda: n.intentos.ayuda, tono: 'ambar' };
  const gris = (clave: string, t: { texto: string; ayuda: string }): Nota => ({ clave, ...t, tono: 'gris' });
  if (e.muroEnCamino) return gris('muro-en-camino', n.muroEnCamino);
  if (cuentasDeRescateEnUso && notaSegunCuentas(e)) return gris('sin-proteccion', n.sinProteccion);
  if (e.empleado && e.accesoUso === false && e.consentimientos?.usoApps === true) return gris('sin-uso', n.sinUso);
  if (e.empleado && e.avisoConfirmado === false) return gris('aviso-privacidad', n.avisoPrivacidad);
  return null;
}

// ---- Filters, search and counts ----

export const normalizarBusqueda = (q: string) => sinAcentos(q.trim());

export function coincide(e: Equipo, consulta: string): boolean {
  return consulta === '' || buscableDe(e).includes(consulta);
}

export interface Seleccion {
  grupoId: string | null;
  empleadoId: string | null;
  filtro: Filtro;
  busqueda: string;
}

export interface Vista {
  // The devices of the chosen group and person (before filter and search).
  delAlcance: readonly Equipo[];
  filtros: { filtro: Filtro; cuenta: number }[];
  // The filter actually applied (a chosen one that disappeared falls back to "Todos").
  filtro: Filtro;
  visibles: Equipo[];
  // Released devices matching the search while another filter is shown (for the empty state).
  deBajaQueCoinciden: number;
  // The persons with devices in the chosen group, sorted by name: gathered only when asked for,
  // as a big business has thousands and the select fills its options only when opened.
  variasPersonas: boolean;
  personas: () => Referencia[];
  empleadoId: string | null;
  // Whether rescue accounts are in use, which the rows' notes depend on (worked out per drawn row).
  cuentasEnUso: boolean;
  // The devices the applied tab's universe has in the chosen group and person, before the tab
  // and the search narrow it: the released ones under "De baja", the managed ones otherwise.
  total: number;
}

// Notes are worked out once per device object; objects are reused while the device is unchanged.
const notasGuardadas = new WeakMap<Equipo, { enUso: boolean; nota: Nota | null }>();
export function notaGuardada(e: Equipo, enUso: boolean): Nota | null {
  const g = notasGuardadas.get(e);
  if (g && g.enUso === enUso) return g.nota;
  const nota = notaDe(e, enUso);
  notasGuardadas.set(e, { enUso, nota });
  return nota;
}

// The filters a device belongs to, as bits in the order of FILTROS, once per device object.
// "Necesitan atención" looks only at the warning notes, which come before any note that depends
// on the rescue accounts being in use, so the set does not depend on it.
const BIT = Object.fromEntries(FILTROS.map((f, i) => [f, 1 << i])) as Record<Filtro, number>;
const filtrosGuardados = new WeakMap<Equipo, number>();
function filtrosDe(e: Equipo): number {
  let b = filtrosGuardados.get(e);
  if (b === undefined) {
    if (e.liberado) b = BIT.liberados;
    else {
      b = BIT.todos | BIT[e.estado];
      if (e.liberacionFallo || tieneAviso(e)) b |= BIT.atencion;
      if (e.actualizacionFrenada !== null) b |= BIT['agente-frenado'];
      if (e.empleado === null) b |= BIT['sin-asignar'];
    }
    filtrosGuardados.set(e, b);
  }
  return b;
}

const orden = new Intl.Collator('es');

function personasPorId(equipos: readonly Equipo[]): Map<string, Referencia> {
  const porId = new Map<string, Referencia>();
  for (const e of equipos) if (e.empleado && !porId.has(e.empleado.id)) porId.set(e.empleado.id, e.empleado);
  return porId;
}

const ordenarPersonas = (porId: Map<string, Referencia>) => [...porId.values()].sort((a, b) => orden.compare(a.nombre, b.nombre));

export function vistaDe(equipos: readonly Equipo[], s: Seleccion): Vista {
  const enUso = cuentasEnUso(equipos);
  const delGrupo = s.grupoId ? equipos.filter((e) => e.grupo?.id === s.grupoId) : equipos;
  // A chosen person who is no longer in the group's set clears itself.
  const empleadoId = s.empleadoId && delGrupo.some((e) => e.empleado?.id === s.empleadoId) ? s.empleadoId : null;
  const primera = delGrupo.find((e) => e.empleado)?.empleado?.id;
  const variasPersonas = primera !== undefined && delGrupo.some((e) => e.empleado !== null && e.empleado.id !== primera);
  const delAlcance = empleadoId ? delGrupo.filter((e) => e.empleado?.id === empleadoId) : delGrupo;
  const consulta = normalizarBusqueda(s.busqueda);
  const cuentas = FILTROS.map(() => 0);
  let presentes = 0;
  let deBaja = 0;
  // The devices of the chosen filter, gathered in the same pass; should it have disappeared, a
  // second pass gathers those of "Todos".
  const elegido = BIT[s.filtro] ?? 0;
  const delElegido: Equipo[] = [];
  const buscados: boolean[] = [];
  for (const e of delAlcance) {
    const b = filtrosDe(e);
    presentes |= b;
    if (b & BIT.liberados) deBaja++;
    const busca = coincide(e, consulta);
    buscados.push(busca);
    if (!busca) continue;
    for (let i = 0; i < FILTROS.length; i++) if (b & (1 << i)) cuentas[i]!++;
    if (b & elegido) delElegido.push(e);
  }
  const mostrados = FILTROS.filter((f) => !CONDICIONALES.includes(f) || presentes & BIT[f]);
  const filtro = mostrados.includes(s.filtro) ? s.filtro : 'todos';
  const visibles = filtro === s.filtro ? delElegido : delAlcance.filter((e, i) => buscados[i] && filtrosDe(e) & BIT.todos);
  let ordenadas: Referencia[] | null = null;
  return {
    delAlcance,
    filtros: mostrados.map((f) => ({ filtro: f, cuenta: cuentas[FILTROS.indexOf(f)]! })),
    filtro,
    visibles,
    deBajaQueCoinciden: consulta && filtro !== 'liberados' ? cuentas[FILTROS.indexOf('liberados')]! : 0,
    variasPersonas,
    personas: () => (ordenadas ??= ordenarPersonas(personasPorId(delGrupo))),
    empleadoId,
    cuentasEnUso: enUso,
    total: filtro === 'liberados' ? deBaja : delAlcance.length - deBaja,
  };
}

// The first `cuantas` rows of the view `vistaDe` would give for `s`, reading the reply only as
// far as they need, so a big business's first screenful is drawn before its whole list is worked
// out. Null when fewer rows came up (the reading then got to the end, and the whole view costs
// no more). They are exactly the view's first rows: a device shown has the chosen filter, so the
// filter is offered, and belongs to the chosen person, so the person is in the group's set.
export function primerasFilas(lectura: LecturaDeEquipos, s: Seleccion, cuantas: number): Equipo[] | null {
  const consulta = normalizarBusqueda(s.busqueda);
  const elegido = BIT[s.filtro] ?? 0;
  const filas: Equipo[] = [];
  for (let k = 0, e = lectura.en(0); e; e = lectura.en(++k)) {
    if ((s.grupoId && e.grupo?.id !== s.grupoId) || (s.empleadoId && e.empleado?.id !== s.empleadoId)) continue;
    if (!(filtrosDe(e) & elegido) || !coincide(e, consulta)) continue;
    filas.push(e);
    if (filas.length === cuantas) return filas;
  }
  return null;
}

// The tabs while the counts are not worked out yet (first load, or a first screenful drawn ahead
// of the rest): those always offered, and the chosen one; no counts.
export function filtrosSinCuentas(elegido: Filtro): { filtro: Filtro; cuenta: null }[] {
  return FILTROS.filter((f) => !CONDICIONALES.includes(f) || f === elegido).map((filtro) => ({ filtro, cuenta: null }));
}

// ---- Header line ----

export interface EstadoCarga {
  cargando: boolean;
  conServidor: boolean;
}

export function lineaDeCabecera(todos: readonly Equipo[], v: Pick<Vista, 'delAlcance'>, s: Pick<Seleccion, 'grupoId'> & { empleadoId: string | null }, c: EstadoCarga): string {
  if (c.cargando) return T.cabecera.cargando;
  if (!c.conServidor && todos.length === 0) return T.cabecera.sinLista;
  let a = 0;
  let b = 0;
  let c2 = 0;
  for (const e of v.delAlcance) {
    if (e.liberado) continue;
    if (e.estado === 'activo') a++;
    else if (e.estado === 'restringido') b++;
    else c2++;
  }
  if (a + b + c2 === 0) {
    if (todos.length > 0 && s.empleadoId) return T.cabecera.ningunoDePersona;
    if (todos.length > 0 && s.grupoId) return T.cabecera.ningunoDeGrupo;
    if (v.delAlcance.length > 0) return T.cabecera.ningunoAdministrado;
    return T.cabecera.ningunoRegistrado;
  }
  return T.cabecera.resumen(a + b + c2, a, b, c2);
}

// ---- Empty states ----

export type Vacio =
  | { tipo: 'sin-servidor' }
  | { tipo: 'bienvenida' }
  | { tipo: 'grupo' }
  | { tipo: 'busqueda'; consulta: string; deBaja: number }
  | { tipo: 'filtro'; filtro: Filtro };

export function vacioDe(todos: readonly Equipo[], v: Vista, s: Seleccion, c: EstadoCarga & { cargoAlgunaVez: boolean }): Vacio | null {
  if (v.visibles.length > 0) return null;
  if (!c.conServidor && todos.length === 0) return { tipo: 'sin-servidor' };
  if (todos.length === 0) return c.cargoAlgunaVez ? { tipo: 'bienvenida' } : null;
  if (s.grupoId && v.delAlcance.length === 0) return { tipo: 'grupo' };
  if (normalizarBusqueda(s.busqueda)) return { tipo: 'busqueda', consulta: s.busqueda.trim(), deBaja: v.deBajaQueCoinciden };
  return { tipo: 'filtro', filtro: v.filtro };
}

// ---- Agent-blocked band ----

export function bandaDeAgente(equipos: readonly Equipo[]): { titulo: string; texto: string; boton: string } | null {
  const frenados = equipos.filter((e) => !e.liberado && e.actualizacionFrenada);
  if (frenados.length === 0) return null;
  const n = frenados.length;
  const todasVerificacion = frenados.every((e) => e.actualizacionFrenada!.motivo === 'VERIFICACION');
  return { titulo: T.banda.titulo(n, todasVerificacion), texto: T.banda.texto(n), boton: T.banda.boton(n) };
}

// ---- Row actions ----

export type Permiso = string;
export interface Contexto {
  permisos: ReadonlySet<Permiso>;
  conServidor: boolean;
  puedeBloquear: boolean;
  ahora: number;
}

export type AccionMenu = 'ver' | 'contacto' | 'rescate' | 'aviso' | 'consentimientos' | 'retirar' | 'borrar' | 'desvincular';

export interface EntradaMenu {
  accion: AccionMenu;
  texto: string;
}

export function menuDe(e: Equipo, ctx: Pick<Contexto, 'permisos'>): EntradaMenu[] {
  const p = ctx.permisos;
  const m = T.menu;
  const entradas: EntradaMenu[] = [{ accion: 'ver', texto: m.ver }];
  const vivo = !e.liberado && !e.liberacionEnCamino;
  if (vivo && p.has('equipos.ordenes')) entradas.push({ accion: 'contacto', texto: m.contacto });
  if (!e.liberado && e.puedeProteger && (e.muroFallo || e.muroEnCamino || !e.protegidoAnteReset) && p.has('equipos.ordenes'))
    entradas.push({ accion: 'rescate', texto: e.muroFallo ? m.rescateReintento : m.rescate });
  if (!e.liberado && p.has('equipos.ordenes')) entradas.push({ accion: 'aviso', texto: m.aviso });
  if (e.empleado && p.has('empleados.ver')) entradas.push({ accion: 'consentimientos', texto: m.consentimientos });
  if (!e.liberado && e.empleado && !e.retiroEnCamino && p.has('equipos.liberar'))
    entradas.push({ accion: 'retirar', texto: e.retiroFallo ? m.retirarReintento : m.retirar });
  if (!e.liberado && p.has('equipos.liberar')) entradas.push({ accion: 'borrar', texto: e.liberacionFallo ? m.borrarReintento : m.borrar });
  if (!e.liberado && (e.estado === 'sin-senal' || e.liberacionEnCamino || e.liberacionFallo) && p.has('equipos.liberar'))
    entradas.push({ accion: 'desvincular', texto: m.desvincular });
  return entradas;
}

export interface BotonesDeFila {
  // Instead of the buttons: released or erase pending.
  leyenda: string | null;
  localizar: { visible: boolean; habilitado: boolean; ayuda: string | null };
  bloqueo: { visible: boolean; bloquear: boolean; habilitado: boolean };
}

export function botonesDe(e: Equipo, ctx: Contexto): BotonesDeFila {
  const leyenda = e.liberado ? T.fila.yaNoSeAdministra : e.liberacionEnCamino ? T.fila.esperando : null;
  const bloquear = e.estadoDeseado !== 'restringido';
  const u = ubicabilidad(e, ctx.ahora);
  return {
    leyenda,
    localizar: {
      visible: !leyenda && ctx.permisos.has('equipos.ubicar'),
      habilitado: ctx.conServidor,
      ayuda: !u.autorizado ? T.fila.localizarSinConsentimiento : null,
    },
    bloqueo: {
      visible: !leyenda && ctx.permisos.has('equipos.ordenes'),
      bloquear,
      habilitado: ctx.conServidor && (!bloquear || ctx.puedeBloquear),
    },
  };
}

// ---- The optimistic lock state ----

// After a lock or unlock order went out, the row shows the new state at once; a list reply that
// was asked before the order must not put the old state back. Each change remembers the sequence
// number of the first list load that can already know about it.
export interface Promesa {
  desde: number;
  estadoDeseado: Equipo['estadoDeseado'];
}

export function conPromesa(e: Equipo, p: Promesa): Equipo {
  const estado = e.estado === 'sin-senal' ? 'sin-senal' : p.estadoDeseado;
  if (e.estadoDeseado === p.estadoDeseado && e.estado === estado && e.enTransito === (p.estadoDeseado !== e.estadoReportado)) return e;
  return conCambios(e, { estadoDeseado: p.estadoDeseado, estado, enTransito: p.estadoDeseado !== e.estadoReportado });
}

// Applies the promises still ahead of the load numbered `seq`; returns the list and the promises left.
export function aplicarPromesas(equipos: Equipo[], promesas: ReadonlyMap<string, Promesa>, seq: number): { equipos: Equipo[]; quedan: Map<string, Promesa> } {
  const quedan = new Map<string, Promesa>();
  for (const [id, p] of promesas) if (seq < p.desde) quedan.set(id, p);
  if (quedan.size === 0) return { equipos, quedan };
  return { equipos: equipos.map((e) => (quedan.has(e.id) ? conPromesa(e, quedan.get(e.id)!) : e)), quedan };
}

// Erase and retire confirmations: typed text compared without case, accents or outer blanks.
export function confirmacionDeBorrado(e: Pick<Equipo, 'nombre' | 'nombrePropio' | 'serial'>): { pedido: string; rotulo: 'nombre' | 'serie' } {
  if (!e.nombrePropio && e.serial && e.serial.length >= 4) return { pedido: e.serial.slice(-6), rotulo: 'serie' };
  return { pedido: e.nombre, rotulo: 'nombre' };
}

export const confirmacionValida = (escrito: string, pedido: string) => sinAcentos(escrito.trim()) === sinAcentos(pedido.trim()) && pedido.trim() !== '';

export const iniciales = (nombre: string) =>
  nombre
    .split(/[\s._-]+/)
    .filter(Boolean)
    .slice(0, 2)
    .map((p) => p[0]!.toUpperCase())
    .join('') || '?';
