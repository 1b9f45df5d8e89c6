// The countries the page knows, and their money, time zone and fiscal document (their holidays
// are in feriados.ts).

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
  // The fiscal document's name on registration and in settings.
  documentoFiscal: string;
}

const NBSP = '\u00a0';

export const PAISES: readonly PerfilDePais[] = [
  {
    codigo: 'HN', nombre: 'Honduras', moneda: 'HNL', simbolo: 'L', espacioSimbolo: true, decimales: 2,
    separadorMiles: ',', separadorDecimal: '.', locale: 'es-HN', zonaHoraria: 'America/Tegucigalpa', documentoFiscal: 'RTN',
  },
  {
    codigo: 'SV', nombre: 'El Salvador', moneda: 'USD', simbolo: '$', espacioSimbolo: false, decimales: 2,
    separadorMiles: ',', separadorDecimal: '.', locale: 'es-SV', zonaHoraria: 'America/El_Salvador', documentoFiscal: 'NIT',
  },
  {
    codigo: 'GT', nombre: 'Guatemala', moneda: 'GTQ', simbolo: 'Q', espacioSimbolo: true, decimales: 2,
    separadorMiles: ',', separadorDecimal: '.', locale: 'es-GT', zonaHoraria: 'America/Guatemala', documentoFiscal: 'NIT',
  },
  {
    codigo: 'NI', nombre: 'Nicaragua', moneda: 'NIO', simbolo: 'C$', espacioSimbolo: false, decimales: 2,
    separadorMiles: ',', separadorDecimal: '.', locale: 'es-NI', zonaHoraria: 'America/Managua', documentoFiscal: 'RUC',
  },
  {
    codigo: 'CR', nombre: 'Costa Rica', moneda: 'CRC', simbolo: '₡', espacioSimbolo: false, decimales: 2,
    separadorMiles: NBSP, separadorDecimal: ',', locale: 'es-CR', zonaHoraria: 'America/Costa_Rica',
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
