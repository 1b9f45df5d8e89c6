// The fleet in the real program window against the stand-in: a device locked and unlocked, the
// list saved as a spreadsheet in Downloads, and a device located, with every call going through
// the program's relay and the simulated agent answering.
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import path from 'node:path';
import { before, describe, test } from 'node:test';

import { escritorioDePrueba, ventanaDePrueba } from './cable.mjs';

const boton = (texto, dentro = '') => `${dentro}//button[normalize-space()='${texto}']`;

describe('la flota en la ventana del programa', () => {
  let escritorio;
  const b = ventanaDePrueba('ventana-flota', {
    vigilante: false,
    preparar: (b) => {
      // The desktop's opener, first on PATH: it notes the addresses the program hands it.
      escritorio = escritorioDePrueba(b.carpeta, b.cable.entorno, { 'xdg-open': '' });
      // A machine set to English: the page's dates do not follow it.
      return { LANG: 'en_US.UTF-8' };
    },
  });
  let s;
  let equipo;
  before(async () => {
    s = b.s;
    await s.esperar(() => s.ejecutar('return !!document.querySelector(".fila[data-equipo]")'), 60_000);
    const lista = await b.pedir('/api/devices');
    equipo = lista.find((e) => !e.stale && !e.releasedAt && e.desiredState === 'ACTIVE' && e.reportedState === 'ACTIVE' && e.empleado && e.consentimientos?.ubicacion);
    assert.ok(equipo, 'un equipo de demostración con señal y consentimiento de ubicación');
    await b.servidor.simulado('agente', { equipoId: equipo.id, demoraMs: 500 });
  });

  const clicXpath = async (xpath) => {
    const r = await s.orden('POST', '/element', { using: 'xpath', value: xpath });
    await s.orden('POST', `/element/${Object.values(r)[0]}/click`, {});
  };
  const fila = () => `//div[@data-equipo='${equipo.id}']`;
  const hayTexto = (texto) => s.ejecutar('return document.body.innerText.includes(arguments[0])', texto);

  test('bloquea y desbloquea un equipo desde la lista', async () => {
    await s.escribir('#flota-busqueda', equipo.serial);
    await s.esperar(() => s.ejecutar('return !!document.querySelector(arguments[0])', `.fila[data-equipo="${equipo.id}"]`));
    await clicXpath(boton('Bloquear', fila()));
    await s.esperar(() => hayTexto('Lo podés desbloquear en cualquier momento, desde la lista.'));
    await clicXpath(boton('Bloquear equipo'));
    await s.esperar(async () => (await b.pedir(`/api/devices/${equipo.id}`)).device.reportedState === 'RESTRICTED', 15_000);
    // The list asks again 2.5 s after the order and shows what the phone confirmed.
    await s.esperar(
      () => s.ejecutar('const c = document.querySelector(arguments[0]); return c && c.textContent === "Bloqueado";', `.fila[data-equipo="${equipo.id}"] .celda--estado .chip`),
      30_000,
    );

    await clicXpath(boton('Desbloquear', fila()));
    await s.esperar(() => hayTexto('El teléfono vuelve a funcionar normal en unos segundos y el aviso desaparece de su pantalla.'));
    await clicXpath(boton('Desbloquear equipo'));
    await s.esperar(async () => (await b.pedir(`/api/devices/${equipo.id}`)).device.reportedState === 'ACTIVE', 15_000);
    await s.esperar(
      () => s.ejecutar('const c = document.querySelector(arguments[0]); return c && c.textContent === "Activo";', `.fila[data-equipo="${equipo.id}"] .celda--estado .chip`),
      30_000,
    );
  });

  test('la planilla de los equipos a la vista queda en Descargas por el programa', async () => {
    // The search for the serial is still on: one row in view.
    await s.esperar(() => s.ejecutar('return document.querySelectorAll(".rejilla__lienzo .fila[data-equipo]").length === 1'));
    await clicXpath(boton('Exportar a planilla'));
    const aviso = await s.esperar(() => s.ejecutar('const a = document.querySelector(".tablero__aviso-exportar"); return a && a.textContent;'), 15_000);
    const carpetaDescargas = path.join(b.carpeta, 'descargas');
    const archivos = readdirSync(carpetaDescargas).filter((n) => /^flota-\d{4}-\d{2}-\d{2}\.csv$/.test(n));
    assert.equal(archivos.length, 1);
    assert.equal(aviso, `Listo: quedó en ${path.join(carpetaDescargas, archivos[0])}.`);
    const bytes = readFileSync(path.join(carpetaDescargas, archivos[0]));
    assert.deepEqual([...bytes.subarray(0, 3)], [0xef, 0xbb, 0xbf]);
    const lineas = bytes.subarray(3).toString('utf8').split('\r\n');
    assert.equal(lineas[0], 'Equipo;Persona;Grupo;Estado;Batería (%);Última señal;Modelo;Serie;IMEI;Alta');
    assert.equal(lineas.length, 3);
    assert.equal(lineas[1].split(';')[7], equipo.serial);
    assert.equal(lineas[2], '');
  });

  test('pide la ubicación con un motivo y la muestra en el plano', async () => {
    await clicXpath(boton('Localizar', fila()));
    await s.esperar(() => s.ejecutar('return !!document.querySelector("main[data-pantalla=ubicacion]")'));
    await s.ejecutar(
      `const sel = [...document.querySelectorAll('select')].find((x) => x.closest('.selector-motivo'));
       sel.value = 'ENTREGA_NO_CONFIRMADA'; sel.dispatchEvent(new Event('change', { bubbles: true }));`,
    );
    await clicXpath(boton('Pedir ubicación'));
    await s.esperar(() => hayTexto('El teléfono reportó su posición. Es la que se ve en el mapa.'), 30_000);
    const { ubicacion } = await b.pedir(`/api/devices/${equipo.id}/ubicacion`);
    const alt = `Plano de la zona de ${ubicacion.lat.toFixed(4)}, ${ubicacion.lon.toFixed(4)}`;
    // The map image, drawn by the stand-in, arrives through the relay as a data address and shows.
    const imagen = await s.esperar(() =>
      s.ejecutar('const i = [...document.images].find((x) => x.alt === arguments[0]); return i && i.complete && i.naturalWidth > 0 ? { ancho: i.naturalWidth, src: i.src.slice(0, 22) } : null;', alt),
    );
    assert.deepEqual(imagen, { ancho: 480, src: 'data:image/png;base64,' });
    const pedidos = await b.pedir(`/api/devices/${equipo.id}/pedidos-ubicacion`);
    assert.equal(pedidos.items[0].resultado, 'OBTENIDA');
    assert.equal(pedidos.items[0].motivo, 'ENTREGA_NO_CONFIRMADA');
    assert.equal(pedidos.items[0].motivoTexto, 'Entrega no confirmada');

    // "Abrir en el navegador" asks the program, which hands the desktop's opener a map search.
    await clicXpath(boton('Abrir en el navegador'));
    await s.esperar(() => escritorio.llamadas().length > 0, 10_000);
    assert.deepEqual(escritorio.llamadas(), [['xdg-open', `https://www.google.com/maps/search/?api=1&query=${ubicacion.lat.toFixed(6)},${ubicacion.lon.toFixed(6)}`]]);
  });

  test('los campos de fecha de la bitácora muestran y toman dd/mm/aaaa con la máquina en inglés', async () => {
    await clicXpath("//nav[@aria-label='Secciones']//button[normalize-space()='Bitácora']");
    await s.esperar(() => s.ejecutar('return !!document.querySelector("main[data-pantalla=bitacora] table")'), 30_000);
    const campo = (etiqueta) => `document.getElementById([...document.querySelectorAll('label')].find((l) => l.textContent === '${etiqueta}').htmlFor)`;
    const hoy = (await b.pedir('/api/auth/yo')).negocio?.hoy;
    const hasta = await s.ejecutar(`return ${campo('Hasta')}.value`);
    assert.match(hasta, /^\d{2}\/\d{2}\/\d{4}$/);
    if (hoy) assert.equal(hasta, hoy.split('-').reverse().join('/'));
    // The 13th of last month: before the end, and no month is 13.
    const [, m, a] = hasta.split('/').map(Number);
    const mes = String(m === 1 ? 12 : m - 1).padStart(2, '0');
    const anio = String(m === 1 ? a - 1 : a);
    const id = await s.ejecutar(`const c = ${campo('Desde')}; c.id = c.id || 'campo-desde'; return c.id;`);
    await s.escribir(`#${id}`, `13/${mes}/${anio}`);
    // Day first: the 13th cannot be read as a month, so a field that took it month first says so.
    await s.ejecutar(`${campo('Desde')}.blur()`);
    assert.equal(await s.ejecutar(`return ${campo('Desde')}.value`), `13/${mes}/${anio}`);
    assert.equal(await s.ejecutar('return document.querySelector(".bt-filtros .campo__error")?.textContent ?? null'), null);
  });

  // Each capture is checked at every window size (Sesion.captura).
  test('la lista, el menú de una fila y el «Más» del equipo se ven enteros y a mano', async () => {
    await clicXpath("//nav[@aria-label='Secciones']//button[normalize-space()='Flota']");
    await s.esperar(() => s.ejecutar('return !!document.querySelector("main[data-pantalla=tablero]:not([aria-busy]) .fila[data-equipo]")'));
    await s.orden('POST', `/element/${await s.elemento('#flota-busqueda')}/clear`, {});
    await s.esperar(() => s.ejecutar('return document.querySelectorAll(".fila[data-equipo]").length > 3'));
    await s.captura('flota');
    await s.escribir('#flota-busqueda', equipo.serial);
    await s.esperar(() => s.ejecutar('return document.querySelectorAll(".fila[data-equipo]").length === 1 && !!document.querySelector(arguments[0])', `.fila[data-equipo="${equipo.id}"]`));
    await clicXpath(`${fila()}//button[starts-with(@aria-label, 'Más acciones para')]`);
    await s.esperar(() => s.ejecutar('return !!document.querySelector("[role=menu] [role=menuitem]")'));
    await s.captura('flota-menu');
    await s.ejecutar('document.activeElement.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true, cancelable: true }))');
    await s.esperar(() => s.ejecutar('return !document.querySelector("[role=menu]")'));
    await clicXpath(`${fila()}//div[contains(@class, 'celda-equipo__nombre')]//button[contains(@class, 'enlace')]`);
    // The page, with its detail in (until then the list's copy of the device shows, and the
    // panels move as the detail arrives).
    await s.esperar(() => s.ejecutar('return !!document.querySelector("main[data-pantalla=equipo]:not([aria-busy]) .pagina-equipo") && !document.querySelector(".pagina-equipo .estado--cargando")'), 20_000);
    await clicXpath("//button[starts-with(@aria-label, 'Más acciones para')]");
    await s.esperar(() => s.ejecutar('return !!document.querySelector("[role=menu] [role=menuitem]")'));
    await s.captura('equipo-mas');
  });
});
