// The enrollment assistant in the real window with two ready phones on the cable, against the
// stand-in backend and the simulated adb: the guide opens on its last step, the run asks which
// phone, and the checks before the run find what is wrong with it.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { listo } from './alta-apoyo.mjs';
import { clic, escribir, esperarTexto, marcar, pantalla, textoVisible, ventanaDePrueba } from './cable.mjs';

describe('dos teléfonos listos y problemas antes del alta', () => {
  const b = ventanaDePrueba('asistente-varios', {
    escenario: { telefonos: [listo('AA1', { bateria: 10, oem_desbloqueo: '1' }), listo('BB2')] },
  });

  test('con todo cumplido la guía abre en el último paso; varios teléfonos y la revisión piden confirmar', async () => {
    const { s } = b;
    await esperarTexto(s, 'Teléfono detectado');
    const t = await textoVisible(s);
    assert.match(t, /motorola moto g54 5G/);
    assert.match(t, /Android 14 · Serie AA1/);
    assert.match(t, /El teléfono tiene 10 % de batería/);
    await escribir(s, '¿Cómo querés identificar este equipo?', 'Reparto 02');
    await marcar(s, 'Firmó la constancia de entrega del teléfono');
    await clic(s, 'Comenzar configuración');
    await esperarTexto(s, 'Paso 18 de 18');
    await esperarTexto(s, 'El teléfono ya contesta y no le quedan cuentas puestas');
    await clic(s, 'Terminar');
    await esperarTexto(s, 'Hay más de un teléfono conectado');
    assert.match(await textoVisible(s), /Hay 2 teléfonos enchufados y listos al mismo tiempo\./);
    await clic(s, 'Sí, configurar este');
    await esperarTexto(s, 'Antes de configurar: hay 2 cosas que revisar');
    const r = await textoVisible(s);
    assert.match(r, /El «Desbloqueo de OEM» está encendido/);
    assert.match(r, /El teléfono tiene 10 % de batería/);
    assert.match(r, /Y esto NO se arregla a distancia/);
    assert.equal(await s.ejecutar('return document.querySelector(".dialogo-revision")?.getAttribute("role")'), 'alertdialog');
    await clic(s, 'Configurar igual');
    await s.esperar(async () => (await pantalla(s)) === 'instalando', 20_000);
  });
});
