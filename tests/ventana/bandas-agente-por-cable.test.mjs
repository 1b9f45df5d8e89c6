// The outdated-agent band in the real window: the program's own update of an enrolled phone is
// refused by Android, the band offers the update over the cable with that failure, and the
// operator's "Actualizar el agente por cable" runs it with its progress until the phone is up to
// date and the band leaves.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { banco, listo } from './alta-apoyo.mjs';
import { bandas, bandasGrabadas, esperarBandas, grabarBandas, telefonoDelCable, VERSION_INCLUIDA as INCLUIDA } from './bandas-apoyo.mjs';
import { clic } from './cable.mjs';

const SERIAL = 'V13J0CAB';

// The first install is refused (no room); the next one takes a few seconds and goes through.
const escenario = (archivo) => ({
  telefonos: [
    listo(SERIAL, {
      estado: 'ausente',
      agente: { instalado: true, version: INCLUIDA - 1, dueno: true },
      registrado: true,
      lista_blanca: true,
    }),
  ],
  comandos: [
    { args: ['-s', SERIAL, 'install', '**'], veces: 1, codigo: 1, errores: 'adb: failed to install agente.apk: Failure [INSTALL_FAILED_INSUFFICIENT_STORAGE]\n' },
    { args: ['-s', SERIAL, 'install', '**'], demora: 4 },
  ],
  linea_de_tiempo: [{ cuando_exista: archivo('enchufar'), serial: SERIAL, cambios: { estado: 'device' } }],
});

const TITULO = 'motorola moto g54 5G tiene una versión anterior del agente';

describe('la banda del agente anterior y su actualización por cable', () => {
  const b = banco('bandas-agente-cable', escenario);

  test('la actualización automática falla, la banda la ofrece por cable y el operador la hace', async () => {
    b.cable.mover('enchufar');
    const [viejo] = await esperarBandas(b.s, 'agente-viejo', (v) => v.length === 1 && v[0].texto.startsWith('No se pudo actualizar este teléfono.'));
    assert.deepEqual(viejo, {
      titulo: TITULO,
      texto: 'No se pudo actualizar este teléfono. Desconectalo, volvé a conectarlo y dejalo unos minutos sin tocar el cable.',
      botones: ['Actualizar el agente por cable'],
    });
    // The failure is told inside the band, not in a strip of its own.
    assert.deepEqual(await bandas(b.s, 'agente-actualizacion'), []);

    // The running state lasts the install's few seconds: the page records it, so that a busy
    // machine's slow polls cannot miss it.
    await grabarBandas(b.s, ['agente-viejo']);
    await clic(b.s, 'Actualizar el agente por cable');
    // Done: the phone is up to date, the band gives way to the finished strip, which then leaves.
    await esperarBandas(b.s, 'agente-actualizacion', (v) => v.length === 1 && v[0].titulo === 'Agente actualizado' && v[0].texto === 'El teléfono quedó actualizado y ya puede usar las funciones nuevas.');
    const corriendo = (await bandasGrabadas(b.s)).map((g) => g['agente-viejo'][0]).filter((v) => v?.titulo === 'Actualizando el agente por cable');
    assert.ok(corriendo.length > 0, 'no se vio la banda mientras se actualizaba');
    for (const v of corriendo)
      assert.equal(
        v.texto,
        'No desconectés el cable. motorola moto g54 5G sigue administrado mientras tanto, y en un par de minutos queda con la versión que trae este programa.',
      );
    await esperarBandas(b.s, 'agente-viejo', (v) => v.length === 0);
    await esperarBandas(b.s, 'agente-actualizacion', (v) => v.length === 0, 30_000);

    const telefono = telefonoDelCable(b, SERIAL);
    assert.equal(telefono.agente.version, INCLUIDA);
    assert.equal(telefono.agente.dueno, true);
    assert.equal(b.cable.llamadas().filter((l) => l.args[0] === '-s' && l.args[1] === SERIAL && l.args[2] === 'install').length, 2);
  });
});
