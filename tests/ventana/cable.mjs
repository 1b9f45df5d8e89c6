// What the tests of the real window share: the stand-in backend, the simulated adb with a
// scenario the test moves on by creating files, the program started against both with its phone
// watcher on, a signed-in operator, all of it as one file's bench (`ventanaDePrueba`), and the
// operator's clicks and keys through WebDriver.
import { execFileSync } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before } from 'node:test';
import { fileURLToPath } from 'node:url';

import { barridoActivo, secreto } from '../apoyo/secretos.mjs';
import { arrancarSimulado, CLAVE_DEMO, CUENTAS_DEMO } from '../apoyo/servidor-simulado.mjs';
import { binario, dormir, Sesion, vive } from './webdriver.mjs';

const raiz = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const construido = (ruta) => path.join(process.env.VANTEL_BUILD ?? path.join(raiz, 'build'), ruta);

export { CLAVE_DEMO, CUENTAS_DEMO };
export const DUENO = CUENTAS_DEMO.DUENO;

// The stand-in backend with the demo data (tests/apoyo/servidor-simulado.mjs), its data under
// `carpeta`/servidor; `argumentos`: more options.
export const arrancarServidor = (carpeta, argumentos = []) => arrancarSimulado({ datos: path.join(carpeta, 'servidor'), argumentos });

// The simulated adb first on PATH, with its scenario, state and call log in `carpeta`.
// `mover(nombre)` creates the file a time-line event of the scenario waits for
// (`cuando_exista: cable.archivo(nombre)`).
export function prepararCable(carpeta, escenario) {
  const bin = path.join(carpeta, 'bin');
  mkdirSync(bin, { recursive: true });
  symlinkSync(construido('tools/adb-simulado/adb-simulado'), path.join(bin, 'adb'));
  const archivo = (nombre) => path.join(carpeta, `paso-${nombre}`);
  const ruta = path.join(carpeta, 'escenario.json');
  const llamadas = path.join(carpeta, 'llamadas.ndjson');
  writeFileSync(ruta, JSON.stringify(typeof escenario === 'function' ? escenario(archivo) : escenario));
  return {
    // Its own state file too: the suite-wide empty cable's would otherwise stand in for this scenario.
    entorno: { PATH: `${bin}:${process.env.PATH}`, VANTEL_ADB_ESCENARIO: ruta, VANTEL_ADB_ESTADO: path.join(carpeta, 'estado.json'), VANTEL_ADB_LLAMADAS: llamadas },
    archivo,
    mover: (nombre) => writeFileSync(archivo(nombre), ''),
    // The adb calls made so far, each {n, t, args}.
    llamadas: () =>
      existsSync(llamadas)
        ? readFileSync(llamadas, 'utf8')
            .split('\n')
            .filter(Boolean)
            .map((l) => JSON.parse(l))
        : [],
  };
}

// Stand-ins of desktop programs (the default opener `xdg-open`, `dbus-send`…), put first on the
// PATH of `entorno` (a cable's): each writes down how it was called, one line with its name and
// then each argument, tab-separated, and then runs its shell lines (`programas[name]`, "" for
// none: it succeeds). `llamadas()` reads them back, each as [name, ...arguments].
export function escritorioDePrueba(carpeta, entorno, programas) {
  const bin = path.join(carpeta, 'escritorio');
  const anotados = path.join(carpeta, 'escritorio.tsv');
  mkdirSync(bin, { recursive: true });
  for (const [nombre, cola] of Object.entries(programas)) {
    const guion = [
      '#!/bin/sh',
      `printf '%s' '${nombre}' >> '${anotados}'`,
      `for a in "$@"; do printf '\\t%s' "$a" >> '${anotados}'; done`,
      `printf '\\n' >> '${anotados}'`,
      cola,
      '',
    ].join('\n');
    writeFileSync(path.join(bin, nombre), guion);
    chmodSync(path.join(bin, nombre), 0o755);
  }
  entorno.PATH = `${bin}:${entorno.PATH ?? process.env.PATH}`;
  return {
    // Whole lines only: a program still writing its own is not done being called.
    llamadas: () =>
      existsSync(anotados)
        ? readFileSync(anotados, 'utf8')
            .split('\n')
            .slice(0, -1)
            .map((l) => l.split('\t'))
        : [],
    olvidar: () => rmSync(anotados, { force: true }),
  };
}

