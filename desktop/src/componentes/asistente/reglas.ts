// The enrollment assistant's rules, apart from how they are drawn: reading what the core says
// about the phones, which phone is offered, what blocks it, the guide's checks, start step and
// automatic advance, and the problems found just before the run.
import { DETECCION, GUIA, IMPEDIMENTOS, REVISION, TELEFONO_SIN_CONECTAR } from './textos';
import { items, objeto, textoO } from '../../cliente/leer';
import { esListo, type EstadoGuia, type Registro, type RevisionPrevia, type TelefonoCable } from '../../modelo/telefonos';

// --- What the core says -------------------------------------------------------------------

// The phone the guide follows before any phone is visible on the cable.
export function telefonoSinConectar(fabricante: string): TelefonoCable {
  return {
    serial: '',
    estado: '',
    fabricante,
    modelo: '',
    versionAndroid: '',
    situacion: 'sin-conectar',
    problema: TELEFONO_SIN_CONECTAR.problema,
    queHacer: TELEFONO_SIN_CONECTAR.queHacer,
    yaConfigurado: false,
    otroAdministrador: '',
    duplicado: false,
    bateria: null,
    versionAgente: null,
    versionAgenteIncluida: null,
  };
}

// --- Which phone is offered -----------------------------------------------------------------

export type Modo = 'nuevo' | 'retomar';

export function candidato(
  telefonos: readonly TelefonoCable[],
  descartados: ReadonlySet<string>,
  registros: ReadonlyMap<string, Registro>,
): TelefonoCable | null {
  return (
    telefonos.find(
      (t) => !descartados.has(t.serial) && (!t.yaConfigurado || registros.get(t.serial)?.estado === 'sin-registro'),
    ) ?? null
  );
}

export const modoDe = (t: TelefonoCable): Modo => (t.yaConfigurado ? 'retomar' : 'nuevo');

// Dismissals last only while the phone stays on the cable.
export function descartadosVigentes(descartados: ReadonlySet<string>, telefonos: readonly TelefonoCable[]): Set<string> {
  const presentes = new Set(telefonos.map((t) => t.serial));
  return new Set([...descartados].filter((s) => presentes.has(s)));
}

export interface CondicionesDeApertura {
  enPrograma: boolean;
  puedeDarDeAlta: boolean; // `equipos.alta`
  pantalla: string;
  bloqueoAbierto: boolean; // the lock dialog or its failure
  sinTelefonoAbierto: boolean;
  candidato: TelefonoCable | null;
  serialPendiente: string | null; // phone of the saved half-done guide
}

export function abreSola(c: CondicionesDeApertura): boolean {
  return (
    c.enPrograma &&
    c.puedeDarDeAlta &&
    c.pantalla === 'tablero' &&
    !c.bloqueoAbierto &&
    !c.sinTelefonoAbierto &&
    c.candidato !== null &&
    c.candidato.serial !== (c.serialPendiente ?? null)
  );
}

// A device of the fleet list, as far as this screen reads it.
export interface EquipoDeLaLista {
  id: string;
  serial: string;
  etiqueta: string;
  model: string;
  liberado: boolean;
}

export function leerEquipos(v: unknown): EquipoDeLaLista[] {
  const equipos: EquipoDeLaLista[] = [];
  for (const x of items(v)) {
    const o = objeto(x);
    const id = textoO(o?.id);
    if (!o || !id) continue;
    equipos.push({ id, serial: textoO(o.serial), etiqueta: textoO(o.etiqueta), model: textoO(o.model), liberado: !!o.releasedAt });
  }
  return equipos;
}

const serialComparable = (s: string) => s.trim().toLowerCase();

export function equipoQueReemplaza(equipos: readonly EquipoDeLaLista[], serial: string): EquipoDeLaLista | null {
  const buscado = serialComparable(serial);
  if (!buscado) return null;
  return equipos.find((e) => !e.liberado && serialComparable(e.serial) === buscado) ?? null;
}

export function debeElegirEquipo(reemplazado: EquipoDeLaLista | null, registro: Registro | undefined): boolean {
  return !reemplazado && registro?.motivo === 'equipo_ya_registrado';
}

