// What the update tests of the real window share: an installation of this build that trusts a
// signing key made for the test, the "new version" package (a tar archive of the program's four
// files: the same program with another version, and this build's window module and agent), the
// stand-in backend that signs and serves it, and the way back into the window after the program
// restarted itself.
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { chmodSync, copyFileSync, lstatSync, mkdirSync, readFileSync, symlinkSync, writeFileSync } from 'node:fs';
import path from 'node:path';

import { claveDePrueba, reemplazar } from '../apoyo/clave-de-prueba.mjs';
import { arrancarServidor, clic, ventanaDePrueba } from './cable.mjs';
import { binario, Sesion } from './webdriver.mjs';

// A build setting of the program under test, from its build folder's CMake cache.
function ajusteDeLaBuild(nombre) {
  const cache = readFileSync(path.join(path.dirname(binario), 'CMakeCache.txt'), 'utf8');
  const linea = cache.split('\n').find((l) => l.startsWith(`${nombre}:`));
  if (!linea) throw new Error(`la build no dice su ${nombre}`);
  return linea.slice(linea.indexOf('=') + 1);
}

// The updater key the build trusts (the Base64 of its two-line file) and its version.
const CLAVE_DE_LA_BUILD = ajusteDeLaBuild('VANTEL_CLAVE_PUBLICA_ACTUALIZACION');
export const VERSION_ACTUAL = ajusteDeLaBuild('CMAKE_PROJECT_VERSION');

// A copy of the build with other build settings: the updater key and, for a new version, the
// version text (the settings are compiled in as text; a copy with other values is what a build
// with them would give, without building the program twice).
function programaCon(publica, version) {
  const datos = readFileSync(binario);
  if (reemplazar(datos, Buffer.from(CLAVE_DE_LA_BUILD), Buffer.from(publica)) !== 1) throw new Error('la build no trae la clave de actualización de siempre');
  if (version !== VERSION_ACTUAL) {
    if (version.length !== VERSION_ACTUAL.length) throw new Error(`la versión nueva se escribe con ${VERSION_ACTUAL.length} caracteres`);
    const n = reemplazar(datos, Buffer.from(`\0${VERSION_ACTUAL}\0`), Buffer.from(`\0${version}\0`));
    if (n === 0) throw new Error('la build no trae su versión como texto');
  }
  return datos;
}

// The files an installation holds beside its program, and so the package's other members.
const ARCHIVOS_DE_AL_LADO = ['vantel-ventana.so', 'agente.apk', 'agente-version.json'];

// The installation (a folder holding the program and, as links into this build, the files it
// loads from beside it), the package of `nueva` and the stand-in that offers it, signed with the
// key the installation trusts (`firmaAjena`: with a key of the stand-in's own, which no
// installation trusts).
export async function prepararActualizacion(carpeta, { nueva = '1.0.1', firmaAjena = false } = {}) {
  const clave = claveDePrueba(carpeta, CLAVE_DE_LA_BUILD);
  const instalacion = path.join(carpeta, 'instalacion');
  mkdirSync(instalacion, { recursive: true });
  const programa = path.join(instalacion, 'vantel');
  writeFileSync(programa, programaCon(clave.publica, VERSION_ACTUAL));
  chmodSync(programa, 0o755);
  const construido = path.dirname(binario);
  for (const archivo of ARCHIVOS_DE_AL_LADO) symlinkSync(path.join(construido, archivo), path.join(instalacion, archivo));
  // The new version's files, then their archive under their bare names.
  const version = path.join(carpeta, 'version-nueva');
  mkdirSync(version, { recursive: true });
  writeFileSync(path.join(version, 'vantel'), programaCon(clave.publica, nueva));
  chmodSync(path.join(version, 'vantel'), 0o755);
  for (const archivo of ARCHIVOS_DE_AL_LADO) copyFileSync(path.join(construido, archivo), path.join(version, archivo));
  const paquete = path.join(carpeta, 'paquete.tar');
  execFileSync('tar', ['--format=ustar', '-cf', paquete, '-C', version, 'vantel', ...ARCHIVOS_DE_AL_LADO]);
  const servidor = await arrancarServidor(carpeta, ['--paquete-actualizacion', paquete, ...(firmaAjena ? [] : ['--clave-firma', clave.pem])]);
  return { servidor, programa, instalacion, version, paquete, tamano: readFileSync(paquete).length };
}

