// The session as the page knows it, normalised from whatever the core or the backend answered.

export const ROLES = ['DUENO', 'ADMIN', 'RRHH', 'SUPERVISOR', 'AUDITOR', 'EMPLEADO', 'SOPORTE_DOLVAR'] as const;
export type Rol = (typeof ROLES)[number];

export const ETIQUETAS_DE_ROL: Record<Rol, string> = {
  DUENO: 'Administrador titular',
  ADMIN: 'Administrador',
  RRHH: 'Recursos humanos',
  SUPERVISOR: 'Supervisor',
  AUDITOR: 'Delegado de datos',
  EMPLEADO: 'Empleado',
  SOPORTE_DOLVAR: 'Soporte de Dolvar',
};

export const PERMISOS = [
  'equipos.ver',
  'equipos.alta',
  'equipos.ordenes',
  'equipos.ubicar',
  'equipos.liberar',
  'equipos.renombrar',
  'empleados.ver',
  'empleados.gestionar',
  'grupos.gestionar',
  'politicas.ver',
  'politicas.editar',
  'uso.ver',
  'uso.detalle',
  'bitacora.ver',
  'aprobaciones.decidir',
  'exportar.masivo',
  'derechos.gestionar',
  'negocio.editar',
  'negocio.cuentasRescate',
  'usuarios.gestionar',
  'misdatos.ver',
] as const;
export type Permiso = (typeof PERMISOS)[number];

export interface Usuario {
  id: string;
  nombre: string;
  correo: string;
  rol: Rol;
  segundoFactor: boolean;
  empleadoId: string | null;
}

export interface Marca {
  nombreVisible?: string;
  colorPrimario?: string;
  colorAcento?: string;
  colorFondo?: string;
  telefonos?: { numero: string; etiqueta: string }[];
  whatsapp?: string;
  mensajeBloqueo?: string;
}

export interface Negocio {
  id: string;
  nombre: string;
  razonSocial: string;
  nombreComercial: string;
  pais: string;
  moneda: string;
  decimales: number;
  zonaHoraria: string;
  telefono: string;
  direccion: string;
  documentoFiscal: string;
  estado: 'ACTIVO' | 'SUSPENDIDO';
  verificacion: 'VERIFICADA' | 'RECHAZADA' | 'PENDIENTE';
  verificacionMotivo: string;
  soporteHasta: string | null;
  correoVerificado: boolean;
  puedeDarDeAlta: boolean;
  puedeBloquear: boolean;
  marca: Marca | null;
  tieneLogo: boolean;
  // The business's current date, YYYY-MM-DD (see `hoyDelNegocio` for the fallback).
  hoy: string;
}

export interface NegocioDeLaCuenta {
  id: string;
  nombre: string;
  rol: Rol;
  actual: boolean;
}

export type Alcance = { tipo: 'empresa' } | { tipo: 'grupos'; grupos: { id: string; nombre: string }[] };

export interface Sesion {
  usuario: Usuario;
  negocio: Negocio;
  permisos: Permiso[];
  negocios: NegocioDeLaCuenta[];
  alcance: Alcance;
  requiereSegundoFactor: boolean;
  soporteHasta: string | null;
}
