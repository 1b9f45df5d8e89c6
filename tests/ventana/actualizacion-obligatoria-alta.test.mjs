// A mandatory update that arrives while a phone is being enrolled, in the real window: the backend
// starts refusing this version during the run, the program checks at once and finds the
// mandatory update, but the dialog waits until the run has ended; then it covers the outcome
// screen, cannot be closed, and installs; the program comes back as the new version, signed in.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { antesDeInstalar, consultas, lineaDeVersion, ofrecer, ventanaDeActualizacion, versionMinima } from './actualizacion.mjs';
import { listo, llenarYTerminar } from './alta-apoyo.mjs';
import { clic, DUENO, esperarTexto, pantalla, TECLAS, teclaAtendida, textoVisible } from './cable.mjs';

const b = ventanaDeActualizacion('actualizacion-obligatoria-alta', {
  // The agent's install takes a few seconds, long enough to start the refusal in the middle of it.
  escenario: { telefonos: [listo('OBL1GA')], comandos: [{ args: ['-s', '*', 'install', '**'], demora: 4 }] },
  agente: true,
  entrarComo: DUENO,
});

const dialogo = (s) => s.ejecutar('return document.querySelector(".dialogo-actualizacion")?.innerText ?? null');

test('la actualización obligatoria espera a que termine el alta en curso, después se muestra y se instala', async () => {
  const { s, preparada, cable } = b;
  await llenarYTerminar(s, 'Caja 7', null);
  await s.esperar(async () => (await pantalla(s)) === 'instalando', 20_000);
  // Past the ticket, the agent is being installed on the phone.
  await s.esperar(() => cable.llamadas().some((l) => l.args.includes('install')), 30_000);

  // From here on the page notes each screen the update dialog shows up over, the moment it does.
  await s.ejecutar(`window.__dialogoSobre = [];
    new MutationObserver(() => {
      const visto = !!document.querySelector('.dialogo-actualizacion');
      const sobre = document.querySelector('main[data-pantalla]')?.dataset.pantalla ?? null;
      if (visto && window.__dialogoSobre.at(-1) !== sobre) window.__dialogoSobre.push(sobre);
    }).observe(document.body, { subtree: true, childList: true, attributes: true, attributeFilter: ['data-pantalla'] });
    return true;`);
  // The backend starts refusing this version and offers the mandatory one.
  const antes = await consultas(preparada.servidor);
  await ofrecer(preparada.servidor, { modo: 'obligatoria', version: '1.0.1', bytesPorSegundo: Math.ceil(preparada.tamano / 2) });
  await versionMinima(preparada.servidor, '1.0.1');
  // The refusal makes the program check at once; the run is still going, so nothing covers it.
  await s.esperar(async () => (await consultas(preparada.servidor)) > antes, 30_000);
  assert.equal(await pantalla(s), 'instalando');
  assert.equal(await dialogo(s), null, 'la obligatoria no tapa un alta en curso');

  // The backend takes the version again; the run finishes, and then the dialog comes up.
  await versionMinima(preparada.servidor, '');
  await s.esperar(async () => (await pantalla(s)) !== 'instalando', 90_000);
  assert.equal(await pantalla(s), 'alta-lista', (await textoVisible(s)).slice(0, 2000));
  const texto = await s.esperar(() => dialogo(s), 20_000);
  // The whole run long, not only when it was looked at: the dialog first came over the outcome.
  assert.deepEqual(await s.ejecutar('return window.__dialogoSobre'), ['alta-lista'], 'la obligatoria no tapa un alta en curso');
  assert.match(texto, /Hay que actualizar Vantel/);
  assert.match(texto, /Versión 1\.0\.1/);
  await teclaAtendida(s, TECLAS.escape);
  assert.notEqual(await dialogo(s), null, 'Escape no la cierra');

  const instalacion = antesDeInstalar(b);
  await clic(s, 'Actualizar ahora');
  await esperarTexto(s, 'Descargando, ');
  const nueva = await instalacion.vuelta();
  await nueva.esperar(() => nueva.ejecutar('return !!document.querySelector("main[data-pantalla]")'), 60_000);
  assert.match(await lineaDeVersion(nueva), /^Vantel 1\.0\.1 · /);
});
