// Reads a session out of any reply that carries one (`sesion_actual`, sign-in, registration,
// business change, `GET /api/auth/yo`), filling the defaults the screens rely on.
import { campos, fecha, lista, numero, texto, textoO } from '../cliente/leer';
import { perfilDePais } from '../formato/paises';
import { type Alcance, type Negocio, type NegocioDeLaCuenta, PERMISOS, type Permiso, ROLES, type Rol, type Sesion } from './tipos';


export function leerRol(v: unknown): Rol {
  return (ROLES as readonly string[]).includes(v as string) ? (v as Rol) : 'EMPLEADO';
}

const PERMISOS_CONOCIDOS = new Set<string>(PERMISOS);

export function leerNegocio(v: unknown): Negocio {
  const n = campos(v);
  const pais = textoO(n.pais);
  const perfil = perfilDePais(pais);
  const verificacion = n.verificacion === 'VERIFICADA' || n.verificacion === 'RECHAZADA' ? n.verificacion : 'PENDIENTE';
  return {
    id: textoO(n.id),
    nombre: textoO(n.nombre, 'Tu empresa'),
    razonSocial: textoO(n.razonSocial),
    nombreComercial: textoO(n.nombreComercial),
    pais,
    moneda: textoO(n.moneda, perfil.moneda),
    decimales: numero(n.decimales) ?? perfil.decimales,
    zonaHoraria: textoO(n.zonaHoraria, perfil.zonaHoraria),
    telefono: textoO(n.telefono),
    direccion: textoO(n.direccion),
    documentoFiscal: textoO(n.documentoFiscal),
    estado: n.estado === 'SUSPENDIDO' ? 'SUSPENDIDO' : 'ACTIVO',
    verificacion,
    verificacionMotivo: textoO(n.verificacionMotivo),
    soporteHasta: fecha(n.soporteHasta),
    correoVerificado: n.correoVerificado === true,
    puedeDarDeAlta: n.puedeDarDeAlta === true,
    puedeBloquear: n.puedeBloquear === true,
    marca: n.marca && typeof n.marca === 'object' ? (n.marca as Negocio['marca']) : null,
    tieneLogo: n.tieneLogo === true,
    hoy: textoO(n.hoy),
  };
}

const ROLES_DE_TODA_LA_EMPRESA: Rol[] = ['DUENO', 'ADMIN', 'RRHH', 'AUDITOR', 'SOPORTE_DOLVAR'];

function leerAlcance(v: unknown, rol: Rol): Alcance {
  const a = campos(v);
  if (a.tipo === 'empresa') return { tipo: 'empresa' };
  if (a.tipo === 'grupos') {
    return {
      tipo: 'grupos',
      grupos: lista(a.grupos).map((g) => ({ id: textoO(campos(g).id), nombre: textoO(campos(g).nombre, 'Grupo sin nombre') })),
    };
  }
  return ROLES_DE_TODA_LA_EMPRESA.includes(rol) ? { tipo: 'empresa' } : { tipo: 'grupos', grupos: [] };
}

// Null when the reply has no usable user and business.
export function normalizarSesion(v: unknown): Sesion | null {
  const r = campos(v);
  const u = campos(r.usuario);
  if (!r.usuario || !r.negocio || typeof r.usuario !== 'object' || typeof r.negocio !== 'object') return null;
  const negocio = leerNegocio(r.negocio);
  const rol = leerRol(u.rol);
  const permisos = lista(r.permisos).filter((p): p is Permiso => typeof p === 'string' && PERMISOS_CONOCIDOS.has(p));
  let negocios: NegocioDeLaCuenta[] = lista(r.negocios).map((x) => {
    const n = campos(x);
    const id = textoO(n.id);
    return {
      id,
      nombre: textoO(n.nombre, 'Empresa sin nombre'),
      rol: leerRol(n.rol),
      actual: n.actual === true || (n.actual === undefined && id === negocio.id),
    };
  });
  if (negocios.length === 0) negocios = [{ id: negocio.id, nombre: negocio.nombre, rol, actual: true }];
  const empleadoId = texto(u.empleadoId) ?? texto(campos(u.empleado).id);
  return {
    usuario: {
      id: textoO(u.id),
      nombre: textoO(u.nombre),
      correo: textoO(u.correo),
      rol,
      segundoFactor: u.segundoFactor === true,
      empleadoId,
    },
    negocio,
    permisos: [...new Set(permisos)],
    negocios,
    alcance: leerAlcance(r.alcance, rol),
    requiereSegundoFactor: r.requiereSegundoFactor === true,
    soporteHasta: fecha(r.soporteHasta) ?? negocio.soporteHasta,
  };
}

// A business choice instead of a session (sign-in with several businesses).
export interface EleccionDeNegocio {
  negocios: NegocioDeLaCuenta[];
  pase: string | null;
}

export function leerEleccion(v: unknown): EleccionDeNegocio | null {
  const r = campos(v);
  if (r.elegirNegocio !== true) return null;
  const negocios = lista(r.negocios).map((x) => {
    const n = campos(x);
    return { id: textoO(n.id), nombre: textoO(n.nombre, 'Empresa sin nombre'), rol: leerRol(n.rol), actual: false };
  });
  return { negocios, pase: texto(r.pase) };
}
