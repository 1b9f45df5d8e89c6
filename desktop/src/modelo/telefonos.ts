// What the core says about the phones on the cable, read defensively: the phones themselves
// (`listar_telefonos`, `telefonos-cambiaron`), their registration (`consultar_alta`), the
// guide's checks and the review before the run. The assistant, the enrollment run and its bands
// all read these.
import { booleano, numero, objeto, textoO } from '../cliente/leer';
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

export function leerTelefono(v: unknown): TelefonoCable | null {
  const o = objeto(v);
  if (!o || typeof o.serial !== 'string') return null;
  return {
    serial: o.serial,
    estado: textoO(o.estado),
    fabricante: textoO(o.fabricante),
    modelo: textoO(o.modelo),
    versionAndroid: textoO(o.versionAndroid),
    situacion: textoO(o.situacion),
    problema: textoO(o.problema),
    queHacer: textoO(o.queHacer),
    yaConfigurado: o.yaConfigurado === true,
    otroAdministrador: textoO(o.otroAdministrador),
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
  const estado = textoO(o?.estado);
  if (estado === 'registrado' || estado === 'sin-registro') {
    return { estado, motivo: estado === 'sin-registro' ? textoO(o?.motivo) || null : null };
  }
  return { estado: 'sin-agente', motivo: null };
}

export function leerEstadoGuia(v: unknown): EstadoGuia | null {
  const o = objeto(v);
  if (!o || typeof o.visible !== 'boolean') return null;
  return {
    visible: o.visible,
    estado: textoO(o.estado),
    autorizado: o.autorizado === true,
    setupTerminado: booleano(o.setupTerminado),
    modoArchivos: booleano(o.modoArchivos),
    instalarViaUsb: booleano(o.instalarViaUsb),
    depuracionSeguridad: booleano(o.depuracionSeguridad),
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
