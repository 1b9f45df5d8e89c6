// The sign-in screens' rules, apart from the screens: e-mail check, codes as typed and as sent,
// registration checks and request.
import { DOCUMENTO_FISCAL_SIN_PAIS, esPaisConocido, perfilDePais } from '../../formato/paises';
import { T } from './textos';

// Non-blank, non-@ characters, one @, more of them, a dot and at least two more.
export function correoValido(texto: string): boolean {
  return /^[^\s@]+@[^\s@]+\.[^\s@]{2,}$/u.test(texto.trim());
}

// A second-factor code as sent: without spaces, upper-cased; six digits (dashes aside) as the
// digits; eight letters or digits as XXXX-XXXX; anything else as typed.
export function codigoParaEnviar(escrito: string): string {
  const sinEspacios = escrito.replace(/\s+/gu, '').toUpperCase();
  const sinGuiones = sinEspacios.replace(/-/g, '');
  if (/^\d{6}$/.test(sinGuiones)) return sinGuiones;
  const alfanum = sinEspacios.replace(/[^A-Z0-9]/g, '');
  if (alfanum.length === 8) return `${alfanum.slice(0, 4)}-${alfanum.slice(4)}`;
  return escrito;
}

export function esCodigoDeApp(escrito: string): boolean {
  return /^\d{6}$/.test(escrito.replace(/\s+/g, ''));
}

export function esCodigoDeRecuperacion(escrito: string): boolean {
  return escrito.replace(/[^A-Za-z0-9]/g, '').length === 8;
}

// What the code fields keep of what is typed.
export const filtroCodigoApp = (v: string) => v.replace(/[^\d ]/g, '').slice(0, 7);
export const filtroCodigoRecuperacion = (v: string) => v.toUpperCase().slice(0, 9);
export const filtroCodigoRegistro = (v: string) => v.toUpperCase().slice(0, 9);

// The e-mailed code: digits only, at most 8, shown as "1234 5678".
export function digitosDeCodigoDeCorreo(v: string): string {
  return v.replace(/\D/g, '').slice(0, 8);
}
export function mostrarCodigoDeCorreo(digitos: string): string {
  return digitos.length > 4 ? `${digitos.slice(0, 4)} ${digitos.slice(4)}` : digitos;
}

export function etiquetaDocumentoFiscal(pais: string): string {
  return esPaisConocido(pais) ? perfilDePais(pais).documentoFiscal : DOCUMENTO_FISCAL_SIN_PAIS;
}

export interface FormularioDeRegistro {
  razonSocial: string;
  nombreComercial: string;
  pais: string;
  documentoFiscal: string;
  telefono: string;
  nombre: string;
  cargo: string;
  correo: string;
  clave: string;
  codigo: string;
  declaraTelefonos: boolean;
  aceptaTerminos: boolean;
}

export const REGISTRO_VACIO: FormularioDeRegistro = {
  razonSocial: '',
  nombreComercial: '',
  pais: '',
  documentoFiscal: '',
  telefono: '',
  nombre: '',
  cargo: '',
  correo: '',
  clave: '',
  codigo: '',
  declaraTelefonos: false,
  aceptaTerminos: false,
};

export type ErroresDeRegistro = Partial<Record<keyof FormularioDeRegistro, string>>;

const letrasYDigitos = (v: string) => v.replace(/[^\p{L}\p{N}]/gu, '').length;
const digitos = (v: string) => v.replace(/\D/g, '').length;

export function erroresDeRegistro(f: FormularioDeRegistro, pideCodigo: boolean): ErroresDeRegistro {
  const e: ErroresDeRegistro = {};
  const r = T.registro.errores;
  const razon = f.razonSocial.trim();
  if (razon.length < 2) e.razonSocial = r.razonCorta;
  else if (razon.length > 120) e.razonSocial = r.hasta120;
  if (f.nombreComercial.trim().length > 80) e.nombreComercial = r.hasta80;
  if (!esPaisConocido(f.pais)) e.pais = r.pais;
  if (letrasYDigitos(f.documentoFiscal) < 5) e.documentoFiscal = r.documento;
  if (f.telefono.trim() && digitos(f.telefono) < 7) e.telefono = r.telefono;
  if (f.nombre.trim().length < 2) e.nombre = r.nombre;
  if (!f.correo.trim()) e.correo = r.correoVacio;
  else if (!correoValido(f.correo)) e.correo = r.correoMalo;
  if (f.clave.length < 8) e.clave = r.clave;
  if (pideCodigo) {
    const c = f.codigo.replace(/[\s-]/g, '');
    if (!/^\d{6}$/.test(c) && !/^[A-Za-z0-9]{8}$/.test(c)) e.codigo = r.codigo;
  }
  if (!f.aceptaTerminos) e.aceptaTerminos = r.terminos;
  if (!f.declaraTelefonos) e.declaraTelefonos = r.declaracion;
  return e;
}

export const VERSION_DE_TERMINOS = '2026-10-18';

export function pedidoDeRegistro(f: FormularioDeRegistro, pideCodigo: boolean): Record<string, unknown> {
  const empresa: Record<string, unknown> = { razonSocial: f.razonSocial.trim() };
  if (f.nombreComercial.trim()) empresa.nombreComercial = f.nombreComercial.trim();
  empresa.pais = f.pais;
  empresa.documentoFiscal = f.documentoFiscal.trim();
  if (f.telefono.trim()) empresa.telefono = f.telefono.trim();
  const administrador: Record<string, unknown> = { nombre: f.nombre.trim() };
  if (f.cargo.trim()) administrador.cargo = f.cargo.trim();
  administrador.correo = f.correo.trim().toLowerCase();
  administrador.clave = f.clave;
  const datos: Record<string, unknown> = {
    empresa,
    administrador,
    aceptaTerminos: { version: VERSION_DE_TERMINOS },
    declaraTelefonosDeLaEmpresa: true,
  };
  if (pideCodigo) datos.codigo = f.codigo.trim();
  return datos;
}
