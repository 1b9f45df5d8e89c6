// The generated drawings and data files, checked as a whole.
import { beforeAll, describe, expect, it } from 'vitest';

import { CAPAS } from '../../src/componentes/piezas/guias/capas.ts';
import { PASOS } from '../../src/componentes/piezas/guias/pasos.ts';
import type { Paso } from '../../src/componentes/piezas/guias/tipos.ts';
import { type EntradaPantalla, descripcionesDeCapa, generar } from './generar.ts';

let archivos: Map<string, string | Buffer>;
let entradas: EntradaPantalla[];
const texto = (ruta: string) => archivos.get(ruta) as string;

// Generating every drawing takes seconds, more on a busy two-core machine.
beforeAll(() => {
  archivos = generar();
  entradas = JSON.parse(texto('pantallas/pantallas.json')).pantallas;
}, 120_000);

const entrada = (capa: string, pantalla: string) => entradas.find((e) => e.capa === capa && e.pantalla === pantalla);

// The frame table, as the guide's frames must measure.
const TABLA = `
samsung-galaxy-s agujero 1156 2407 38 30 1080 2340 135
samsung-galaxy-a-alta agujero 1180 2446 50 41 1080 2340 108
samsung-galaxy-a-baja gota 1184 2448 52 32 1080 2340 99
samsung-galaxy-a-entrada gota 1200 2487 60 35 1080 2340 91
samsung-galaxy-m agujero 1184 2454 52 41 1080 2340 106
xiaomi-redmi-note agujero 1174 2502 47 39 1080 2400 106
xiaomi-redmi-c gota 1208 2612 64 35 1080 2460 89
transsion gota 1214 2558 67 37 1080 2400 86
motorola agujero 1184 2521 52 43 1080 2400 127
generico-agujero agujero 1180 2508 50 41 1080 2400 106
generico-gota gota 1200 2547 60 35 1080 2400 91
pixel agujero 1198 2531 55 58 1080 2424 87`
  .trim()
  .split('\n')
  .map((l) => l.split(' '));

describe('marcos', () => {
  it('cada marco mide lo que dice la tabla y su dibujo tiene ese tamaño', () => {
    const marcos = JSON.parse(texto('marcos/marcos.json'));
    expect(marcos.map((m: { id: string }) => m.id)).toEqual(TABLA.map((f) => f[0]));
    for (const [id, cutout, ...numeros] of TABLA) {
      const m = marcos.find((x: { id: string }) => x.id === id);
      const [ancho, alto, x, y, pa, pal, radio] = numeros.map(Number);
      expect(m.cutout).toBe(cutout);
      expect(m.marco).toEqual({ ancho, alto });
      expect(m.pantalla).toEqual({ x, y, ancho: pa, alto: pal, radio });
      const dibujo = archivos.get(`marcos/${m.archivo}`)!;
      if (id === 'pixel') {
        expect(m.archivo).toBe('pixel/pixel_9-back.png');
        for (const png of [dibujo as Buffer, archivos.get(`marcos/${m.mascara}`) as Buffer]) {
          expect(png.subarray(1, 4).toString('ascii')).toBe('PNG');
          expect([png.readUInt32BE(16), png.readUInt32BE(20)]).toEqual([ancho, alto]);
        }
      } else {
        expect(m.archivo).toBe(`${id}.svg`);
        expect(dibujo).toContain(`viewBox="0 0 ${ancho} ${alto}"`);
      }
    }
  });
});

