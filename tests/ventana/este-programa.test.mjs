// "Este programa" in the real window: the diagnostic file's line shows where the cable log is, and
// "Abrir la carpeta del diagnóstico" hands that folder to the desktop. The file manager (its D-Bus
// call through dbus-send) and the default opener (xdg-open) are stand-ins first on PATH that
// write down what they were asked, so the test sees what the desktop would have been told.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';

import { abrirAjustes, clic, escritorioDePrueba, ventanaDePrueba } from './cable.mjs';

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
    await clic(s, 'Abrir la carpeta del diagnóstico');
    await s.esperar(() => escritorio.llamadas().length > 0, 20_000);
    // The opener would have been started by now if the call had been refused.
    await new Promise((r) => setTimeout(r, 1500));
    const todas = escritorio.llamadas();
    assert.equal(todas.length, 1, JSON.stringify(todas));
    assert.ok(todas[0].includes(`array:string:file://${path.join(carpetaDelDiagnostico(), 'vantel-cable.log')}`), todas[0].join(' '));
  });
});
