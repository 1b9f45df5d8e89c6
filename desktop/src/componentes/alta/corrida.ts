// The enrollment run, in its strict order: the replacement check, the person, their group, the
// one-use ticket, `dar_de_alta` with its progress, the wait for the phone to register, its
// label, the rescue account and the outcome. Every outside call comes in through `Medios`, so
// the order and each failure path can be followed step by step.
import { leerFalloDelNucleo, palabrasDelFallo, type ErrorApi } from '../../cliente/errores';
import { booleano, campos, items, lista, objeto, texto, textoO, textos, type Objeto } from '../../cliente/leer';
import type { DatosAlta } from '../../modelo/persona/formulario';
import { CORRIDA, RECHAZADA } from './textos';

export interface Progreso {
  etapa: string;
  texto: string;
}

export interface ResultadoDelNucleo {
  serial: string;
  deviceOwner: boolean;
  advertencias: string[];
  exentoDeAhorro: boolean | null;
  accesoUso: boolean | null;
  boletoEntregado: boolean;
  entregaBoleto: 'entregado' | 'ya-registrado' | 'boleto-invalido' | 'sin-respuesta';
}

export interface EquipoDeLista {
  id: string;
  serial: string | null;
  etiqueta: string | null;
  manufacturer: string | null;
  model: string | null;
  androidVersion: string | null;
  releasedAt: string | null;
  empleado: { id: string; nombre: string } | null;
}

export type Desenlace =
  | {
      en: 'alta-lista';
      equipo: EquipoDeLista | null;
      resultado: ResultadoDelNucleo;
      advertencias: string[];
      rescate: 'enviada' | 'sin-cuentas' | null;
      enCamino: boolean;
      sinEnlazar: boolean;
    }
  | { en: 'alta-rechazada'; motivo: string; mensaje: string }
  | { en: 'alta-fallida'; mensaje: string; alta: DatosAlta };

export interface Medios {
  puede: (permiso: 'equipos.liberar') => boolean;
  get: (ruta: string) => Promise<unknown>;
  post: (ruta: string, cuerpo: unknown) => Promise<unknown>;
  patch: (ruta: string, cuerpo: unknown) => Promise<unknown>;
  // `dar_de_alta`: the core's result, or a rejection with its failure text.
  darDeAlta: (argumentos: { serial: string; permitirVarios: boolean; boleto: string }) => Promise<unknown>;
  escucharProgreso: (oyente: (datos: unknown) => void) => () => void;
  progreso: (p: Progreso) => void;
  esperar: (ms: number) => Promise<void>;
  ahora: () => number;
  guardarEnCamino: (r: { altaId: string; etiqueta: string; serial: string }) => void;
  borrarGuiaPendiente: () => void;
  refrescarLista: () => void;
}

export interface Pedido {
  serial: string;
  etiqueta: string;
  permitirVarios: boolean;
  alta: DatosAlta;
}

export const CADA_MS = 3_000;
export const HASTA_MS = 180_000;

export function leerEquipo(v: unknown): EquipoDeLista | null {
  const e = campos(v);
  const id = texto(e.id);
  if (!id) return null;
  const emp = objeto(e.empleado);
  return {
    id,
    serial: texto(e.serial),
    etiqueta: texto(e.etiqueta),
    manufacturer: texto(e.manufacturer),
    model: texto(e.model),
    androidVersion: texto(e.androidVersion),
    releasedAt: texto(e.releasedAt),
    empleado: emp && texto(emp.id) ? { id: textoO(emp.id), nombre: textoO(emp.nombre) } : null,
  };
}

const ENTREGAS = new Set(['entregado', 'ya-registrado', 'boleto-invalido', 'sin-respuesta']);

export function leerResultado(v: unknown): ResultadoDelNucleo {
  const r = campos(v);
  const entrega = textoO(r.entregaBoleto);
  return {
    serial: textoO(r.serial),
    deviceOwner: r.deviceOwner === true,
    advertencias: textos(r.advertencias),
    exentoDeAhorro: booleano(r.exentoDeAhorro),
    accesoUso: booleano(r.accesoUso),
    boletoEntregado: r.boletoEntregado === true,
    entregaBoleto: (ENTREGAS.has(entrega) ? entrega : 'sin-respuesta') as ResultadoDelNucleo['entregaBoleto'],
  };
}

// A message that reads like a fault of the page's script, not one of the core's operator texts.
const FALLA_DE_SCRIPT = /TypeError|undefined|null|Object|\bat [A-Za-z_$][\w$.]*/;

// The core's only failure text of a run that carries words from the phones (their names), which
// could read like a script fault ("Object", "at Home"): it is the core's own and shown as it is.
const VARIOS_CONECTADOS =
  /^Hay \d+ teléfonos conectados al mismo tiempo:\n\n[\s\S]+\n\nDesconectá todos menos el que estás configurando y volvé a intentar\. Es la única forma de estar seguros de que la administración queda en el equipo correcto\.$/;

