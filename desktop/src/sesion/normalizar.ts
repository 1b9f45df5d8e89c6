// Reads a session out of any reply that carries one (`sesion_actual`, sign-in, registration,
// business change, `GET /api/auth/yo`), filling the defaults the screens rely on.
import { perfilDePais } from '../formato/paises';
import { type Alcance, type Negocio, type NegocioDeLaCuenta, PERMISOS, type Permiso, ROLES, type Rol, type Sesion } from './tipos';

type Obj = Record<string, unknown>;
const obj = (v: unknown): Obj => (v !== null && typeof v === 'object' && !Array.isArray(v) ? (v as Obj) : {});
const txt = (v: unknown, porDefecto = ''): string => (typeof v === 'string' ? v : typeof v === 'number' ? String(v) : porDefecto);
const txtONulo = (v: unknown): string | null => (typeof v === 'string' && v.trim() ? v : null);
const lista = (v: unknown): unknown[] => (Array.isArray(v) ? v : []);

export function leerRol(v: unknown): Rol {
  return (ROLES as readonly string[]).includes(v as string) ? (v as Rol) : 'EMPLEADO';
}

const PERMISOS_CONOCIDOS = new Set<string>(PERMISOS);

export function leerNegocio(v: unknown): Negocio {
  const n = obj(v);
  const pais = txt(n.pais);
  const perfil = perfilDePais(pais);
  const verificacion = n.verificacion === 'VERIFICADA' || n.verificacion === 'RECHAZADA' ? n.verificacion : 'PENDIENTE';
  return {
    id: txt(n.id),
    nombre: txt(n.nombre).trim() || 'Tu empresa',
    razonSocial: txt(n.razonSocial),
    nombreComercial: txt(n.nombreComercial),
    pais,
    moneda: txt(n.moneda) || perfil.moneda,
    decimales: typeof n.decimales === 'number' ? n.decimales : perfil.decimales,
    zonaHoraria: txt(n.zonaHoraria) || perfil.zonaHoraria,
    telefono: txt(n.telefono),
    direccion: txt(n.direccion),
    documentoFiscal: txt(n.documentoFiscal),
    estado: n.estado === 'SUSPENDIDO' ? 'SUSPENDIDO' : 'ACTIVO',
    verificacion,
    verificacionMotivo: txt(n.verificacionMotivo),
    soporteHasta: txtONulo(n.soporteHasta),
    correoVerificado: n.correoVerificado === true,
    puedeDarDeAlta: n.puedeDarDeAlta === true,
    puedeBloquear: n.puedeBloquear === true,
    marca: n.marca && typeof n.marca === 'object' ? (n.marca as Negocio['marca']) : null,
    tieneLogo: n.tieneLogo === true,
    hoy: txt(n.hoy),
  };
}

const ROLES_DE_TODA_LA_EMPRESA: Rol[] = ['DUENO', 'ADMIN', 'RRHH', 'AUDITOR', 'SOPORTE_DOLVAR'];

function leerAlcance(v: unknown, rol: Rol): Alcance {
  const a = obj(v);
  if (a.tipo === 'empresa') return { tipo: 'empresa' };
  if (a.tipo === 'grupos') {
    return {
      tipo: 'grupos',
      grupos: lista(a.grupos).map((g) => ({ id: txt(obj(g).id), nombre: txt(obj(g).nombre).trim() || 'Grupo sin nombre' })),
    };
  }
  return ROLES_DE_TODA_LA_EMPRESA.includes(rol) ? { tipo: 'empresa' } : { tipo: 'grupos', grupos: [] };
}

// Null when the reply has no usable user and business.
export function normalizarSesion(v: unknown): Sesion | null {
  const r = obj(v);
  const u = obj(r.usuario);
  if (!r.usuario || !r.negocio || typeof r.usuario !== 'object' || typeof r.negocio !== 'object') return null;
  const negocio = leerNegocio(r.negocio);
  const rol = leerRol(u.rol);
  const permisos = lista(r.permisos).filter((p): p is Permiso => typeof p === 'string' && PERMISOS_CONOCIDOS.has(p));
  let negocios: NegocioDeLaCuenta[] = lista(r.negocios).map((x) => {
    const n = obj(x);
    const id = txt(n.id);
    return {
      id,
      nombre: txt(n.nombre).trim() || 'Empresa sin nombre',
      rol: leerRol(n.rol),
      actual: n.actual === true || (n.actual === undefined && id === negocio.id),
    };
  });
  if (negocios.length === 0) negocios = [{ id: negocio.id, nombre: negocio.nombre, rol, actual: true }];
  const empleadoId = txtONulo(u.empleadoId) ?? txtONulo(obj(u.empleado).id);
  return {
    usuario: {
      id: txt(u.id),
      nombre: txt(u.nombre),
      correo: txt(u.correo),
      rol,
      segundoFactor: u.segundoFactor === true,
      empleadoId,
    },
    negocio,
    permisos: [...new Set(permisos)],
    negocios,
    alcance: leerAlcance(r.alcance, rol),
    requiereSegundoFactor: r.requiereSegundoFactor === true,
    soporteHasta: txtONulo(r.soporteHasta) ?? negocio.soporteHasta,
  };
}

// A business choice instead of a session (sign-in with several businesses).
export interface EleccionDeNegocio {
  negocios: NegocioDeLaCuenta[];
  pase: string | null;
}

export function leerEleccion(v: unknown): EleccionDeNegocio | null {
  const r = obj(v);
  if (r.elegirNegocio !== true) return null;
  const negocios = lista(r.negocios).map((x) => {
    const n = obj(x);
    return { id: txt(n.id), nombre: txt(n.nombre).trim() || 'Empresa sin nombre', rol: leerRol(n.rol), actual: false };
  });
  return { negocios, pase: txtONulo(r.pase) };
}
