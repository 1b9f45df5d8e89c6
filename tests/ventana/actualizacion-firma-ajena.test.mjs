// An update whose package does not verify, in the real window: the stand-in signs with a key this
// installation does not trust. The download runs, the check refuses the package, the dialog says
// so in the operator's words and offers the retry and the manual download, and the installed
// program is untouched and still running.
import assert from 'node:assert/strict';
import { lstatSync, readdirSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import { ofrecer, resumen, ventanaDeActualizacion } from './actualizacion.mjs';
import { clic, DUENO, entrar, esperarTexto } from './cable.mjs';

const FALLO = 'No se pudo instalar la versión nueva. Revisá el internet y volvé a intentar.';

const b = ventanaDeActualizacion('actualizacion-firma-ajena', {
  firmaAjena: true,
  preparar: async (b) => {
    await ofrecer(b.servidor, { modo: 'opcional', version: '1.0.1', bytesPorSegundo: Math.ceil(b.preparada.tamano / 2) });
  },
});

test('un paquete que no verifica termina en el aviso de fallo y la versión instalada sigue andando', async () => {
  const { s, preparada } = b;
  const instalado = resumen(preparada.programa);
  const pid = s.programa().pid;
  await entrar(s, DUENO);
  await esperarTexto(s, 'Vantel 1.0.1 ya está listo', 30_000);
  await clic(s, 'Actualizar');
  await clic(s, 'Actualizar ahora');
  await esperarTexto(s, 'Descargando, ');

  // Back to idle, the reason in an alert line, and the way out of a broken download.
  const aviso = await s.esperar(() => s.ejecutar('return document.querySelector(".dialogo-actualizacion [role=alert]")?.textContent || null'), 60_000);
  assert.equal(aviso, FALLO);
  const botones = await s.ejecutar('return [...document.querySelectorAll(".dialogo-actualizacion button")].map((b) => b.textContent.trim()).filter(Boolean)');
  for (const b of ['Descargar desde la página', 'Ahora no', 'Volver a intentar']) assert.ok(botones.includes(b), `${b} en ${JSON.stringify(botones)}`);
  assert.equal(await s.ejecutar('return !!document.querySelector(".progreso-actualizacion")'), false);

  // The same program, the same files (the ones beside it still this build's), nothing left beside it.
  assert.equal(s.programa()?.pid, pid);
  assert.equal(resumen(preparada.programa), instalado);
  for (const a of ['vantel-ventana.so', 'agente.apk', 'agente-version.json']) {
    assert.ok(lstatSync(path.join(path.dirname(preparada.programa), a)).isSymbolicLink(), `${a} sigue como estaba`);
  }
  assert.deepEqual(readdirSync(path.dirname(preparada.programa)).filter((n) => n.startsWith('.')), []);
  assert.equal((await s.invocar('version_del_programa')).resultado?.version, '1.0.0');

  // The retry asks again and downloads again, and fails the same way (the key is still foreign).
  await clic(s, 'Volver a intentar');
  await esperarTexto(s, 'Descargando, ');
  await s.esperar(() => s.ejecutar('return document.querySelector(".dialogo-actualizacion [role=alert]")?.textContent || null'), 60_000);
  assert.equal(await s.ejecutar('return document.querySelector(".dialogo-actualizacion [role=alert]")?.textContent'), FALLO);
  assert.equal(resumen(preparada.programa), instalado);
  await clic(s, 'Ahora no');
  await s.esperar(async () => !(await s.ejecutar('return !!document.querySelector(".dialogo-actualizacion")')));
});