export function mensajeDeFallo(fallo: unknown): string {
  const f = leerFalloDelNucleo(fallo);
  // What is not a failure text of the core (a fault of the page) may still carry a message.
  const m = f.forma === 'ajeno' ? (texto(campos(f.valor).mensaje) ?? (f.valor instanceof Error ? texto(f.valor.message) : null)) : palabrasDelFallo(f);
  if (!m || (FALLA_DE_SCRIPT.test(m) && !VARIOS_CONECTADOS.test(m))) return `${CORRIDA.seCorto}\n\n${CORRIDA.revisaCable}`;
  return m;
}

function mensajeDeError(e: unknown, porDefecto: string): string {
  const m = (e as ErrorApi | null)?.mensaje;
  return typeof m === 'string' && m.trim() ? m : porDefecto;
}

function esSinConexion(e: unknown): boolean {
  return (e as ErrorApi | null)?.tipo === 'sin-conexion';
}

function equiposDe(r: unknown): EquipoDeLista[] {
  return items(r).map(leerEquipo).filter((e): e is EquipoDeLista => e !== null);
}

export function nombreDeEquipo(e: EquipoDeLista): string {
  return e.etiqueta || [e.manufacturer, e.model].filter(Boolean).join(' ') || e.serial || e.id;
}

export async function correrAlta(pedido: Pedido, m: Medios): Promise<Desenlace> {
  const alta: DatosAlta = { ...pedido.alta };
  const fallida = (mensaje: string): Desenlace => ({ en: 'alta-fallida', mensaje, alta });

  // 1. A phone already in the list is re-enrolled only by someone who may release devices.
  let equipos: EquipoDeLista[] = [];
  try {
    equipos = equiposDe(await m.get('/api/devices'));
  } catch {
    // The list is asked again after the run; the backend refuses a known serial anyway.
  }
  const reemplazado = alta.reemplazaDeviceId
    ? equipos.find((e) => e.id === alta.reemplazaDeviceId)
    : equipos.find((e) => !e.releasedAt && e.serial === pedido.serial);
  if (reemplazado && !m.puede('equipos.liberar')) return fallida(CORRIDA.yaEnLista(nombreDeEquipo(reemplazado)));

  // 2. A new person goes into the staff list first, once (its idempotency key goes with it).
  if (alta.empleadoNuevo) {
    m.progreso({ etapa: 'permiso', texto: CORRIDA.agregandoPersona });
    try {
      const r = campos(await m.post('/api/empleados', alta.empleadoNuevo));
      const creado = campos(r.empleado ?? r);
      if (!textoO(creado.id)) return fallida(`${CORRIDA.noSeAgrego}${CORRIDA.noSeToco}`);
      alta.vinculo = { empleadoId: textoO(creado.id) };
      delete alta.empleadoNuevo;
    } catch (e) {
      return fallida(`${mensajeDeError(e, CORRIDA.noSeAgrego)}${CORRIDA.noSeToco}`);
    }
  } else if (alta.grupoDelEmpleado && alta.vinculo && 'empleadoId' in alta.vinculo) {
    // 3. An existing person moves to the group chosen for them.
    try {
      await m.patch(`/api/empleados/${encodeURIComponent(alta.vinculo.empleadoId)}`, { grupoId: alta.grupoDelEmpleado });
      delete alta.grupoDelEmpleado;
    } catch (e) {
      return fallida(`${mensajeDeError(e, CORRIDA.noSePaso)}${CORRIDA.noSeToco}`);
    }
  }

  // 4. The one-use ticket, before anything touches the phone.
  m.progreso({ etapa: 'permiso', texto: CORRIDA.pidiendoPermiso });
  const cuerpo: Objeto = { consentimiento: alta.consentimiento };
  if (alta.vinculo) cuerpo.vinculo = alta.vinculo;
  if (pedido.etiqueta.trim()) cuerpo.etiqueta = pedido.etiqueta.trim();
  if (pedido.serial) cuerpo.serialAdb = pedido.serial;
  const reemplaza = alta.reemplazaDeviceId ?? reemplazado?.id;
  if (reemplaza) cuerpo.reemplazaDeviceId = reemplaza;
  let altaId: string;
  let boleto: string;
  try {
    const r = campos(await m.post('/api/altas', cuerpo));
    altaId = textoO(r.id);
    boleto = textoO(r.boleto);
    if (!altaId || !boleto) return fallida(CORRIDA.sinConexionPermiso);
  } catch (e) {
    return fallida(esSinConexion(e) ? CORRIDA.sinConexionPermiso : mensajeDeError(e, CORRIDA.sinConexionPermiso));
  }

  // 5. The run on the phone, with its progress for this serial only.
  const dejar = m.escucharProgreso((d) => {
    const p = campos(d);
    if (textoO(p.serial) !== pedido.serial) return;
    m.progreso({ etapa: textoO(p.etapa), texto: textoO(p.texto) });
  });
  let resultado: ResultadoDelNucleo;
  try {
    resultado = leerResultado(await m.darDeAlta({ serial: pedido.serial, permitirVarios: pedido.permitirVarios, boleto }));
  } catch (fallo) {
    return fallida(mensajeDeFallo(fallo));
  } finally {
    dejar();
  }
  const advertencias = [...resultado.advertencias];
  let equipo: EquipoDeLista | null = null;
  let enCamino = false;
  // The phone is managed but not linked to the business: no ticket reached it, or the one it
  // took expired unused. Either way a run with the cable in place links it.
  let sinEnlazar = !resultado.boletoEntregado && resultado.entregaBoleto !== 'ya-registrado';

  const hallar = async (deviceId: string | null) => {
    try {
      const lista = equiposDe(await m.get('/api/devices'));
      return lista.find((e) => e.id === deviceId) ?? lista.find((e) => !e.releasedAt && e.serial === pedido.serial) ?? null;
    } catch {
      return null;
    }
  };

  if (resultado.boletoEntregado) {
    // 6. The phone registers itself: asked every 3 s for up to 3 minutes.
    m.progreso({ etapa: 'registrando', texto: CORRIDA.esperandoRegistro });
    const fin = m.ahora() + HASTA_MS;
    let visto: 'usado' | 'vencido' | null = null;
    let deviceId: string | null = null;
    for (;;) {
      let r: Objeto | null = null;
      try {
        r = campos(await m.get(`/api/altas/${encodeURIComponent(altaId)}`));
      } catch {
        r = null;
      }
      const estado = r ? textoO(r.estado) : '';
      if (estado === 'usado') {
        visto = 'usado';
        deviceId = textoO(r!.deviceId) || null;
        break;
      }
      if (estado === 'rechazado') {
        m.borrarGuiaPendiente();
        const motivo = textoO(r!.motivo);
        const mensaje = textoO(r!.mensaje) || (motivo === 'equipo_ya_registrado' ? RECHAZADA.yaRegistrado : RECHAZADA.generico);
        return { en: 'alta-rechazada', motivo, mensaje };
      }
      if (estado === 'vencido') {
        visto = 'vencido';
        break;
      }
      if (m.ahora() >= fin) break;
      await m.esperar(CADA_MS);
    }
    if (visto === 'usado') {
      m.refrescarLista();
      equipo = await hallar(deviceId);
      if (equipo && pedido.etiqueta.trim() && !equipo.etiqueta) {
        try {
          await m.patch(`/api/devices/${encodeURIComponent(equipo.id)}/etiqueta`, { etiqueta: pedido.etiqueta.trim() });
          equipo = { ...equipo, etiqueta: pedido.etiqueta.trim() };
        } catch {
          // The name is the operator's to set again from the list.
        }
      }
    } else if (visto === 'vencido') {
      // An expired ticket did not register the phone: not the success text, a warning.
      advertencias.push(CORRIDA.vencido);
      sinEnlazar = true;
    } else {
      enCamino = true;
      m.guardarEnCamino({ altaId, etiqueta: pedido.etiqueta.trim(), serial: pedido.serial });
    }
  } else if (resultado.entregaBoleto !== 'ya-registrado') {
    // 7. Said whatever other warnings came first: without it the phone silently stays unlinked.
    advertencias.push(CORRIDA.noEntregado);
  }

  // 8. The business's rescue accounts go to the new device.
  let rescate: 'enviada' | 'sin-cuentas' | null = null;
  let cuentas: string[] | null = null;
  try {
    const ajustes = campos(await m.get('/api/negocio/ajustes'));
    cuentas = lista(ajustes.cuentasRescate).flatMap((c) => texto(campos(c).numero) ?? texto(c) ?? []);
  } catch {
    advertencias.push(CORRIDA.sinCuentasConsulta);
  }
  if (cuentas && cuentas.length === 0) rescate = 'sin-cuentas';
  else if (cuentas && equipo) {
    try {
      await m.post(`/api/devices/${encodeURIComponent(equipo.id)}/commands`, {
        type: 'FRP_SET',
        reason: CORRIDA.motivoRescate,
        payload: { accountIds: cuentas },
      });
      rescate = 'enviada';
    } catch {
      advertencias.push(CORRIDA.rescateFallo);
    }
  } else if (cuentas && !equipo) advertencias.push(CORRIDA.rescateSinEquipo);

  // 9. Done.
  m.borrarGuiaPendiente();
  m.refrescarLista();
  return { en: 'alta-lista', equipo, resultado, advertencias, rescate, enCamino, sinEnlazar };
}
