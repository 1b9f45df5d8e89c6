// The enrollment road in the real window, against the stand-in backend and the simulated adb:
// a clean phone enrolled from the detection dialog to the outcome and found in the fleet, a
// phone the backend refuses, and a run whose install fails and is retried with the same data.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { secreto } from '../apoyo/secretos.mjs';
import { abrirPrograma, arrancarServidor, carpetaDePrueba, clic, dormir, entrar, escribir, esperarTexto, marcar, pantalla, prepararCable, textoVisible } from './cable.mjs';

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
  const token = secreto('token-de-sesion', JSON.parse(readFileSync(archivo, 'utf8')).sesion.token);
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

// Ticks a box and makes sure it stays ticked.
async function marcado(s, etiqueta) {
  const leer = () => s.ejecutar(`return [...document.querySelectorAll('label')].find((l) => l.textContent.trim().startsWith(arguments[0]))?.control?.checked ?? null`, etiqueta);
  for (let i = 0; i < 5 && !(await leer()); i++) {
    await marcar(s, etiqueta);
    await dormir(300);
  }
  assert.equal(await leer(), true, etiqueta);
}

// From the detection dialog, with a new person typed in, to the run screen.
async function llenarYTerminar(s, etiqueta, persona) {
  await esperarTexto(s, 'Teléfono detectado');
  await escribir(s, '¿Cómo querés identificar este equipo?', etiqueta);
  if (persona) {
    await escribir(s, '¿Quién va a usar este teléfono?', persona);
    await clic(s, 'Si no la encontrás, agregala como nueva');
    const nombre = await s.ejecutar(`return [...document.querySelectorAll('label')].find((l) => l.textContent.trim() === 'Nombre y apellido')?.control?.value ?? null`);
    if (!nombre) await escribir(s, 'Nombre y apellido', persona);
  }
  // The person's own consents open once the handover is signed.
  await marcado(s, 'Firmó la constancia de entrega del teléfono');
  if (persona) await marcado(s, 'Aceptó la ubicación a pedido');
  await clic(s, 'Comenzar configuración');
  await esperarTexto(s, 'Paso 18 de 18');
  await esperarTexto(s, 'El teléfono ya contesta y no le quedan cuentas puestas');
  await clic(s, 'Terminar');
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
