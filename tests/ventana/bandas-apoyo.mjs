// What the window tests of the enrollment's follow-ups and the cable bands share: one program per
// file against a fresh stand-in backend and a simulated cable whose faults the test switches by
// rewriting the scenario, the road from the detection dialog to the run, and the bands as read
// off the page.
import assert from 'node:assert/strict';
import { readFileSync, renameSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before } from 'node:test';

import { abrirPrograma, arrancarServidor, carpetaDePrueba, cerrarPrograma, clic, dormir, entrar, escribir, esperarTexto, marcar, pantalla, prepararCable, textoVisible } from './cable.mjs';

// A phone as the simulated adb describes it: ready, set up, without accounts.
export const MOTO = {
  'ro.product.manufacturer': 'motorola',
  'ro.product.model': 'moto g54 5G',
  'ro.build.version.release': '14',
  'sys.usb.state': 'mtp,adb',
};

export const telefonoListo = (serial, extra = {}) => ({
  serial,
  estado: 'device',
  propiedades: MOTO,
  ajustes: { 'secure/user_setup_complete': '1' },
  cuentas: [],
  bateria: 90,
  oem_desbloqueo: '0',
  ...extra,
});

// One program against a fresh stand-in, with the simulated agent registering there. `b.cambiarCable`
// replaces the scenario: every later adb call reads the new one (the fault switches of a test).
export function bancoDeCable(nombre, escenario) {
  const b = { ...carpetaDePrueba(nombre) };
  before(async () => {
    b.servidor = await arrancarServidor(b.carpeta);
    b.cable = prepararCable(b.carpeta, escenario);
    b.s = await abrirPrograma({ carpeta: b.carpeta, servidor: b.servidor, cable: b.cable, entorno: { VANTEL_ADB_SERVIDOR: b.servidor.url } });
    await entrar(b.s);
  });
  after(async () => {
    await cerrarPrograma(b.s);
    await b.servidor?.cerrar();
    b.borrar();
  });
  b.cambiarCable = (nuevo) => {
    const ruta = path.join(b.carpeta, 'escenario.json');
    // Whole or not at all: an adb run reading it meanwhile sees the old one or the new one.
    writeFileSync(`${ruta}.nuevo`, JSON.stringify(typeof nuevo === 'function' ? nuevo(b.cable.archivo) : nuevo));
    renameSync(`${ruta}.nuevo`, ruta);
  };
  // The stand-in as the program's own session sees it (the token the core saved).
  b.pedir = async (ruta) => {
    const archivo = path.join(b.carpeta, 'config', 'work.dolvar.vantel', 'configuracion.json');
    const { token } = JSON.parse(readFileSync(archivo, 'utf8')).sesion;
    const r = await fetch(b.servidor.url + ruta, { headers: { Authorization: `Bearer ${token}` } });
    assert.ok(r.ok, `${ruta}: ${r.status}`);
    return r.json();
  };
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

// From the detection dialog, with no person, to the run screen.
export async function darDeAltaSinPersona(s, etiqueta) {
  await esperarTexto(s, 'Teléfono detectado');
  await escribir(s, '¿Cómo querés identificar este equipo?', etiqueta);
  await marcado(s, 'Firmó la constancia de entrega del teléfono');
  await clic(s, 'Comenzar configuración');
  await esperarTexto(s, 'Paso 18 de 18');
  await esperarTexto(s, 'El teléfono ya contesta y no le quedan cuentas puestas');
  await clic(s, 'Terminar');
}

export const esperarPantalla = (s, nombre, ms = 90_000) =>
  s.esperar(async () => (await pantalla(s)) === nombre, ms).catch(async () => {
    throw new Error(`no se llegó a ${nombre}; está en ${await pantalla(s)}:\n${(await textoVisible(s)).slice(0, 3000)}`);
  });

// The bands named `nombre` on the page, each {titulo, texto, botones}.
export const bandas = (s, nombre) =>
  s.ejecutar(
    `return [...document.querySelectorAll('[data-banda="' + arguments[0] + '"]')].map((b) => ({
       titulo: b.querySelector('.banda__titulo')?.textContent ?? '',
       texto: b.querySelector('.banda__texto')?.textContent ?? '',
       botones: [...b.querySelectorAll('button')].map((x) => x.textContent.trim()),
     }))`,
    nombre,
  );

// Waits until `comprobar(bandas)` holds for the bands named `nombre`; says what was there instead.
export async function esperarBandas(s, nombre, comprobar, ms = 60_000) {
  let vistas = [];
  await s
    .esperar(async () => {
      vistas = await bandas(s, nombre);
      return comprobar(vistas);
    }, ms)
    .catch(async () => {
      throw new Error(`las bandas «${nombre}» no llegaron a lo esperado; hay ${JSON.stringify(vistas)}; se ve:\n${(await textoVisible(s)).slice(0, 2000)}`);
    });
  return vistas;
}
