// The page's browser test bench: a fresh stand-in backend per test file serving the built page
// (browser mode), Debian's Chromium driven by playwright-core, an accessibility check with axe
// and the screenshots under build/capturas/. See desktop/src/COMO-AGREGAR-UNA-PANTALLA.md.
// While a secrets sweep runs (scripts/pruebas), the stand-in's stderr, the page's console and
// every download go to it (tests/apoyo/secretos.mjs; a test registers there what it types).
import { createHmac } from 'node:crypto';
import { appendFileSync, copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { afterEach, beforeEach } from 'node:test';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import AxeBuilder from '@axe-core/playwright';
import { chromium } from 'playwright-core';

import { TAMANOS, errorDeDisposicion, revisarDisposicion } from '../../tests/apoyo/disposicion.mjs';
import { archivoParaElBarrido, secreto } from '../../tests/apoyo/secretos.mjs';
import { arrancarSimulado, CLAVE_DEMO, CUENTAS_DEMO } from '../../tests/apoyo/servidor-simulado.mjs';

// A test's tabs close when it ends: left open, each keeps refreshing and redrawing for the rest
// of the file, and on a small machine a file's later tests ran slow enough to time out. Tabs a
// file opens in its `before` (outside any test) stay open for every test of the file.
let pestanasDeLaPrueba = null;
let cerrarPestanas = async () => {};
beforeEach(() => {
  pestanasDeLaPrueba = new Set();
});
afterEach(async () => {
  const pestanas = pestanasDeLaPrueba;
  pestanasDeLaPrueba = null;
  if (pestanas) await cerrarPestanas(pestanas);
});

const aqui = path.dirname(fileURLToPath(import.meta.url));
export const RAIZ = path.resolve(aqui, '../..');

// The demo accounts of `--sembrar demo` (every password is CLAVE_DEMO).
export { CLAVE_DEMO };
export const USUARIOS = CUENTAS_DEMO;
export const SECRETO_DOS_PASOS = 'JBSWY3DPEHPK3PXPJBSWY3DPEHPK3PXP';

export const ANCHO = 1100;
export const ALTO = 720;

// The built page: the build's own (build/pagina), else desktop/dist.
function paginaConstruida() {
  if (process.env.VANTEL_PAGINA) return process.env.VANTEL_PAGINA;
  const delBuild = path.join(RAIZ, 'build/pagina');
  return existsSync(path.join(delBuild, 'index.html')) ? delBuild : path.join(RAIZ, 'desktop/dist');
}

export const CARPETA_CAPTURAS = process.env.VANTEL_CAPTURAS || path.join(RAIZ, 'build/capturas');

// A six-digit TOTP code (RFC 6238, SHA-1, 30 s) of a base32 secret, as an authenticator app shows.
export function totp(secreto, ahoraMs = Date.now(), paso = 0) {
  const alfabeto = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ234567';
  const limpio = secreto.replace(/[\s=]/g, '').toUpperCase();
  let bits = '';
  for (const c of limpio) bits += alfabeto.indexOf(c).toString(2).padStart(5, '0');
  const clave = Buffer.from(bits.match(/.{8}/g).map((b) => parseInt(b, 2)));
  const contador = Buffer.alloc(8);
  contador.writeBigUInt64BE(BigInt(Math.floor(ahoraMs / 30_000) + paso));
  const h = createHmac('sha1', clave).update(contador).digest();
  const o = h[h.length - 1] & 0xf;
  const n = ((h[o] & 0x7f) << 24) | (h[o + 1] << 16) | (h[o + 2] << 8) | h[o + 3];
  return String(n % 1_000_000).padStart(6, '0');
}

// Starts a stand-in and a browser for one test file.
//   sembrar: 'demo' | 'vacio'; segundoFactorOpcional: skip the forced second-factor set-up
//   (true by default; the sign-in tests turn it off); argumentos: more switches.
export async function abrirBanco({ sembrar = 'demo', segundoFactorOpcional = true, argumentos = [] } = {}) {
  const pagina = paginaConstruida();
  if (!existsSync(path.join(pagina, 'index.html'))) throw new Error(`falta la página construida en ${pagina}`);
  const carpeta = mkdtempSync(path.join(os.tmpdir(), 'vantel-navegador-'));
  let servidor;
  try {
    servidor = await arrancarSimulado({ datos: carpeta, sembrar, segundoFactorOpcional, pagina, argumentos });
  } catch (e) {
    rmSync(carpeta, { recursive: true, force: true });
    throw e;
  }
  const { url } = servidor;
  let navegador;
  try {
    navegador = await chromium.launch({
      executablePath: process.env.VANTEL_CHROMIUM || '/usr/bin/chromium',
      args: ['--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'],
    });
  } catch (e) {
    await servidor.cerrar();
    rmSync(carpeta, { recursive: true, force: true });
    throw e;
  }
  const paginas = new Map();
  // The page's console and downloads, for the secrets sweep; copies finish before the browser closes.
  const capturaDeLaConsola = archivoParaElBarrido('pagina.consola');
  const copias = [];
  // How far /simulado/reloj moved the stand-in's clock (its codes follow it).
  let adelantoMs = 0;
  const pasosDados = new Map();  // the last 30 s step whose app code was handed out, per secret

  cerrarPestanas = async (pestanas) => {
    // The sweep's copies of their downloads first: closing a tab's context deletes them.
    await Promise.race([Promise.all(copias), new Promise((r) => setTimeout(r, 10_000))]);
    for (const p of pestanas) await p.context().close().catch(() => {});
  };

  const banco = {
    url,
    carpeta,
    navegador,
    errores: servidor.errores,

    // A new browser tab (its own cookies) at 1100 × 720, on the page, recording what it asks.
    // `idioma`: the browser's locale (the page must not depend on it).
    async nuevaPagina({ abrir = true, idioma = 'es-HN' } = {}) {
      const contexto = await navegador.newContext({ viewport: { width: ANCHO, height: ALTO }, locale: idioma, baseURL: url });
      const p = await contexto.newPage();
      const pedidos = [];
      const fallos = [];
      p.on('request', (r) => {
        if (new URL(r.url()).pathname.startsWith('/api/')) {
          pedidos.push({ metodo: r.method(), ruta: r.url().slice(url.length), cuerpo: r.postData() ? intentarJson(r.postData()) : null, cabeceras: r.headers() });
        }
      });
      p.on('pageerror', (e) => fallos.push(e));
      if (capturaDeLaConsola) {
        p.on('console', (m) => appendFileSync(capturaDeLaConsola, `${m.type()}: ${m.text()}\n`));
        p.on('pageerror', (e) => appendFileSync(capturaDeLaConsola, `pageerror: ${e.stack ?? e}\n`));
        p.on('download', (d) =>
          copias.push(
            d.path().then(
              (ruta) => ruta && copyFileSync(ruta, archivoParaElBarrido(`descarga-${d.suggestedFilename()}`)),
              () => {}, // a cancelled download left nothing
            ),
          ),
        );
      }
      paginas.set(p, { pedidos, fallos });
      pestanasDeLaPrueba?.add(p);
      if (abrir) await p.goto('/');
      return p;
    },

    // What the page sent to /api/... (method, route with query, parsed body, headers).
    pedidos(p, filtro) {
      const lista = paginas.get(p)?.pedidos ?? [];
      if (!filtro) return lista;
      return lista.filter((x) => (filtro.metodo ? x.metodo === filtro.metodo : true) && (filtro.ruta ? (filtro.ruta instanceof RegExp ? filtro.ruta.test(x.ruta) : x.ruta === filtro.ruta) : true));
    },

    // Script errors of the page (a test should end with none).
    fallosDeLaPagina(p) {
      return paginas.get(p)?.fallos ?? [];
    },

    // Signs in a demo user (a role of USUARIOS, or an e-mail) through the backend and opens the
    // program on its initial screen. `negocioId` for the users with several businesses.
    async entrarComo(quien, { pagina, negocioId, clave = CLAVE_DEMO } = {}) {
      const correo = USUARIOS[quien] ?? quien;
      if (clave !== CLAVE_DEMO) secreto('clave', clave);
      const p = pagina ?? (await banco.nuevaPagina({ abrir: false }));
      const cuerpo = { correo, clave, tipo: 'web' };
      let r = await p.request.post('/api/auth/entrar', { data: cuerpo, headers: { 'X-Vantel': '1' } });
      let j = await r.json().catch(() => ({}));
      if (r.ok() && j.elegirNegocio) {
        const id = negocioId ?? j.negocios[0].id;
        r = await p.request.post('/api/auth/entrar', { data: { ...cuerpo, negocioId: id, pase: j.pase }, headers: { 'X-Vantel': '1' } });
        j = await r.json().catch(() => ({}));
      }
      if (!r.ok()) throw new Error(`no se pudo entrar como ${correo}: ${r.status()} ${JSON.stringify(j)}`);
      await p.goto('/');
      // The program, with every area's code in (they load just after it first shows).
      await p.locator('.marco[data-areas="cargadas"] main[data-pantalla]:not([aria-busy])').waitFor();
      return p;
    },

    // Opens a screen as the operator does: a section of the bar, the settings button or the
    // approvals button. Waits until it shows.
    async abrir(p, pantalla) {
      const botones = {
        tablero: () => p.getByRole('navigation', { name: 'Secciones' }).getByRole('button', { name: 'Flota' }),
        personas: () => p.getByRole('navigation', { name: 'Secciones' }).getByRole('button', { name: 'Personas' }),
        politicas: () => p.getByRole('navigation', { name: 'Secciones' }).getByRole('button', { name: 'Políticas' }),
        uso: () => p.getByRole('navigation', { name: 'Secciones' }).getByRole('button', { name: 'Uso' }),
        bitacora: () => p.getByRole('navigation', { name: 'Secciones' }).getByRole('button', { name: 'Bitácora' }),
        ajustes: () => p.getByRole('button', { name: 'Ajustes', exact: true }),
        aprobaciones: () => p.getByRole('button', { name: /^Aprobaciones/ }),
      };
      const actual = await p.locator('main[data-pantalla]').getAttribute('data-pantalla');
      if (actual !== pantalla) {
        if (!botones[pantalla]) throw new Error(`abrir: ${pantalla} no se abre desde la barra; llegá con clics desde su pantalla`);
        await botones[pantalla]().click();
      }
      await p.locator(`main[data-pantalla="${pantalla}"]:not([aria-busy])`).waitFor();
      return p;
    },

    // A stand-in switch: POST /simulado/<ruta> (demora, reloj, version-minima).
    async simulado(ruta, cuerpo) {
      const r = await servidor.simulado(ruta, cuerpo);
      if (ruta === 'reloj' && typeof cuerpo?.segundos === 'number') adelantoMs += cuerpo.segundos * 1000;
      return r;
    },

    // The stand-in's "now" (ms), moved by /simulado/reloj.
    ahora: () => Date.now() + adelantoMs,

    // What an authenticator app would show now for `secreto` on the stand-in's clock, away from
    // the edge of its 30-second step (a code typed in its last second could be stale on arrival).
    // The stand-in takes each step's code once: a second code within the same half minute is
    // the next step's (an app a little ahead, which it still accepts); past that, the next step
    // is waited for.
    async codigoDeApp(secreto) {
      const enPaso = banco.ahora() % 30_000;
      if (enPaso > 26_000) await new Promise((r) => setTimeout(r, 30_500 - enPaso));
      let paso = Math.floor(banco.ahora() / 30_000);
      const ultimo = pasosDados.get(secreto);
      if (ultimo !== undefined && paso <= ultimo) {
        if (ultimo > paso) await new Promise((r) => setTimeout(r, 30_500 - (banco.ahora() % 30_000)));
        paso = ultimo + 1;
      }
      pasosDados.set(secreto, paso);
      return totp(secreto, paso * 30_000);
    },

    // The mail the stand-in "sent", newest last; `para` filters by recipient.
    correos(para) {
      const archivo = path.join(carpeta, 'correo.ndjson');
      if (!existsSync(archivo)) return [];
      const todos = readFileSync(archivo, 'utf8').split('\n').filter(Boolean).map((l) => JSON.parse(l));
      return para ? todos.filter((c) => c.para === para) : todos;
    },
    ultimoCodigo(para) {
      const c = banco.correos(para).at(-1);
      return secreto('codigo-de-correo', c?.datos?.codigo) ?? null;
    },

    // axe on what is shown now (a screen, or a dialog over it): serious and critical findings fail.
    async revisarAccesibilidad(p, nombre = '') {
      // What is still moving (a dialog fading in, a button changing colour) ends first: axe reads
      // the colours as they are at that moment, and a loaded machine catches them half-way.
      await esperarQueSeAcomode(p);
      const r = await new AxeBuilder({ page: p }).analyze();
      const graves = r.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical');
      if (graves.length) {
        const detalle = graves
          .map((v) => `- ${v.id} (${v.impact}): ${v.help}\n${v.nodes.slice(0, 5).map((n) => `    ${n.target.join(' ')}: ${n.failureSummary?.split('\n').join(' ')}`).join('\n')}`)
          .join('\n');
        throw new Error(`accesibilidad${nombre ? ` de ${nombre}` : ''}:\n${detalle}`);
      }
      return r;
    },

    // A PNG of the window (1100 × 720 unless the test set another size) under
    // build/capturas/<nombre>.png, after the layout checks (tests/apoyo/disposicion.mjs) at its
    // size and at each of TAMANOS; the window goes back to its size for the rest of the test.
    // `enCadaTamano` (or VANTEL_CAPTURAS_EN_CADA_TAMANO=1 for every capture, to look at them
    // all): a PNG at each size too, <nombre>-<ancho>x<alto>.png.
    async captura(p, nombre, { enCadaTamano = process.env.VANTEL_CAPTURAS_EN_CADA_TAMANO === '1' } = {}) {
      mkdirSync(CARPETA_CAPTURAS, { recursive: true });
      await p.evaluate(() => document.fonts.ready);
      await banco.revisarDisposicion(p, nombre, { enCadaTamano });
      await p.screenshot({ path: path.join(CARPETA_CAPTURAS, `${nombre}.png`) });
    },

    async revisarDisposicion(p, nombre, { tamanos = TAMANOS, enCadaTamano = false } = {}) {
      const propio = p.viewportSize();
      const revisar = async (t) => {
        const faltas = await p.evaluate(revisarDisposicion);
        if (faltas.length) throw errorDeDisposicion(nombre, `${t.ancho}×${t.alto}`, faltas);
      };
      await esperarQueSeAcomode(p);
      await revisar({ ancho: propio.width, alto: propio.height });
      try {
        for (const t of tamanos) {
          if (t.ancho === propio.width && t.alto === propio.height) continue;
          await p.setViewportSize({ width: t.ancho, height: t.alto });
          await esperarQueSeAcomode(p);
          await revisar(t);
          if (enCadaTamano) await p.screenshot({ path: path.join(CARPETA_CAPTURAS, `${nombre}-${t.ancho}x${t.alto}.png`) });
        }
      } finally {
        await p.setViewportSize(propio);
        await esperarQueSeAcomode(p);
      }
    },

    // Both checks at once: every screen and dialog a test opens gets them.
    async revisar(p, nombre) {
      await banco.revisarAccesibilidad(p, nombre);
      await banco.captura(p, nombre);
    },

    async cerrar() {
      // A download that never ends must not keep the bench open.
      await Promise.race([Promise.all(copias), new Promise((r) => setTimeout(r, 10_000))]);
      await navegador.close().catch(() => {});
      await servidor.cerrar();
      rmSync(carpeta, { recursive: true, force: true });
    },
  };
  return banco;
}

// Until the page has drawn twice: what it did with what it just got (an answer, a key) is on screen.
export const dosCuadros = (p) => p.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));

// Until what moves has ended (a dialog fading in) and the page has drawn twice since the last
// change of size (a resize observer's redraw lands in the frame after it).
async function esperarQueSeAcomode(p) {
  await p.evaluate(() =>
    Promise.race([
      Promise.all(
        document
          .getAnimations()
          .filter((a) => a.effect?.getComputedTiming().endTime !== Infinity)
          .map((a) => a.finished.catch(() => {})),
      ).then(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))),
      new Promise((r) => setTimeout(r, 5000)),
    ]),
  );
}

function intentarJson(t) {
  try {
    return JSON.parse(t);
  } catch {
    return t;
  }
}