describe('pantallas', () => {
  it('cada capa y su gemela oscura tienen las mismas pantallas, y cada archivo existe', () => {
    const capas = JSON.parse(texto('pantallas/pantallas.json')).capas;
    expect(capas).toHaveLength(24);
    for (const { capa } of CAPAS) {
      const claras = entradas.filter((e) => e.capa === capa).map((e) => e.pantalla);
      const oscuras = entradas.filter((e) => e.capa === `${capa}-oscuro`).map((e) => e.pantalla);
      expect(claras.length).toBeGreaterThanOrEqual(17);
      expect(claras.length).toBeLessThanOrEqual(29);
      expect(oscuras).toEqual(claras);
    }
    for (const e of entradas) {
      expect(e.archivo).toBe(`${e.capa}/${e.pantalla}.svg`);
      expect(texto(`pantallas/${e.archivo}`)).toMatch(/^<svg [^>]*viewBox="0 0 1080 2400"/);
    }
  });

  it('la pantalla de cada paso existe en su capa o en android', () => {
    for (const { capa } of CAPAS) {
      for (const p of PASOS[capa]) expect(entrada(capa, p.pantalla) ?? entrada('android', p.pantalla), `${capa}/${p.pantalla}`).toBeTruthy();
    }
  });

  it('cada objetivo cae dentro de la pantalla, sobre el elemento dibujado', () => {
    for (const e of entradas) {
      expect(e.objetivos.length, e.archivo).toBeGreaterThanOrEqual(1);
      expect(e.objetivos.length, e.archivo).toBeLessThanOrEqual(3);
      const marcas = [...texto(`pantallas/${e.archivo}`).matchAll(/<rect x="(\d+)" y="(\d+)" width="(\d+)" height="(\d+)" fill="none" data-objetivo="[^"]*"\/>/g)];
      expect(marcas.length, e.archivo).toBe(e.objetivos.length);
      e.objetivos.forEach((o, i) => {
        expect(o.x).toBeGreaterThanOrEqual(0);
        expect(o.y).toBeGreaterThanOrEqual(0);
        expect(o.x + o.ancho).toBeLessThanOrEqual(1);
        expect(o.y + o.alto).toBeLessThanOrEqual(1);
        expect(o.ancho * 1080).toBeGreaterThan(40);
        expect(o.alto * 2400).toBeGreaterThan(40);
        const [x, y, w, h] = marcas[i].slice(1).map(Number);
        expect(Math.abs(o.x * 1080 - x) + Math.abs(o.y * 2400 - y) + Math.abs(o.ancho * 1080 - w) + Math.abs(o.alto * 2400 - h)).toBeLessThan(2);
      });
    }
  });

  // The ringed element, or the screen it sits on, is what the step's own texts name.
  const nombres = (p: Paso) =>
    [p.titulo, p.instruccion, p.variantes ?? '', p.aviso?.texto ?? ''].join(' ').toLowerCase();
  const citas = (p: Paso) => [...nombres(p).matchAll(/«([^»]+)»/g)].map((m) => m[1]);
  const etiquetas = (svg: string) => [...svg.matchAll(/data-objetivo="([^"]*)"/g)].map((m) => m[1].toLowerCase().replace(/&amp;/g, '&'));
  const casa = (a: string, b: string) => a.includes(b) || b.includes(a);

  it('el anillo de cada paso va sobre lo que el paso nombra', () => {
    const sinCasar: string[] = [];
    for (const { capa } of CAPAS) {
      const porPantalla = new Map<string, Paso[]>();
      for (const p of PASOS[capa]) porPantalla.set(p.pantalla, [...(porPantalla.get(p.pantalla) ?? []), p]);
      for (const [pantalla, pasos] of porPantalla) {
        const svg = texto(`pantallas/${capa}/${pantalla}.svg`);
        const dibujadas = etiquetas(svg);
        const dibujo = descripcionesDeCapa(capa).find((d) => d.pantalla === pantalla)!.dibujo;
        const tituloDePantalla = 'titulo' in dibujo ? dibujo.titulo.toLowerCase() : '';
        const nombradas = pasos.flatMap(citas);
        const ok =
          dibujadas.some((d) => nombradas.some((n) => casa(d, n)) || pasos.some((p) => nombres(p).includes(d))) ||
          (tituloDePantalla !== '' && nombradas.some((n) => casa(tituloDePantalla, n)));
        if (!ok) sinCasar.push(`${capa}/${pantalla}: ${dibujadas.join(', ')}`);
      }
    }
    expect(sinCasar).toEqual([]);
  });

  it('los dibujos no pasan de 3 MB y no tienen nada que se ejecute', () => {
    let total = 0;
    for (const [ruta, c] of archivos) {
      total += typeof c === 'string' ? Buffer.byteLength(c) : c.length;
      if (ruta.endsWith('.svg')) expect(c).not.toMatch(/<script|<foreignObject|\son\w+=|href="http|<style/i);
    }
    expect(total).toBeLessThan(3 * 1024 * 1024);
  });
});
