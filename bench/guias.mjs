#!/usr/bin/env node
// How long a guide step's picture takes to be on screen after switching steps: every step of
// every layer, switched in turn in a phone picture, timed from the switch to the first frame
// painted with the new drawing. Runs the phone picture in Chromium from the page's development
// server, with the layer's drawings fetched ahead (as the guide does when it opens) and without.
// Baseline: the 100 ms an operator may wait; prints each figure's ratio to it.
// Usage: node bench/guias.mjs [rounds, default 3]
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const escritorio = join(dirname(fileURLToPath(import.meta.url)), '../desktop');
const requerir = createRequire(join(escritorio, 'package.json'));
const { createServer } = await import(pathToFileURL(requerir.resolve('vite')).href);
const playwright = await import(pathToFileURL(requerir.resolve('playwright-core')).href);
const { chromium } = playwright.chromium ? playwright : playwright.default;

const RONDAS = Number(process.argv[2] ?? 3);
const BASE_MS = 100;
const CAPAS = ['android', 'oneui6', 'oneui7', 'hyperos', 'myux', 'hios', 'emui', 'magicos', 'alcatel', 'myos', 'blu', 'nokia'];

const servidor = await createServer({
  root: escritorio,
  configFile: join(escritorio, 'vite.config.ts'),
  logLevel: 'error',
  server: { host: '127.0.0.1', port: 0, hmr: false, watch: null },
});
await servidor.listen();
const base = `http://127.0.0.1:${servidor.httpServer.address().port}`;
const navegador = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'],
});

async function medir(precarga) {
  const tiempos = [];
  for (const capa of CAPAS) {
    const pagina = await navegador.newPage({ viewport: { width: 1280, height: 800 } });
    await pagina.goto(`${base}/herramientas/guias/hoja/index.html?banco=${capa}&precarga=${precarga ? 'si' : 'no'}`);
    await pagina.waitForFunction(() => window.__banco);
    await pagina.evaluate(() => document.fonts.ready);
    const n = await pagina.evaluate(() => window.__banco.pasos);
    for (let r = 0; r < (precarga ? RONDAS : 1); r++) {
      for (let i = 1; i < n; i++) tiempos.push(await pagina.evaluate((k) => window.__banco.cambiar(k), i));
    }
    await pagina.close();
  }
  tiempos.sort((a, b) => a - b);
  const q = (f) => tiempos[Math.min(tiempos.length - 1, Math.floor(f * tiempos.length))];
  return { n: tiempos.length, p50: q(0.5), p95: q(0.95), max: tiempos[tiempos.length - 1] };
}

try {
  for (const [nombre, precarga] of [
    ['con los dibujos de la capa ya pedidos', true],
    ['sin pedirlos antes (cada dibujo, la primera vez)', false],
  ]) {
    const m = await medir(precarga);
    const r = (v) => `${v.toFixed(1)} ms (${(v / BASE_MS).toFixed(2)}× de ${BASE_MS} ms)`;
    console.log(`cambio de paso, ${nombre}: ${m.n} cambios; mediana ${r(m.p50)}; p95 ${r(m.p95)}; peor ${r(m.max)}`);
  }
} finally {
  await navegador.close();
  await servidor.close();
}
