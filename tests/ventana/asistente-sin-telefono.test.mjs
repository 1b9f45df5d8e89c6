// The enrollment assistant in the real window started without a phone, against the stand-in
// backend and the simulated adb: the guide asks nothing while there is no phone, and adopts the
// one that shows up on the cable without losing its step.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { MOTO } from './alta-apoyo.mjs';
import { clic, escribir, esperarTexto, esRondaDelVigilante, esSondeoDelAsistente, marcar, textoVisible, ventanaDePrueba } from './cable.mjs';

// The assistant's asks about a phone (its plain `adb devices` first), as the simulated adb logged them.
const esPreguntaDelAsistente = (l) => esSondeoDelAsistente(l) || (l.args.includes('devices') && !l.args.includes('-l'));

describe('la guía empezada sin teléfono adopta el que aparece', () => {
  const b = ventanaDePrueba('asistente-sin-telefono', {
    escenario: (archivo) => ({
      telefonos: [{ serial: 'NU1', estado: 'ausente', propiedades: MOTO, ajustes: { 'secure/user_setup_complete': '1' }, cuentas: [] }],
      linea_de_tiempo: [{ cuando_exista: archivo('conectado'), serial: 'NU1', cambios: { estado: 'unauthorized' } }],
    }),
  });

  test('«Agregar equipo» sin teléfonos ofrece la guía; el teléfono que aparece se adopta sin perder el paso', async () => {
    const { s, cable } = b;
    await clic(s, 'Agregar equipo');
    await esperarTexto(s, 'Conectá un teléfono, o empezá la guía sin él');
    // The person's form brings the groups and the country's rules after the dialog shows, and
    // the dialog grows and centres itself again then: a click aimed before that can land on the
    // backdrop and close it. Its group field is the sign that it is whole.
    await s.esperar(
      () => s.ejecutar(`return [...document.querySelectorAll('.dialogo-sin-telefono label')].some((l) => l.textContent.trim() === 'Grupo')`),
      30_000,
    );
    await escribir(s, '¿Cómo querés identificar este equipo?', 'Depósito 3');
    await marcar(s, 'Motorola');
    await marcar(s, 'Firmó la constancia de entrega del teléfono');
    await clic(s, 'Empezar la guía');
    await esperarTexto(s, 'Paso 1 de 18');
    // The guide asks as it starts and then after each pause of its own; three rounds of the
    // watcher from here span two of the watcher's pauses, longer than one of the guide's, so by
    // then any ask it made is in the log.
    const rondas = cable.llamadas().filter(esRondaDelVigilante).length;
    await clic(s, 'Siguiente');
    await esperarTexto(s, 'Paso 2 de 18');
    await clic(s, 'Siguiente');
    await esperarTexto(s, 'Paso 3 de 18');
    await s.esperar(() => cable.llamadas().filter(esRondaDelVigilante).length >= rondas + 3, 30_000);
    assert.deepEqual(cable.llamadas().filter(esPreguntaDelAsistente), [], 'sin teléfono no se pregunta su estado');
    cable.mover('conectado');
    // The adopted phone is asked about: `estado_asistente` lists with a plain `devices`.
    await s.esperar(async () => cable.llamadas().some((l) => l.args.includes('devices') && !l.args.includes('-l')), 30_000);
    assert.match(await textoVisible(s), /Paso 3 de 18/);
  });
});
