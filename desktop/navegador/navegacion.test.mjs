// Back and Forward in the browser move between the screens the operator opened, and a screen's
// address can be reloaded or typed: the program never falls off to a blank page.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { abrirBanco } from './banco.mjs';
import { filaDe, unEquipo } from './flota-apoyo.mjs';

let banco;
before(async () => {
  banco = await abrirBanco();
});
after(() => banco?.cerrar());

const pantalla = (p, en) => p.locator(`main[data-pantalla="${en}"]:not([aria-busy])`).waitFor();

test('Atrás y Adelante recorren las pantallas visitadas, con sus datos', async () => {
  const p = await banco.entrarComo('DUENO');
  const e = await unEquipo(p, (x) => x.empleado, new Set());
  await (await filaDe(p, e)).locator('.celda-equipo__nombre .enlace').click();
  await pantalla(p, 'equipo');
  assert.match(p.url(), new RegExp(`#/equipo/${e.id}$`));
  await banco.abrir(p, 'personas');
  await banco.abrir(p, 'bitacora');

  await p.goBack();
  await pantalla(p, 'personas');
  await p.goBack();
  await pantalla(p, 'equipo');
  await p.getByRole('heading', { name: e.etiqueta ?? e.serial, level: 1 }).waitFor();
  // The device page still knows where it came from.
  await p.getByRole('navigation', { name: 'Ubicación en el programa' }).getByRole('button', { name: /Volver/ }).click();
  await pantalla(p, 'tablero');
  await p.goBack();
  await pantalla(p, 'equipo');
  await p.goBack();
  await pantalla(p, 'tablero');
  await p.goForward();
  await pantalla(p, 'equipo');
  assert.deepEqual(banco.fallosDeLaPagina(p), []);
});

test('la dirección de una pantalla se puede volver a cargar y escribir a mano', async () => {
  const p = await banco.entrarComo('DUENO');
  const e = await unEquipo(p, () => true, new Set());
  await p.goto(`/#/equipo/${e.id}`);
  await pantalla(p, 'equipo');
  await p.getByRole('heading', { name: e.etiqueta ?? e.serial, level: 1 }).waitFor();
  await p.reload();
  await pantalla(p, 'equipo');
  await p.getByRole('heading', { name: e.etiqueta ?? e.serial, level: 1 }).waitFor();

  await banco.abrir(p, 'ajustes');
  await p.getByRole('navigation', { name: 'Secciones de Ajustes' }).getByRole('button', { name: 'Mi cuenta', exact: true }).click();
  await p.waitForFunction(() => location.hash === '#/ajustes/mi-cuenta');
  await p.reload();
  await pantalla(p, 'ajustes');
  assert.equal(await p.getByRole('navigation', { name: 'Secciones de Ajustes' }).getByRole('button', { name: 'Mi cuenta', exact: true }).getAttribute('aria-current'), 'page');

  // Typed by hand: the screen it names; an address that names none, the first screen.
  await p.evaluate(() => {
    location.hash = '#/bitacora';
  });
  await pantalla(p, 'bitacora');
  await p.evaluate(() => {
    location.hash = '#/nada/que/ver';
  });
  await pantalla(p, 'tablero');
  assert.deepEqual(banco.fallosDeLaPagina(p), []);
});

test('una pantalla sin permiso por la dirección abre la primera que se puede', async () => {
  const p = await banco.entrarComo('AUDITOR');
  await p.goto('/#/personas');
  await pantalla(p, 'bitacora');
  await p.waitForFunction(() => location.hash === '#/bitacora');
});

test('al cerrar sesión la dirección vuelve al principio: quien entra después empieza en su pantalla', async () => {
  const p = await banco.entrarComo('DUENO');
  await banco.abrir(p, 'ajustes');
  await p.getByRole('navigation', { name: 'Secciones de Ajustes' }).getByRole('button', { name: 'Mi cuenta', exact: true }).click();
  await p.waitForFunction(() => location.hash === '#/ajustes/mi-cuenta');
  await p.locator('[data-bloque="salir"]').getByRole('button', { name: 'Cerrar sesión' }).click();
  await p.getByRole('heading', { name: 'Entrá a Vantel' }).waitFor();
  assert.equal(await p.evaluate(() => location.hash), '');
});
