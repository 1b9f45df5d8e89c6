// The program the Debian package installed (VANTEL_PROGRAMA_INSTALADO: its command in a scratch
// root), in its real window: the window's class is the one its menu entry names, and when the
// backend refuses this version the mandatory update says how the new package is installed and
// offers only its download, since a system package is never replaced from inside.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import { ofrecer, versionMinima } from '../ventana/actualizacion.mjs';
import { CLAVE_DEMO, DUENO, esperarTexto, tecla, ventanaDePrueba } from '../ventana/cable.mjs';

const instalado = process.env.VANTEL_PROGRAMA_INSTALADO;
const entrada = process.env.VANTEL_ENTRADA_INSTALADA;
const capturas = process.env.VANTEL_CAPTURAS;
const ESCAPE = '\uE00C';

let s;
const b = ventanaDePrueba('paquete-ventana', {
  entrarComo: null,
  programa: instalado,
  preparar: async (b) => {
    assert.ok(instalado && entrada, 'falta VANTEL_PROGRAMA_INSTALADO o VANTEL_ENTRADA_INSTALADA');
    await ofrecer(b.servidor, { modo: 'obligatoria', version: '1.1.0' });
    await versionMinima(b.servidor, '1.1.0');
  },
  luego: (b) => {
    s = b.s;
  },
});

async function capturar(nombre) {
  if (!capturas) return;
  mkdirSync(capturas, { recursive: true });
  writeFileSync(path.join(capturas, `${nombre}.png`), Buffer.from(await s.orden('GET', '/screenshot'), 'base64'));
}

const dialogo = () => s.ejecutar('return document.querySelector(".dialogo-actualizacion")?.innerText ?? null');

test('la ventana del programa instalado lleva la clase que nombra su entrada del menú', async () => {
  const pid = s.programa().pid;
  const ventanas = execFileSync('xdotool', ['search', '--onlyvisible', '--pid', String(pid), '--name', '^Vantel$'], { encoding: 'utf8' }).trim().split('\n');
  assert.ok(ventanas.length >= 1 && ventanas[0], 'el programa no abrió una ventana llamada Vantel');
  const clase = execFileSync('xprop', ['-id', ventanas[0], 'WM_CLASS'], { encoding: 'utf8' });
  const declarada = readFileSync(entrada, 'utf8').match(/^StartupWMClass=(.*)$/m)?.[1];
  assert.equal(declarada, 'work.dolvar.vantel');
  assert.equal(clase.trim(), `WM_CLASS(STRING) = "${declarada}", "${declarada}"`);
});

test('la actualización obligatoria dice cómo llega el paquete nuevo y solo ofrece descargarlo', async () => {
  await esperarTexto(s, 'Entrá a Vantel');
  await s.escribir('input[type="email"]', DUENO);
  await s.escribir('input[type="password"]', CLAVE_DEMO);
  await s.clic('button[type="submit"]');
  const texto = await s.esperar(() => dialogo(), 30_000);
  assert.match(texto, /Hay que actualizar Vantel/);
  assert.match(texto, /Versión 1\.1\.0/);
  assert.match(texto, /Este Vantel se instaló con el instalador de programas de la computadora, así que la versión nueva llega por el mismo camino: el paquete nuevo se instala encima de este\./);
  assert.match(texto, /Descargalo con «Descargar desde la página» y abrilo con el instalador de programas, o pedíselo a quien administra esta computadora\. Tus datos y tu sesión quedan como están\./);
  assert.ok(!texto.includes('se vuelve a abrir solo'));
  assert.deepEqual(await s.ejecutar('return [...document.querySelectorAll(".dialogo-actualizacion button")].map((b) => b.textContent.trim()).filter(Boolean)'), ['Descargar desde la página']);
  await tecla(s, ESCAPE);
  assert.notEqual(await dialogo(), null, 'Escape no la cierra');
  await capturar('paquete-actualizacion-obligatoria');
  await s.orden('POST', '/window/rect', { width: 900, height: 600 });
  await s.esperar(() => s.ejecutar('return window.innerWidth <= 900'));
  await capturar('paquete-actualizacion-obligatoria-chica');

  // The core refuses too, and nothing was downloaded or replaced (the package's files are checked
  // by the suite against the package's own list).
  const r = await s.invocar('instalar_actualizacion', {});
  assert.ok(r.fallo, JSON.stringify(r));
  assert.equal(JSON.parse(r.fallo).error, 'actualizacion_del_sistema');
});
