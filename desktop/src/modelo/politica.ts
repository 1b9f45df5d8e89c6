// The app policy: reading it, the rules its three lists keep (exclusive, package names only, no
// protected package, 500 at most) and the texts that describe it.
import { campos, fecha, numero, texto, textos } from '../cliente/leer';

export type Lista = 'bloquear' | 'trabajo' | 'permitidas';

export interface EquiposPolitica {
  total: number;
  aplicada: number;
  enCamino: number;
  fallo: number;
}

export interface Politica {
  grupo: { id: string; nombre: string } | null;
  propia: boolean;
  bloquear: string[];
  bloquearCategorias: string[];
  trabajo: string[];
  permitidas: string[] | null;
  soloPreinstaladas: boolean;
  bloquearEn: 'JORNADA' | 'SIEMPRE';
  version: number | null;
  actualizadoPor: string | null;
  updatedAt: string | null;
  equipos: EquiposPolitica;
}

export const PROTEGIDOS = ['work.dolvar.vantel', 'com.google.android.gms', 'com.google.android.gsf', 'com.android.vending'];
export const LIMITE_LISTA = 500;
const PAQUETE = /^[a-z][A-Za-z0-9_]*(\.[A-Za-z0-9_]+)+$/;
export const esPaquete = (t: string) => PAQUETE.test(t);

export const TEXTOS_POLITICA = {
  nombresListas: { bloquear: 'bloqueo', trabajo: 'trabajo', permitidas: 'apps aprobadas' } as Record<Lista, string>,
  // How a search result says that adding it takes it out of another list.
  enOtraLista: { bloquear: 'la lista de bloqueo', trabajo: 'la lista de trabajo', permitidas: 'las aprobadas' } as Record<Lista, string>,
  muchas: (l: string) => `La lista de ${l} admite hasta 500 apps.`,
  noReconocidas: (l: string, nombres: string) => `En la lista de ${l} hay nombres de app que no se reconocen: ${nombres}.`,
  protegidas: (l: string, nombres: string) => `La lista de ${l} no puede llevar ${nombres}: son las que mantienen el teléfono administrado y actualizado.`,
  sinCategoria: 'Sin categoría',
  sinTelefonos: 'Todavía no hay teléfonos con esta política.',
  hoyBloquea: 'Hoy bloquea: ',
  todoElDia: ', todo el día.',
  enJornada: ', en el horario laboral.',
  nadaPreinstaladas: 'Ninguna app de las que ya traía el teléfono.',
  nada: 'Ninguna app bloqueada.',
  guardadaSinTelefonos: 'Guardada. Todavía no hay teléfonos a los que mandarla: la reciben los que entren a este grupo.',
  seMando: (n: number) => (n === 1 ? 'Se mandó a 1 teléfono' : `Se mandó a ${n} teléfonos`),
  seMandoCola: '. A cada persona le llega un aviso del cambio y el estado se ve arriba a medida que la aplican.',
};

// A count: a whole number, none when it is missing or below one.
const cuenta = (x: unknown) => Math.max(0, Math.floor(numero(x) ?? 0));

export function politicaNueva(grupo: Politica['grupo'] = null): Politica {
  return {
    grupo,
    propia: true,
    bloquear: [],
    bloquearCategorias: [],
    trabajo: [],
    permitidas: null,
    soloPreinstaladas: false,
    bloquearEn: 'JORNADA',
    version: null,
    actualizadoPor: null,
    updatedAt: null,
    equipos: { total: 0, aplicada: 0, enCamino: 0, fallo: 0 },
  };
}

export function leerPolitica(x: unknown): Politica | null {
  if (!x || typeof x !== 'object' || Array.isArray(x)) return null;
  const o = campos(x);
  const g = campos(o.grupo);
  const eq = campos(o.equipos);
  const solo = o.soloPreinstaladas === true;
  return {
    grupo: texto(g.id) ? { id: texto(g.id)!, nombre: texto(g.nombre) ?? '' } : null,
    propia: o.propia !== false,
    bloquear: textos(o.bloquear),
    bloquearCategorias: textos(o.bloquearCategorias),
    trabajo: textos(o.trabajo),
    permitidas: solo ? textos(o.permitidas) : null,
    soloPreinstaladas: solo,
    bloquearEn: o.bloquearEn === 'SIEMPRE' ? 'SIEMPRE' : 'JORNADA',
    version: numero(o.version),
    actualizadoPor: texto(o.actualizadoPor),
    updatedAt: fecha(o.updatedAt),
    equipos: { total: cuenta(eq.total), aplicada: cuenta(eq.aplicada), enCamino: cuenta(eq.enCamino), fallo: cuenta(eq.fallo) },
  };
}

const LISTAS: Lista[] = ['bloquear', 'trabajo', 'permitidas'];

export const listaDe = (p: Politica, l: Lista): string[] => (l === 'permitidas' ? p.permitidas ?? [] : p[l]);

// In which other list an app already is, so adding it here takes it out of there.
export function otraLista(p: Politica, l: Lista, paquete: string): Lista | null {
  return LISTAS.find((x) => x !== l && listaDe(p, x).includes(paquete)) ?? null;
}

