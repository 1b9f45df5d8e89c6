// The enrollment assistant in the real window (a guide started without a phone), against the stand-in backend and the simulated
// adb: a new phone that shows up unauthorised, gets authorised, finishes its factory welcome and
// loses its last account, walked from the detection dialog to the end of the guide; and two
// phones on the cable with problems found just before the run.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import {
  abrirPrograma,
  arrancarServidor,
  carpetaDePrueba,
  cerrarPrograma,
  clic,
  dormir,
  entrar,
  escribir,
  esperarTexto,
  esSondeoDelAsistente,
  marcar,
  pantalla,
  prepararCable,
  tecla,
  TECLAS,
  textoVisible,
} from './cable.mjs';

const MOTO = {
  'ro.product.manufacturer': 'motorola',
  'ro.product.model': 'moto g54 5G',
  'ro.build.version.release': '14',
  'sys.usb.state': 'mtp,adb',
};

const textoDelPdf = (archivo) => execFileSync('pdftotext', ['-layout', archivo, '-']).toString().replace(/\s+/g, ' ');

describe('la guía empezada sin teléfono adopta el que aparece', () => {
  const { carpeta, borrar } = carpetaDePrueba('asistente-sin-telefono');
  let servidor;
  let cable;
  let s;
  before(async () => {
    servidor = await arrancarServidor(carpeta);
    cable = prepararCable(carpeta, (archivo) => ({
      telefonos: [{ serial: 'NU1', estado: 'ausente', propiedades: MOTO, ajustes: { 'secure/user_setup_complete': '1' }, cuentas: [] }],
      linea_de_tiempo: [{ cuando_exista: archivo('conectado'), serial: 'NU1', cambios: { estado: 'unauthorized' } }],
    }));
    s = await abrirPrograma({ carpeta, servidor, cable });
    await entrar(s);
  });
  after(async () => {
    await cerrarPrograma(s);
    await servidor?.cerrar();
    borrar();
  });

  test('«Agregar equipo» sin teléfonos ofrece la guía; el teléfono que aparece se adopta sin perder el paso', async () => {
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
    await clic(s, 'Siguiente');
    await clic(s, 'Siguiente');
    await esperarTexto(s, 'Paso 3 de 18');
    await dormir(3000);
    assert.equal(cable.llamadas().filter(esSondeoDelAsistente).length, 0, 'sin teléfono no se pregunta su estado');
    cable.mover('conectado');
    // The adopted phone is asked about: `estado_asistente` lists with a plain `devices`.
    await s.esperar(async () => cable.llamadas().some((l) => l.args.includes('devices') && !l.args.includes('-l')), 30_000);
    assert.match(await textoVisible(s), /Paso 3 de 18/);
  });
});
