// Contact sheets of the guides: every layer's steps drawn in their phones, rendered in Chromium
// from the development server and saved as PNG sheets under build/capturas/guias/ for a person
// to review; the same render is sampled pixel by pixel to catch a blank drawing, one that spills
// past the screen's edges, a missing frame, or a ring outside its window.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import AxeBuilder from '@axe-core/playwright';
import { chromium } from 'playwright-core';
import { createServer } from 'vite';

const aqui = dirname(fileURLToPath(import.meta.url));
const escritorio = join(aqui, '../../..');
const capturas = join(escritorio, '../build/capturas/guias');

const CAPAS = ['android', 'oneui6', 'oneui7', 'hyperos', 'myux', 'hios', 'emui', 'magicos', 'alcatel', 'myos', 'blu', 'nokia'];
// Each layer drawn in the frame of a phone it covers.
const MARCO = {
  android: 'pixel',
  oneui6: 'samsung-galaxy-a-baja',
  oneui7: 'samsung-galaxy-a-alta',
  hyperos: 'xiaomi-redmi-c',
  myux: 'motorola',
  hios: 'transsion',
  emui: 'generico-agujero',
  magicos: 'generico-agujero',
  alcatel: 'generico-gota',
  myos: 'generico-agujero',
  blu: 'generico-gota',
  nokia: 'generico-agujero',
};
const LARGOS = { oneui6: 23, oneui7: 24, hyperos: 28, hios: 19, emui: 17, magicos: 20, myux: 18, android: 17, alcatel: 17, myos: 17, blu: 17, nokia: 17 };

let servidor;
let navegador;
let base;

before(async () => {
  mkdirSync(capturas, { recursive: true });
  servidor = await createServer({
    root: escritorio,
    configFile: join(escritorio, 'vite.config.ts'),
    logLevel: 'error',
    server: { host: '127.0.0.1', port: 0, strictPort: false, hmr: false, watch: null },
  });
  await servidor.listen();
  base = `http://127.0.0.1:${servidor.httpServer.address().port}`;
  navegador = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'],
  });
});

after(async () => {
  await navegador?.close();
  await servidor?.close();
});

// Opens a sheet and waits until every phone has its frame and its drawing and the fonts are in.
async function abrir(consulta, telefonos) {
  const contexto = await navegador.newContext({ viewport: { width: 1440, height: 900 }, reducedMotion: 'reduce' });
  const pagina = await contexto.newPage();
  // Its context goes with it; when the browser itself is closing, there is nothing left to close.
  pagina.on('close', () => contexto.close().catch(() => {}));
  const errores = [];
  pagina.on('pageerror', (e) => errores.push(String(e)));
  await pagina.goto(`${base}/herramientas/guias/hoja/index.html?${consulta}`);
  await pagina.waitForFunction(
    (n) => {
      const figuras = document.querySelectorAll('figure.telefono');
      if (figuras.length !== n) return false;
      return [...figuras].every(
        (f) => f.querySelector('.telefono__dibujo svg') && [...f.querySelectorAll('img')].every((i) => i.complete && i.naturalWidth > 0),
      );
    },
    telefonos,
    { timeout: 30000 },
  );
  await pagina.evaluate(() => document.fonts.ready);
  return { pagina, errores };
}

// Pixel checks on a render without the rings (their glow is meant to reach past the controls).
async function revisarPixeles(pagina) {
  await pagina.addStyleTag({ content: '.telefono__anillo{display:none!important}' });
  const png = await pagina.screenshot({ fullPage: true });
  await pagina.addStyleTag({ content: '.telefono__anillo{display:block!important}' });
  return pagina.evaluate(async (b64) => {
    const img = new Image();
    img.src = `data:image/png;base64,${b64}`;
    await img.decode();
    const lienzo = document.createElement('canvas');
    lienzo.width = img.width;
    lienzo.height = img.height;
    const cx = lienzo.getContext('2d', { willReadFrequently: true });
    cx.drawImage(img, 0, 0);
    const fondoPagina = cx.getImageData(2, 2, 1, 1).data;
    const problemas = [];
    document.querySelectorAll('figure.telefono').forEach((f, n) => {
      const nombre = `${n + 1} (${f.dataset.pantalla || 'sin pantalla'})`;
      const v = f.querySelector('.telefono__ventana').getBoundingClientRect();
      const cuerpo = f.querySelector('.telefono__cuerpo').getBoundingClientRect();
      const x0 = Math.ceil(v.left + scrollX);
      const y0 = Math.ceil(v.top + scrollY);
      const w = Math.floor(v.width) - 1;
      const h = Math.floor(v.height) - 1;
      const d = cx.getImageData(x0, y0, w, h).data;
      const px = (x, y) => {
        const i = (y * w + x) * 4;
        return [d[i], d[i + 1], d[i + 2]];
      };
      const dist = (a, b) => Math.max(Math.abs(a[0] - b[0]), Math.abs(a[1] - b[1]), Math.abs(a[2] - b[2]));
      // Blank: almost every sample equal to the most common colour.
      const cuentas = new Map();
      const muestras = [];
      for (let y = 2; y < h - 2; y += 3) for (let x = 2; x < w - 2; x += 3) muestras.push(px(x, y));
      for (const m of muestras) {
        const k = m.map((c) => c >> 4).join(',');
        cuentas.set(k, (cuentas.get(k) ?? 0) + 1);
      }
      const comun = [...cuentas.entries()].sort((a, b) => b[1] - a[1])[0][0].split(',').map((c) => Number(c) * 16 + 8);
      const tinta = muestras.filter((m) => dist(m, comun) > 48).length / muestras.length;
      if (cuentas.size < 4 || tinta < 0.01) problemas.push(`${nombre}: el dibujo está en blanco`);
      // Spilling: the strips along both side edges stay one colour across, row by row.
      const franja = Math.max(3, Math.round(w * 0.015));
      let filas = 0;
      let varian = 0;
      for (let y = Math.round(h * 0.06); y < h * 0.94; y++) {
        filas++;
        for (const desde of [0, w - franja]) {
          let min = [255, 255, 255];
          let max = [0, 0, 0];
          for (let x = desde; x < desde + franja; x++) {
            const c = px(x, y);
            min = min.map((m, i) => Math.min(m, c[i]));
            max = max.map((m, i) => Math.max(m, c[i]));
          }
          if (dist(min, max) > 48) {
            varian++;
            break;
          }
        }
      }
      if (varian > filas * 0.02) problemas.push(`${nombre}: el dibujo se sale por un costado (${varian} de ${filas} filas)`);
      // The frame is drawn around the window.
      const borde = cx.getImageData(Math.round((cuerpo.left + v.left) / 2 + scrollX), Math.round(v.top + v.height / 2 + scrollY), 1, 1).data;
      if (dist([...borde].slice(0, 3), [...fondoPagina].slice(0, 3)) < 10) problemas.push(`${nombre}: falta el marco`);
      // Rings inside the window.
      f.querySelectorAll('.telefono__anillo').forEach((a) => {
        const r = a.getBoundingClientRect();
        if (r.left < v.left - 0.5 || r.top < v.top - 0.5 || r.right > v.right + 0.5 || r.bottom > v.bottom + 0.5 || r.width < 4 || r.height < 4)
          problemas.push(`${nombre}: un anillo queda fuera de la pantalla`);
      });
    });
    return problemas;
  }, png.toString('base64'));
}

