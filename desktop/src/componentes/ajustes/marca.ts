// The lock-screen brand: colours and their contrast (WCAG 2.x relative luminance and contrast
// ratio), the checks and cleaning of the brand form, the logo's type by its content, and the
// colours of the preview.
import { TEXTOS_DE_MARCA as T } from './textosMarca';

export const COLORES_DE_FABRICA = { colorPrimario: '#12211F', colorAcento: '#0F766E', colorFondo: '#F2F5F4' };
export const TINTE_DE_FABRICA = '#E3F2EF';
export const MAXIMO_LOGO = 256 * 1024;

// "#abc" → "#AABBCC"; "#a1b2c3" → "#A1B2C3"; anything else → null.
export function normalizarColor(v: string): string | null {
  const t = v.trim();
  if (/^#[0-9a-f]{3}$/iu.test(t)) return `#${[...t.slice(1)].map((c) => c + c).join('')}`.toUpperCase();
  if (/^#[0-9a-f]{6}$/iu.test(t)) return t.toUpperCase();
  return null;
}

function canales(color: string): [number, number, number] {
  const n = parseInt(color.slice(1), 16);
  return [(n >> 16) & 255, (n >> 8) & 255, n & 255];
}

export function luminancia(color: string): number {
  const [r, g, b] = canales(color).map((c) => {
    const s = c / 255;
    return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

export function contraste(a: string, b: string): number {
  const [x, y] = [luminancia(a), luminancia(b)].sort((p, q) => q - p);
  return (x + 0.05) / (y + 0.05);
}

// Truncated to one decimal, with a comma: 7.43 → "7,4".
export function razon(r: number): string {
  return (Math.floor(r * 10) / 10).toFixed(1).replace('.', ',');
}

// `a` mixed `parte` (0..1) into `b`.
export function mezclar(a: string, b: string, parte: number): string {
  const x = canales(a);
  const y = canales(b);
  return `#${x.map((c, i) => Math.round(c * parte + y[i] * (1 - parte)).toString(16).padStart(2, '0')).join('')}`.toUpperCase();
}

export interface TelefonoDeMarca {
  numero: string;
  etiqueta: string;
}

export interface FormularioDeMarca {
  nombreVisible: string;
  colorPrimario: string;
  colorAcento: string;
  colorFondo: string;
  telefonos: TelefonoDeMarca[];
  whatsapp: string;
  mensajeBloqueo: string;
}

const NUMERO = /^\+?\d[\d\s()-]{5,22}$/u;
export const numeroValido = (v: string) => v.length <= 24 && NUMERO.test(v);

export interface RevisionDeMarca {
  // What blocks the save (first one shown in the bar), by field.
  errores: Record<string, string>;
  aviso: string | null;
}

export function revisarMarca(f: FormularioDeMarca): RevisionDeMarca {
  const errores: Record<string, string> = {};
  if (f.nombreVisible.trim().length > 40) errores.nombreVisible = T.nombreLargo;
  const colores = [f.colorPrimario, f.colorAcento, f.colorFondo].map(normalizarColor);
  let aviso: string | null = null;
  if (colores.some((c) => c === null)) errores.colores = T.colorMalEscrito;
  else {
    const [p, , fondo] = colores as string[];
    const r = contraste(p, fondo);
    if (r < 3) errores.colores = T.pocoContraste(razon(r));
    else {
      const m = contraste(mezclar(p, fondo, 0.8), fondo);
      if (m < 4.5) aviso = T.mensajeTenue(razon(m));
    }
  }
  const filas = f.telefonos.map((t) => ({ numero: t.numero.trim(), etiqueta: t.etiqueta.trim() }));
  if (filas.length > 3) errores.telefonos = T.hasta3;
  filas.forEach((t, i) => {
    const n = i + 1;
    if (!t.numero && !t.etiqueta) return;
    if (!t.numero) errores[`telefono${n}`] = T.faltaNumero(n);
    else if (!numeroValido(t.numero)) errores[`telefono${n}`] = T.numeroMalo(n);
    if (t.etiqueta.length > 24) errores[`etiqueta${n}`] = T.etiquetaLarga(n);
  });
  if (f.whatsapp.trim() && !numeroValido(f.whatsapp.trim())) errores.whatsapp = T.whatsappMalo;
  if (f.mensajeBloqueo.trim().length > 240) errores.mensajeBloqueo = T.mensajeLargo;
  return { errores, aviso };
}

// The brand as it is sent: colours normalised, empty rows dropped, empty optionals as null.
export function marcaLimpia(f: FormularioDeMarca) {
  return {
    nombreVisible: f.nombreVisible.trim(),
    colorPrimario: normalizarColor(f.colorPrimario) ?? f.colorPrimario,
    colorAcento: normalizarColor(f.colorAcento) ?? f.colorAcento,
    colorFondo: normalizarColor(f.colorFondo) ?? f.colorFondo,
    telefonos: f.telefonos
      .map((t) => ({ numero: t.numero.trim(), etiqueta: t.etiqueta.trim() }))
      .filter((t) => t.numero || t.etiqueta)
      .map((t) => (t.etiqueta ? t : { numero: t.numero })),
    whatsapp: f.whatsapp.trim() || null,
    mensajeBloqueo: f.mensajeBloqueo.trim() || null,
  };
}

export function esDeFabrica(f: Pick<FormularioDeMarca, 'colorPrimario' | 'colorAcento' | 'colorFondo'>): boolean {
  return (
    normalizarColor(f.colorPrimario) === COLORES_DE_FABRICA.colorPrimario &&
    normalizarColor(f.colorAcento) === COLORES_DE_FABRICA.colorAcento &&
    normalizarColor(f.colorFondo) === COLORES_DE_FABRICA.colorFondo
  );
}

// The colours the preview paints with (a colour still being typed falls back to the factory one).
export function coloresDeLaMuestra(f: FormularioDeMarca) {
  const p = normalizarColor(f.colorPrimario) ?? COLORES_DE_FABRICA.colorPrimario;
  const a = normalizarColor(f.colorAcento) ?? COLORES_DE_FABRICA.colorAcento;
  const fondo = normalizarColor(f.colorFondo) ?? COLORES_DE_FABRICA.colorFondo;
  const claro = luminancia(fondo) > 0.4;
  return {
    fondo,
    titulo: p,
    acento: a,
    cuerpo: mezclar(p, fondo, 0.8),
    etiquetas: mezclar(p, fondo, 0.74),
    pie: mezclar(p, fondo, 0.62),
    tarjeta: esDeFabrica(f) ? TINTE_DE_FABRICA : mezclar(p, fondo, 0.07),
    boton: claro ? '#FFFFFF' : mezclar(p, fondo, 0.12),
    borde: mezclar(p, fondo, 0.14),
  };
}

// The contact line of the preview.
export function lineaDeContacto(nombreVisible: string, hayNumeros: boolean): string {
  if (!hayNumeros) return T.contactoSinNumeros;
  return nombreVisible ? T.contactoConNombre(nombreVisible) : T.contactoSinNombre;
}

// The logo's type by its first bytes: PNG, JPEG or WebP; anything else null.
export function tipoDeImagen(b: Uint8Array): 'image/png' | 'image/jpeg' | 'image/webp' | null {
  const es = (desde: number, bytes: number[]) => bytes.every((x, i) => b[desde + i] === x);
  if (es(0, [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a])) return 'image/png';
  if (es(0, [0xff, 0xd8, 0xff])) return 'image/jpeg';
  if (es(0, [0x52, 0x49, 0x46, 0x46]) && es(8, [0x57, 0x45, 0x42, 0x50])) return 'image/webp';
  return null;
}

// Why a logo file cannot be used, or null.
export function problemaDelLogo(b: Uint8Array): string | null {
  if (!tipoDeImagen(b)) return T.logoTipo;
  if (b.length > MAXIMO_LOGO) return T.logoPesa(Math.ceil(b.length / 1024));
  return null;
}
