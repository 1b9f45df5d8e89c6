// The managed phone as the whole "Flota" section sees it, built from the backend's device record,
// and the shared tables of orders, location reasons and results, order outcomes and log events.
import { booleano, lista, numero, objeto, texto, textos } from '../cliente/leer';

export type EstadoEquipo = 'activo' | 'restringido' | 'sin-senal';
export type EstadoOrdenado = 'activo' | 'restringido';

export interface Referencia {
  id: string;
  nombre: string;
}

export interface ActualizacionFrenada {
  versionCode: number | null;
  versionName: string | null;
  motivo: string;
  at: string | null;
}

export type EstadoPolitica = 'aplicada' | 'en-camino' | 'fallo' | 'sin-politica';

export interface PoliticaDelEquipo {
  huella: string | null;
  estado: EstadoPolitica;
  noAplicadas: string[];
}

export interface Consentimientos {
  administracion: boolean | null;
  usoApps: boolean | null;
  ubicacion: boolean | null;
  alojamientoFuera: boolean | null;
}

export interface Equipo {
  id: string;
  serial: string | null;
  imei: string | null;
  nombre: string;
  nombrePropio: boolean;
  modelo: string;
  fabricante: string | null;
  versionAndroid: string | null;
  estado: EstadoEquipo;
  estadoDeseado: EstadoOrdenado;
  estadoReportado: EstadoOrdenado;
  enTransito: boolean;
  ultimaSenal: string | null;
  esDeviceOwner: boolean;
  liberado: boolean;
  liberadoEl: string | null;
  fechaAlta: string | null;
  liberacionEnCamino: boolean;
  liberacionFallo: boolean;
  protegidoAnteReset: boolean;
  puedeProteger: boolean;
  desbloqueoOemActivo: boolean;
  muroEnCamino: boolean;
  muroFallo: boolean;
  segundoPlanoFrenado: boolean | null;
  faltaExencionDeAhorro: boolean;
  contactoMs: number | null;
  contactoEl: string | null;
  empleado: Referencia | null;
  grupo: Referencia | null;
  bateria: number | null;
  parcheSeguridad: string | null;
  almacenamiento: { libreMb: number | null; totalMb: number | null } | null;
  versionAgente: number | null;
  nombreVersionAgente: string | null;
  actualizacionFrenada: ActualizacionFrenada | null;
  enJornada: boolean | null;
  perdidoHasta: string | null;
  intentosBloqueadosHoy: number;
  politica: PoliticaDelEquipo | null;
  accesoUso: boolean | null;
  usoHasta: string | null;
  avisoConfirmado: boolean | null;
  retiroEnCamino: boolean;
  retiroFallo: boolean;
  borradoNoCumplido: boolean;
  consentimientos: Consentimientos | null;
}

export interface Orden {
  id: string;
  type: string;
}

export interface EntradaBitacora {
  commandId: string | null;
  event: string;
  createdAt: string | null;
  reason: string | null;
  statusAfter: string | null;
  actor: string | null;
  error: string | null;
}

export interface DetalleEquipo {
  equipo: Equipo;
  asignacion: { id: string; desde: string | null; avisoConfirmadoAt: string | null } | null;
  ubicacionDisponible: boolean;
  pendingCommands: Orden[];
  lastAudit: EntradaBitacora[];
}

// A phone that has not reported for longer than this counts as without signal.
export const HORAS_SIN_SENAL = 8;

type Crudo = Record<string, unknown>;

const si = (v: unknown): boolean => v === true;

function referencia(v: unknown): Referencia | null {
  const o = objeto(v);
  const id = o && texto(o.id);
  if (!o || !id) return null;
  return { id, nombre: texto(o.nombre) ?? '' };
}

// Lower case without accents: how searches and typed confirmations compare.
// Plain ASCII text (most serials, IMEIs and models) skips the decomposition.
const SOLO_ASCII = /^[\x00-\x7f]*$/;
export function sinAcentos(t: string): string {
  if (SOLO_ASCII.test(t)) return t.toLowerCase();
  return t.normalize('NFD').replace(/[\u0300-\u036f]/g, '').toLowerCase();
}

const ESTADOS_POLITICA: readonly EstadoPolitica[] = ['aplicada', 'en-camino', 'fallo', 'sin-politica'];

