// A small WebDriver client for the real program window: starts WebKitWebDriver, which starts
// `vantel --automatizacion`, and speaks the W3C WebDriver protocol to it over loopback HTTP.
import { spawn } from 'node:child_process';
import { appendFileSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { GUION_DE_DISPOSICION, TAMANOS, errorDeDisposicion } from '../apoyo/disposicion.mjs';
import { archivoParaElBarrido } from '../apoyo/secretos.mjs';

const raiz = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const binario = process.env.VANTEL_BINARIO ?? path.join(raiz, 'build/vantel');
const esperaDeOrden = 30_000;
const carpetaDeCapturas = process.env.VANTEL_CAPTURAS || path.join(raiz, 'build/capturas');

// Every program a window test starts reaches the simulated adb (a cable with no phone), never a
// real adb server that would outlive the suite.
const mesaAdb = mkdtempSync(path.join(os.tmpdir(), 'vantel-ventana-adb-'));
mkdirSync(path.join(mesaAdb, 'bin'));
symlinkSync(path.join(path.dirname(binario), 'tools/adb-simulado/adb-simulado'), path.join(mesaAdb, 'bin', 'adb'));
writeFileSync(path.join(mesaAdb, 'telefonos.json'), JSON.stringify({ telefonos: [] }));
process.env.PATH = `${path.join(mesaAdb, 'bin')}:${process.env.PATH}`;
process.env.VANTEL_ADB_ESCENARIO = path.join(mesaAdb, 'telefonos.json');
process.env.VANTEL_ADB_ESTADO = path.join(mesaAdb, 'estado.json');
process.env.VANTEL_ADB_LLAMADAS = path.join(mesaAdb, 'llamadas.ndjson');
process.on('exit', () => rmSync(mesaAdb, { recursive: true, force: true }));

export const dormir = (ms) => new Promise((r) => setTimeout(r, ms));

async function puertoLibre() {
  return new Promise((resolver, rechazar) => {
    const s = net.createServer();
    s.once('error', rechazar);
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolver(port));
    });
  });
}

// Whether `pid` still runs (an ended one nobody has reaped yet does not).
export function vive(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    return stat.slice(stat.lastIndexOf(')') + 2)[0] !== 'Z';
  } catch {
    return false;
  }
}

// The processes whose parent is `pid`, and theirs, with their command names.
export function descendientes(pid) {
  const hijos = new Map();
  for (const entrada of readdirSync('/proc')) {
    if (!/^\d+$/.test(entrada)) continue;
    try {
      const stat = readFileSync(`/proc/${entrada}/stat`, 'utf8');
      const fin = stat.lastIndexOf(')');
      const nombre = stat.slice(stat.indexOf('(') + 1, fin);
      const [estado, padre] = stat.slice(fin + 2).split(' ');
      if (estado === 'Z') continue;
      if (!hijos.has(+padre)) hijos.set(+padre, []);
      hijos.get(+padre).push({ pid: +entrada, nombre });
    } catch {
      // The process ended while we looked.
    }
  }
  const todos = [];
  const pendientes = [pid];
  while (pendientes.length) {
    for (const h of hijos.get(pendientes.pop()) ?? []) {
      todos.push(h);
      pendientes.push(h.pid);
    }
  }
  return todos;
}

