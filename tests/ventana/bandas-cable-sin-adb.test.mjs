// The cable band in the real window when adb cannot start, from the moment the program opens: the
// diagnostic with its texts, a "Reintentar" that still fails keeps it, and
// once adb can start again "Reintentar" brings the cable back and the band goes.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { bancoDeCable, esperarBandas } from './bandas-apoyo.mjs';
import { clic, entrar, esperarTexto, textoVisible } from './cable.mjs';

// Another program holds adb's port: the server does not start and nothing can be listed.
const PUERTO_TOMADO = {
  telefonos: [],
  comandos: [
    { args: ['start-server'], codigo: 1, errores: "cannot bind 'tcp:5037': Address already in use\n* failed to start daemon\n" },
    { args: ['devices', '**'], codigo: 1, errores: 'adb: cannot connect to daemon at tcp:5037: Connection refused\n' },
  ],
};

const TITULO = 'Otro programa está usando el cable';
const TEXTO =
  'Hay otro programa en esta computadora hablando con los teléfonos, y nos deja afuera. Casi siempre es un emulador de Android.\n\nCerrá BlueStacks, MEmu, LDPlayer, NoxPlayer o Android Studio si están abiertos, incluso los que quedan junto al reloj, y tocá Reintentar.';

describe('la banda del cable cuando adb no puede arrancar', () => {
  const b = bancoDeCable('bandas-sin-adb', PUERTO_TOMADO);

  test('se ve el diagnóstico; Reintentar no la saca mientras siga roto, y la saca cuando adb arranca', async () => {
    const [banda] = await esperarBandas(b.s, 'cable', (v) => v.length === 1);
    assert.deepEqual(banda, { titulo: TITULO, texto: TEXTO, botones: ['Reintentar', 'Abrir el diagnóstico'] });

    // Another business, with no devices yet: the page starts over and still knows adb is down, and
    // the empty list does not claim to be watching the port.
    await entrar(b.s, 'pendiente@vantel-demo.test');
    await esperarBandas(b.s, 'cable', (v) => v.length === 1 && v[0].titulo === TITULO);
    await esperarTexto(b.s, 'No se está revisando el puerto USB');
    assert.ok(!(await textoVisible(b.s)).includes('Esperando que conectes un teléfono…'));

    // Still broken: the restart runs and fails, and the band stays.
    const antes = b.cable.llamadas().filter((l) => l.args[0] === 'kill-server').length;
    await clic(b.s, 'Reintentar');
    await b.s.esperar(async () => b.cable.llamadas().filter((l) => l.args[0] === 'kill-server').length > antes, 30_000);
    await esperarBandas(b.s, 'cable', (v) => v.length === 1 && v[0].botones.includes('Reintentar'));
    assert.equal((await esperarBandas(b.s, 'cable', (v) => v.length === 1))[0].titulo, TITULO);

    // The other program is gone: adb starts and the band goes.
    b.cambiarCable({ telefonos: [] });
    await clic(b.s, 'Reintentar');
    await esperarBandas(b.s, 'cable', (v) => v.length === 0);
    await esperarTexto(b.s, 'Esperando que conectes un teléfono…');
  });
});
