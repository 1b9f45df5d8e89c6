// The location screen's rules: positions and maps as the backend sends them, distances, the map
// cache, the lost-mode request status and the LOCATE request's state machine.
import { fecha, items, numero, objeto, texto, type Objeto } from '../../../cliente/leer';
import { alOlvidarLaSesion } from '../../../sesion/olvidos';
import { type DesenlaceOrden, type DetalleEquipo, MINUTOS_DE_UN_PEDIDO, MOTIVOS_UBICACION, desenlaceDeOrden } from '../../../modelo/equipo';


export interface Posicion {
  lat: number;
  lon: number;
  precisionM: number;
  tomadaEn: string;
}

export const PRECISION_SIN_DATO = 5000;

// `ubicacion` of `GET /api/devices/<id>/ubicacion`; null without numeric coordinates or time.
export function posicionDesde(v: unknown): Posicion | null {
  const u = objeto(objeto(v)?.ubicacion ?? null);
  if (!u) return null;
  const lat = numero(u.lat);
  const lon = numero(u.lon);
  const tomadaEn = fecha(u.tomadaEn);
  if (lat === null || lon === null || !tomadaEn) return null;
  return { lat, lon, precisionM: numero(u.precisionM) ?? PRECISION_SIN_DATO, tomadaEn };
}

// A position replaces the shown one only when it is newer.
export function masNueva(actual: Posicion | null, llegada: Posicion | null): Posicion | null {
  if (!llegada) return actual;
  if (!actual) return llegada;
  return Date.parse(llegada.tomadaEn) > Date.parse(actual.tomadaEn) ? llegada : actual;
}

export interface Plano {
  imagen: string | null;
  ancho: number;
  alto: number;
  zoom: number | null;
  radioPx: number;
  lat: number | null;
  lon: number | null;
  precisionM: number | null;
  tomadaEn: string | null;
}

// The image address is used only when it is an image `data:` address or on the backend's own
// origin (`origenPropio`, null when the page cannot reach it: inside the program images come as
// `data:` addresses); anything else (another host, a script address) is dropped and the
// schematic shows. A path alone counts as the backend's when the page is served by it.
export function imagenSegura(imagen: unknown, origenPropio: string | null, rutasValen = false): string | null {
  if (typeof imagen !== 'string') return null;
  if (/^data:image\/(png|jpeg|gif|webp);base64,[A-Za-z0-9+/=\s]+$/i.test(imagen)) return imagen;
  if (rutasValen && imagen.startsWith('/') && !imagen.startsWith('//') && !imagen.includes('\\')) return imagen;
  if (!origenPropio) return null;
  try {
    const u = new URL(imagen);
    if ((u.protocol === 'https:' || u.protocol === 'http:') && u.origin === origenPropio) return u.href;
  } catch {
    // Not an address at all.
  }
  return null;
}

export function planoDesde(v: unknown, origenPropio: string | null, rutasValen = false): Plano | null {
  const m = objeto(v);
  if (!m) return null;
  const ancho = numero(m.ancho);
  const alto = numero(m.alto);
  if (!ancho || ancho <= 0 || !alto || alto <= 0) return null;
  return {
    imagen: imagenSegura(m.imagen, origenPropio, rutasValen),
    ancho,
    alto,
    zoom: numero(m.zoom),
    radioPx: Math.max(0, numero(m.radioPx) ?? 0),
    lat: numero(m.lat),
    lon: numero(m.lon),
    precisionM: numero(m.precisionM),
    tomadaEn: texto(m.tomadaEn),
  };
}

// The accuracy circle's diameter as a share (percent) of the image width.
export const diametroDelCirculo = (p: Pick<Plano, 'radioPx' | 'ancho'>) => Math.min(100, ((p.radioPx * 2) / p.ancho) * 100);

export function distancia(metros: number): string {
  if (metros < 1000) return `${Math.round(metros)} metros`;
  const km = metros / 1000;
  if (km < 10) return `${(Math.round(km * 10) / 10).toFixed(1).replace('.', ',')} km`;
  return `${Math.round(km)} km`;
}

export const coordenada = (n: number) => n.toFixed(4);

export function transcurrido(ms: number): string {
  const s = Math.max(0, Math.floor(ms / 1000));
  if (s < 60) return `${s} ${s === 1 ? 'segundo' : 'segundos'}`;
  const m = Math.floor(s / 60);
  return `${m} ${m === 1 ? 'minuto' : 'minutos'}`;
}

// ---- Map cache: the last map per device, 20 devices, oldest stored dropped first ----

export const PLANOS_GUARDADOS = 20;

export class CacheDePlanos {
  private planos = new Map<string, Plano | 'sin-plano'>();
  constructor(private readonly capacidad = PLANOS_GUARDADOS) {}