// The devices the operator may pick from: not released, by name.
export function equiposElegibles(equipos: readonly EquipoDeLaLista[]): EquipoDeLaLista[] {
  return equipos.filter((e) => !e.liberado).sort((a, b) => a.etiqueta.localeCompare(b.etiqueta, 'es'));
}

export function nombreDeEquipo(e: EquipoDeLaLista): string {
  return [e.etiqueta, e.model, e.serial ? DETECCION.elegirEquipo.serie(e.serial) : ''].filter(Boolean).join(' · ');
}

// --- The detection dialog ---------------------------------------------------------------------

export interface Bloqueo {
  titulo: string;
  texto: string;
  // A phone that is only not yet prepared may still start the guide.
  guiable: boolean;
}

export function bloqueoDe(t: TelefonoCable, modo: Modo): Bloqueo | null {
  if (t.duplicado) return { ...DETECCION.duplicado, guiable: false };
  if (!esListo(t)) {
    const guiable = !t.yaConfigurado && !t.otroAdministrador && t.situacion !== 'serial-invalido';
    return { titulo: t.problema || DETECCION.noListo.titulo, texto: t.queHacer || DETECCION.noListo.texto, guiable };
  }
  if (t.yaConfigurado && modo !== 'retomar') return { ...DETECCION.yaConfigurado, guiable: false };
  if (t.otroAdministrador) return { ...DETECCION.otroAdministrador, guiable: false };
  return null;
}

// The maker is asked when the phone cannot say it yet.
export const pideMarca = (t: TelefonoCable) => t.fabricante.trim() === '';

export const BATERIA_MINIMA = 15;
export const bateriaBaja = (b: number | null) => b !== null && b < BATERIA_MINIMA;

export interface EstadoDelInicio {
  modo: Modo;
  telefono: TelefonoCable;
  etiqueta: string;
  marcaPedida: boolean;
  marcaElegida: boolean;
  errorDelFormulario: string | null;
  impedimento: string | null;
  eligeEquipo: boolean;
  equipoElegido: boolean;
  reemplaza: boolean;
}

export function textoDelBoton(e: Pick<EstadoDelInicio, 'modo' | 'telefono' | 'eligeEquipo' | 'reemplaza'>): string {
  if (e.eligeEquipo || e.reemplaza) return DETECCION.volverAConfigurar;
  if (e.modo === 'retomar') return DETECCION.retomarAlta;
  if (!esListo(e.telefono)) return DETECCION.verComoPreparar;
  return DETECCION.comenzar;
}

// What still keeps the start button off, first thing first; null when it may start.
export function faltaParaEmpezar(e: EstadoDelInicio): string | null {
  if (e.eligeEquipo && !e.equipoElegido) return DETECCION.elegirEquipo.falta;
  if (e.errorDelFormulario) return e.errorDelFormulario;
  if (!e.etiqueta.trim()) return DETECCION.faltaEtiqueta;
  if (e.marcaPedida && !e.marcaElegida) return DETECCION.faltaMarca;
  if (e.impedimento) return e.impedimento;
  return null;
}

// --- Business impediments -----------------------------------------------------------------------

export interface NegocioParaAltas {
  verificacion?: string | null;
  verificacionMotivo?: string | null;
  correoVerificado?: boolean | null;
  estado?: string | null;
  puedeDarDeAlta?: boolean | null;
}

export function impedimentoDe(n: NegocioParaAltas | null | undefined, puedeVerificarCorreo: boolean): string | null {
  if (!n) return null;
  const verificacion = n.verificacion === 'VERIFICADA' || n.verificacion === 'RECHAZADA' ? n.verificacion : 'PENDIENTE';
  if (verificacion === 'PENDIENTE') return IMPEDIMENTOS.pendiente;
  if (verificacion === 'RECHAZADA') {
    const motivo = (n.verificacionMotivo ?? '').trim().replace(/[.\s]+$/u, '');
    return IMPEDIMENTOS.rechazada + (motivo ? `: ${motivo}.` : '.') + IMPEDIMENTOS.rechazadaFin;
  }
  if (n.correoVerificado !== true) return puedeVerificarCorreo ? IMPEDIMENTOS.correoConPermiso : IMPEDIMENTOS.correoSinPermiso;
  if (n.estado === 'SUSPENDIDO') return IMPEDIMENTOS.suspendida;
  if (n.puedeDarDeAlta !== true) return IMPEDIMENTOS.sinAltas;
  return null;
}

