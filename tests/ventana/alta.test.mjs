// The enrollment road in the real window, against the stand-in backend and the simulated adb:
// a clean phone enrolled from the detection dialog to the outcome and found in the fleet, a
// phone the backend refuses, and a run whose install fails and is retried with the same data.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { abrirPrograma, arrancarServidor, carpetaDePrueba, entrar, esperarTexto, llenarYTerminar, pantalla, prepararCable, textoVisible } from './cable.mjs';

const MOTO = {
  'ro.product.manufacturer': 'motorola',
  'ro.product.model': 'moto g54 5G',
  'ro.build.version.release': '14',
  'sys.usb.state': 'mtp,adb',
};

const listo = (serial) => ({ serial, estado: 'device', propiedades: MOTO, ajustes: { 'secure/user_setup_complete': '1' }, cuentas: [], bateria: 90, oem_desbloqueo: '0' });

// The stand-in as the program's own session sees it (the token the core saved).
async function delServidor(carpeta, servidor, ruta) {
  const archivo = path.join(carpeta, 'config', 'work.dolvar.vantel', 'configuracion.json');
  const { token } = JSON.parse(readFileSync(archivo, 'utf8')).sesion;
  const r = await fetch(servidor.url + ruta, { headers: { Authorization: `Bearer ${token}` } });
  assert.ok(r.ok, `${ruta}: ${r.status}`);
  return r.json();
}

// One program against a fresh stand-in, with the simulated agent registering there.
function banco(nombre, escenario) {
  const b = { ...carpetaDePrueba(nombre) };
  before(async () => {
    b.servidor = await arrancarServidor(b.carpeta);
    b.cable = prepararCable(b.carpeta, escenario);
    b.s = await abrirPrograma({ carpeta: b.carpeta, servidor: b.servidor, cable: b.cable, entorno: { VANTEL_ADB_SERVIDOR: b.servidor.url } });
    await entrar(b.s);
  });
  after(async () => {
    await b.s?.cerrar();
    await b.servidor?.cerrar();
    b.borrar();
  });
  b.pedir = (ruta) => delServidor(b.carpeta, b.servidor, ruta);
  return b;
}

const esperarPantalla = (s, nombre, ms = 90_000) =>
  s.esperar(async () => (await pantalla(s)) === nombre, ms).catch(async () => {
    throw new Error(`no se llegó a ${nombre}; está en ${await pantalla(s)}:\n${(await textoVisible(s)).slice(0, 3000)}`);
  });

describe('un teléfono limpio y listo se da de alta por la ventana', () => {
  const b = banco('alta-lista', { telefonos: [listo('LI5TO1')] });

  test('la corrida termina en la lista y el equipo aparece en el servidor con su etiqueta y su persona', async () => {
    await llenarYTerminar(b.s, 'Caja 12', 'Lucía Benítez');
    await esperarPantalla(b.s, 'instalando', 20_000);
    await esperarPantalla(b.s, 'alta-lista');
    await esperarTexto(b.s, 'Listo. Caja 12 ya está en tu lista');
    const equipos = await b.pedir('/api/devices');
    const nuevo = equipos.filter((e) => e.serial === 'LI5TO1');
    assert.equal(nuevo.length, 1, 'el equipo aparece una vez');
    assert.equal(nuevo[0].etiqueta, 'Caja 12');
    assert.match(JSON.stringify(nuevo[0].empleado ?? null), /Lucía Benítez/);
  });
});