  // A cached map is reused while the position's time equals the cached one.
  leer(equipoId: string, tomadaEn: string): Plano | 'sin-plano' | null {
    const p = this.planos.get(equipoId);
    if (p === undefined) return null;
    if (p === 'sin-plano') return null;
    return p.tomadaEn === tomadaEn ? p : null;
  }

  guardar(equipoId: string, plano: Plano): void {
    this.planos.delete(equipoId);
    this.planos.set(equipoId, plano);
    while (this.planos.size > this.capacidad) this.planos.delete(this.planos.keys().next().value!);
  }

  olvidar(): void {
    this.planos.clear();
  }

  ids(): string[] {
    return [...this.planos.keys()];
  }
}

// One per page: emptied on a business change and on sign-out.
export const planos = new CacheDePlanos();
export const olvidarPlanos = () => planos.olvidar();
alOlvidarLaSesion(olvidarPlanos);

// ---- Lost-mode request status, from my approval requests ----

export type EstadoPedidoPerdido =
  | { tipo: 'ninguno' }
  | { tipo: 'pendiente'; hasta: string }
  | { tipo: 'aprobado'; por: string; hasta: string | null }
  | { tipo: 'rechazado'; por: string }
  | { tipo: 'vencido' };

export function estadoPedidoPerdido(respuesta: unknown, equipoId: string, ahora: number = Date.now()): EstadoPedidoPerdido {
  const mios = items(respuesta)
    .map(objeto)
    .filter((a): a is Objeto => !!a && a.tipo === 'EQUIPO_PERDIDO' && objeto(a.equipo)?.id === equipoId && a.propia !== false)
    .sort((a, b) => (Date.parse(texto(b.createdAt) ?? '') || 0) - (Date.parse(texto(a.createdAt) ?? '') || 0));
  const u = mios[0];
  if (!u) return { tipo: 'ninguno' };
  const por = texto(objeto(u.decididoPor)?.nombre) ?? 'otra persona';
  const vence = texto(u.venceAt);
  switch (u.estado) {
    case 'PENDIENTE':
      return vence && Date.parse(vence) > ahora ? { tipo: 'pendiente', hasta: vence } : { tipo: 'vencido' };
    case 'APROBADA': {
      const hasta = texto(u.usableHasta);
      if (hasta && Date.parse(hasta) <= ahora) return { tipo: 'ninguno' };
      return { tipo: 'aprobado', por, hasta };
    }
    case 'RECHAZADA':
      return { tipo: 'rechazado', por };
    case 'VENCIDA':
      return { tipo: 'vencido' };
    default:
      return { tipo: 'ninguno' };
  }
}

// ---- Reason picker ----

export const DETALLE_MAXIMO = 200;

export function validarMotivo(codigo: string, detalle: string): 'sin-motivo' | 'otro-corto' | null {
  if (!MOTIVOS_UBICACION.some((m) => m.codigo === codigo)) return 'sin-motivo';
  if (codigo === 'OTRO' && detalle.trim().length < 3) return 'otro-corto';
  return null;
}

// ---- The LOCATE request ----

export type EstadoPedido = 'quieto' | 'enviando' | 'en-camino' | 'llego' | 'fallo' | 'no-salio' | 'vencida';

export interface Pedido {
  estado: EstadoPedido;
  ordenId: string | null;
  desde: number;
  motivo: string | null;
}

export const PEDIDO_QUIETO: Pedido = { estado: 'quieto', ordenId: null, desde: 0, motivo: null };

// When to read the order's outcome, counted from when it was sent.
export const PRIMERA_LECTURA_MS = 3000;
export const LECTURA_RAPIDA_MS = 3000;
export const LECTURA_LENTA_MS = 8000;
export const PASO_A_LENTA_MS = 60_000;
export const VENCE_MS = MINUTOS_DE_UN_PEDIDO * 60_000;

export function proximaLectura(transcurridoMs: number): number {
  return transcurridoMs >= PASO_A_LENTA_MS ? LECTURA_LENTA_MS : LECTURA_RAPIDA_MS;
}

export interface Dependencias {
  mandar(): Promise<{ commandId: string }>;
  leerDetalle(): Promise<DetalleEquipo>;
  leerPosicion(): Promise<Posicion | null>;
  ahora(): number;
  esperar(ms: number, hecho: () => void): () => void;
  // The text of a refused send (the backend's message), or null for any other failure.
  mensajeDeRechazo(error: unknown): string | null;
}

export const SIN_POSICION = 'El teléfono contestó, pero no quedó una posición que se pueda mostrar. Se puede volver a pedir.';
export const NO_SALIO = 'No se pudo mandar la orden. Revisá la conexión y volvé a intentar.';