function politica(v: unknown): PoliticaDelEquipo | null {
  const o = objeto(v);
  if (!o) return null;
  const estado = o.estado as EstadoPolitica;
  if (!ESTADOS_POLITICA.includes(estado)) return null;
  const noAplicadas = textos(o.noAplicadas);
  return { huella: texto(o.huella), estado, noAplicadas };
}

function consentimientos(v: unknown): Consentimientos | null {
  const o = objeto(v);
  if (!o) return null;
  return {
    administracion: booleano(o.administracion),
    usoApps: booleano(o.usoApps),
    ubicacion: booleano(o.ubicacion),
    alojamientoFuera: booleano(o.alojamientoFuera),
  };
}

function frenada(v: unknown): ActualizacionFrenada | null {
  const o = objeto(v);
  if (!o) return null;
  return { versionCode: numero(o.versionCode), versionName: texto(o.versionName), motivo: texto(o.motivo) ?? '', at: texto(o.at) };
}

const ordenado = (v: unknown): EstadoOrdenado => (v === 'RESTRICTED' ? 'restringido' : 'activo');

export function sinSenal(ultimaSenal: string | null, stale: unknown, ahora: number): boolean {
  if (typeof stale === 'boolean') return stale;
  if (!ultimaSenal) return true;
  const t = Date.parse(ultimaSenal);
  return !Number.isFinite(t) || ahora - t > HORAS_SIN_SENAL * 3600_000;
}

const protegido = (c: Crudo) => si(c.frpActive);

// What the device list looks at for every device (filters, counts, search, header, the notes'
// warnings), read from the record at once.
type Ligero = Omit<Equipo, keyof Resto>;
// Fills `d` (a list device as it is built, or a plain record) field by field.
function llenarLigero(d: Ligero, c: Crudo, id: string, ahora: number): void {
  const serial = texto(c.serial);
  const propio = texto(c.nombre) ?? texto(c.etiqueta);
  const fabricante = texto(c.manufacturer);
  const modeloCrudo = texto(c.model);
  const estadoDeseado = ordenado(c.desiredState);
  const estadoReportado = ordenado(c.reportedState);
  const ultimaSenal = texto(c.lastSeenAt);
  const sano = booleano(c.segundoPlanoSano);
  d.id = id;
  d.serial = serial;
  d.imei = texto(c.imei);
  d.nombre = propio ?? serial ?? id.slice(-6);
  d.nombrePropio = propio !== null;
  d.modelo = fabricante && modeloCrudo ? `${fabricante} ${modeloCrudo}` : (fabricante ?? modeloCrudo ?? 'Equipo sin identificar');
  d.estado = sinSenal(ultimaSenal, c.stale, ahora) ? 'sin-senal' : estadoDeseado;
  d.estadoDeseado = estadoDeseado;
  d.estadoReportado = estadoReportado;
  d.enTransito = estadoDeseado !== estadoReportado;
  d.ultimaSenal = ultimaSenal;
  d.liberado = texto(c.releasedAt) !== null;
  d.liberacionFallo = si(c.borradoFallo ?? c.releaseFailed);
  d.protegidoAnteReset = protegido(c);
  d.desbloqueoOemActivo = si(c.oemUnlockAllowed);
  d.muroFallo = si(c.frpFallo);
  d.segundoPlanoFrenado = sano === null ? null : !sano;
  d.faltaExencionDeAhorro = c.exentoDeAhorro === false;
  d.empleado = referencia(c.empleado);
  d.grupo = referencia(c.grupo);
  d.actualizacionFrenada = frenada(c.actualizacionFrenada);
  d.politica = politica(c.politica);
}

