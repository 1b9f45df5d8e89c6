// The Windows program as an operator gets it, under Wine: installed by its installer into a fresh
// prefix, started headless and with a window (no WebView2 runtime there: the hint, exit 1; and
// beside a stand-in of WebView2's loader, which plays a page through the window's handlers), an
// update from a signed installer served by the stand-in backend, from the check to the restarted
// new version, one whose signature does not verify, and the uninstaller.
//
// Run by scripts/pruebas.d/windows-instalador.sh, which gives, in the environment:
//   VANTEL_WINDOWS        the Windows build folder (vantel.exe, vantel-ventana.dll, ...)
//   VANTEL_ADB_WINDOWS    the simulated adb as a Windows program
//   VANTEL_SERVIDOR       the stand-in backend (the Linux build)
//   WINEPREFIX            a fresh prefix, made for this run
//   VANTEL_WINEDEBUG      (optional) Wine's debug channels for the headless program, e.g. "err+all"
// and runs it under a virtual display (the passive installer shows its progress there).
import assert from 'node:assert/strict';
import { execFile, execFileSync, spawn } from 'node:child_process';
import { createHash } from 'node:crypto';
import { once } from 'node:events';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

import { claveDePrueba, reemplazar } from '../apoyo/clave-de-prueba.mjs';
import { arrancarSimulado } from '../apoyo/servidor-simulado.mjs';

const raiz = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const windows = process.env.VANTEL_WINDOWS ?? path.join(raiz, 'build/windows');
const adbWindows = process.env.VANTEL_ADB_WINDOWS;
const servidorSimulado = process.env.VANTEL_SERVIDOR ?? path.join(raiz, 'build/tools/servidor-simulado/servidor-simulado');
const prefijo = process.env.WINEPREFIX;
const ejecutar = promisify(execFile);
const MINUTO = 60_000;

const sinWine = !prefijo || !adbWindows ? 'falta el entorno de scripts/pruebas.d/windows-instalador.sh' : false;

// The user's folders inside the prefix, as Wine lays them out for this user.
const usuario = os.userInfo().username;
const perfil = prefijo ? path.join(prefijo, 'drive_c/users', usuario) : '';
const instalado = path.join(perfil, 'AppData/Local/Programs/Vantel');
const configuracion = path.join(perfil, 'AppData/Roaming/work.dolvar.vantel');
const registros = path.join(perfil, 'AppData/Local/work.dolvar.vantel/logs');
const menuInicio = path.join(perfil, 'AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Vantel.lnk');

const entornoWine = { ...process.env, WINEDEBUG: '-all' };
// A process with no display: Wine's message box then returns at once, as a closed box would.
const sinPantalla = () => {
  const e = { ...entornoWine };
  delete e.DISPLAY;
  return e;
};

const resumen = (archivo) => createHash('sha256').update(readFileSync(archivo)).digest('hex');

// --- The builds under test: this build with the test's signing key, as version 1.0.0 and 1.0.1 ---

function ajusteDeLaBuild(nombre) {
  const cache = readFileSync(path.join(windows, 'CMakeCache.txt'), 'utf8');
  const linea = cache.split('\n').find((l) => l.startsWith(`${nombre}:`));
  if (!linea) throw new Error(`la build no dice su ${nombre}`);
  return linea.slice(linea.indexOf('=') + 1);
}

// The program with other build settings (compiled in as text, so a copy with them replaced is
// what a build with them would give), and its installer.
function instaladorCon(carpeta, { clave, claveDeLaBuild, version, versionDeLaBuild }) {
  const build = path.join(carpeta, `build-${version}`);
  mkdirSync(build, { recursive: true });
  for (const a of ['vantel-ventana.dll', 'agente.apk', 'agente-version.json']) copyFileSync(path.join(windows, a), path.join(build, a));
  const datos = readFileSync(path.join(windows, 'vantel.exe'));
  assert.equal(reemplazar(datos, Buffer.from(claveDeLaBuild), Buffer.from(clave)), 1, 'la build no trae la clave de actualización de siempre');
  if (version !== versionDeLaBuild) {
    assert.ok(reemplazar(datos, Buffer.from(`\0${versionDeLaBuild}\0`), Buffer.from(`\0${version}\0`)) > 0, 'la build no trae su versión como texto');
  }
  writeFileSync(path.join(build, 'vantel.exe'), datos);
  writeFileSync(path.join(build, 'CMakeCache.txt'), `CMAKE_PROJECT_VERSION:STATIC=${version}\n`);
  const adb = path.join(carpeta, 'adb');
  mkdirSync(adb, { recursive: true });
  copyFileSync(adbWindows, path.join(adb, 'adb.exe'));
  const salida = path.join(carpeta, `vantel-instalador-${version}.exe`);
  execFileSync(path.join(raiz, 'scripts/empaquetar-windows'), ['--build', build, '--adb', adb, '--salida', salida], { stdio: ['ignore', 'ignore', 'inherit'] });
  return { instalador: salida, programa: path.join(build, 'vantel.exe') };
}

