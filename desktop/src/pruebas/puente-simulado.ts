// For Vitest: a bridge whose commands answer from a table, and sessions to hand it.
import { vi } from 'vitest';

import type { Puente } from '../puente';

export type Respuesta = unknown | ((argumentos: Record<string, unknown>) => unknown);

// `comandos`: command name → result (or a function of the arguments; throw a text to fail).
// `rutas`: "GET /api/devices" → {estado, cuerpo} for peticion_api (status 200 with JSON of the
// value when the value is not such a record).
export function instalarPuente(comandos: Record<string, Respuesta> = {}, rutas: Record<string, Respuesta> = {}) {
  const oyentes = new Map<string, Set<(d: unknown) => void>>();
  const invoke = vi.fn(async (nombre: string, args: Record<string, unknown> = {}) => {
    if (nombre === 'peticion_api') {
      const clave = `${args.metodo ?? 'GET'} ${String(args.ruta).split('?')[0]}`;
      if (!(clave in rutas)) return { estado: 404, cuerpo: '{"error":"no_existe"}' };
      let r = rutas[clave];
      if (typeof r === 'function') r = (r as (a: Record<string, unknown>) => unknown)(args);
      r = await r;
      const o = r as { estado?: unknown; cuerpo?: unknown };
      if (o && typeof o === 'object' && typeof o.estado === 'number' && typeof o.cuerpo === 'string') return o;
      return { estado: 200, cuerpo: r === undefined ? '' : JSON.stringify(r) };
    }
    if (!(nombre in comandos)) return null;
    const r = comandos[nombre];
    return typeof r === 'function' ? (r as (a: Record<string, unknown>) => unknown)(args) : r;
  });
  const ventana = { minimizar: vi.fn(), maximizar: vi.fn(), cerrar: vi.fn(), arrastrar: vi.fn(), maximizada: vi.fn(async () => false) };
  const p: Puente = {
    invoke,
    listen: vi.fn((evento: string, oyente: (d: unknown) => void) => {
      if (!oyentes.has(evento)) oyentes.set(evento, new Set());
      oyentes.get(evento)!.add(oyente);
      return () => oyentes.get(evento)?.delete(oyente);
    }),
    ventana,
  };
  window.__vantel = p;
  return {
    invoke,
    ventana,
    emitir: (evento: string, datos: unknown) => oyentes.get(evento)?.forEach((o) => o(datos)),
    llamadas: (nombre: string) => invoke.mock.calls.filter((c) => c[0] === nombre).map((c) => c[1] ?? {}),
  };
}

export const PERMISOS_DE_DUENO = [
  'equipos.ver', 'equipos.alta', 'equipos.ordenes', 'equipos.ubicar', 'equipos.liberar', 'equipos.renombrar',
  'empleados.ver', 'empleados.gestionar', 'grupos.gestionar', 'politicas.ver', 'politicas.editar', 'uso.ver',
  'uso.detalle', 'bitacora.ver', 'aprobaciones.decidir', 'exportar.masivo', 'derechos.gestionar', 'negocio.editar',
  'negocio.cuentasRescate', 'usuarios.gestionar',
];

// A backend session reply (as `GET /api/auth/yo` answers).
export function sesionDePrueba(cambios: { rol?: string; permisos?: string[]; negocios?: unknown[]; negocio?: Record<string, unknown>; [k: string]: unknown } = {}) {
  const { rol = 'DUENO', permisos = PERMISOS_DE_DUENO, negocio = {}, ...resto } = cambios;
  return {
    usuario: { id: 'usuario000001', nombre: 'Ana Pérez', correo: 'ana@ejemplo.hn', rol, segundoFactor: true },
    negocio: { id: 'negocio000001', nombre: 'Ferretería El Sol', pais: 'HN', verificacion: 'VERIFICADA', correoVerificado: true, ...negocio },
    permisos,
    ...resto,
  };
}