export class Sesion {
  // `vigilante`: the phone watcher runs (the cable tests); off by default. `programa`: another
  // program file than the build's. `objetivo` ("127.0.0.1:PORT"): no program is started, the
  // session joins the one already listening there for automation (a program that restarted
  // itself).
  static async abrir({ args = [], entorno = {}, vigilante = false, programa = binario, objetivo = null } = {}) {
    const puerto = await puertoLibre();
    // The program's standard error (it writes to the driver's): to the test's own, and a copy for
    // the secrets sweep while one runs.
    const captura = archivoParaElBarrido('vantel.stderr');
    const driver = spawn('WebKitWebDriver', [`--port=${puerto}`, '--host=127.0.0.1', ...(objetivo ? [`--target=${objetivo}`] : [])], {
      stdio: ['ignore', 'ignore', captura ? 'pipe' : 'inherit'],
      detached: true, // its own process group: the program and its web processes go with it
      env: { ...process.env, ...entorno },
    });
    if (captura) {
      driver.stderr.on('data', (d) => {
        process.stderr.write(d);
        appendFileSync(captura, d, { mode: 0o600 });
      });
      // A web process that lingers a moment after the window must not hold the test file open.
      driver.stderr.unref();
    }
    const s = new Sesion(driver, `http://127.0.0.1:${puerto}`);
    for (let i = 0; ; i++) {
      try {
        await s.pedir('GET', '/status');
        break;
      } catch (e) {
        if (i > 100) {
          s.matar();
          throw new Error(`WebKitWebDriver no contesta: ${e}`);
        }
        await dormir(100);
      }
    }
    // A session that does not open takes its driver with it: a driver left running keeps the
    // test file from ending after it failed.
    try {
      const r = await s.pedir('POST', '/session', {
        capabilities: {
          alwaysMatch: {
            'webkitgtk:browserOptions': { binary: programa, args: ['--automatizacion', ...(vigilante ? [] : ['--sin-vigilante']), ...args] },
          },
        },
      });
      if (!r.sessionId) throw new Error(`no se abrió la sesión: ${JSON.stringify(r)}`);
      s.id = r.sessionId;
      await s.esperar(() => s.ejecutar('return document.readyState === "complete" && !!document.querySelector("h1")'));
      return s;
    } catch (e) {
      s.matar();
      throw e;
    }
  }

  constructor(driver, base) {
    this.driver = driver;
    this.base = base;
    this.id = null;
  }

  async pedir(metodo, ruta, cuerpo) {
    const r = await fetch(this.base + ruta, {
      method: metodo,
      headers: { 'content-type': 'application/json; charset=utf-8' },
      body: cuerpo === undefined ? undefined : JSON.stringify(cuerpo),
      signal: AbortSignal.timeout(esperaDeOrden),
    });
    const json = await r.json();
    if (json.value && json.value.error) {
      const e = new Error(`${json.value.error}: ${json.value.message}`);
      e.webdriver = json.value.error;
      throw e;
    }
    return json.value;
  }

  orden(metodo, ruta, cuerpo) {
    return this.pedir(metodo, `/session/${this.id}${ruta}`, cuerpo);
  }

  ejecutar(script, ...args) {
    return this.orden('POST', '/execute/sync', { script, args });
  }

  // Runs an async function body; `listo(valor)` ends it.
  ejecutarAsync(cuerpo, ...args) {
    return this.orden('POST', '/execute/async', {
      script: `const listo = arguments[arguments.length - 1]; (async () => { ${cuerpo} })().catch((e) => listo({ excepcion: String(e) }));`,
      args,
    });
  }

  // Calls a command through the page's bridge: { resultado } or { fallo }.
  invocar(nombre, argumentos) {
    return this.ejecutarAsync(
      `window.__vantel.invoke(arguments[0], arguments[1]).then((r) => listo({ resultado: r }), (f) => listo({ fallo: f }));`,
      nombre,
      argumentos,
    );
  }

  // The first element that matches a CSS selector (its WebDriver id).
  async elemento(selector) {
    const r = await this.orden('POST', '/element', { using: 'css selector', value: selector });
    return Object.values(r)[0];
  }

  // Types into a field with real key presses, after clearing it. Key events injected into a
  // virtual display now and then lose one while the page is still settling: the field is read
  // back and typed again when it does not hold the text; a field that never does fails here, not
  // later as a puzzling answer to what was sent.
  async escribir(selector, texto) {
    for (let intento = 0; ; intento++) {
      const id = await this.elemento(selector);
      await this.orden('POST', `/element/${id}/clear`, {});
      await this.orden('POST', `/element/${id}/value`, { text: texto });
      const escrito = await this.ejecutar('return document.querySelector(arguments[0]).value', selector);
      if (escrito === texto) return escrito;
      if (intento === 4) throw new Error(`${selector} no quedó con lo escrito (tiene ${escrito.length} caracteres de ${texto.length})`);
      await this.acomodarse();
    }
  }