// --- The stand-in backend and the headless program -------------------------------------------

async function arrancarServidor(carpeta, argumentos) {
  const servidor = await arrancarSimulado({ binario: servidorSimulado, datos: path.join(carpeta, `servidor-${Date.now()}`), segundoFactorOpcional: false, argumentos });
  return { ...servidor, ofrecer: (oferta) => servidor.simulado('actualizacion', oferta) };
}

// The installed program started headless: one request at a time by id, and the events it sends.
// A restart keeps the same streams, so the same session goes on with the new program.
function sinVentana() {
  // Through a shell that lasts as long as the output does: node lets go of a child's input when the
  // child ends, and here the first program ends at its restart while the new one goes on.
  const hijo = spawn('sh', ['-c', 'wine "$@" | cat', 'sh', path.join(instalado, 'vantel.exe'), '--sin-ventana', '--sin-vigilante'], { env: { ...entornoWine, WINEDEBUG: process.env.VANTEL_WINEDEBUG ?? '-all' }, stdio: ['pipe', 'pipe', 'pipe'] });
  const esperando = new Map();
  const eventos = [];
  let errores = '';
  hijo.stderr.on('data', (d) => (errores += d));
  readline.createInterface({ input: hijo.stdout }).on('line', (linea) => {
    let m;
    try {
      m = JSON.parse(linea);
    } catch {
      return;
    }
    if (m.evento) eventos.push(m);
    else esperando.get(m.id)?.(m);
  });
  // The streams close when the last program on them ends (after a restart, the new one).
  let cerrada = false;
  const cierre = once(hijo.stdout, 'close').then(() => (cerrada = true));
  let siguiente = 1;
  return {
    eventos,
    errores: () => errores,
    pedir(comando, argumentos = {}, ms = MINUTO) {
      const id = siguiente++;
      return new Promise((resolver, rechazar) => {
        if (cerrada) return rechazar(new Error(`${comando}: el programa ya terminó; stderr:\n${errores}`));
        cierre.then(() => rechazar(new Error(`${comando}: el programa terminó sin responder; stderr:\n${errores}`)));
        const reloj = setTimeout(() => rechazar(new Error(`${comando} no respondió; stderr:\n${errores}`)), ms);
        esperando.set(id, (m) => {
          clearTimeout(reloj);
          esperando.delete(id);
          resolver(m);
        });
        hijo.stdin.write(`${JSON.stringify({ id, comando, argumentos })}\n`);
      });
    },
    async cerrar() {
      if (cerrada) return;
      hijo.stdin.end();
      const reloj = setTimeout(() => hijo.kill('SIGKILL'), 20_000);
      await cierre;
      clearTimeout(reloj);
    },
  };
}

// Waits for a condition on the files, which the uninstaller changes after Wine has returned.
async function hasta(condicion, que, ms = MINUTO) {
  const fin = Date.now() + ms;
  while (!condicion()) {
    if (Date.now() > fin) throw new Error(`no pasó: ${que}`);
    await new Promise((r) => setTimeout(r, 200));
  }
}

