// The enrollment's two follow-ups in the real window: the phone refuses the battery exemption and
// the usage access during the run and at the first retry, and takes them at the second; each box
// of the outcome says so in turn, and the phone ends with both.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { banco, esperarPantalla, listo, llenarYTerminar } from './alta-apoyo.mjs';
import { telefonoDelCable } from './bandas-apoyo.mjs';
import { elemento, esperarTexto } from './cable.mjs';

const SERIAL = 'R3INT3NT0';
const AGENTE = 'work.dolvar.vantel';

// Android answers the two changes but does not keep them: twice (the run and the first retry).
const ESCENARIO = {
  telefonos: [listo(SERIAL)],
  comandos: [
    { args: ['-s', SERIAL, 'shell', 'dumpsys', 'deviceidle', 'whitelist', `+${AGENTE}`], veces: 2, salida: `Added: ${AGENTE}\n` },
    { args: ['-s', SERIAL, 'shell', 'appops', 'set', AGENTE, '**'], veces: 2, salida: '' },
  ],
};

const AHORRO = 'A este equipo le falta salir del ahorro de energía de Android.';
const USO = 'No se pudo habilitar el registro de uso de apps en este teléfono.';

// The retry box that says `texto`, as the operator reads it.
const caja = (s, texto) =>
  s.ejecutar(
    `const c = [...document.querySelectorAll('.alta-caja')].find((x) => x.textContent.includes(arguments[0]));
     return c ? { texto: c.innerText, botones: [...c.querySelectorAll('button')].map((b) => ({ t: b.textContent.trim(), apagado: b.disabled })) } : null;`,
    texto,
  );

// Clicks the button of that box, once it is there and enabled.
async function tocarEnLaCaja(s, texto, boton) {
  const id = await elemento(
    s,
    `const c = [...document.querySelectorAll('.alta-caja')].find((x) => x.textContent.includes(arguments[0]));
     return c ? [...c.querySelectorAll('button')].find((b) => b.textContent.trim() === arguments[1] && !b.disabled) ?? null : null;`,
    texto,
    boton,
  );
  await s.ejecutar('arguments[0].scrollIntoView({ block: "center" }); return true;', { 'element-6066-11e4-a52e-4f735466cecf': id });
  await s.orden('POST', `/element/${id}/click`, {});
}

async function esperarCaja(s, texto, condicion) {
  let vista = null;
  await s
    .esperar(async () => {
      vista = await caja(s, texto);
      return condicion(vista);
    }, 30_000)
    .catch(() => {
      throw new Error(`la caja «${texto}» no llegó a lo esperado; está: ${JSON.stringify(vista)}`);
    });
  return vista;
}

describe('los reintentos del alta: el teléfono los rechaza una vez y los acepta la segunda', () => {
  const b = banco('alta-reintentos', ESCENARIO);

  test('las dos cajas fallan con su texto, y a la segunda quedan resueltas', async () => {
    await llenarYTerminar(b.s, 'Depósito 3');
    await esperarPantalla(b.s, 'alta-lista');
    await esperarTexto(b.s, 'Listo. Depósito 3 ya está en tu lista');
    for (const t of [AHORRO, USO]) {
      const c = await esperarCaja(b.s, t, (v) => v !== null);
      assert.match(c.texto, /Hacelo ahora, con el cable puesto/);
      assert.deepEqual(c.botones, [{ t: 'Reintentar ahora', apagado: false }]);
    }
    assert.ok(!(await b.s.ejecutar('return document.body.innerText')).includes('Quedó habilitado el registro de uso de apps.'));

    // First retries: refused again, each box with its own advice and the button to try again.
    await tocarEnLaCaja(b.s, AHORRO, 'Reintentar ahora');
    const ahorro = await esperarCaja(b.s, AHORRO, (v) => v?.botones[0]?.t === 'Probar otra vez');
    assert.match(
      ahorro.texto,
      /El teléfono volvió a rechazarlo\. Esperá unos segundos y probá otra vez: suele fallar cuando el equipo todavía está terminando de acomodarse después del alta\./,
    );
    await tocarEnLaCaja(b.s, USO, 'Reintentar ahora');
    const uso = await esperarCaja(b.s, USO, (v) => v?.botones[0]?.t === 'Probar otra vez');
    assert.match(uso.texto, /El teléfono volvió a rechazarlo\. Esperá unos segundos y probá otra vez\.$/m);

    // Second retries: the phone takes them and confirms.
    await tocarEnLaCaja(b.s, AHORRO, 'Probar otra vez');
    await esperarTexto(b.s, 'El teléfono confirmó que la aplicación quedó fuera del ahorro de energía. Ya podés desconectar el cable.');
    await tocarEnLaCaja(b.s, USO, 'Probar otra vez');
    await esperarTexto(b.s, 'El teléfono confirmó el registro de uso de apps. Ya podés desconectar el cable.');
    assert.equal(await b.s.ejecutar('return [...document.querySelectorAll(".alta-caja--resuelta")].length'), 2);
    assert.equal(await caja(b.s, AHORRO), null);
    assert.equal(await caja(b.s, USO), null);

    // The phone kept both, and each change was asked of it three times (the run and two retries).
    // The simulated adb saves the phone and logs the call before it exits, so before the confirmation.
    const telefono = telefonoDelCable(b, SERIAL);
    assert.equal(telefono.lista_blanca, true);
    assert.equal(telefono.appops?.modo, 'allow');
    const pedidos = (...args) => b.cable.llamadas().filter((l) => args.every((a, i) => l.args[i] === a)).length;
    assert.equal(pedidos('-s', SERIAL, 'shell', 'dumpsys', 'deviceidle', 'whitelist', `+${AGENTE}`), 3);
    assert.equal(pedidos('-s', SERIAL, 'shell', 'appops', 'set', AGENTE), 3);
  });
});
