// The delivery receipt as a stand-alone printable document. Every value that comes from the
// operator or the backend is escaped: a name like «Ana <b>» prints as typed.
import { escaparHtml } from '../../imprimir';
import type { EstadoPersona } from './formulario';
import { CONSTANCIA } from './textos';
import { marcaYModelo } from '../../formato/telefono';

export interface NegocioDeLaConstancia {
  nombre?: string | null;
  razonSocial?: string | null;
  documentoFiscal?: string | null;
  telefono?: string | null;
}

export interface TelefonoDeLaConstancia {
  fabricante?: string | null;
  modelo?: string | null;
  serial?: string | null;
}

export interface DatosConstancia {
  negocio: NegocioDeLaConstancia;
  persona?: string;
  documento?: string;
  equipo?: string;
  fecha?: string; // as printed, e.g. 20/12/2026
}

const limpio = (v: string | null | undefined) => (v ?? '').trim();

// "<maker model>, serie <serial>"; without a serial the phone is not yet known.
export function lineaDelEquipo(t: TelefonoDeLaConstancia | null | undefined): string {
  if (!t) return '';
  const serial = limpio(t.serial);
  if (!serial) return '';
  const nombre = marcaYModelo(limpio(t.fabricante), limpio(t.modelo));
  return nombre ? `${nombre}${CONSTANCIA.serie}${serial}` : `${CONSTANCIA.serie.replace(/^, /, '')}${serial}`;
}

// 2026-12-20 → 20/12/2026; anything else prints as an empty line to fill in by hand.
export function fechaImpresa(iso: string | null | undefined): string {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(limpio(iso));
  return m ? `${m[3]}/${m[2]}/${m[1]}` : '';
}

// Who and which document, from the form as it stands.
export function personaDeLaConstancia(e: EstadoPersona): { persona?: string; documento?: string } {
  const p = e.persona;
  if (p.tipo === 'existente') return { persona: p.empleado.nombre, documento: p.empleado.documento ?? undefined };
  if (p.tipo === 'nueva') return { persona: p.nombre.trim(), documento: p.documento.trim() };
  return {};
}

const ESTILO = `
@font-face { font-family: 'Manrope'; font-weight: 200 800; src: url('/fuentes/manrope-latin-wght-normal.woff2') format('woff2'); unicode-range: U+0000-00FF, U+0131, U+0152-0153, U+02BB-02BC, U+02C6, U+02DA, U+02DC, U+2000-206F, U+20AC, U+2122, U+2212; }
@font-face { font-family: 'Manrope'; font-weight: 200 800; src: url('/fuentes/manrope-latin-ext-wght-normal.woff2') format('woff2'); unicode-range: U+0100-02BA, U+02BD-02C5, U+02C7-02CC, U+02CE-02D7, U+02DD-02FF, U+1E00-1E9F, U+20A0-20AB, U+20AD-20C0; }
@page { size: A4; margin: 18mm 16mm; }
html, body { margin: 0; padding: 0; }
body { font-family: 'Manrope', 'Segoe UI', system-ui, sans-serif; font-size: 11.5pt; line-height: 1.45; color: #12211F; }
h1 { font-size: 15pt; margin: 0 0 10pt; }
p { text-align: justify; margin: 0 0 7pt; }
.empresa { margin-bottom: 10pt; }
.dato { margin: 0 0 5pt; text-align: left; }
.vacio { display: inline-block; min-width: 70mm; border-bottom: 0.6pt solid #12211F; height: 1em; vertical-align: baseline; }
.parrafos { margin-top: 10pt; }
.casilla { display: flex; gap: 7pt; align-items: flex-start; margin: 0 0 6pt; text-align: left; }
.caja { flex: none; width: 10pt; height: 10pt; border: 0.8pt solid #12211F; margin-top: 2pt; }
.firmas { display: flex; gap: 18mm; margin-top: 22mm; }
.firma { flex: 1; border-top: 0.6pt solid #12211F; padding-top: 4pt; font-size: 10pt; }
.version { margin-top: 12mm; font-size: 9pt; color: #465856; }
`;

function valor(v: string | undefined): string {
  const t = limpio(v);
  return t ? `<b>${escaparHtml(t)}</b>` : '<span class="vacio"></span>';
}

export function documentoConstancia(d: DatosConstancia): string {
  const n = d.negocio;
  const nombre = limpio(n.nombre);
  const legal = limpio(n.razonSocial) || nombre;
  const extras = [limpio(n.documentoFiscal), limpio(n.telefono)].filter(Boolean);
  const empresa =
    `${escaparHtml(CONSTANCIA.empresa)}<b>${escaparHtml(legal)}</b>` +
    extras.map((x) => ` · ${escaparHtml(x)}`).join('');
  const datos = [
    [CONSTANCIA.datos.persona, d.persona],
    [CONSTANCIA.datos.documento, d.documento],
    [CONSTANCIA.datos.equipo, d.equipo],
    [CONSTANCIA.datos.fecha, d.fecha],
  ]
    .map(([rotulo, v]) => `<p class="dato">${escaparHtml(rotulo ?? '')}${valor(v)}</p>`)
    .join('\n');
  const parrafos = CONSTANCIA.parrafos.map((p) => `<p>${escaparHtml(p)}</p>`).join('\n');
  const casillas = Object.values(CONSTANCIA.casillas)
    .map((c) => `<div class="casilla"><span class="caja"></span><span>${escaparHtml(c)}</span></div>`)
    .join('\n');
  return `<!doctype html>
<html lang="es">
<head>
<meta charset="utf-8">
<title>${escaparHtml(CONSTANCIA.titulo)}</title>
<style>${ESTILO}</style>
</head>
<body>
<h1>${escaparHtml(CONSTANCIA.titulo)}</h1>
<p class="dato empresa">${empresa}</p>
${datos}
<div class="parrafos">
${parrafos}
</div>
${casillas}
<div class="firmas"><div class="firma">${escaparHtml(CONSTANCIA.firmaPersona)}</div><div class="firma">${escaparHtml(
    CONSTANCIA.firmaEmpresa(nombre || legal),
  )}</div></div>
<p class="version">${escaparHtml(CONSTANCIA.version)}</p>
</body>
</html>
`;
}
