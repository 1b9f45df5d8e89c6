// An enrollment whose phone does not register while the run waits, in the real window: the run
// ends on the on-its-way success, the device list shows the enrollment still on its way, and
// when the phone registers later that band gives way to the device in the list.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { archivosCon, banco, boletoEntregado, esperarPantalla, listo, llenarYTerminar, registrarTelefono, relojDeLaPagina } from './alta-apoyo.mjs';
import { clic, esperarTexto, escribir } from './cable.mjs';

const SERIAL = 'CAMINO001';
const ETIQUETA = 'Pampa 3';

// The business's on-its-way record, as the page keeps it.
const leerEnCamino = (s) =>
  s.ejecutar(`const k = Object.keys(localStorage).find((c) => c.startsWith('vantel.alta-en-camino.'));
    return k ? { clave: k, valor: JSON.parse(localStorage.getItem(k)) } : null;`);

const bandaEnCamino = (s) => s.ejecutar(`return [...document.querySelectorAll('[data-banda="alta-en-camino"]')].map((b) => b.textContent)`);

describe('un teléfono que no se registra a tiempo queda en camino y aparece cuando se registra', () => {
  // The agent takes the ticket but reaches the internet only when the test says; the phone is
  // unplugged once the run is over.
  const b = banco('alta-en-camino', (archivo) => ({
    telefonos: [listo(SERIAL, { difusion: { boleto: [1] } })],
    linea_de_tiempo: [{ cuando_exista: archivo('desenchufado'), serial: SERIAL, cambios: { estado: 'ausente' } }],
  }));

  test('el alta en camino sale en la lista y se convierte en el equipo', async () => {
    // The three minutes of waiting pass on the page's clock, not the test's.
    const reloj = await relojDeLaPagina(b.s);
    await llenarYTerminar(b.s, ETIQUETA, null);
    await esperarPantalla(b.s, 'instalando', 60_000);
    await esperarTexto(b.s, 'Esperando que el teléfono se registre.', 90_000);
    await reloj.adelantar(181_000);

    await esperarPantalla(b.s, 'alta-lista', 60_000);
    await esperarTexto(b.s, `Listo. ${ETIQUETA} quedó administrado`);
    await esperarTexto(b.s, 'El teléfono todavía no apareció en tu lista: se registra solo en cuanto tenga internet, y ahí aparece. No hace falta volver a conectarlo.');
    const { clave, valor } = await leerEnCamino(b.s);
    const negocio = (await b.pedir('/api/auth/yo')).negocio?.id;
    assert.ok(negocio);
    assert.equal(clave, `vantel.alta-en-camino.${negocio}`);
    assert.equal(valor.altas.length, 1);
    const [enCamino] = valor.altas;
    assert.equal(enCamino.etiqueta, ETIQUETA);
    assert.equal(enCamino.serial, SERIAL);
    const [alta] = b.consultar(`SELECT id, estado FROM altas WHERE serial_adb = '${SERIAL}'`);
    assert.deepEqual(alta, { id: enCamino.altaId, estado: 'pendiente' });

    b.cable.mover('desenchufado');
    await clic(b.s, 'Volver a Equipos');
    await esperarPantalla(b.s, 'tablero', 60_000);
    await esperarTexto(b.s, `«${ETIQUETA}» todavía no aparece en la lista`);
    await esperarTexto(b.s, 'La administración quedó puesta. El teléfono se registra solo en cuanto tenga internet y ahí aparece acá.');

    // The phone gets internet and registers with the ticket it was handed.
    const boleto = boletoEntregado(b.cable, SERIAL);
    assert.ok(boleto, 'el teléfono recibió su permiso por el cable');
    const registro = await registrarTelefono(b.servidor, { boleto, serial: SERIAL });
    assert.equal(registro.estado, 200, JSON.stringify(registro.cuerpo));
    const { deviceId } = registro.cuerpo;

    // On a later refresh of the list the band goes, with its record, and the device is listed.
    await b.s.esperar(async () => (await bandaEnCamino(b.s)).length === 0, 60_000);
    assert.equal(await leerEnCamino(b.s), null, 'el registro del alta en camino se borró');
    // The ticket went to the phone and nowhere else: not the program's files, not the stand-in's.
    assert.deepEqual(archivosCon(b.carpeta, boleto), []);
    await escribir(b.s, 'Buscar un equipo por nombre, persona, grupo, modelo, serie o IMEI', ETIQUETA);
    await b.s.esperar(() => b.s.ejecutar(`return document.querySelector('[data-equipo="${deviceId}"]')?.textContent.includes(arguments[0]) ?? false`, ETIQUETA), 20_000);
  });
});