// The calls `estado_asistente` makes: its combined probe of the phone.
export const esSondeoDelAsistente = (llamada) => llamada.args.some((a) => a.includes('user_setup_complete'));

// A round of the program's phone watcher (`adb devices -l`). It pauses at least two seconds
// between rounds, and stands still while an enrollment works on a phone: its rounds are the
// tests' clock for "long enough that what would have happened is in the log".
export const esRondaDelVigilante = (llamada) => llamada.args.includes('devices') && llamada.args.includes('-l');

// The program against the stand-in and the simulated adb, with the watcher on unless `vigilante`
// is false. `programa`: another program file than the build's: its path, or the name of a test
// program built beside `vantel`.
export async function abrirPrograma({ carpeta, servidor, cable, entorno = {}, programa, vigilante = true }) {
  const config = path.join(carpeta, 'config');
  mkdirSync(path.join(config, 'work.dolvar.vantel'), { recursive: true });
  writeFileSync(path.join(config, 'work.dolvar.vantel', 'configuracion.json'), JSON.stringify({ urlBackend: servidor.url }, null, 2));
  return Sesion.abrir({
    vigilante,
    ...(programa ? { programa: path.isAbsolute(programa) ? programa : path.join(path.dirname(binario), programa) } : {}),
    entorno: {
      XDG_CONFIG_HOME: config,
      XDG_DATA_HOME: path.join(carpeta, 'datos'),
      XDG_CACHE_HOME: path.join(carpeta, 'cache'),
      XDG_DOWNLOAD_DIR: path.join(carpeta, 'descargas'),
      // A session bus of no one: this program never hands itself over to another test's window.
      DBUS_SESSION_BUS_ADDRESS: `unix:path=${path.join(carpeta, 'sin-bus')}`,
      ...cable.entorno,
      ...entorno,
    },
  });
}

// Closes the window and waits until its program has really ended: the program is the only one a
// user may run, and a second one started meanwhile would hand itself over to it.
export async function cerrarPrograma(s) {
  if (!s) return;
  const pid = s.programa()?.pid;
  await s.cerrar();
  if (!pid) return;
  for (let i = 0; i < 100 && vive(pid); i++) await dormir(100);
  if (vive(pid)) {
    try {
      process.kill(pid, 'SIGKILL');
    } catch {
      // It ended just now.
    }
  }
  for (let i = 0; i < 50 && vive(pid); i++) await dormir(100);
}

