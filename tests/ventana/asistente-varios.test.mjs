// The enrollment assistant in the real window (several phones and the checks before the run), against the stand-in backend and the simulated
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

describe('dos teléfonos listos y problemas antes del alta', () => {
  const { carpeta, borrar } = carpetaDePrueba('asistente-varios');
  let servidor;
  let s;
  before(async () => {
    servidor = await arrancarServidor(carpeta);
    const listo = { estado: 'device', propiedades: MOTO, ajustes: { 'secure/user_setup_complete': '1' }, cuentas: [] };
    const cable = prepararCable(carpeta, {
      telefonos: [
        { ...listo, serial: 'AA1', bateria: 10, oem_desbloqueo: '1' },
        { ...listo, serial: 'BB2', bateria: 90, oem_desbloqueo: '0' },
      ],
    });
    s = await abrirPrograma({ carpeta, servidor, cable });
    await entrar(s);
  });
  after(async () => {
    await cerrarPrograma(s);
    await servidor?.cerrar();
    borrar();
  });

  test('con todo cumplido la guía abre en el último paso; varios teléfonos y la revisión piden confirmar', async () => {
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
