// "Este programa" in the real window: the diagnostic file's line shows where the cable log is, and
// "Abrir la carpeta del diagnóstico" hands that folder to the desktop. The file manager (its D-Bus
// call through dbus-send) and the default opener (xdg-open) are stand-ins first on PATH that
// write down what they were asked, so the test sees what the desktop would have been told.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';

import { abrirAjustes, clic, escritorioDePrueba, ventanaDePrueba } from './cable.mjs';
import { descendientes } from './webdriver.mjs';

let escritorio;
let gestorContesta;
const b = ventanaDePrueba('este-programa', {
  escenario: { telefonos: [] },
  preparar: (b) => {
    gestorContesta = path.join(b.carpeta, 'gestor-contesta');
    // The file manager takes the call only while the test says there is one.
    escritorio = escritorioDePrueba(b.carpeta, b.cable.entorno, { 'xdg-open': '', 'dbus-send': `[ -e '${gestorContesta}' ] && exit 0\nexit 1` });
  },
  luego: (b) => abrirAjustes(b.s, 'Este programa', 'Archivo de diagnóstico'),
});

const carpetaDelDiagnostico = () => path.join(b.carpeta, 'datos', 'work.dolvar.vantel', 'logs');

describe('Este programa', () => {
  test('la línea del diagnóstico muestra dónde está el archivo y la versión', async () => {
    const { s } = b;
    const ruta = await s.ejecutar('return document.querySelector(".ruta-diagnostico")?.textContent ?? null');
    assert.equal(ruta, path.join(carpetaDelDiagnostico(), 'vantel-cable.log'));
    assert.equal(ruta, (await s.invocar('ruta_bitacora', {})).resultado);
    const version = await s.ejecutar('return document.querySelector(".linea-version")?.textContent ?? null');
    assert.match(version, /^Vantel \S+ · build \S+ · equipo \S+$/);
    assert.doesNotMatch(version, /navegador|sin-identificar/);
  });

  test('sin gestor de archivos que conteste, la carpeta se abre con el programa predeterminado', async () => {
    const { s } = b;
    escritorio.olvidar();
    await clic(s, 'Abrir la carpeta del diagnóstico');
    await s.esperar(() => escritorio.llamadas().some(([programa]) => programa === 'xdg-open'), 20_000);
    const [dbus, abrir] = escritorio.llamadas();
    assert.equal(dbus[0], 'dbus-send');
    assert.ok(dbus.includes('org.freedesktop.FileManager1.ShowItems'), dbus.join(' '));
    assert.deepEqual(abrir, ['xdg-open', carpetaDelDiagnostico()]);
  });

  test('con un gestor de archivos, se le pide que muestre el archivo y no se abre nada más', async () => {
    const { s } = b;
    escritorio.olvidar();
    writeFileSync(gestorContesta, '');
    // The button is busy until the core has answered, and the core answers once it has decided
    // whether to start the opener too.
    await s.ejecutar(`const bloque = document.querySelector('[data-bloque="diagnostico"]');
      window.__carpeta = { ocupado: false, respondido: false };
      new MutationObserver(() => {
        const ocupado = !!bloque.querySelector('button[aria-busy="true"]');
        if (ocupado) window.__carpeta.ocupado = true;
        else if (window.__carpeta.ocupado) window.__carpeta.respondido = true;
      }).observe(bloque, { subtree: true, attributes: true, attributeFilter: ['aria-busy'] });
      return true;`);
    await clic(s, 'Abrir la carpeta del diagnóstico');
    await s.esperar(() => s.ejecutar('return window.__carpeta.respondido'), 20_000);
    // An opener started all the same writes its line first thing: once none of the program's
    // children is one, what it would have written is there.
    await s.esperar(() => !descendientes(s.programa().pid).some((p) => p.nombre === 'xdg-open'), 20_000);
    const todas = escritorio.llamadas();
    assert.equal(todas.length, 1, JSON.stringify(todas));
    assert.ok(todas[0].includes(`array:string:file://${path.join(carpetaDelDiagnostico(), 'vantel-cable.log')}`), todas[0].join(' '));
  });
});
