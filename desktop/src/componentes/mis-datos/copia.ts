// The printable copy of "Mis datos": a stand-alone document with every value escaped.
import { fechaYHora } from '../../formato/fechas';
import { escaparHtml, estiloDeFuentes } from '../../imprimir';
import { seccionesDeLaCopia, type MisDatos } from './reglas';
import { TEXTOS } from './textos';

export function documentoDeLaCopia(d: MisDatos, nombre: string, zona?: string, ahora: Date = new Date()): string {
  const persona = [nombre || d.empleado?.nombre || '', d.empleado?.grupo || 'Sin grupo', TEXTOS.copiaDel(fechaYHora(ahora, zona))]
    .filter(Boolean)
    .join(' · ');
  const cuerpo = seccionesDeLaCopia(d, zona)
    .map((s) => `<h2>${escaparHtml(s.titulo)}</h2>${s.lineas.map((l) => `<p>${escaparHtml(l)}</p>`).join('')}`)
    .join('');
  return (
    `<!doctype html><html lang="es"><head><meta charset="utf-8"><title>${escaparHtml(TEXTOS.copiaTituloDoc)}</title>` +
    `<style>${estiloDeFuentes()}@page{margin:18mm 16mm}body{font-family:Manrope,'Segoe UI',sans-serif;font-size:11pt;color:#12211F;line-height:1.45}` +
    `h1{font-size:18pt;margin:0 0 4pt}h2{font-size:12.5pt;margin:14pt 0 4pt;border-bottom:1px solid #D9E1DF;padding-bottom:2pt}` +
    `p{margin:2pt 0}.persona{color:#465856}</style></head><body>` +
    `<h1>${escaparHtml(TEXTOS.copiaEncabezado(d.empresa.nombre))}</h1>` +
    `<p class="persona">${escaparHtml(persona)}</p>${cuerpo}</body></html>`
  );
}
