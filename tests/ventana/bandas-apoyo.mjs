// What the window tests of the cable bands share, on top of the enrollment tests' own: a
// simulated cable whose faults the test switches by rewriting the scenario, and the bands as read
// off the page.
import { readFileSync, renameSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { banco } from './alta-apoyo.mjs';
import { textoVisible } from './cable.mjs';

const raiz = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

// The version code of the agent this program ships (an older one on a phone gets updated).
export const VERSION_INCLUIDA = JSON.parse(readFileSync(path.join(process.env.VANTEL_BUILD ?? path.join(raiz, 'build'), 'agente-version.json'), 'utf8')).versionCode;

// The enrollment tests' program and stand-in; `b.cambiarCable` replaces the scenario, and every
// later adb call reads the new one (the fault switches of a test).
export function bancoDeCable(nombre, escenario) {
  const b = banco(nombre, escenario);
  b.cambiarCable = (nuevo) => {
    const ruta = path.join(b.carpeta, 'escenario.json');
    // Whole or not at all: an adb run reading it meanwhile sees the old one or the new one.
    writeFileSync(`${ruta}.nuevo`, JSON.stringify(typeof nuevo === 'function' ? nuevo(b.cable.archivo) : nuevo));
    renameSync(`${ruta}.nuevo`, ruta);
  };
  return b;
}

// A phone as the simulated adb left it (what the program's commands changed on it).
export const telefonoDelCable = (b, serial) => JSON.parse(readFileSync(path.join(b.carpeta, 'estado.json'), 'utf8')).telefonos.find((t) => t.serial === serial);

// The bands named `n`, each {titulo, texto, botones}: a function's text, run in the page.
const LEER_BANDAS = `(n) => [...document.querySelectorAll('[data-banda="' + n + '"]')].map((b) => ({
  titulo: b.querySelector('.banda__titulo')?.textContent ?? '',
  texto: b.querySelector('.banda__texto')?.textContent ?? '',
  botones: [...b.querySelectorAll('button')].map((x) => x.textContent.trim()),
}))`;

// The bands named `nombre` on the page.
export const bandas = (s, nombre) => s.ejecutar(`return (${LEER_BANDAS})(arguments[0])`, nombre);

// Waits until `comprobar(bandas)` holds for the bands named `nombre`; says what was there instead.
export async function esperarBandas(s, nombre, comprobar, ms = 60_000) {
  let vistas = [];
  await s
    .esperar(async () => {
      vistas = await bandas(s, nombre);
      return comprobar(vistas);
    }, ms)
    .catch(async () => {
      throw new Error(`las bandas «${nombre}» no llegaron a lo esperado; hay ${JSON.stringify(vistas)}; se ve:\n${(await textoVisible(s)).slice(0, 2000)}`);
    });
  return vistas;
}

// Records in the page every change of the bands named in `nombres`, so that a state shown for a
// few seconds is seen even when the machine is too busy for a test to poll that often.
export const grabarBandas = (s, nombres) =>
  s.ejecutar(
    `const nombres = arguments[0];
     const leerBandas = ${LEER_BANDAS};
     const leer = () => Object.fromEntries(nombres.map((n) => [n, leerBandas(n)]));
     const grabadas = (window.__bandasGrabadas = [leer()]);
     new MutationObserver(() => {
       const ahora = leer();
       if (JSON.stringify(ahora) !== JSON.stringify(grabadas[grabadas.length - 1])) grabadas.push(ahora);
     }).observe(document.body, { childList: true, subtree: true, characterData: true });
     return true;`,
    nombres,
  );

// The states recorded since `grabarBandas`, oldest first, each {nombre: bandas}.
export const bandasGrabadas = (s) => s.ejecutar('return window.__bandasGrabadas ?? null');
