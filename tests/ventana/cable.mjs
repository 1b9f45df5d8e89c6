// What the cable tests of the real window share: the stand-in backend, the simulated adb with a
// scenario the test moves on by creating files, the program started against both with its phone
// watcher on, a signed-in operator, and the operator's clicks and keys through WebDriver.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { chmodSync, closeSync, existsSync, mkdirSync, mkdtempSync, openSync, readFileSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
import { fileURLToPath } from 'node:url';

import { archivoParaElBarrido, barridoActivo } from '../apoyo/secretos.mjs';
import { binario, dormir, Sesion } from './webdriver.mjs';

const raiz = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const construido = (ruta) => path.join(process.env.VANTEL_BUILD ?? path.join(raiz, 'build'), ruta);

export const CLAVE_DEMO = 'vantel-demo';
export const DUENO = 'dueno@vantel-demo.test';

// The stand-in backend with the demo data, on a free loopback port; `argumentos`: more options.
// Its standard error goes to the secrets sweep when one runs (to this test's own when
// VANTEL_DEPURAR is set).
export async function arrancarServidor(carpeta, argumentos = []) {
  const datos = path.join(carpeta, 'servidor');
  mkdirSync(datos, { recursive: true });
  const captura = process.env.VANTEL_DEPURAR ? null : archivoParaElBarrido('servidor-simulado.stderr');
  const errores = captura ? openSync(captura, 'a', 0o600) : process.env.VANTEL_DEPURAR ? 'inherit' : 'ignore';
  const hijo = spawn(construido('tools/servidor-simulado/servidor-simulado'), ['--datos', datos, '--puerto', '0', '--sembrar', 'demo', '--segundo-factor-opcional', ...argumentos], {
    stdio: ['pipe', 'pipe', errores],
  });
  if (typeof errores === 'number') closeSync(errores);
  const lineas = readline.createInterface({ input: hijo.stdout });
  let url = null;
  for await (const linea of lineas) {
    url = JSON.parse(linea).url;
    break;
  }
  if (!url) throw new Error('el servidor simulado no arrancó');
  return {
    url,
    async cerrar() {
      if (hijo.exitCode !== null || hijo.signalCode !== null) return;
      hijo.stdin.end();
      const reloj = setTimeout(() => hijo.kill('SIGKILL'), 5000);
      await once(hijo, 'exit');
      clearTimeout(reloj);
    },
  };
}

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
    llamadas: () =>
      existsSync(anotados)
        ? readFileSync(anotados, 'utf8')
            .split('\n')
            .filter(Boolean)
            .map((l) => l.split('\t'))
        : [],
    olvidar: () => rmSync(anotados, { force: true }),
  };
}

// The calls `estado_asistente` makes: its combined probe of the phone.
export const esSondeoDelAsistente = (llamada) => llamada.args.some((a) => a.includes('user_setup_complete'));

// The program against the stand-in and the simulated adb, with the watcher on. `programa`: another
// program file than the build's: its path, or the name of a test program built beside `vantel`.
export async function abrirPrograma({ carpeta, servidor, cable, entorno = {}, programa }) {
  const config = path.join(carpeta, 'config');
  mkdirSync(path.join(config, 'work.dolvar.vantel'), { recursive: true });
  writeFileSync(path.join(config, 'work.dolvar.vantel', 'configuracion.json'), JSON.stringify({ urlBackend: servidor.url }, null, 2));
  return Sesion.abrir({
    vigilante: true,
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
  const vivo = () => {
    try {
      process.kill(pid, 0);
      return true;
    } catch {
      return false;
    }
  };
  for (let i = 0; i < 100 && vivo(); i++) await dormir(100);
  if (vivo()) process.kill(pid, 'SIGKILL');
  for (let i = 0; i < 50 && vivo(); i++) await dormir(100);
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

// Signs the operator in through the program's own session command, then shows the program.
export async function entrar(s, correo = DUENO) {
  const r = await s.invocar('iniciar_sesion', { correo, clave: CLAVE_DEMO });
  if (r.fallo) throw new Error(`no se pudo entrar: ${r.fallo}`);
  await s.ejecutar('location.reload(); return true;');
  await s.esperar(() => s.ejecutar('return !!document.querySelector("main[data-pantalla]")'), 20_000);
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

export const TECLAS = { derecha: '\uE014', izquierda: '\uE012', enter: '\uE007' };

export const textoVisible = (s) => s.ejecutar('return document.body.innerText');

export async function esperarTexto(s, texto, ms = 30_000) {
  return s.esperar(async () => (await textoVisible(s)).includes(texto), ms).catch(async () => {
    if (process.env.VANTEL_CAPTURA_FALLO) writeFileSync(process.env.VANTEL_CAPTURA_FALLO, Buffer.from(await s.orden('GET', '/screenshot'), 'base64'));
    throw new Error(`no apareció «${texto}»; se ve:\n${(await textoVisible(s)).slice(0, 3000)}`);
  });
}

export const pantalla = (s) => s.ejecutar('return document.querySelector("main[data-pantalla]")?.dataset.pantalla ?? null');

export { dormir };
