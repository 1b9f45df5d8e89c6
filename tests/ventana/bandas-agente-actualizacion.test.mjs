// The agent-update strip in the real window: an enrolled phone with an older agent is plugged in,
// the program updates it by itself, the strip follows the update while it installs and when it is
// done, and then goes away on its own.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { banco, listo } from './alta-apoyo.mjs';
import { bandas, esperarBandas, telefonoDelCable, VERSION_INCLUIDA as INCLUIDA } from './bandas-apoyo.mjs';

const SERIAL = 'V13J0AG3';

// Enrolled and registered, with the agent one version behind the shipped one; unplugged until
// the test plugs it in. The install takes a few seconds, as a real one does.
const escenario = (archivo) => ({
  telefonos: [
    listo(SERIAL, {
      estado: 'ausente',
      agente: { instalado: true, version: INCLUIDA - 1, dueno: true },
      registrado: true,
      lista_blanca: true,
    }),
  ],
  comandos: [{ args: ['-s', SERIAL, 'install', '**'], demora: 4 }],
  linea_de_tiempo: [{ cuando_exista: archivo('enchufar'), serial: SERIAL, cambios: { estado: 'device' } }],
});

const tira = (titulo, texto) => (v) => v.length === 1 && v[0].titulo === titulo && v[0].texto === texto;

describe('la tira de la actualización del agente', () => {
  const b = banco('bandas-agente', escenario);

  test('un teléfono con el agente anterior se actualiza solo; la tira lo sigue y después se va', async () => {
    assert.deepEqual(await bandas(b.s, 'agente-actualizacion'), []);
    b.cable.mover('enchufar');

    // The watcher may be on its slow pace (the window without the focus) on a busy machine.
    await esperarBandas(b.s, 'agente-actualizacion', tira('Actualizando el agente', 'Actualizando el teléfono automáticamente. No desconectés el cable.'), 120_000).catch((e) => {
      const ultimas = b.cable.llamadas().slice(-12).map((l) => l.args.join(' '));
      throw new Error(`${e.message}\nlas últimas llamadas a adb:\n${ultimas.join('\n')}`);
    });
    await esperarBandas(b.s, 'agente-actualizacion', tira('Agente actualizado', 'El teléfono quedó actualizado y ya puede usar las funciones nuevas.'));
    // Up to date now: no outdated-agent band offers it again.
    assert.deepEqual(await bandas(b.s, 'agente-viejo'), []);
    // A finished update leaves by itself.
    await esperarBandas(b.s, 'agente-actualizacion', (v) => v.length === 0, 30_000);
    assert.deepEqual(await bandas(b.s, 'agente-viejo'), []);

    // The phone took the shipped agent over the old one, once, and stays its device owner.
    const telefono = telefonoDelCable(b, SERIAL);
    assert.equal(telefono.agente.version, INCLUIDA);
    assert.equal(telefono.agente.dueno, true);
    const instalaciones = b.cable.llamadas().filter((l) => l.args[0] === '-s' && l.args[1] === SERIAL && l.args[2] === 'install');
    assert.equal(instalaciones.length, 1);
    assert.ok(instalaciones[0].args.includes('-r'), JSON.stringify(instalaciones[0].args));
  });
});