// A folder of the test's own under TMPDIR. While a secrets sweep runs it stays (the program's
// configuration, cable log, journal and downloads in it are swept; scripts/pruebas removes it).
export function carpetaDePrueba(nombre) {
  const carpeta = mkdtempSync(path.join(os.tmpdir(), `vantel-${nombre}-`));
  return {
    carpeta,
    borrar: () => {
      if (!barridoActivo()) rmSync(carpeta, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
    },
  };
}

// Signs the operator in through the program's own session command, then shows the program, with
// every area's code in: they load just after it first shows, and until then a button that opens
// another area's dialog ("Agregar equipo") has nothing to open yet.
export async function entrar(s, correo = DUENO) {
  const r = await s.invocar('iniciar_sesion', { correo, clave: CLAVE_DEMO });
  if (r.fallo) throw new Error(`no se pudo entrar: ${r.fallo}`);
  await s.ejecutar('location.reload(); return true;');
  await s.esperar(() => s.ejecutar('return !!document.querySelector(\'.marco[data-areas="cargadas"] main[data-pantalla]\')'), 20_000);
}

// One test file's bench in the real window, set up before its tests and taken down after them: a
// folder of its own, a fresh stand-in with the demo data, the simulated adb playing `escenario`
// (prepararCable's; none: the suite's empty cable), the program's window on the suite's display
// (on a session bus of no one, as abrirPrograma starts it), and the operator signed in as
// `entrarComo` (null: the window stays on the sign-in screen).
//   preparar(b): runs once the stand-in and the cable are there, before the window opens; what it
//     returns is added to the program's environment (another server's address, LANG…). Programs
//     of its own go first on PATH through escritorioDePrueba(b.carpeta, b.cable.entorno, …).
//   luego(b): runs last, once the operator is in (the screen every test of the file starts on).
//     Node runs the `before` hooks of a file's top level all at once, not one after another: a
//     set-up that needs the window goes here, or in a `before` of a `describe` around them.
//   agente: the simulated agent registers at this stand-in (VANTEL_ADB_SERVIDOR).
//   servidor(b): starts the stand-in another way (arrancarServidor with `argumentosDelServidor`
//     by default). vigilante, programa (or a function of b giving it): abrirPrograma's.
// Gives b: {carpeta, servidor, cable, s, sesiones, configuracion(), pedir(ruta), consultar(sql)};
// `s` and the rest are there once the set-up has run. `sesiones`: other windows the tests opened
// (a program that restarted itself), closed first with the rest.
export function ventanaDePrueba(
  nombre,
  { escenario = null, entrarComo = DUENO, preparar = null, luego = null, agente = false, vigilante = true, programa, servidor = null, argumentosDelServidor = [] } = {},
) {
  const b = { ...carpetaDePrueba(nombre), sesiones: [] };
  before(async () => {
    b.servidor = await (servidor ? servidor(b) : arrancarServidor(b.carpeta, argumentosDelServidor));
    b.cable = escenario ? prepararCable(b.carpeta, escenario) : { entorno: {}, llamadas: () => [] };
    const entorno = { ...(agente ? { VANTEL_ADB_SERVIDOR: b.servidor.url } : {}), ...((await preparar?.(b)) ?? {}) };
    b.s = await abrirPrograma({ carpeta: b.carpeta, servidor: b.servidor, cable: b.cable, entorno, programa: typeof programa === 'function' ? programa(b) : programa, vigilante });
    if (entrarComo) await entrar(b.s, entrarComo);
    await luego?.(b);
  });
  after(async () => {
    for (const otra of b.sesiones.reverse()) await cerrarPrograma(otra);
    await cerrarPrograma(b.s);
    await b.servidor?.cerrar();
    b.borrar();
  });
  // The program's configuration file as it is now (the session the core saved in it).
  b.configuracion = () => JSON.parse(readFileSync(path.join(b.carpeta, 'config', 'work.dolvar.vantel', 'configuracion.json'), 'utf8'));
  // The stand-in as the program's own session sees it (the token the core saved).
  b.pedir = async (ruta) => {
    const token = secreto('token-de-sesion', b.configuracion().sesion.token);
    const r = await fetch(b.servidor.url + ruta, { headers: { Authorization: `Bearer ${token}` } });
    if (!r.ok) throw new Error(`${ruta}: ${r.status}`);
    return r.json();
  };
  // A read of the stand-in's own database, as rows of objects.
  b.consultar = (sql) => {
    const salida = execFileSync('sqlite3', ['-readonly', '-json', path.join(b.servidor.datos, 'vantel.sqlite'), sql], { encoding: 'utf8' });
    return salida.trim() ? JSON.parse(salida) : [];
  };
  return b;
}

// Opens the settings from the title bar's button and then one of its sections, as the operator
// does; waits for the section's heading.
export async function abrirAjustes(s, seccion, titulo) {
  const ajustes = await elemento(s, 'return document.querySelector(\'button[title="Ajustes"]\')');
  await cuandoSePueda(() => tocar(s, ajustes));
  await s.esperar(async () => (await pantalla(s)) === 'ajustes', 20_000);
  await clic(s, seccion);
  await esperarTexto(s, titulo);
}

// --- The operator's hands ----------------------------------------------------------------------

const ELEMENTO = 'element-6066-11e4-a52e-4f735466cecf';

export async function elemento(s, script, ...args) {
  const e = await s
    .esperar(async () => {
      const r = await s.ejecutar(script, ...args);
      return r && r[ELEMENTO] ? r : null;
    }, 20_000)
    .catch(async (error) => {
      // What the window shows says why the element never came.
      throw new Error(`${error.message}: no apareció ${JSON.stringify(args)}; se ve:\n${(await textoVisible(s)).slice(0, 3000)}`);
    });
  return e[ELEMENTO];
}

// A button (or link-looking button) by its caption, inside the open dialog when there is one.
export async function boton(s, texto) {
  return elemento(
    s,
    `const dentro = document.querySelector('.velo:last-of-type') ?? document;
     return [...dentro.querySelectorAll('button')].find((b) => b.textContent.trim() === arguments[0] && !b.disabled) ?? null;`,
    texto,
  );
}

// A dialog that just opened is still fading in, and WebDriver refuses to touch it meanwhile.
async function cuandoSePueda(accion) {
  for (let i = 0; ; i++) {
    try {
      return await accion();
    } catch (e) {
      if (i > 30 || !/not interactable|stale element/.test(String(e.message))) throw e;
      await dormir(100);
    }
  }
}

// Brings the element to the middle of its scrolling box first: a dialog's sticky button row
// would cover anything WebDriver scrolls just into view at the bottom.
async function tocar(s, id) {
  await s.ejecutar('arguments[0].scrollIntoView({ block: "center" }); return true;', { [ELEMENTO]: id });
  await s.orden('POST', `/element/${id}/click`, {});
}

export async function clic(s, texto) {
  await cuandoSePueda(async () => tocar(s, await boton(s, texto)));
}

// Types into the field whose label reads `etiqueta`.
export async function escribir(s, etiqueta, texto) {
  await cuandoSePueda(async () => {
    const id = await elemento(s, `return [...document.querySelectorAll('label')].find((l) => l.textContent.trim() === arguments[0])?.control ?? null;`, etiqueta);
    await tocar(s, id);
    await s.orden('POST', `/element/${id}/value`, { text: texto });
  });
}

// Ticks the box (or radio) whose label starts with `etiqueta`.
export async function marcar(s, etiqueta) {
  await cuandoSePueda(async () => {
    const id = await elemento(
      s,
      `return [...document.querySelectorAll('label')].find((l) => l.textContent.trim().startsWith(arguments[0]))?.control ?? null;`,
      etiqueta,
    );
    await tocar(s, id);
  });
}

export async function tecla(s, valor) {
  await s.orden('POST', '/actions', {
    actions: [{ type: 'key', id: 'teclado', actions: [{ type: 'keyDown', value: valor }, { type: 'keyUp', value: valor }] }],
  });
  await s.orden('DELETE', '/actions');
}

// Presses a key and waits until the page has had it and drawn what it did with it (what moves,
// such as a dialog fading out, ended): what the key would change is on screen by then.
export async function teclaAtendida(s, valor) {
  await s.ejecutar(`window.__teclasVistas = 0;
    window.addEventListener('keydown', () => { window.__teclasVistas++; }, { capture: true, once: true });
    return true;`);
  await tecla(s, valor);
  await s.esperar(() => s.ejecutar('return window.__teclasVistas > 0'), 10_000);
  await s.acomodarse();
}

export const TECLAS = { derecha: '\uE014', izquierda: '\uE012', enter: '\uE007', escape: '\uE00C' };

export const textoVisible = (s) => s.ejecutar('return document.body.innerText');

export async function esperarTexto(s, texto, ms = 30_000) {
  return s.esperar(async () => (await textoVisible(s)).includes(texto), ms).catch(async () => {
    if (process.env.VANTEL_CAPTURA_FALLO) writeFileSync(process.env.VANTEL_CAPTURA_FALLO, Buffer.from(await s.orden('GET', '/screenshot'), 'base64'));
    throw new Error(`no apareció «${texto}»; se ve:\n${(await textoVisible(s)).slice(0, 3000)}`);
  });
}

export const pantalla = (s) => s.ejecutar('return document.querySelector("main[data-pantalla]")?.dataset.pantalla ?? null');

export { dormir };