  async clic(selector) {
    const id = await this.elemento(selector);
    await this.orden('POST', `/element/${id}/click`, {});
  }

  // Waits until a selector matches; returns its text.
  async esperarTexto(selector, ms = 10_000) {
    return this.esperar(() => this.ejecutar('const e = document.querySelector(arguments[0]); return e ? e.textContent : null;', selector), ms);
  }

  // A script asked while the page is being replaced (a reload) fails with "no such frame": the
  // condition is asked again on the new page.
  async esperar(condicion, ms = 10_000) {
    const fin = Date.now() + ms;
    for (;;) {
      let v;
      try {
        v = await condicion();
      } catch (e) {
        if (e.webdriver !== 'no such frame' || Date.now() > fin) throw e;
      }
      if (v) return v;
      if (Date.now() > fin) throw new Error('se agotó la espera');
      await dormir(100);
    }
  }

  // A PNG of the window under build/capturas/ventana-<nombre>.png, after the layout checks
  // (tests/apoyo/disposicion.mjs) at the window's size and at each of TAMANOS; the window goes
  // back to its size for the rest of the test.
  async captura(nombre) {
    const propio = await this.orden('GET', '/window/rect');
    const revisar = async (tamano) => {
      await this.acomodarse();
      const faltas = await this.ejecutar(GUION_DE_DISPOSICION);
      if (faltas.length) throw errorDeDisposicion(`ventana-${nombre}`, tamano, faltas);
    };
    await revisar(`${propio.width}×${propio.height}`);
    try {
      for (const t of TAMANOS) {
        if (t.ancho === propio.width && t.alto === propio.height) continue;
        await this.tamano(t.ancho, t.alto);
        await revisar(`${t.ancho}×${t.alto}`);
      }
    } finally {
      await this.tamano(propio.width, propio.height);
      await this.acomodarse();
    }
    mkdirSync(carpetaDeCapturas, { recursive: true });
    writeFileSync(path.join(carpetaDeCapturas, `ventana-${nombre}.png`), Buffer.from(await this.orden('GET', '/screenshot'), 'base64'));
  }

  // Resizes the window and waits until the page has its new size.
  async tamano(ancho, alto) {
    const antes = await this.ejecutar('return [innerWidth, innerHeight]');
    await this.orden('POST', '/window/rect', { width: ancho, height: alto });
    if (antes[0] === ancho - 8 && antes[1] === alto - 8) return;
    // The page is the window less its 4-pixel resize border; whatever the frame, it has changed.
    await this.esperar(() => this.ejecutar('return innerWidth !== arguments[0] || innerHeight !== arguments[1]', antes[0], antes[1]), 5000).catch(() => {});
  }

  // Until what moves has ended (a dialog fading in) and the page has drawn twice since.
  async acomodarse() {
    await this.ejecutarAsync(`
      await Promise.race([
        Promise.all(document.getAnimations().filter((a) => a.effect?.getComputedTiming().endTime !== Infinity).map((a) => a.finished.catch(() => {}))),
        new Promise((r) => setTimeout(r, 5000)),
      ]);
      await document.fonts.ready;
      await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      listo(true);`);
  }

  // The program started by this session (the child of WebKitWebDriver).
  programa() {
    return descendientes(this.driver.pid).find((p) => p.nombre === 'vantel') ?? null;
  }

  async cerrar() {
    const programa = this.programa();
    try {
      if (this.id) await this.pedir('DELETE', `/session/${this.id}`);
    } catch {
      // The window may already be gone.
    }
    this.matar();
    // Until the program has ended: the next window would otherwise find this one still there
    // and only bring it to the front.
    for (const fin = Date.now() + 10_000; programa && vive(programa.pid) && Date.now() < fin; ) await dormir(50);
  }

  matar() {
    try {
      process.kill(-this.driver.pid, 'SIGTERM');
    } catch {
      // Already ended.
    }
  }
}
