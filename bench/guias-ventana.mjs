#!/usr/bin/env node
// The guide's step switch in the real program window (WebKitGTK, the page and its drawings from
// the program's own scheme, under its content-security policy): for every step of every layer,
// the time from the switch to the first frame painted with the new drawing, doing what the phone
// picture does (each drawing fetched and parsed once, then a copy placed in the screen window).
// Baseline: the 100 ms an operator may wait. Run through bench/guias.sh (it brings the display).
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const raiz = join(dirname(fileURLToPath(import.meta.url)), '..');
const { Sesion } = await import(pathToFileURL(join(raiz, 'tests/ventana/webdriver.mjs')).href);

const BASE_MS = 100;
const RONDAS = Number(process.argv[2] ?? 3);

const s = await Sesion.abrir();
try {
  const r = await s.ejecutarAsync(
    `
    const rondas = arguments[0];
    const datos = await (await fetch('/mockups/pantallas/pantallas.json')).json();
    const marcos = await (await fetch('/mockups/marcos/marcos.json')).json();
    const m = marcos.find((x) => x.id === 'motorola');
    // The phone as the picture lays it out: frame image, screen window with elliptical corners.
    const cuerpo = document.createElement('div');
    cuerpo.style.cssText = 'position:fixed;left:20px;top:20px;height:640px;z-index:9;aspect-ratio:' + m.marco.ancho + '/' + m.marco.alto;
    const marco = document.createElement('img');
    marco.src = '/mockups/marcos/' + m.archivo;
    marco.style.cssText = 'position:absolute;inset:0;width:100%;height:100%';
    const ventana = document.createElement('div');
    const p = m.pantalla;
    ventana.style.cssText = 'position:absolute;overflow:hidden;background:#000;left:' + (p.x / m.marco.ancho) * 100 + '%;top:' + (p.y / m.marco.alto) * 100 +
      '%;width:' + (p.ancho / m.marco.ancho) * 100 + '%;height:' + (p.alto / m.marco.alto) * 100 + '%;border-radius:' + (p.radio / p.ancho) * 100 + '% / ' + (p.radio / p.alto) * 100 + '%';
    cuerpo.append(marco, ventana);
    document.body.append(cuerpo);
    await marco.decode();
    const cache = new Map();
    const svg = async (archivo) => {
      if (!cache.has(archivo)) {
        const texto = await (await fetch('/mockups/pantallas/' + archivo)).text();
        const e = new DOMParser().parseFromString(texto, 'image/svg+xml').documentElement;
        e.setAttribute('width', '100%');
        e.setAttribute('height', '100%');
        cache.set(archivo, document.importNode(e, true));
      }
      return cache.get(archivo);
    };
    const pintado = () => new Promise((l) => requestAnimationFrame(() => setTimeout(l, 0)));
    // One layer per call: WebDriver gives each script 30 seconds.
    window.__capa = async (capa, precarga) => {
      cache.clear();
      const tiempos = [];
      const archivos = datos.pantallas.filter((e) => e.capa === capa).map((e) => e.archivo);
      if (precarga) await Promise.all(archivos.map(svg));
      for (let r = 0; r < (precarga ? rondas : 1); r++) {
        for (const a of archivos) {
          const desde = performance.now();
          ventana.replaceChildren((await svg(a)).cloneNode(true));
          await pintado();
          tiempos.push(performance.now() - desde);
        }
      }
      return tiempos;
    };
    listo({ capas: [...new Set(datos.pantallas.map((e) => e.capa))].filter((c) => !c.endsWith('-oscuro')) });
  `,
    RONDAS,
  );
  if (r.excepcion) throw new Error(r.excepcion);
  const medir = async (precarga) => {
    const tiempos = [];
    for (const capa of r.capas) {
      const t = await s.ejecutarAsync('window.__capa(arguments[0], arguments[1]).then(listo);', capa, precarga);
      if (t.excepcion) throw new Error(t.excepcion);
      tiempos.push(...t);
    }
    tiempos.sort((a, b) => a - b);
    const q = (f) => tiempos[Math.min(tiempos.length - 1, Math.floor(f * tiempos.length))];
    return { n: tiempos.length, p50: q(0.5), p95: q(0.95), max: tiempos[tiempos.length - 1] };
  };
  r.con = await medir(true);
  r.sin = await medir(false);
  const f = (v) => `${v.toFixed(1)} ms (${(v / BASE_MS).toFixed(2)}× de ${BASE_MS} ms)`;
  for (const [nombre, m] of [
    ['con los dibujos de la capa ya pedidos', r.con],
    ['sin pedirlos antes (cada dibujo, la primera vez)', r.sin],
  ]) {
    console.log(`ventana, cambio de paso, ${nombre}: ${m.n} cambios; mediana ${f(m.p50)}; p95 ${f(m.p95)}; peor ${f(m.max)}`);
  }
} finally {
  await s.cerrar();
}
