// An enrollment the backend refuses, in the real window: the phone takes its ticket, its agent
// registers a moment later and the service says no (the phone is managed by another business),
// and the run ends on the refusal with the backend's own words.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { banco, boletoEntregado, esperarPantalla, listo, llenarYTerminar, registrarTelefono } from './alta-apoyo.mjs';
import { esperarTexto, textoVisible } from './cable.mjs';

// The demo's device of El Trigal, another business: active there, so not to be enrolled here.
const DE_OTRA_EMPRESA = 'S700301';

describe('el servidor rechaza el registro de un teléfono que está activo en otra empresa', () => {
  // The agent takes the ticket (1) and registers only when the test says, as one that reaches
  // the internet after the broadcast.
  const b = banco('alta-rechazada', { telefonos: [listo(DE_OTRA_EMPRESA, { difusion: { boleto: [1] } })] });

  test('la corrida termina en alta-rechazada con el motivo que dio el servidor', async () => {
    await llenarYTerminar(b.s, 'Depósito 4', null);
    await esperarPantalla(b.s, 'instalando', 60_000);
    await esperarTexto(b.s, 'Esperando que el teléfono se registre.', 90_000);

    const boleto = boletoEntregado(b.cable, DE_OTRA_EMPRESA);
    assert.ok(boleto, 'el teléfono recibió su permiso por el cable');
    const registro = await registrarTelefono(b.servidor, { boleto, serial: DE_OTRA_EMPRESA });
    assert.equal(registro.estado, 409);
    assert.equal(registro.cuerpo.error, 'equipo_ya_registrado');

    await esperarPantalla(b.s, 'alta-rechazada', 60_000);
    await esperarTexto(b.s, 'Depósito 4 quedó administrado, pero no se registró');
    // The backend's own message, not the page's general one.
    await esperarTexto(b.s, registro.cuerpo.mensaje);
    const visto = await textoVisible(b.s);
    assert.ok(!visto.includes('El servidor no aceptó el registro del teléfono.'), 'el texto general no reemplaza al del servidor');
    assert.ok(visto.includes('Volver a Equipos'));
    // A phone the service already holds: someone who may release devices is offered the swap.
    assert.ok(visto.includes('Al configurarlo de nuevo reemplaza a ese equipo y conserva su historial.'), visto);

    // Nothing of it reached the business's list; the half-done guide is gone.
    const equipos = await b.pedir('/api/devices');
    assert.equal(equipos.filter((e) => e.serial === DE_OTRA_EMPRESA).length, 0);
    const pendientes = await b.s.ejecutar(`return Object.keys(localStorage).filter((k) => k.startsWith('vantel.alta-pendiente.'))`);
    assert.deepEqual(pendientes, []);
    const [alta] = b.consultar(`SELECT estado, motivo FROM altas WHERE serial_adb = '${DE_OTRA_EMPRESA}'`);
    assert.deepEqual(alta, { estado: 'rechazado', motivo: 'equipo_ya_registrado' });
  });
});
