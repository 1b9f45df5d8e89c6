// A small WebDriver client for the real program window: starts WebKitWebDriver, which starts
// `vantel --automatizacion`, and speaks the W3C WebDriver protocol to it over loopback HTTP.
import { spawn } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const raiz = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const binario = process.env.VANTEL_BINARIO ?? path.join(raiz, 'build/vantel');
const esperaDeOrden = 30_000;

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
  static async abrir({ args = [], entorno = {} } = {}) {
    const puerto = await puertoLibre();
    const driver = spawn('WebKitWebDriver', [`--port=${puerto}`, '--host=127.0.0.1'], {
      stdio: ['ignore', 'ignore', 'inherit'],
      detached: true, // its own process group: the program and its web processes go with it
      env: { ...process.env, ...entorno },
    });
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
    const r = await s.pedir('POST', '/session', {
      capabilities: {
        alwaysMatch: {
          'webkitgtk:browserOptions': { binary: binario, args: ['--automatizacion', '--sin-vigilante', ...args] },
        },
      },
    });
    if (!r.sessionId) {
      s.matar();
      throw new Error(`no se abrió la sesión: ${JSON.stringify(r)}`);
    }
    s.id = r.sessionId;
    await s.esperar(() => s.ejecutar('return document.readyState === "complete" && !!document.querySelector("h1")'));
    return s;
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

  // Types into a field with real key presses, after clearing it.
  async escribir(selector, texto) {
    const id = await this.elemento(selector);
    await this.orden('POST', `/element/${id}/clear`, {});
    await this.orden('POST', `/element/${id}/value`, { text: texto });
  }

  async clic(selector) {
    const id = await this.elemento(selector);
    await this.orden('POST', `/element/${id}/click`, {});
  }

  // Waits until a selector matches; returns its text.
  async esperarTexto(selector, ms = 10_000) {
    return this.esperar(() => this.ejecutar('const e = document.querySelector(arguments[0]); return e ? e.textContent : null;', selector), ms);
  }

  async esperar(condicion, ms = 10_000) {
    const fin = Date.now() + ms;
    for (;;) {
      const v = await condicion();
      if (v) return v;
      if (Date.now() > fin) throw new Error('se agotó la espera');
      await dormir(100);
    }
  }

  // The program started by this session (the child of WebKitWebDriver).
  programa() {
    return descendientes(this.driver.pid).find((p) => p.nombre === 'vantel') ?? null;
  }

  async cerrar() {
    try {
      if (this.id) await this.pedir('DELETE', `/session/${this.id}`);
    } catch {
      // The window may already be gone.
    }
    this.matar();
  }

  matar() {
    try {
      process.kill(-this.driver.pid, 'SIGTERM');
    } catch {
      // Already ended.
    }
  }
}
