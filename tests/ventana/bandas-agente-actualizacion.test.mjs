// The agent-update strip in the real window: an enrolled phone with an older agent is plugged in,
// the program updates it by itself, the strip follows the update while it installs and when it is
// done, and then goes away on its own.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';

import { banco, listo } from './alta-apoyo.mjs';
import { bandas, bandasGrabadas, grabarBandas, telefonoDelCable, VERSION_INCLUIDA as INCLUIDA } from './bandas-apoyo.mjs';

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

// The program's own log of the cable and the agent, for a failure's report.
const bitacora = (b) => {
  try {
    const texto = readFileSync(path.join(b.carpeta, 'datos', 'work.dolvar.vantel', 'logs', 'vantel-cable.log'), 'utf8');
    return texto.split('\n').filter((l) => /cable\.|agente\.|adb\./.test(l)).join('\n');
  } catch (e) {
    return String(e);
  }
};

const igual = (a, b) => a?.titulo === b?.titulo && a?.texto === b?.texto;

describe('la tira de la actualización del agente', () => {
  const b = banco('bandas-agente', escenario);

  test('un teléfono con el agente anterior se actualiza solo; la tira lo sigue y después se va', async () => {
    assert.deepEqual(await bandas(b.s, 'agente-actualizacion'), []);
    await grabarBandas(b.s, ['agente-actualizacion', 'agente-viejo']);
    b.cable.mover('enchufar');

    // The watcher may be on its slow pace (the window without the focus) on a busy machine; a
    // finished update leaves by itself.
    const actualizando = { titulo: 'Actualizando el agente', texto: 'Actualizando el teléfono automáticamente. No desconectés el cable.' };
    const actualizado = { titulo: 'Agente actualizado', texto: 'El teléfono quedó actualizado y ya puede usar las funciones nuevas.' };
    let grabadas = [];
    await b.s
      .esperar(async () => {
        grabadas = await bandasGrabadas(b.s);
        const ultima = grabadas.at(-1);
        return grabadas.some((g) => g['agente-actualizacion'][0]?.titulo === actualizado.titulo) && ultima['agente-actualizacion'].length === 0;
      }, 150_000)
      .catch(() => {
        const llamadas = b.cable.llamadas().map((l) => `${l.t} ${l.args.join(' ')}`).filter((l) => !l.endsWith(' devices -l'));
        throw new Error(`la tira no terminó su recorrido; se vio ${JSON.stringify(grabadas)}\nlas llamadas a adb, sin los listados:\n${llamadas.join('\n')}\nla bitácora:\n${bitacora(b)}`);
      });
    // What the operator saw, one band at a time. The page's own first look at the cable may find
    // the phone before the watcher updates it; then the update is followed inside the
    // outdated-agent band instead of a strip of its own.
    const vistas = [];
    for (const g of grabadas) {
      const juntas = [...g['agente-actualizacion'], ...g['agente-viejo']];
      assert.ok(juntas.length <= 1, JSON.stringify(g));
      const vista = juntas[0] ? { titulo: juntas[0].titulo, texto: juntas[0].texto } : null;
      if (vistas.length === 0 || !igual(vista, vistas.at(-1))) vistas.push(vista);
    }
    const ofrecida = { titulo: 'motorola moto g54 5G tiene una versión anterior del agente', texto: 'Por cable se instala la versión que trae este programa, sin borrar nada y sin perder la administración. Es el arreglo cuando la actualización automática quedó frenada en el teléfono, por ejemplo por Google Play Protect.' };
    const enLaBanda = { titulo: 'Actualizando el agente por cable', texto: 'No desconectés el cable. motorola moto g54 5G sigue administrado mientras tanto, y en un par de minutos queda con la versión que trae este programa.' };
    const recorrido = JSON.stringify(vistas);
    assert.deepEqual(vistas.slice(-2), [actualizado, null], recorrido);
    assert.equal(vistas[0], null, recorrido);
    const durante = vistas.slice(1, -2);
    assert.ok(durante.length > 0 && durante.every((v) => [actualizando, enLaBanda, ofrecida].some((x) => igual(x, v))), recorrido);
    assert.ok(durante.some((v) => v.titulo !== ofrecida.titulo), recorrido);
    // Up to date: no outdated-agent band offers it again.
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