describe('el programa de Windows bajo Wine', { skip: sinWine, timeout: 15 * MINUTO }, () => {
  let carpeta;
  let viejo;
  let nuevo;
  let clave;

  before(() => {
    carpeta = mkdtempSync(path.join(os.tmpdir(), 'vantel-windows-'));
    const claveDeLaBuild = ajusteDeLaBuild('VANTEL_CLAVE_PUBLICA_ACTUALIZACION');
    const versionDeLaBuild = ajusteDeLaBuild('CMAKE_PROJECT_VERSION');
    clave = claveDePrueba(carpeta, claveDeLaBuild);
    viejo = { version: versionDeLaBuild, ...instaladorCon(carpeta, { clave: clave.publica, claveDeLaBuild, version: versionDeLaBuild, versionDeLaBuild }) };
    const versionNueva = versionDeLaBuild.replace(/\d+$/, (n) => String(Number(n) + 1));
    nuevo = { version: versionNueva, ...instaladorCon(carpeta, { clave: clave.publica, claveDeLaBuild, version: versionNueva, versionDeLaBuild }) };
  });
  after(() => carpeta && rmSync(carpeta, { recursive: true, force: true }));

  test('el instalador pone el programa, su ventana, el agente y adb en la carpeta del usuario, con su entrada del menú', async () => {
    await ejecutar('wine', [viejo.instalador, '/S'], { env: entornoWine, timeout: 5 * MINUTO });
    for (const a of ['vantel.exe', 'vantel-ventana.dll', 'agente.apk', 'agente-version.json', 'adb/adb.exe', 'desinstalar.exe']) {
      assert.ok(existsSync(path.join(instalado, a)), `falta ${a} en ${instalado}`);
    }
    assert.equal(resumen(path.join(instalado, 'vantel.exe')), resumen(viejo.programa));
    assert.ok(existsSync(menuInicio), 'falta la entrada del menú Inicio');
  });

  test('el programa instalado contesta sin ventana', async () => {
    const p = sinVentana();
    try {
      const r = await p.pedir('version_del_programa');
      assert.equal(r.resultado?.version, viejo.version, JSON.stringify(r));
    } finally {
      await p.cerrar();
    }
  });

  test('con ventana y sin el WebView2 Runtime, el aviso dice dónde conseguirlo y sale con 1', async () => {
    const r = await ejecutar('wine', [path.join(instalado, 'vantel.exe')], { env: sinPantalla(), timeout: 2 * MINUTO }).then(
      () => assert.fail('el programa terminó bien sin WebView2'),
      (e) => e,
    );
    assert.equal(r.code, 1, r.stderr);
    assert.match(r.stderr, /Vantel no pudo abrir su ventana\.\n\n.*WebView2/);
    assert.match(r.stderr, /\n\nFalta el WebView2 Runtime de Microsoft, que es el motor con el que Vantel dibuja su ventana\. Se instala desde:\nhttps:\/\/\S+/);
  });

  test('con un WebView2 simulado, la ventana sirve la página con su política, niega lo de afuera y contesta sus pedidos', async () => {
    // The program and its window beside the stand-in loader (tests/windows/webview2_simulado.cpp),
    // which plays a page through the window's handlers and writes down what the window did.
    const programa = path.join(carpeta, 'con-webview2-simulado');
    mkdirSync(programa, { recursive: true });
    for (const a of ['vantel.exe', 'vantel-ventana.dll']) copyFileSync(path.join(windows, a), path.join(programa, a));
    copyFileSync(path.join(windows, 'webview2-simulado/WebView2Loader.dll'), path.join(programa, 'WebView2Loader.dll'));
    const informe = path.join(carpeta, 'webview2.txt');
    const env = { ...entornoWine, VANTEL_WEBVIEW2_INFORME: `Z:${informe.replaceAll('/', '\\')}` };
    // The page closes the window once it has its answers; the program then ends well.
    await ejecutar('wine', [path.join(programa, 'vantel.exe'), '--sin-vigilante'], { env, timeout: 2 * MINUTO });
    const lineas = readFileSync(informe, 'utf8').trim().split(/\r?\n/);
    const pagina = 'https://app.vantel.invalid/index.html';
    for (const esperada of [
      'ajuste herramientas=no',
      'script del puente si',
      'sello de 32 cifras',
      'filtro https://app.vantel.invalid/*',
      `navegar ${pagina} seguida`,
      'recurso https://app.vantel.invalid/no-existe.js 404 con-politica 34B',
      'navegar https://vantel.example/fuera cancelada',
      'ventana nueva negada',
      'script imprimir',
      'respuesta {"id":1,"fallo":"solo la página de Vantel puede llamar al programa"}',
      'respuesta {"id":3,"fallo":"el comando `no_existe` no existe"}',
      'respuesta {"id":4,"resultado":null}',
      'respuesta {"id":5,"fallo":"solo la página de Vantel puede llamar al programa"}',
      'cerrada',
    ]) {
      assert.ok(lineas.includes(esperada), `falta «${esperada}» en:\n${lineas.join('\n')}`);
    }
    assert.ok(lineas.some((l) => l.startsWith(`recurso ${pagina} 200 con-politica `)), lineas.join('\n'));
    const version = lineas.find((l) => l.startsWith('respuesta {"id":2,'));
    assert.match(version ?? '', /"resultado":\{"version":"[^"]+".*WebView2 120\.0\.0\.0-simulado/);
  });

  describe('la actualización', () => {
    test('un instalador cuya firma no verifica no se ejecuta: sigue la versión instalada y el error lo dice', async () => {
      // The stand-in signs with a key of its own, which no installation trusts.
      const servidor = await arrancarServidor(carpeta, ['--paquete-actualizacion', nuevo.instalador]);
      mkdirSync(configuracion, { recursive: true });
      writeFileSync(path.join(configuracion, 'configuracion.json'), JSON.stringify({ urlBackend: servidor.url }));
      const p = sinVentana();
      try {
        await servidor.ofrecer({ modo: 'opcional', version: nuevo.version });
        const b = await p.pedir('buscar_actualizacion');
        assert.equal(b.resultado?.version, nuevo.version, JSON.stringify(b));
        const i = await p.pedir('instalar_actualizacion', {}, 5 * MINUTO);
        assert.deepEqual(JSON.parse(i.fallo), {
          error: 'actualizacion_fallo',
          mensaje: 'No se pudo instalar la versión nueva. Revisá el internet y volvé a intentar.',
        });
        const v = await p.pedir('version_del_programa');
        assert.equal(v.resultado?.version, viejo.version);
        assert.equal(resumen(path.join(instalado, 'vantel.exe')), resumen(viejo.programa));
      } finally {
        await p.cerrar();
        await servidor.cerrar();
      }
    });

    test('desde la búsqueda hasta la versión nueva reiniciada, con el progreso de la descarga', async () => {
      const servidor = await arrancarServidor(carpeta, ['--paquete-actualizacion', nuevo.instalador, '--clave-firma', clave.pem]);
      writeFileSync(path.join(configuracion, 'configuracion.json'), JSON.stringify({ urlBackend: servidor.url }));
      const p = sinVentana();
      try {
        await servidor.ofrecer({ modo: 'opcional', version: nuevo.version });
        const b = await p.pedir('buscar_actualizacion');
        assert.equal(b.resultado?.version, nuevo.version, JSON.stringify(b));
        // No reply: the program restarts into the new version, on the same streams.
        const instalar = p.pedir('instalar_actualizacion', {}, 5 * MINUTO);
        instalar.catch(() => {});
        const tamano = readFileSync(nuevo.instalador).length;
        await hasta(() => p.eventos.some((e) => e.evento === 'actualizacion-progreso' && e.datos.bajado === tamano), 'la descarga llegó entera', 5 * MINUTO);
        await hasta(() => existsSync(path.join(instalado, 'vantel.exe')) && resumen(path.join(instalado, 'vantel.exe')) === resumen(nuevo.programa), 'el instalador puso la versión nueva', 5 * MINUTO);
        // A request sent while the old program was ending may go with it: asked again until the
        // new one answers.
        let v;
        const fin = Date.now() + 2 * MINUTO;
        while (v?.resultado?.version !== nuevo.version && Date.now() < fin) {
          v = await p.pedir('version_del_programa', {}, 10_000).catch(() => null);
        }
        assert.equal(v?.resultado?.version, nuevo.version, `${JSON.stringify(v)}\n${p.errores()}`);
        // The new program's start removed the folder the update was staged in.
        assert.deepEqual(readdirSync(instalado).filter((n) => n.startsWith('.vantel.exe.nueva-')), [], 'quedó la carpeta de la actualización');
      } finally {
        await p.cerrar();
        await servidor.cerrar();
      }
    });
  });

  test('el desinstalador quita el programa y deja la configuración y los registros', async () => {
    mkdirSync(registros, { recursive: true });
    assert.ok(existsSync(path.join(configuracion, 'configuracion.json')));
    await ejecutar('wine', [path.join(instalado, 'desinstalar.exe'), '/S'], { env: entornoWine, timeout: 5 * MINUTO });
    // The uninstaller runs from a copy of itself, which goes on after Wine returned.
    await hasta(() => !existsSync(path.join(instalado, 'vantel.exe')) && !existsSync(path.join(instalado, 'desinstalar.exe')), 'el programa se fue');
    for (const a of ['vantel-ventana.dll', 'agente.apk', 'adb/adb.exe']) assert.ok(!existsSync(path.join(instalado, a)), `quedó ${a}`);
    assert.ok(!existsSync(menuInicio), 'quedó la entrada del menú Inicio');
    assert.ok(existsSync(path.join(configuracion, 'configuracion.json')), 'se borró la configuración');
    assert.ok(existsSync(registros), 'se borraron los registros');
  });
});