// The rest of the record: what a drawn row, a dialog or the device page reads.
function resto(c: Crudo) {
  const almacen = objeto(c.almacenamiento);
  return {
    fabricante: texto(c.manufacturer),
    versionAndroid: texto(c.androidVersion),
    esDeviceOwner: si(c.isDeviceOwner),
    liberadoEl: texto(c.releasedAt),
    fechaAlta: texto(c.createdAt),
    liberacionEnCamino: si(c.borradoEnCamino ?? c.releasePending),
    puedeProteger: si(c.frpSupported),
    muroEnCamino: si(c.frpPendiente),
    contactoMs: numero(c.contactoMs),
    contactoEl: texto(c.contactoAt),
    bateria: numero(c.batteryPct),
    parcheSeguridad: texto(c.parcheSeguridad),
    almacenamiento: almacen ? { libreMb: numero(almacen.libreMb), totalMb: numero(almacen.totalMb) } : null,
    versionAgente: numero(c.agentVersion),
    nombreVersionAgente: texto(c.agentVersionName),
    enJornada: booleano(c.enJornada),
    perdidoHasta: texto(c.perdidoHasta),
    intentosBloqueadosHoy: numero(c.intentosBloqueadosHoy) ?? 0,
    accesoUso: booleano(c.accesoUso),
    usoHasta: texto(c.usoHasta),
    avisoConfirmado: booleano(c.avisoConfirmado),
    retiroEnCamino: si(c.retiroEnCamino),
    retiroFallo: si(c.retiroFallo),
    borradoNoCumplido: si(c.borradoNoCumplido),
    consentimientos: consentimientos(c.consentimientos),
  } satisfies Partial<Equipo>;
}
type Resto = ReturnType<typeof resto>;

// One element of `GET /api/devices` (or `device` of the detail). Null when it has no id.
export function equipoDesde(v: unknown, ahora: number = Date.now()): Equipo | null {
  const c = objeto(v);
  const id = c && texto(c.id);
  if (!c || !id) return null;
  const e = {} as Equipo;
  llenarLigero(e, c, id, ahora);
  return Object.assign(e, resto(c));
}

// A device of the list reply. A business may have thousands, and the list needs of all of them
// only the light part: the rest of the record is read from the reply the first time something
// asks for one of its fields (a drawn row, a dialog), once for the device. The record travels
// with copies made by `conCambios`, so a copy reads the same rest.
const CRUDO = Symbol('crudo');
interface Pendiente {
  c: Crudo;
  resto?: Resto;
}
class EquipoDeLaLista {
  [CRUDO]: Pendiente;
  constructor(c: Crudo, id: string, ahora: number) {
    this[CRUDO] = { c };
    llenarLigero(this as unknown as Ligero, c, id, ahora);
  }
}
for (const campo of Object.keys(resto({}))) {
  Object.defineProperty(EquipoDeLaLista.prototype, campo, {
    get(this: EquipoDeLaLista) {
      const p = this[CRUDO];
      return (p.resto ??= resto(p.c))[campo as keyof Resto];
    },
    // Setting a field makes it the object's own, as on a plain record.
    set(this: EquipoDeLaLista, valor: unknown) {
      Object.defineProperty(this, campo, { value: valor, writable: true, enumerable: true, configurable: true });
    },
    enumerable: true,
    configurable: true,
  });
}

// A device with some fields changed; a list device keeps reading its own record for the rest
// (a spread would copy only the light part).
export function conCambios(e: Equipo, cambios: Partial<Equipo>): Equipo {
  return Object.assign(Object.create(Object.getPrototypeOf(e)) as Equipo, e, cambios);
}

// Everything the list's search looks at, lower-cased and without accents; worked out once per
// device object, the first time a search needs it.
const buscables = new WeakMap<Equipo, string>();
export function buscableDe(e: Equipo): string {
  let b = buscables.get(e);
  if (b === undefined) {
    // Each part on its own: the accent-free pass is needed only by the parts that have accents.
    b = sinAcentos(e.nombre);
    for (const parte of [e.empleado?.nombre, e.grupo?.nombre, e.modelo, e.serial, e.imei]) if (parte) b += '\n' + sinAcentos(parte);
    buscables.set(e, b);
  }
  return b;
}

// Equal JSON values (the backend's records), without building texts.
export function mismoJson(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (typeof a !== 'object' || typeof b !== 'object' || a === null || b === null) return false;
  if (Array.isArray(a)) {
    if (!Array.isArray(b) || a.length !== b.length) return false;
    for (let i = 0; i < a.length; i++) if (!mismoJson(a[i], b[i])) return false;
    return true;
  }
  if (Array.isArray(b)) return false;
  const ka = Object.keys(a as object);
  if (ka.length !== Object.keys(b as object).length) return false;
  for (const k of ka) if (!mismoJson((a as Crudo)[k], (b as Crudo)[k])) return false;
  return true;
}