// Adds an app to one list and takes it out of the other two.
export function agregarApp(p: Politica, l: Lista, paquete: string): Politica {
  const sin = (xs: string[]) => xs.filter((x) => x !== paquete);
  const r: Politica = { ...p, bloquear: sin(p.bloquear), trabajo: sin(p.trabajo), permitidas: p.permitidas === null ? null : sin(p.permitidas) };
  if (l === 'permitidas') r.permitidas = [...(r.permitidas ?? []), paquete];
  else r[l] = [...r[l], paquete];
  return r;
}

export function quitarApp(p: Politica, l: Lista, paquete: string): Politica {
  if (l === 'permitidas') return { ...p, permitidas: (p.permitidas ?? []).filter((x) => x !== paquete) };
  return { ...p, [l]: p[l].filter((x) => x !== paquete) };
}

// Switching to pre-installed mode starts the approved list; switching back clears it.
export function cambiarModo(p: Politica, soloPreinstaladas: boolean): Politica {
  return { ...p, soloPreinstaladas, permitidas: soloPreinstaladas ? p.permitidas ?? [] : null };
}

// The first problem that keeps the policy from being saved, or null.
export function validarPolitica(p: Politica): string | null {
  const t = TEXTOS_POLITICA;
  const listas = LISTAS.filter((l) => l !== 'permitidas' || p.soloPreinstaladas);
  for (const l of listas) if (listaDe(p, l).length > LIMITE_LISTA) return t.muchas(t.nombresListas[l]);
  for (const l of listas) {
    const malas = listaDe(p, l).filter((x) => !esPaquete(x));
    if (malas.length) return t.noReconocidas(t.nombresListas[l], malas.slice(0, 3).join(', '));
  }
  for (const l of listas) {
    const prot = listaDe(p, l).filter((x) => PROTEGIDOS.includes(x));
    if (prot.length) return t.protegidas(t.nombresListas[l], prot.join(', '));
  }
  return null;
}

// Whether a typed text can be offered as a package to add to a list.
export function paqueteOfrecible(p: Politica, l: Lista, escrito: string, resultados: string[]): boolean {
  const t = escrito.trim();
  return esPaquete(t) && !PROTEGIDOS.includes(t) && !listaDe(p, l).includes(t) && !resultados.includes(t);
}

const mismoConjunto = (a: string[], b: string[]) => a.length === b.length && [...a].sort().join('\n') === [...b].sort().join('\n');

export function mismaPolitica(a: Politica, b: Politica): boolean {
  return (
    a.propia === b.propia &&
    a.soloPreinstaladas === b.soloPreinstaladas &&
    a.bloquearEn === b.bloquearEn &&
    mismoConjunto(a.bloquear, b.bloquear) &&
    mismoConjunto(a.bloquearCategorias, b.bloquearCategorias) &&
    mismoConjunto(a.trabajo, b.trabajo) &&
    mismoConjunto(a.permitidas ?? [], b.permitidas ?? [])
  );
}

export function etiquetaCategoria(clave: string | null | undefined): string {
  const t = (clave ?? '').replace(/[_-]+/g, ' ').trim();
  if (!t || t.toLowerCase() === 'sin categoria') return TEXTOS_POLITICA.sinCategoria;
  return t[0].toUpperCase() + t.slice(1);
}

// "Hoy bloquea: Redes sociales, Juegos y 2 apps sueltas, en el horario laboral."
export function resumenBloqueo(p: Politica): string {
  const t = TEXTOS_POLITICA;
  const partes = p.bloquearCategorias.map(etiquetaCategoria);
  if (p.bloquear.length) partes.push(p.bloquear.length === 1 ? '1 app suelta' : `${p.bloquear.length} apps sueltas`);
  if (!partes.length) return t.hoyBloquea + (p.soloPreinstaladas ? t.nadaPreinstaladas : t.nada);
  const lista = partes.length === 1 ? partes[0] : `${partes.slice(0, -1).join(', ')} y ${partes[partes.length - 1]}`;
  return `${t.hoyBloquea}${lista}${p.bloquearEn === 'SIEMPRE' ? t.todoElDia : t.enJornada}`;
}

export function estadoEquipos(e: EquiposPolitica): string {
  if (e.total === 0) return TEXTOS_POLITICA.sinTelefonos;
  let linea = `Aplicada en ${e.aplicada} de ${e.total} ${e.total === 1 ? 'teléfono' : 'teléfonos'}`;
  if (e.enCamino) linea += `, ${e.enCamino} en camino`;
  if (e.fallo) linea += `, ${e.fallo} ${e.fallo === 1 ? 'no la pudo aplicar' : 'no la pudieron aplicar'}`;
  return `${linea}.`;
}

export function textoGuardada(emitidas: number): string {
  const t = TEXTOS_POLITICA;
  return emitidas > 0 ? t.seMando(emitidas) + t.seMandoCola : t.guardadaSinTelefonos;
}

// The body of PUT /api/politicas/…: `version` only when an own saved policy is being replaced.
export function cuerpoPolitica(p: Politica, reemplaza: number | null, idempotencia: string): Record<string, unknown> {
  const cuerpo: Record<string, unknown> = {
    bloquear: p.bloquear,
    bloquearCategorias: p.bloquearCategorias,
    trabajo: p.trabajo,
    permitidas: p.soloPreinstaladas ? p.permitidas ?? [] : null,
    soloPreinstaladas: p.soloPreinstaladas,
    bloquearEn: p.bloquearEn,
    idempotencia,
  };
  if (reemplaza !== null) cuerpo.version = reemplaza;
  return cuerpo;
}