// --- The guide ------------------------------------------------------------------------------------

export type Comprobacion = 'depuracion' | 'interruptores-extra' | 'modo-archivos' | 'autorizado' | 'sin-cuentas';

export interface PasoComprobable {
  inicial?: boolean;
  comprobacion?: Comprobacion | string | null;
}

export function cumple(p: PasoComprobable, e: EstadoGuia | null): boolean {
  if (!e) return false;
  if (p.inicial) return e.setupTerminado === true;
  switch (p.comprobacion) {
    case 'depuracion':
      return e.visible;
    case 'interruptores-extra':
      return e.visible && e.instalarViaUsb === true && e.depuracionSeguridad === true;
    case 'modo-archivos':
      return e.modoArchivos === true;
    case 'autorizado':
      return e.autorizado;
    case 'sin-cuentas':
      return e.autorizado && e.cuentas === 0;
    default:
      return false;
  }
}

// The first step whose check is not met; the last one when all are.
export function primerPasoPendiente(pasos: readonly PasoComprobable[], e: EstadoGuia | null): number {
  const i = pasos.findIndex((p) => !cumple(p, e));
  return i < 0 ? Math.max(0, pasos.length - 1) : i;
}

export const acotarPaso = (paso: number, total: number) =>
  Math.min(Math.max(0, Number.isInteger(paso) ? paso : 0), Math.max(0, total - 1));

// Where the automatic advance lands: past every following step already met, never past the last.
export function destinoDelAvance(pasos: readonly PasoComprobable[], desde: number, e: EstadoGuia | null): number {
  const ultimo = pasos.length - 1;
  let i = Math.min(desde + 1, ultimo);
  while (i < ultimo && cumple(pasos[i], e)) i++;
  return i;
}

// Whether a status reply should move the guide on by itself.
export function avanzaSolo(pasos: readonly PasoComprobable[], paso: number, cumplidoAlEntrar: boolean, e: EstadoGuia | null): boolean {
  return paso < pasos.length - 1 && !cumplidoAlEntrar && cumple(pasos[paso], e);
}

// The first step that is not part of the factory welcome.
export function primerPasoDeAjustes(pasos: readonly PasoComprobable[]): number {
  const i = pasos.findIndex((p) => !p.inicial);
  return i < 0 ? 0 : i;
}

export const pasosDeFabrica = (pasos: readonly PasoComprobable[]) => pasos.filter((p) => p.inicial).length;

// The phone "answers" once the status says it is authorised; before any status, when it is ready.
export function contesta(e: EstadoGuia | null, t: TelefonoCable): boolean {
  return e ? e.autorizado : esListo(t);
}

export function pieDelUltimoPaso(e: EstadoGuia | null, t: TelefonoCable): string {
  if (!contesta(e, t)) return (t.problema || GUIA.noContesta) + GUIA.noContestaFin;
  const cuentas = e?.cuentas ?? null;
  if (cuentas !== null && cuentas > 0) return cuentas === 1 ? GUIA.unaCuenta : GUIA.variasCuentas(cuentas);
  return cuentas === 0 ? GUIA.sinCuentas : GUIA.contesta;
}

// --- Before the run ---------------------------------------------------------------------------------

export interface Problema {
  clave: 'oem' | 'conexion' | 'bateria';
  titulo: string;
  queEs: string;
  arreglo: string;
  consecuencia: string;
  arreglable: boolean; // can be fixed later, remotely
}

export function problemasAntesDelAlta(r: RevisionPrevia, conectado: boolean): Problema[] {
  const problemas: Problema[] = [];
  if (r.oemDesbloqueado) problemas.push({ clave: 'oem', ...REVISION.oem, arreglable: false });
  if (!conectado) problemas.push({ clave: 'conexion', ...REVISION.conexion, arreglable: true });
  if (bateriaBaja(r.bateria)) {
    problemas.push({ clave: 'bateria', ...REVISION.bateria, titulo: REVISION.bateria.titulo(r.bateria!), arreglable: true });
  }
  return problemas;
}

export const tituloDeLaRevision = (n: number) => (n === 1 ? REVISION.tituloUno : REVISION.tituloVarios(n));

export const listos = (telefonos: readonly TelefonoCable[]) => telefonos.filter(esListo);
