// The device page's rules: inventory values, the apps inventory, blocked attempts, the policy
// line and the log tab's pending orders.
import { campos, fecha, items, lista, numero, objeto, texto } from '../../../cliente/leer';
import { type DetalleEquipo, type Equipo, etiquetaDeOrden } from '../../../modelo/equipo';
import { TE } from './textos';


const decimal = (n: number) => n.toFixed(1).replace('.', ',');

// Megabytes to gigabytes: one decimal with a comma under 10 GB, whole numbers from 10 GB.
export function gigas(mb: number): string {
  const gb = mb / 1024;
  return gb < 10 ? decimal(Math.round(gb * 10) / 10) : String(Math.round(gb));
}

export function almacenamiento(e: Pick<Equipo, 'almacenamiento'>): string | null {
  const a = e.almacenamiento;
  if (!a || a.totalMb === null || a.totalMb <= 0 || a.libreMb === null) return null;
  return TE.inventario.almacenamientoValor(gigas(a.libreMb), gigas(a.totalMb));
}

export function segundosDeContacto(ms: number): number {
  return Math.max(1, Math.round(ms / 1000));
}

export function sistema(e: Pick<Equipo, 'versionAndroid' | 'parcheSeguridad'>): string | null {
  const partes = [e.versionAndroid ? `Android ${e.versionAndroid}` : null, e.parcheSeguridad ? `parche ${e.parcheSeguridad}` : null].filter(Boolean);
  return partes.length ? partes.join(' · ') : null;
}

export function versionDelAgente(e: Pick<Equipo, 'nombreVersionAgente' | 'versionAgente'>): string | null {
  if (e.nombreVersionAgente) return e.nombreVersionAgente;
  return e.versionAgente !== null ? TE.inventario.compilacion(e.versionAgente) : null;
}

// ---- Apps inventory ----

export type ListaApp = 'trabajo' | 'bloqueo' | 'permitida';
export interface App {
  paquete: string;
  nombre: string | null;
  version: string | null;
  lista: ListaApp;
  sistema: boolean;
  oculta: boolean;
}
export interface Inventario {
  apps: App[];
  otras: { total: number; sistema: number; ocultas: number; porCategoria: [string, number][] } | null;
  vistaAt: string | null;
}

const LISTAS: readonly ListaApp[] = ['trabajo', 'bloqueo', 'permitida'];
const num = (v: unknown) => numero(v) ?? 0;

export function nombreDeCategoria(c: string): string {
  const t = c.replace(/[_-]+/g, ' ').trim();
  if (!t) return TE.apps.sinCategoria;
  return t[0]!.toUpperCase() + t.slice(1).toLowerCase();
}

export function inventarioDesde(v: unknown): Inventario {
  const r = campos(v);
  const apps = lista(r.apps).flatMap((a): App[] => {
    const o = objeto(a);
    const paquete = o && texto(o.paquete);
    const enLista = o && LISTAS.find((l) => l === o.lista);
    if (!o || !paquete || !enLista) return [];
    return [{ paquete, nombre: texto(o.nombre), version: texto(o.version), lista: enLista, sistema: o.sistema === true, oculta: o.oculta === true }];
  });
  const o = objeto(r.otras);
  let otras: Inventario['otras'] = null;
  if (o) {
    const porCategoria = Object.entries(campos(o.porCategoria))
      .flatMap(([c, n]): [string, number][] => (numero(n) === null ? [] : [[nombreDeCategoria(c), numero(n)!]]))
      .sort((a, b) => b[1] - a[1] || a[0].localeCompare(b[0], 'es'));
    otras = { total: num(o.total), sistema: num(o.sistema), ocultas: num(o.ocultas), porCategoria };
  }
  return { apps, otras, vistaAt: fecha(r.vistaAt) };
}

export function gruposDeApps(inv: Inventario): { lista: ListaApp; titulo: string; apps: App[] }[] {
  return LISTAS.map((lista) => ({ lista, titulo: TE.apps.grupos[lista], apps: inv.apps.filter((a) => a.lista === lista) }))
    .filter((g) => g.apps.length > 0)
    .map((g) => ({ ...g, titulo: `${g.titulo} (${g.apps.length})` }));
}

export function lineaDeOtras(o: NonNullable<Inventario['otras']>): string {
  return `${o.sistema} de fábrica` + (o.ocultas > 0 ? ` y ${o.ocultas} ${o.ocultas === 1 ? 'oculta' : 'ocultas'} por la política` : '');
}

// ---- Blocked attempts ----

export interface Intento {
  paquete: string | null;
  nombre: string | null;
  tipo: 'INSTALAR' | 'ABRIR';
  ocurridoAt: string;
}

export function intentosDesde(v: unknown): Intento[] {
  return items(v).flatMap((a) => {
    const o = objeto(a);
    const ocurridoAt = o && fecha(o.ocurridoAt);
    if (!o || !ocurridoAt) return [];
    return [{ paquete: texto(o.paquete), nombre: texto(o.nombre), tipo: o.tipo === 'INSTALAR' ? 'INSTALAR' : 'ABRIR', ocurridoAt } as Intento];
  });
}

export const nombreDeIntento = (i: Intento) => i.nombre ?? i.paquete ?? TE.intentos.sinNombre;

// ---- Policy line ----

export function lineaDePolitica(e: Pick<Equipo, 'politica'>): string {
  const p = e.politica;
  const t = TE.politica;
  if (!p) return t.sinDato;
  switch (p.estado) {
    case 'aplicada':
      return t.aplicada + (p.noAplicadas.length === 0 ? '' : p.noAplicadas.length === 1 ? t.salvoUna : t.salvo(p.noAplicadas.length));
    case 'en-camino':
      return t.enCamino;
    case 'fallo':
      return t.fallo;
    default:
      return t.sinPolitica;
  }
}

// ---- Log tab ----

export function esperandoAlTelefono(d: Pick<DetalleEquipo, 'pendingCommands'>): string | null {
  if (d.pendingCommands.length === 0) return null;
  const etiquetas = [...new Set(d.pendingCommands.map((o) => etiquetaDeOrden(o.type)))];
  return `Esperando al teléfono: ${etiquetas.join(', ')}.`;
}

// A device that can be given to a person from its page.
export const asignable = (e: Equipo) => !e.liberado && !e.empleado && !e.retiroEnCamino && !e.liberacionEnCamino;

// The seven days the usage and attempts tabs look at, as YYYY-MM-DD, ending on the business's day.
export function semana(hoy: string): { desde: string; hasta: string } {
  const [a, m, d] = hoy.split('-').map(Number);
  const fin = new Date(Date.UTC(a!, m! - 1, d!));
  const inicio = new Date(fin.getTime() - 6 * 86_400_000);
  return { desde: inicio.toISOString().slice(0, 10), hasta: fin.toISOString().slice(0, 10) };
}
