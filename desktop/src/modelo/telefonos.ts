// What the core says about the phones on the cable, read defensively: the phones themselves
// (`listar_telefonos`, `telefonos-cambiaron`), their registration (`consultar_alta`), the
// guide's checks and the review before the run. The assistant, the enrollment run and its bands
// all read these.
import { marcaYModelo } from '../formato/telefono';

// One phone on the cable (`listar_telefonos`, `telefonos-cambiaron`).
export interface TelefonoCable {
  serial: string;
  estado: string;
  fabricante: string;
  modelo: string;
  versionAndroid: string;
  situacion: string;
  problema: string;
  queHacer: string;
  yaConfigurado: boolean;
  otroAdministrador: string;
  duplicado: boolean;
  bateria: number | null;
  versionAgente: number | null;
  versionAgenteIncluida: number | null;
}

// The registration check of a configured phone (`consultar_alta`).
export interface Registro {
  estado: 'registrado' | 'sin-registro' | 'sin-agente';
  motivo: string | null;
}

// How far the phone has come (`estado_asistente`).
export interface EstadoGuia {
  visible: boolean;
  estado: string;
  autorizado: boolean;
  setupTerminado: boolean | null;
  modoArchivos: boolean | null;
  instalarViaUsb: boolean | null;
  depuracionSeguridad: boolean | null;
  cuentas: number | null;
}

// The check just before the run (`revisar_antes_del_alta`).
export interface RevisionPrevia {
  oemDesbloqueado: boolean;
  bateria: number | null;
}

export const texto = (v: unknown) => (typeof v === 'string' ? v : '');
const numero = (v: unknown) => (typeof v === 'number' && Number.isFinite(v) ? v : null);
const logico = (v: unknown) => (typeof v === 'boolean' ? v : null);

export function objeto(v: unknown): Record<string, unknown> | null {
  return v && typeof v === 'object' && !Array.isArray(v) ? (v as Record<string, unknown>) : null;
}

export function leerTelefono(v: unknown): TelefonoCable | null {
  const o = objeto(v);
  if (!o || typeof o.serial !== 'string') return null;
  return {
    serial: o.serial,
    estado: texto(o.estado),
    fabricante: texto(o.fabricante),
    modelo: texto(o.modelo),
    versionAndroid: texto(o.versionAndroid),
    situacion: texto(o.situacion),
    problema: texto(o.problema),
    queHacer: texto(o.queHacer),
    yaConfigurado: o.yaConfigurado === true,
    otroAdministrador: texto(o.otroAdministrador),
    duplicado: o.duplicado === true,
    bateria: numero(o.bateria),
    versionAgente: numero(o.versionAgente),
    versionAgenteIncluida: numero(o.versionAgenteIncluida),
  };
}

export function leerTelefonos(v: unknown): TelefonoCable[] {
  if (!Array.isArray(v)) return [];
  return v.map(leerTelefono).filter((t): t is TelefonoCable => t !== null);
}

// A failed call, or an answer that does not read, counts as no agent.
export function leerRegistro(v: unknown): Registro {
  const o = objeto(v);
  const estado = texto(o?.estado);
  if (estado === 'registrado' || estado === 'sin-registro') {
    return { estado, motivo: estado === 'sin-registro' ? texto(o?.motivo) || null : null };
  }
  return { estado: 'sin-agente', motivo: null };
}

export function leerEstadoGuia(v: unknown): EstadoGuia | null {
  const o = objeto(v);
  if (!o || typeof o.visible !== 'boolean') return null;
  return {
    visible: o.visible,
    estado: texto(o.estado),
    autorizado: o.autorizado === true,
    setupTerminado: logico(o.setupTerminado),
    modoArchivos: logico(o.modoArchivos),
    instalarViaUsb: logico(o.instalarViaUsb),
    depuracionSeguridad: logico(o.depuracionSeguridad),
    cuentas: numero(o.cuentas),
  };
}

// A failed check leaves OEM unlocking as off and the battery as the phone list had it.
export function leerRevision(v: unknown, bateriaDeLaLista: number | null): RevisionPrevia {
  const o = objeto(v);
  if (!o) return { oemDesbloqueado: false, bateria: bateriaDeLaLista };
  return { oemDesbloqueado: o.oemDesbloqueado === true, bateria: numero(o.bateria) };
}

export const esListo = (t: TelefonoCable) => t.situacion === 'listo';
export const esSinConectar = (t: TelefonoCable) => t.serial === '' && t.situacion === 'sin-conectar';

// "samsung SM-A515F", or nothing when the phone has not said.
export function nombreDelTelefono(t: Pick<TelefonoCable, 'fabricante' | 'modelo'>): string {
  return marcaYModelo(t.fabricante, t.modelo);
}

// Phones on the cable whose registration the page should ask about (once per serial).
export function porConsultar(telefonos: readonly TelefonoCable[], registros: ReadonlyMap<string, Registro>, pedidos: ReadonlySet<string>): string[] {
  return telefonos.filter((t) => esListo(t) && t.yaConfigurado && !registros.has(t.serial) && !pedidos.has(t.serial)).map((t) => t.serial);
}