// Drives one screen's request: every change goes to `cambio`, and the position that came with an
// applied order to `posicion`. `cerrar` stops the polling (the order itself stays with the backend).
export class PedidoDeUbicacion {
  private estado: Pedido = PEDIDO_QUIETO;
  private cancelar: (() => void) | null = null;
  private cancelarLimite: (() => void) | null = null;
  private vivo = true;
  private vuelta = 0;

  constructor(
    private readonly d: Dependencias,
    private readonly cambio: (p: Pedido) => void,
    private readonly posicion: (p: Posicion) => void,
  ) {}

  get actual(): Pedido {
    return this.estado;
  }

  get ocupado(): boolean {
    return this.estado.estado === 'enviando' || this.estado.estado === 'en-camino';
  }

  private poner(p: Pedido) {
    if (p.estado !== 'en-camino' && p.estado !== 'enviando') {
      this.cancelarLimite?.();
      this.cancelarLimite = null;
    }
    this.estado = p;
    if (this.vivo) this.cambio(p);
  }

  async pedir(): Promise<void> {
    if (this.ocupado || !this.vivo) return;
    const vuelta = ++this.vuelta;
    this.poner({ estado: 'enviando', ordenId: null, desde: this.d.ahora(), motivo: null });
    let commandId: string;
    try {
      commandId = (await this.d.mandar()).commandId;
    } catch (e) {
      if (vuelta !== this.vuelta || !this.vivo) return;
      this.poner({ estado: 'no-salio', ordenId: null, desde: this.d.ahora(), motivo: this.d.mensajeDeRechazo(e) ?? NO_SALIO });
      return;
    }
    if (vuelta !== this.vuelta || !this.vivo) return;
    const desde = this.d.ahora();
    this.poner({ estado: 'en-camino', ordenId: commandId, desde, motivo: null });
    this.programar(vuelta, PRIMERA_LECTURA_MS);
    // The local limit does not wait for a slow read.
    this.cancelarLimite = this.d.esperar(VENCE_MS, () => {
      this.cancelarLimite = null;
      if (vuelta !== this.vuelta || !this.vivo || this.estado.estado !== 'en-camino') return;
      this.cancelar?.();
      this.cancelar = null;
      this.vuelta++;
      this.poner({ estado: 'vencida', ordenId: commandId, desde: this.d.ahora(), motivo: null });
    });
  }

  private programar(vuelta: number, ms: number) {
    this.cancelar = this.d.esperar(ms, () => void this.leer(vuelta));
  }

  private async leer(vuelta: number): Promise<void> {
    this.cancelar = null;
    if (vuelta !== this.vuelta || !this.vivo || this.estado.estado !== 'en-camino') return;
    const { ordenId, desde } = this.estado;
    const vencido = () => this.d.ahora() - desde >= VENCE_MS;
    let desenlace: DesenlaceOrden | null = null;
    try {
      desenlace = desenlaceDeOrden(await this.d.leerDetalle(), ordenId!);
    } catch {
      // A failed read is ignored; the next one is scheduled.
    }
    if (vuelta !== this.vuelta || !this.vivo) return;
    if (desenlace?.estado === 'aplicada') {
      let pos: Posicion | null = null;
      try {
        pos = await this.d.leerPosicion();
      } catch {
        pos = null;
      }
      if (vuelta !== this.vuelta || !this.vivo) return;
      if (pos) {
        this.posicion(pos);
        this.poner({ estado: 'llego', ordenId, desde: this.d.ahora(), motivo: null });
      } else {
        this.poner({ estado: 'fallo', ordenId, desde: this.d.ahora(), motivo: SIN_POSICION });
      }
      return;
    }
    if (desenlace?.estado === 'fallo' || desenlace?.estado === 'vencida') {
      this.poner({ estado: desenlace.estado, ordenId, desde: this.d.ahora(), motivo: desenlace.motivo });
      return;
    }
    if (desenlace?.estado === 'reemplazada') {
      this.poner(PEDIDO_QUIETO);
      return;
    }
    // Still on the way, not yet in the log, or not read: go on until the local limit.
    if (vencido()) {
      this.poner({ estado: 'vencida', ordenId, desde: this.d.ahora(), motivo: null });
      return;
    }
    const pasado = this.d.ahora() - desde;
    this.programar(vuelta, Math.min(proximaLectura(pasado), Math.max(0, VENCE_MS - pasado)));
  }

  cerrar(): void {
    this.vivo = false;
    this.cancelar?.();
    this.cancelar = null;
    this.cancelarLimite?.();
    this.cancelarLimite = null;
  }
}