// GUIAS_CAPAS=oneui7,hyperos narrows the sheets while working on a few layers.
const solo = process.env.GUIAS_CAPAS?.split(',');
for (const capa of CAPAS.filter((c) => !solo || solo.includes(c))) {
  test(`${capa}: cada paso dibujado, con su anillo, sin pantallas en blanco ni desbordes`, async () => {
    const { pagina, errores } = await abrir(`capa=${capa}&marco=${MARCO[capa]}`, LARGOS[capa]);
    try {
      const info = await pagina.evaluate(() =>
        [...document.querySelectorAll('figure.telefono')].map((f) => ({
          pantalla: f.dataset.pantalla,
          marco: f.dataset.marco,
          anillos: f.querySelectorAll('.telefono__anillo').length,
          veces: f.querySelector('.telefono__veces')?.textContent ?? null,
          // The window's corners: fractions of its width and of its height, the same in pixels.
          esquina: (() => {
            const v = f.querySelector('.telefono__ventana');
            const [rx, ry] = getComputedStyle(v).borderTopLeftRadius.split(' ').map(parseFloat);
            return [(rx / 100) * v.offsetWidth, (ry / 100) * v.offsetHeight];
          })(),
        })),
      );
      for (const t of info) {
        assert.equal(t.pantalla.split('/')[0], capa);
        assert.equal(t.marco, MARCO[capa]);
        assert.ok(t.anillos >= 1, `${t.pantalla} sin anillo`);
        const [rx, ry] = t.esquina;
        assert.ok(rx > 4 && Math.abs(rx - ry) < 0.5, `${t.pantalla}: esquinas ${t.esquina}`);
      }
      assert.ok(info.some((t) => t.veces === '7×'), 'el paso de los siete toques lleva su insignia');
      writeFileSync(join(capturas, `${capa}.png`), await pagina.screenshot({ fullPage: true }));
      assert.deepEqual(await revisarPixeles(pagina), []);
      assert.deepEqual(errores, []);
    } finally {
      await pagina.close();
    }
  });
}

test('los teléfonos conocidos reciben su capa y su marco', async () => {
  const { pagina, errores } = await abrir('casos', 5);
  try {
    const info = await pagina.evaluate(() => [...document.querySelectorAll('figure.telefono')].map((f) => [f.dataset.pantalla, f.dataset.marco]));
    assert.deepEqual(info, [
      ['myux/01-ajustes', 'generico-gota'],
      ['oneui6/01-ajustes', 'samsung-galaxy-a-baja'],
      ['oneui7/01-ajustes', 'samsung-galaxy-a-baja'],
      ['hyperos/01-ajustes', 'xiaomi-redmi-c'],
      ['android/01-ajustes', 'generico-agujero'],
    ]);
    writeFileSync(join(capturas, 'casos.png'), await pagina.screenshot({ fullPage: true }));
    const { violations } = await new AxeBuilder({ page: pagina }).include('figure.telefono').analyze();
    assert.deepEqual(violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(' ')}`), []);
    assert.deepEqual(await revisarPixeles(pagina), []);
    assert.deepEqual(errores, []);
  } finally {
    await pagina.close();
  }
});

test('los doce marcos', async () => {
  const { pagina, errores } = await abrir('marcos', 12);
  try {
    writeFileSync(join(capturas, 'marcos.png'), await pagina.screenshot({ fullPage: true }));
    assert.deepEqual(await revisarPixeles(pagina), []);
    assert.deepEqual(errores, []);
  } finally {
    await pagina.close();
  }
});
