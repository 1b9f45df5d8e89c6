// The rules of "Usuarios": reading the list, its order, what the current user may do to another,
// which roles can be granted, the ids of the groups a supervisor sees, and the generated
// temporary password.
import { campos, fecha, objeto, objetos, textoO } from '../../cliente/leer';
import { leerRol } from '../../sesion/normalizar';
import { ROLES, type Rol } from '../../sesion/tipos';
import { TEXTOS_DE_USUARIOS as T } from './textosUsuarios';

export interface UsuarioDeLaEmpresa {
  id: string;
  nombre: string;
  correo: string;
  rol: Rol;
  activo: boolean;
  ultimoIngresoAt: string | null;
  segundoFactor: boolean;
  grupos: { id: string; nombre: string }[];
  puedeUbicar: boolean;
  empleado: { id: string; nombre: string } | null;
  cuentaExistente: boolean;
}

export function leerUsuario(v: unknown): UsuarioDeLaEmpresa {
  const o = campos(v);
  const grupos = objetos(o.grupos).map((g) => ({ id: textoO(g.id), nombre: textoO(g.nombre) }));
  const e = objeto(o.empleado);
  return {
    id: textoO(o.id),
    nombre: textoO(o.nombre),
    correo: textoO(o.correo),
    rol: leerRol(o.rol),
    activo: o.activo !== false,
    ultimoIngresoAt: fecha(o.ultimoIngresoAt),
    segundoFactor: o.segundoFactor === true,
    grupos,
    puedeUbicar: o.puedeUbicar === true,
    empleado: e ? { id: textoO(e.id), nombre: textoO(e.nombre) } : null,
    cuentaExistente: o.cuentaExistente === true,
  };
}

export const nombreDe = (u: Pick<UsuarioDeLaEmpresa, 'nombre' | 'correo'>) => u.nombre || u.correo;

// Active first, then by role order, then by name.
export function ordenarUsuarios(lista: UsuarioDeLaEmpresa[]): UsuarioDeLaEmpresa[] {
  return [...lista].sort(
    (a, b) =>
      Number(b.activo) - Number(a.activo) ||
      ROLES.indexOf(a.rol) - ROLES.indexOf(b.rol) ||
      nombreDe(a).localeCompare(nombreDe(b), 'es', { sensitivity: 'base' }),
  );
}

export interface QuePuede {
  // Everything (role, scope, deactivate, password, second factor) or only the password.
  todo: boolean;
  clave: boolean;
  motivo: string | null;
}

export function quePuede(yo: { id: string; rol: Rol }, otro: UsuarioDeLaEmpresa, todos: UsuarioDeLaEmpresa[], esYo: boolean): QuePuede {
  const nada = (motivo: string): QuePuede => ({ todo: false, clave: false, motivo });
  if (esYo) return nada(T.motivoVos);
  if (yo.rol !== 'DUENO' && yo.rol !== 'ADMIN') return nada(T.motivoNoAdmin);
  if (otro.rol === 'SOPORTE_DOLVAR') return nada(T.motivoSoporte);
  if (yo.rol === 'ADMIN' && (otro.rol === 'DUENO' || otro.rol === 'ADMIN')) return nada(T.motivoAdmin);
  if (otro.rol === 'DUENO' && otro.activo && todos.filter((u) => u.rol === 'DUENO' && u.activo).length <= 1)
    return { todo: false, clave: true, motivo: T.motivoUnicoTitular };
  return { todo: true, clave: true, motivo: null };
}

export function rolesQueOtorga(rol: Rol): Rol[] {
  if (rol === 'DUENO') return ['ADMIN', 'RRHH', 'SUPERVISOR', 'AUDITOR', 'EMPLEADO'];
  if (rol === 'ADMIN') return ['RRHH', 'SUPERVISOR', 'AUDITOR', 'EMPLEADO'];
  return [];
}

// The options of an existing user's role select: its role plus the grantable ones but EMPLEADO.
export function opcionesDeRol(yo: Rol, actual: Rol): Rol[] {
  const otorgables: Rol[] = rolesQueOtorga(yo).filter((r) => r !== 'EMPLEADO');
  return ROLES.filter((r) => r === actual || otorgables.includes(r));
}

// "A", "A y B", "A, B y C".
export function enumerar(nombres: string[]): string {
  if (nombres.length <= 1) return nombres.join('');
  return `${nombres.slice(0, -1).join(', ')} y ${nombres[nombres.length - 1]}`;
}

export const ALFABETO_DE_CLAVES = 'abcdefghjkmnpqrstuvwxyz23456789';

// 10 characters drawn uniformly from the alphabet: bytes of 248 or more are thrown away, so that
// each of the 31 characters has 8 of the 248 accepted values.
export function claveTemporal(azar: (n: number) => Uint8Array = (n) => crypto.getRandomValues(new Uint8Array(n))): string {
  let clave = '';
  while (clave.length < 10) {
    for (const b of azar(16)) {
      if (b >= 248) continue;
      clave += ALFABETO_DE_CLAVES[b % 31];
      if (clave.length === 10) break;
    }
  }
  return clave;
}