// The devices of a list reply: a bare list or an object with `devices`.
function registrosDe(v: unknown): unknown[] {
  return Array.isArray(v) ? v : lista(objeto(v)?.devices);
}

// Reads successive list replies, keeping the object of every device whose record did not
// change, so a refresh that changes nothing builds nothing and draws nothing again.
export class LectorDeEquipos {
  // The last reading read whole: its devices by id, and its list.
  previos = new Map<string, EquipoDeLaLista>();
  lista: Equipo[] = [];

  // Starts reading a reply: its devices are read as far as asked, and the reading counts as this
  // reader's last one only once it is read whole (`todos`).
  empezar(v: unknown, ahora: number = Date.now()): LecturaDeEquipos {
    return new LecturaDeEquipos(this, registrosDe(v), ahora);
  }

  leer(v: unknown, ahora: number = Date.now()): Equipo[] {
    return this.empezar(v, ahora).todos();
  }
}

export class LecturaDeEquipos {
  private i = 0;
  private readonly nuevos = new Map<string, EquipoDeLaLista>();
  private readonly equipos: Equipo[] = [];
  // Every device so far is the previous list's at the same place.
  private iguales = true;
  private final: Equipo[] | null = null;

  constructor(
    private readonly lector: LectorDeEquipos,
    private readonly registros: unknown[],
    private readonly ahora: number,
  ) {}

  // The k-th device of the reply (records without an id and repeated ids left out), reading as
  // far as needed; undefined past the last one.
  en(k: number): Equipo | undefined {
    while (this.equipos.length <= k && this.i < this.registros.length) this.uno(this.registros[this.i++]);
    return this.equipos[k];
  }

  // The whole list, the same array as the previous reading's when nothing changed.
  todos(): Equipo[] {
    if (this.final) return this.final;
    while (this.i < this.registros.length) this.uno(this.registros[this.i++]);
    const l = this.lector;
    l.previos = this.nuevos;
    if (!this.iguales || this.equipos.length !== l.lista.length) l.lista = this.equipos;
    return (this.final = l.lista);
  }

  private uno(crudo: unknown): void {
    const c = objeto(crudo);
    const id = c && texto(c.id);
    if (!c || !id || this.nuevos.has(id)) return;
    const ahora = this.ahora;
    let e = this.lector.previos.get(id);
    const previo = e as unknown as Equipo | undefined;
    // Without the backend's `stale`, the state also depends on the time: check it is the same.
    if (!e || !previo || !mismoJson(e[CRUDO].c, c) || (typeof c.stale !== 'boolean' && sinSenal(previo.ultimaSenal, c.stale, ahora) !== (previo.estado === 'sin-senal')))
      e = new EquipoDeLaLista(c, id, ahora);
    if ((e as unknown) !== this.lector.lista[this.equipos.length]) this.iguales = false;
    this.nuevos.set(id, e);
    this.equipos.push(e as unknown as Equipo);
  }
}

// Whether some device of a list reply has factory-reset protection active (what the rows' notes
// ask of the whole business), from the records alone (as `protegido` reads them): the first
// record of each id counts. It may look at every record, so it stays a plain loop.
export function algunoProtegido(v: unknown): boolean {
  const registros = registrosDe(v);
  for (let i = 0; i < registros.length; i++) {
    const c = registros[i] as Crudo | null;
    if (c === null || typeof c !== 'object' || c.frpActive !== true) continue;
    const id = texto(c.id);
    if (!id) continue;
    let primero = true;
    for (let j = 0; j < i && primero; j++) primero = texto(objeto(registros[j])?.id) !== id;
    if (primero) return true;
  }
  return false;
}

// The list reply: a bare list or an object with `devices`.
export function equiposDesde(v: unknown, ahora: number = Date.now()): Equipo[] {
  const lista = registrosDe(v);
  const vistos = new Set<string>();
  const equipos: Equipo[] = [];
  for (const crudo of lista) {
    const e = equipoDesde(crudo, ahora);
    if (!e || vistos.has(e.id)) continue;
    vistos.add(e.id);
    equipos.push(e);
  }
  return equipos;
}

// One device of the list reply, built alone (the device page and the location screen follow the
// refresh without building the whole business's list each time).
export function equipoDeLaLista(v: unknown, id: string, ahora: number = Date.now()): Equipo | null {
  const lista = registrosDe(v);
  const crudo = lista.find((c) => texto(objeto(c)?.id) === id);
  return crudo === undefined ? null : equipoDesde(crudo, ahora);
}

