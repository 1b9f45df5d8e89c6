// An enrolled phone with an older agent that answers it holds no registration, in the real
// window: it is the enrollment's to resume, so the detection dialog offers that and the
// outdated-agent band does not offer an update for it.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { banco, listo } from './alta-apoyo.mjs';
import { bandas, esperarBandas, VERSION_INCLUIDA as INCLUIDA } from './bandas-apoyo.mjs';
import { esperarTexto } from './cable.mjs';

const SERIAL = 'V13J0SRG';

// The program's own update is refused, so the phone stays one version behind.
const escenario = (archivo) => ({
  telefonos: [
    listo(SERIAL, {
      estado: 'ausente',
      agente: { instalado: true, version: INCLUIDA - 1, dueno: true },
      registrado: false,
      lista_blanca: true,
    }),
  ],
  comandos: [{ args: ['-s', SERIAL, 'install', '**'], codigo: 1, errores: 'adb: failed to install agente.apk: Failure [INSTALL_FAILED_INSUFFICIENT_STORAGE]\n' }],
  linea_de_tiempo: [{ cuando_exista: archivo('enchufar'), serial: SERIAL, cambios: { estado: 'device' } }],
});

describe('un teléfono con el agente anterior y sin registro', () => {
  const b = banco('bandas-agente-sin-registro', escenario);

  test('se ofrece retomar el alta, no actualizar el agente', async () => {
    b.cable.mover('enchufar');
    // The program's refused update is told in its own strip.
    await esperarBandas(b.s, 'agente-actualizacion', (v) => v.length === 1 && v[0].titulo === 'No se pudo actualizar el agente');
    await esperarTexto(b.s, 'Teléfono sin registrar');
    assert.ok(b.cable.llamadas().some((l) => l.args[1] === SERIAL && l.args.includes('am') && l.args.includes('broadcast')), 'se le preguntó al agente por su registro');
    assert.deepEqual(await bandas(b.s, 'agente-viejo'), []);
    assert.ok(!(await b.s.ejecutar('return document.body.innerText')).includes('Actualizar el agente por cable'));
  });
});
