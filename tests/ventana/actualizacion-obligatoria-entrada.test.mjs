// A mandatory update over the sign-in screen, in the real window: the backend refuses this
// version (426) when the operator signs in, the program checks at once, and the mandatory dialog
// covers the sign-in screen with no way to close it; installing it brings the program back as the
// new version.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { antesDeInstalar, consultas, lineaDeVersion, ofrecer, ventanaDeActualizacion, versionMinima } from './actualizacion.mjs';
import { CLAVE_DEMO, clic, DUENO, esperarTexto, TECLAS, teclaAtendida, textoVisible } from './cable.mjs';

const b = ventanaDeActualizacion('actualizacion-obligatoria-entrada', {
  preparar: async (b) => {
    await ofrecer(b.servidor, { modo: 'obligatoria', version: '1.0.1', bytesPorSegundo: Math.ceil(b.preparada.tamano / 2) });
    await versionMinima(b.servidor, '1.0.1');
  },
});

const dialogo = (s) => s.ejecutar('return document.querySelector(".dialogo-actualizacion")?.innerText ?? null');

test('la versión rechazada al entrar muestra la actualización obligatoria sobre la entrada, sin cerrarse, y se instala', async () => {
  const { s, preparada } = b;
  await esperarTexto(s, 'Entrá a Vantel');
  // No check runs on the sign-in screen by itself.
  assert.equal(await consultas(preparada.servidor), 0);
  assert.equal(await dialogo(s), null);

  await s.escribir('input[type="email"]', DUENO);
  await s.escribir('input[type="password"]', CLAVE_DEMO);
  await s.clic('button[type="submit"]');
  const texto = await s.esperar(() => dialogo(s), 30_000);
  assert.equal(await consultas(preparada.servidor), 1);
  assert.match(texto, /Hay que actualizar Vantel/);
  assert.match(texto, /Versión 1\.0\.1/);
  assert.match(texto, /Esta versión hace falta para seguir trabajando con el servidor\. Se descarga, se instala y Vantel se vuelve a abrir solo\. Tus datos y tu sesión quedan como están\./);
  assert.deepEqual(await s.ejecutar('return [...document.querySelectorAll(".dialogo-actualizacion button")].map((b) => b.textContent.trim()).filter(Boolean)'), ['Actualizar ahora']);
  // Over the sign-in screen, whose form says why it did not enter; the version-refusal band gives
  // way to the dialog.
  const debajo = await textoVisible(s);
  assert.match(debajo, /Entrá a Vantel/);
  assert.match(debajo, /Hay una versión nueva de Vantel\. Descargala para seguir trabajando\./);
  assert.ok(!debajo.includes('Revisá la conexión'));
  assert.equal(await s.ejecutar('return document.querySelector("[data-banda=version-nueva]")'), null);
  await teclaAtendida(s, TECLAS.escape);
  assert.notEqual(await dialogo(s), null, 'Escape no la cierra');

  const instalacion = antesDeInstalar(b);
  await clic(s, 'Actualizar ahora');
  await esperarTexto(s, 'Descargando, ');
  const nueva = await instalacion.vuelta();
  // The server takes the new version: the operator signs in there, and it names itself.
  await esperarTexto(nueva, 'Entrá a Vantel');
  await nueva.escribir('input[type="email"]', DUENO);
  await nueva.escribir('input[type="password"]', CLAVE_DEMO);
  await nueva.clic('button[type="submit"]');
  await nueva.esperar(() => nueva.ejecutar('return !!document.querySelector("main[data-pantalla]")'), 60_000).catch(async (e) => {
    throw new Error(`${e.message}: la versión nueva no entró; se ve:\n${(await textoVisible(nueva)).slice(0, 2000)}`);
  });
  assert.equal(await dialogo(nueva), null);
  assert.match(await lineaDeVersion(nueva), /^Vantel 1\.0\.1 · /);
});