export function detalleDesde(v: unknown, ahora: number = Date.now()): DetalleEquipo | null {
  const c = objeto(v);
  const equipo = c && equipoDesde(c.device, ahora);
  if (!c || !equipo) return null;
  const asig = objeto(c.asignacion);
  const asigId = asig && texto(asig.id);
  const ordenes = lista(c.pendingCommands);
  const bitacora = lista(c.lastAudit);
  return {
    equipo,
    asignacion: asig && asigId ? { id: asigId, desde: texto(asig.desde), avisoConfirmadoAt: texto(asig.avisoConfirmadoAt) } : null,
    ubicacionDisponible: si(c.ubicacionDisponible),
    pendingCommands: ordenes.flatMap((o) => {
      const r = objeto(o);
      const id = r && texto(r.id);
      return r && id ? [{ id, type: texto(r.type) ?? '' }] : [];
    }),
    lastAudit: bitacora.flatMap((a) => {
      const r = objeto(a);
      if (!r) return [];
      return [
        {
          commandId: texto(r.commandId),
          event: texto(r.event) ?? '',
          createdAt: texto(r.createdAt),
          reason: texto(r.reason),
          statusAfter: texto(r.statusAfter),
          actor: texto(r.actor),
          error: texto(objeto(r.detail)?.error),
        },
      ];
    }),
  };
}

// ---- Orders ----

export type TipoOrden =
  | 'LOCK'
  | 'UNLOCK'
  | 'PING'
  | 'LOCATE'
  | 'BEEP'
  | 'BEEP_STOP'
  | 'FRP_SET'
  | 'AVISO'
  | 'RETIRAR'
  | 'BORRAR'
  | 'APP_POLICY';

export const ORDENES: Record<TipoOrden, { etiqueta: string; motivo: string }> = {
  LOCK: { etiqueta: 'Bloquear', motivo: 'bloquear desde la aplicación' },
  UNLOCK: { etiqueta: 'Desbloquear', motivo: 'desbloquear desde la aplicación' },
  PING: { etiqueta: 'Prueba de contacto', motivo: 'prueba de contacto desde la aplicación' },
  LOCATE: { etiqueta: 'Pedir la ubicación', motivo: '' },
  BEEP: { etiqueta: 'Hacer sonar', motivo: 'bipeo desde la aplicación' },
  BEEP_STOP: { etiqueta: 'Parar el sonido', motivo: 'parar el bipeo desde la aplicación' },
  FRP_SET: { etiqueta: 'Cuenta de rescate', motivo: 'muro de cuenta al dar de alta' },
  AVISO: { etiqueta: 'Aviso', motivo: 'aviso desde la empresa' },
  RETIRAR: { etiqueta: 'Retirar del empleado', motivo: 'retirar el equipo del empleado' },
  BORRAR: { etiqueta: 'Borrar el teléfono', motivo: 'borrar el teléfono desde la aplicación' },
  APP_POLICY: { etiqueta: 'Política de apps', motivo: '' },
};

export const OTRA_ORDEN = 'otra orden';

export function etiquetaDeOrden(tipo: string): string {
  return (ORDENES as Record<string, { etiqueta: string }>)[tipo]?.etiqueta ?? OTRA_ORDEN;
}

// The body of `POST /api/devices/<id>/commands` for an order sent with its standard reason.
export function cuerpoDeOrden(tipo: TipoOrden, extras: Record<string, unknown> = {}): Record<string, unknown> {
  const cuerpo: Record<string, unknown> = { type: tipo, reason: ORDENES[tipo].motivo };
  for (const [k, v] of Object.entries(extras)) if (v !== undefined) cuerpo[k] = v;
  return cuerpo;
}

// ---- Location reasons and results ----

export type MotivoUbicacion = 'ENTREGA_NO_CONFIRMADA' | 'EQUIPO_PERDIDO' | 'EMERGENCIA_EMPLEADO' | 'OTRO';

