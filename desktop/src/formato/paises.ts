// The countries the page knows, and their money and calendar.

export interface PerfilDePais {
  codigo: string;
  nombre: string;
  moneda: string;
  simbolo: string;
  espacioSimbolo: boolean;
  decimales: number;
  separadorMiles: string;
  separadorDecimal: string;
  locale: string;
  zonaHoraria: string;
  // Fixed public holidays, MM-DD.
  feriadosFijos: string[];
  // The fiscal document's name on registration and in settings.
  documentoFiscal: string;
}

const NBSP = '\u00a0';

export const PAISES: readonly PerfilDePais[] = [
  {
    codigo: 'HN', nombre: 'Honduras', moneda: 'HNL', simbolo: 'L', espacioSimbolo: true, decimales: 2,
    separadorMiles: ',', separadorDecimal: '.', locale: 'es-HN', zonaHoraria: 'America/Tegucigalpa',
    feriadosFijos: ['01-01', '04-14', '05-01', '09-15', '10-03', '10-12', '10-21', '12-25'], documentoFiscal: 'RTN',
  },
  {
    codigo: 'SV', nombre: 'El Salvador', moneda: 'USD', simbolo: '$', espacioSimbolo: false, decimales: 2,
    separadorMiles: ',', separadorDecimal: '.', locale: 'es-SV', zonaHoraria: 'America/El_Salvador',
    feriadosFijos: ['01-01', '05-01', '05-10', '06-17', '08-06', '09-15', '11-02', '12-25'], documentoFiscal: 'NIT',
  },
  {
    codigo: 'GT', nombre: 'Guatemala', moneda: 'GTQ', simbolo: 'Q', espacioSimbolo: true, decimales: 2,
    separadorMiles: ',', separadorDecimal: '.', locale: 'es-GT', zonaHoraria: 'America/Guatemala',
    feriadosFijos: ['01-01', '05-01', '06-30', '09-15', '10-20', '11-01', '12-25'], documentoFiscal: 'NIT',
  },
  {
    codigo: 'NI', nombre: 'Nicaragua', moneda: 'NIO', simbolo: 'C$', espacioSimbolo: false, decimales: 2,
    separadorMiles: ',', separadorDecimal: '.', locale: 'es-NI', zonaHoraria: 'America/Managua',
    feriadosFijos: ['01-01', '05-01', '07-19', '09-14', '09-15', '12-08', '12-25'], documentoFiscal: 'RUC',
  },
  {
    codigo: 'CR', nombre: 'Costa Rica', moneda: 'CRC', simbolo: '₡', espacioSimbolo: false, decimales: 2,
    separadorMiles: NBSP, separadorDecimal: ',', locale: 'es-CR', zonaHoraria: 'America/Costa_Rica',
    feriadosFijos: ['01-01', '04-11', '05-01', '07-25', '08-02', '08-15', '08-31', '09-15', '12-01', '12-25'],
    documentoFiscal: 'Cédula jurídica',
  },
];

export const DOCUMENTO_FISCAL_SIN_PAIS = 'Documento fiscal';

export function esPaisConocido(codigo: string): boolean {
  return PAISES.some((p) => p.codigo === codigo);
}

// An unknown code reads as Honduras; "CC:CUR" is country CC with currency CUR's symbol and decimals.
export function perfilDePais(codigo: string | null | undefined): PerfilDePais {
  const [pais, moneda] = String(codigo ?? '').toUpperCase().trim().split(':');
  const base = PAISES.find((p) => p.codigo === pais) ?? PAISES[0];
  if (!moneda || moneda === base.moneda) return base;
  const de = PAISES.find((p) => p.moneda === moneda);
  return { ...base, moneda, simbolo: de ? de.simbolo : moneda, decimales: de ? de.decimales : base.decimales };
}

// "L 1,234.50", "$1,234.50", "₡1 234,50" (no-break space).
export function formatearDinero(monto: number, pais: string | PerfilDePais, decimales?: number): string {
  const p = typeof pais === 'string' ? perfilDePais(pais) : pais;
  const d = decimales ?? p.decimales;
  const negativo = monto < 0;
  const fijo = Math.abs(Number.isFinite(monto) ? monto : 0).toFixed(d);
  const [entero, fraccion] = fijo.split('.');
  const miles = entero.replace(/\B(?=(\d{3})+(?!\d))/g, p.separadorMiles);
  const numero = fraccion ? `${miles}${p.separadorDecimal}${fraccion}` : miles;
  return `${negativo ? '-' : ''}${p.simbolo}${p.espacioSimbolo ? ' ' : ''}${numero}`;
}

export function esFeriadoFijo(dia: string, pais: string): boolean {
  return perfilDePais(pais).feriadosFijos.includes(dia.slice(5, 10));
}
