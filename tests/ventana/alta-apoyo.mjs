// What the enrollment tests of the real window share: a phone that is clean and ready, one
// program against a fresh stand-in whose simulated agent registers there, the operator's way
// from the detection dialog to the run, and the few looks behind the scenes a test needs (the
// stand-in as the program's session sees it, its database, the ticket the phone was handed, the
// page's clock).
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';

import { secreto } from '../apoyo/secretos.mjs';
import { clic, escribir, esperarTexto, marcar, pantalla, textoVisible, ventanaDePrueba } from './cable.mjs';

export const MOTO = {
  'ro.product.manufacturer': 'motorola',
  'ro.product.model': 'moto g54 5G',
  'ro.build.version.release': '14',
  'sys.usb.state': 'mtp,adb',
};

// A phone past its welcome, without accounts, on the cable with debugging allowed.
export const listo = (serial, extra = {}) => ({
  serial,
  estado: 'device',
  propiedades: MOTO,
  ajustes: { 'secure/user_setup_complete': '1' },
  cuentas: [],
  bateria: 90,
  oem_desbloqueo: '0',
  ...extra,
});

// One program against a fresh stand-in, with the simulated agent registering there. `escenario`
// is the simulated adb's scenario, or a function of `archivo(nombre)` for its time-line.
export const banco = (nombre, escenario) => ventanaDePrueba(nombre, { escenario, agente: true });

// Ticks a box until it is ticked: a click aimed while the dialog still grows can miss it.
async function marcado(s, etiqueta) {
  const leer = () => s.ejecutar(`return [...document.querySelectorAll('label')].find((l) => l.textContent.trim().startsWith(arguments[0]))?.control?.checked ?? null`, etiqueta);
  for (let i = 0; i < 5 && !(await leer()); i++) {
    await marcar(s, etiqueta);
    await s.esperar(leer, 2000).catch(() => {});
  }
  assert.equal(await leer(), true, etiqueta);
}

// The guide's last step, once the phone answers: "Terminar" (the checks before the run follow).
export async function terminarLaGuia(s) {
  await esperarTexto(s, 'Paso 18 de 18');
  await esperarTexto(s, 'El teléfono ya contesta y no le quedan cuentas puestas');
  await clic(s, 'Terminar');
}

// From the detection dialog, with a new person typed in, to the run screen.
export async function llenarYTerminar(s, etiqueta, persona) {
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
  await terminarLaGuia(s);
}

export const esperarPantalla = (s, nombre, ms = 90_000) =>
  s.esperar(async () => (await pantalla(s)) === nombre, ms).catch(async () => {
    throw new Error(`no se llegó a ${nombre}; está en ${await pantalla(s)}:\n${(await textoVisible(s)).slice(0, 3000)}`);
  });

// The ticket the program handed the phone over the cable, as the simulated adb logged it.
export function boletoEntregado(cable, serial) {
  for (const { args } of cable.llamadas().reverse()) {
    if (args[0] !== '-s' || args[1] !== serial) continue;
    const i = args.indexOf('boleto');
    if (i > 0 && args[i - 1] === '--es' && args[i + 1]) return secreto('boleto', args[i + 1].replace(/^'(.*)'$/, '$1'));
  }
  return null;
}

// The company agent of a phone registering with its ticket later on, over the internet: what
// tools/adb-simulado does when it is handed the ticket, here at the moment the test picks.
export async function registrarTelefono(servidor, { boleto, serial }) {
  const r = await fetch(`${servidor.url}/simulado/agente/registrar`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ boleto, serial, fabricante: MOTO['ro.product.manufacturer'], modelo: MOTO['ro.product.model'], versionAndroid: MOTO['ro.build.version.release'], versionAgente: 100 }),
  });
  return { estado: r.status, cuerpo: await r.json() };
}

// The page's clock, moved forward by the test (Date.now only: timers keep their real pace).
// Taken over before the screen that reads it starts, and lost when the page reloads.
export async function relojDeLaPagina(s) {
  await s.ejecutar(`if (!window.__relojDePrueba) {
      const real = Date.now.bind(Date);
      window.__relojDePrueba = { ms: 0 };
      Date.now = () => real() + window.__relojDePrueba.ms;
    }
    return true;`);
  return { adelantar: (ms) => s.ejecutar('window.__relojDePrueba.ms += arguments[0]; return true;', ms) };
}

// Every text the run screen's stage line shows from now on, in order (a short stage may be on
// screen for a moment only). `leer()` gives them.
export async function anotarEtapas(s) {
  await s.ejecutar(`window.__etapasVistas = [];
    new MutationObserver(() => {
      const t = document.querySelector('.alta-etapa')?.textContent;
      const vistas = window.__etapasVistas;
      if (t && vistas[vistas.length - 1] !== t) vistas.push(t);
    }).observe(document.body, { subtree: true, childList: true, characterData: true });
    return true;`);
  return { leer: () => s.ejecutar('return window.__etapasVistas') };
}

// The files under `carpeta` that hold `texto`, leaving out the simulated adb's call log (the
// phone's side of the cable: the ticket is what the phone is handed).
export function archivosCon(carpeta, texto) {
  const hallados = [];
  for (const e of readdirSync(carpeta, { recursive: true, withFileTypes: true })) {
    if (!e.isFile() || e.name === 'llamadas.ndjson') continue;
    const ruta = path.join(e.parentPath ?? e.path, e.name);
    if (readFileSync(ruta).includes(texto)) hallados.push(path.relative(carpeta, ruta));
  }
  return hallados;
}