export const MOTIVOS_UBICACION: { codigo: MotivoUbicacion; etiqueta: string }[] = [
  { codigo: 'ENTREGA_NO_CONFIRMADA', etiqueta: 'Entrega no confirmada' },
  { codigo: 'EQUIPO_PERDIDO', etiqueta: 'Equipo perdido o robado' },
  { codigo: 'EMERGENCIA_EMPLEADO', etiqueta: 'Emergencia de seguridad del empleado' },
  { codigo: 'OTRO', etiqueta: 'Otro motivo' },
];

export function etiquetaDeMotivo(codigo: string | null | undefined): string | null {
  return MOTIVOS_UBICACION.find((m) => m.codigo === codigo)?.etiqueta ?? null;
}

export const RESULTADOS_PEDIDO: Record<string, string> = {
  EN_CAMINO: 'En camino',
  OBTENIDA: 'Se obtuvo la ubicación',
  SIN_FIX: 'El teléfono no logró ubicarse',
  FUERA_DE_JORNADA: 'Fuera del horario laboral: no se tomó',
  SIN_CONSENTIMIENTO: 'Sin el consentimiento de ubicación: no se tomó',
  FALLO: 'No se pudo completar',
};
export const PEDIDO_VENCIDO = 'Venció sin respuesta del teléfono';
export const MINUTOS_DE_UN_PEDIDO = 20;

export function etiquetaDeResultado(resultado: string | null, cuando: string | null, ahora: number = Date.now()): string {
  if (resultado === 'EN_CAMINO') {
    const t = cuando ? Date.parse(cuando) : NaN;
    if (Number.isFinite(t) && ahora - t > MINUTOS_DE_UN_PEDIDO * 60_000) return PEDIDO_VENCIDO;
  }
  return (resultado && RESULTADOS_PEDIDO[resultado]) || RESULTADOS_PEDIDO.FALLO;
}

export const MOTIVOS_DE_RESULTADO: Record<string, string> = {
  sin_fix: 'El teléfono recibió la orden pero no logró tomar una posición. Suele pasar bajo techo o sin señal; se puede volver a pedir.',
  fuera_de_jornada: 'El teléfono la rechazó porque, según su horario, está fuera de la jornada laboral.',
  sin_consentimiento: 'El teléfono la rechazó porque la persona no tiene dado el permiso de ubicación.',
  sin_aviso: 'El teléfono la rechazó porque la persona todavía no confirmó el aviso de privacidad en el teléfono.',
  no_es_dueno: 'El teléfono no la pudo cumplir porque Vantel ya no lo administra.',
  no_soportado: 'Este teléfono no puede cumplir esa orden.',
  sin_permiso: 'El teléfono no tiene el permiso de ubicación del sistema para Vantel. Se vuelve a dar con el alta por cable.',
};

// ---- Order outcome, from a fresh device detail ----

export type DesenlaceOrden =
  | { estado: 'en-camino' }
  | { estado: 'aplicada' | 'fallo' | 'vencida' | 'reemplazada'; motivo: string | null }
  // Neither pending nor in the recent log: the detail does not tell yet, so it is asked again.
  | { estado: 'sin-rastro' };

const FINALES: Record<string, 'aplicada' | 'fallo' | 'vencida' | 'reemplazada'> = {
  APPLIED: 'aplicada',
  FAILED: 'fallo',
  EXPIRED: 'vencida',
  SUPERSEDED: 'reemplazada',
};

export function desenlaceDeOrden(detalle: DetalleEquipo, ordenId: string): DesenlaceOrden {
  if (detalle.pendingCommands.some((o) => o.id === ordenId)) return { estado: 'en-camino' };
  const final = detalle.lastAudit.find((a) => a.commandId === ordenId && a.event in FINALES);
  if (!final) return { estado: 'sin-rastro' };
  return { estado: FINALES[final.event], motivo: (final.error && MOTIVOS_DE_RESULTADO[final.error]) || null };
}

// ---- Device log ----