// An update test file's bench (ventanaDePrueba's, its options too): the installation and
// package of `nueva` in its folder, the stand-in that offers it, and the installed program in the
// window, left on the sign-in screen unless `entrarComo` says. `b.preparada` is what
// prepararActualizacion gave.
export const ventanaDeActualizacion = (nombre, { nueva = '1.0.1', firmaAjena = false, ...opciones } = {}) =>
  ventanaDePrueba(nombre, {
    entrarComo: null,
    ...opciones,
    servidor: async (b) => (b.preparada = await prepararActualizacion(b.carpeta, { nueva, firmaAjena })).servidor,
    programa: (b) => b.preparada.programa,
  });

async function simulado(servidor, ruta, cuerpo) {
  const r = await fetch(`${servidor.url}${ruta}`, {
    method: cuerpo ? 'POST' : 'GET',
    headers: { 'content-type': 'application/json' },
    body: cuerpo && JSON.stringify(cuerpo),
  });
  if (!r.ok) throw new Error(`${ruta}: ${r.status} ${await r.text()}`);
  return r.json();
}

// Tells the stand-in what to offer: {modo, version, novedades, bytesPorSegundo}.
export const ofrecer = (servidor, oferta) => simulado(servidor, '/simulado/actualizacion', oferta);
// How many times the program has asked for the manifest.
export const consultas = async (servidor) => (await simulado(servidor, '/simulado/actualizacion')).consultas;
// Programs older than `version` are refused with 426 ("": none is).
export const versionMinima = (servidor, version) => simulado(servidor, '/simulado/version-minima', { version });

export const resumen = (archivo) => createHash('sha256').update(readFileSync(archivo)).digest('hex');

// The address the program listens on for automation (WebKitWebDriver gave it at the start, and a
// restarted program keeps its environment).
export function direccionDeAutomatizacion(pid) {
  const variable = readFileSync(`/proc/${pid}/environ`, 'utf8')
    .split('\0')
    .find((v) => v.startsWith('WEBKIT_INSPECTOR_SERVER='));
  if (!variable) throw new Error('el programa no se abrió para la automatización');
  return variable.slice(variable.indexOf('=') + 1);
}

// A new session with the program that replaced itself at `direccion`, once its window is up.
async function volverAlPrograma(direccion, ms = 60_000) {
  const fin = Date.now() + ms;
  for (;;) {
    try {
      return await Sesion.abrir({ objetivo: direccion });
    } catch (e) {
      if (Date.now() > fin) throw new Error(`el programa no volvió: ${e.message}`);
      await new Promise((r) => setTimeout(r, 500));
    }
  }
}

// Takes note of the bench's running program before its installation starts; `vuelta()` then
// waits until the package's files are in place of the installed ones (the links to this build
// became the package's own files) and the program came back from them, and gives the session with
// the program that returned (closed with the bench).
export function antesDeInstalar(b) {
  const { s, preparada } = b;
  const direccion = direccionDeAutomatizacion(s.programa().pid);
  const antes = resumen(preparada.programa);
  return {
    async vuelta() {
      await s.esperar(() => resumen(preparada.programa) !== antes, 60_000);
      if (resumen(preparada.programa) !== resumen(path.join(preparada.version, 'vantel'))) throw new Error('el programa instalado no es el del paquete');
      for (const archivo of ARCHIVOS_DE_AL_LADO) {
        const instalado = path.join(preparada.instalacion, archivo);
        if (lstatSync(instalado).isSymbolicLink() || resumen(instalado) !== resumen(path.join(preparada.version, archivo))) {
          throw new Error(`${archivo} no es el del paquete`);
        }
      }
      const nueva = await volverAlPrograma(direccion);
      b.sesiones.push(nueva);
      await nueva.esperar(() => nueva.ejecutar('return !!document.querySelector("main[data-pantalla], h1")'), 60_000);
      return nueva;
    },
  };
}

// The version line of "Este programa", opened from the title bar as the operator does.
export async function lineaDeVersion(s) {
  await s.clic('.boton-barra--ajustes');
  await clic(s, 'Este programa');
  return s.esperarTexto('.linea-version', 20_000);
}