export const EVENTOS_BITACORA: Record<string, string> = {
  COMMAND_CREATED: 'Se mandó una orden',
  AGENT_ACK: 'El teléfono recibió la orden',
  PULL_DELIVERED: 'El teléfono buscó sus órdenes',
  FCM_ACCEPTED: 'Se le avisó al teléfono',
  FCM_REJECTED: 'El aviso al teléfono no salió; la orden espera a que se conecte',
  APPLIED: 'El teléfono aplicó la orden',
  FAILED: 'El teléfono no pudo aplicar la orden',
  EXPIRED: 'La orden venció sin respuesta',
  SUPERSEDED: 'Una orden nueva reemplazó a la anterior',
  DEVICE_REGISTRADO: 'Se dio de alta por cable',
  REPROVISION: 'Se volvió a dar de alta por cable',
  BOLETO_EMITIDO: 'Se preparó el alta',
  DESVINCULADO: 'Se dio de baja sin el teléfono',
  TOKEN_REEMITIDO: 'Se renovó su credencial',
  UBICACION_PEDIDA: 'Se pidió la ubicación',
  UBICACION_VISTA: 'Se miró la última ubicación',
  UBICACION_FRECUENCIA_SUPERADA: 'Se pidió la ubicación más veces de lo habitual en el día',
  USO_DETALLE_VISTO: 'Se miró el detalle del uso',
  EQUIPO_DECLARADO_PERDIDO: 'Se declaró perdido',
  EQUIPO_PERDIDO_TERMINADO: 'Terminó el modo perdido',
  BORRADO_NO_CUMPLIDO: 'El teléfono no se pudo restablecer de fábrica',
  LOCK_OMITIDO_NEGOCIO: 'No se bloqueó: la empresa no tiene el servicio activo',
  SERIAL_NO_COINCIDE: 'El número de serie no coincidió al darlo de alta',
};
export const OTRO_MOVIMIENTO = 'Otro movimiento del sistema';

export function tituloDeEvento(evento: string): string {
  return EVENTOS_BITACORA[evento] ?? OTRO_MOVIMIENTO;
}

export function lineaDeDetalle(e: Pick<EntradaBitacora, 'reason' | 'actor'>): string {
  const partes: string[] = [];
  if (e.reason) partes.push(`Motivo: ${e.reason}`);
  if (e.actor?.startsWith('agent:')) partes.push('Lo informó el teléfono');
  return partes.join(' · ');
}

// ---- State chip ----

export interface Chip {
  texto: string;
  ayuda: string;
  tono: 'ok' | 'ambar' | 'apagado' | 'transito';
}

export const CHIPS: Record<EstadoEquipo, Chip> = {
  activo: { texto: 'Activo', ayuda: 'Activo. El teléfono funciona normalmente.', tono: 'ok' },
  restringido: {
    texto: 'Bloqueado',
    ayuda: 'Bloqueado por la empresa. Solo puede hacer llamadas de emergencia y llamar a los contactos de la empresa.',
    tono: 'ambar',
  },
  'sin-senal': {
    texto: 'Sin señal reciente',
    ayuda: 'Sin señal reciente. Hace horas que el teléfono no reporta: puede estar apagado o sin datos.',
    tono: 'apagado',
  },
};
const APLICANDO: Chip = {
  texto: 'Aplicando…',
  ayuda: 'La orden ya salió y el teléfono todavía no confirmó. Tarda unos segundos.',
  tono: 'transito',
};
const EN_ESPERA: Chip = {
  texto: 'Orden en espera',
  ayuda: 'La orden ya salió, pero el teléfono no la confirmó porque no tiene señal. Llega sola en cuanto vuelva a tenerla.',
  tono: 'transito',
};

export function chipDe(e: Pick<Equipo, 'estado' | 'enTransito'>): Chip {
  if (e.enTransito) return e.estado === 'sin-senal' ? EN_ESPERA : APLICANDO;
  return CHIPS[e.estado];
}

// ---- Askability of a position ----

export function estaPerdido(e: Pick<Equipo, 'perdidoHasta'>, ahora: number = Date.now(), terminadoAca = false): boolean {
  if (terminadoAca || !e.perdidoHasta) return false;
  const t = Date.parse(e.perdidoHasta);
  return Number.isFinite(t) && t > ahora;
}

export interface Ubicabilidad {
  perdido: boolean;
  autorizado: boolean;
  fueraDeHorario: boolean;
}

export function ubicabilidad(e: Equipo, ahora: number = Date.now(), terminadoAca = false): Ubicabilidad {
  const perdido = estaPerdido(e, ahora, terminadoAca);
  const autorizado = e.empleado ? e.consentimientos?.ubicacion === true : perdido;
  return { perdido, autorizado, fueraDeHorario: e.enJornada === false && !perdido };
}
