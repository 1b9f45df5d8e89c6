// The device list against the stand-in: header, filters, search, notes, and the optimistic lock
// state racing the refresh.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { abrirBanco, dosCuadros } from './banco.mjs';
import { X, detalle, equipos, esperarHasta, filaDe, unEquipo } from './flota-apoyo.mjs';

let banco;
before(async () => {
  banco = await abrirBanco();
});
after(() => banco?.cerrar());

const BUSCAR = 'Buscar un equipo por nombre, persona, grupo, modelo, serie o IMEI';

test('la cabecera, los filtros con sus cuentas y la búsqueda sin acentos', async () => {
  const p = await banco.entrarComo('DUENO');
  const lista = await equipos(p);
  const administrados = lista.filter((e) => !e.releasedAt);
  const sinSenal = administrados.filter((e) => e.stale).length;
  const bloqueados = administrados.filter((e) => !e.stale && e.desiredState === 'RESTRICTED').length;
  const activos = administrados.length - sinSenal - bloqueados;
  const resumen = p.locator('.tablero__resumen');
  await esperarHasta(async () => (await resumen.textContent()) !== 'Actualizando…', { que: 'la primera carga' });
  assert.equal(await resumen.textContent(), `${administrados.length} equipos · ${activos} activos · ${bloqueados} bloqueados · ${sinSenal} sin señal`);

  const pestanas = p.getByRole('tablist', { name: 'Qué equipos ver' });
  const cuenta = async (nombre) => Number(await pestanas.getByRole('tab', { name: new RegExp(`^${nombre} \\d+$`) }).locator('.pestana__cuenta').textContent());
  assert.equal(await cuenta('Todos'), administrados.length);
  assert.equal(await cuenta('Bloqueados'), bloqueados);
  assert.equal(await cuenta('De baja'), lista.length - administrados.length);
  await banco.revisar(p, 'flota-lista');

  // Arrow keys move between the tabs; the list follows.
  await pestanas.getByRole('tab', { name: /^Todos/ }).focus();
  await p.keyboard.press('ArrowRight');
  assert.equal(await pestanas.getByRole('tab', { selected: true }).textContent(), `Activos ${activos}`);

  // "/" focuses the search; accents and case do not matter.
  await p.locator('body').click({ position: { x: 5, y: 300 } });
  await p.keyboard.press('/');
  const busca = p.getByRole('searchbox', { name: BUSCAR });
  assert.equal(await busca.evaluate((el) => el === document.activeElement), true);
  const conPersona = lista.find((e) => e.empleado && /[áéíóúñ]/i.test(e.empleado.nombre) && !e.releasedAt && !e.stale && e.desiredState === 'ACTIVE');
  const sinAcento = conPersona.empleado.nombre.normalize('NFD').replace(/[\u0300-\u036f]/g, '').toUpperCase();
  await busca.fill(sinAcento);
  await p.locator(`.fila[data-equipo="${conPersona.id}"]`).waitFor();

  // No match: the empty state names the query.
  await busca.fill('zzz-no-existe');
  await p.getByText('Ningún equipo coincide con «zzz-no-existe»').waitFor();
  await p.getByRole('button', { name: 'Borrar la búsqueda' }).click();
  assert.equal(await busca.inputValue(), '');
  assert.ok(banco.fallosDeLaPagina(p).length === 0, String(banco.fallosDeLaPagina(p)));
});

test('buscar la serie de un equipo de baja bajo "Todos" ofrece verlo entre los de baja', async () => {
  const p = await banco.entrarComo('DUENO');
  const baja = (await equipos(p)).find((e) => e.releasedAt);
  await p.getByRole('tab', { name: /^Todos/ }).click();
  await p.getByRole('searchbox', { name: BUSCAR }).fill(baja.serial.toLowerCase());
  await p.getByText('Hay 1 equipo de baja que coincide, y los de baja no salen acá.').waitFor();
  await banco.revisar(p, 'flota-busqueda-de-baja');
  await p.getByRole('button', { name: 'Ver el equipo de baja' }).click();
  const fila = p.locator(`.fila[data-equipo="${baja.id}"]`);
  await fila.waitFor();
  assert.match(await fila.textContent(), /Ya no se administra/);
  assert.equal(await p.getByRole('tab', { selected: true }).getAttribute('id'), 'flota-filtro-liberados');
});

test('la grilla: flechas entre filas, Enter abre el equipo, y el menú de la fila', async () => {
  const p = await banco.entrarComo('DUENO');
  const filas = p.locator('.rejilla__lienzo .fila:not(.fila--marcador)');
  await filas.first().waitFor();
  await filas.first().focus();
  await p.keyboard.press('ArrowDown');
  await esperarHasta(async () => (await p.evaluate(() => document.activeElement?.getAttribute('data-fila'))) === '1', { que: 'el foco en la segunda fila' });
  const id = await p.evaluate(() => document.activeElement?.getAttribute('data-equipo'));
  // The row menu, in its order.
  await p.locator(`.fila[data-equipo="${id}"]`).getByRole('button', { name: /^Más acciones para/ }).click();
  const menu = p.getByRole('menu');
  await menu.waitFor();
  const entradas = await menu.getByRole('menuitem').allTextContents();
  assert.equal(entradas[0], 'Ver el equipo');
  await banco.revisar(p, 'flota-menu-fila');
  await p.keyboard.press('Escape');
  await p.locator(`.fila[data-equipo="${id}"]`).focus();
  await p.keyboard.press('Enter');
  await p.locator('main[data-pantalla="equipo"]').waitFor();
});

test('el bloqueo prometido no lo pisa una respuesta de la lista pedida antes de la orden', async () => {
  const p = await banco.entrarComo('DUENO');
  const usados = new Set();
  const renombrar = await unEquipo(p, (e) => e.desiredState === 'ACTIVE', usados);
  const bloquear = await unEquipo(p, (e) => e.desiredState === 'ACTIVE' && e.reportedState === 'ACTIVE', usados);
  // The agent takes its time, so the device stays in transit while the replies cross.
  await banco.simulado('agente', { equipoId: bloquear.id, demoraMs: 60000 });
  await p.locator('.tablero__resumen').filter({ hasNotText: 'Actualizando…' }).waitFor();

  // A rename reloads the list at once; that reply is worked out now and comes 1.5 s late, after
  // the lock below went out and before the reload that follows it.
  await banco.simulado('demora', { metodo: 'GET', ruta: '/api/devices', ms: 1500 });
  const filaA = await filaDe(p, renombrar);
  await filaA.getByRole('button', { name: 'Cambiar el nombre' }).click();
  await p.getByRole('textbox', { name: 'Nombre del equipo' }).fill('Caja carrera');
  const vieja = p.waitForResponse((r) => r.url().endsWith('/api/devices') && r.request().method() === 'GET');
  await p.getByRole('button', { name: 'Guardar nombre' }).click();
  // The dialog stays up until the name is saved, and closing gives the focus back to the row's
  // button: a search typed before that would lose its text to the button.
  await p.getByRole('dialog').waitFor({ state: 'detached' });

  // Meanwhile the other device is locked.
  const filaB = await filaDe(p, bloquear);
  await filaB.getByRole('button', { name: 'Bloquear', exact: true }).click();
  await p.getByRole('button', { name: 'Bloquear equipo' }).click();
  await p.getByRole('dialog').waitFor({ state: 'detached' });
  assert.equal(await filaB.locator('.celda--estado .chip').first().textContent(), 'Aplicando…');

  // The old reply has reached the page, and the page has drawn since.
  await (await vieja).finished();
  await dosCuadros(p);
  // The old reply said "active": the row keeps the order that went out.
  assert.equal(await filaB.locator('.celda--estado .chip').first().textContent(), 'Aplicando…');
  assert.equal(await filaB.getByRole('button', { name: 'Desbloquear' }).count(), 1);
  await banco.simulado('demora', { metodo: 'GET', ruta: '/api/devices', ms: 0 });

  // The stand-in holds the order; once the agent answers the row reads "Bloqueado".
  assert.equal((await detalle(p, bloquear.id)).device.desiredState, 'RESTRICTED');
  await banco.simulado('agente', { equipoId: bloquear.id, demoraMs: 0 });
  await p.request.get(`/api/devices/${bloquear.id}`, { headers: X });
  await esperarHasta(async () => (await filaB.locator('.celda--estado .chip').first().textContent()) === 'Bloqueado', { ms: 50000, que: 'el estado bloqueado' });
});

test('en el navegador, "Agregar equipo" invita a bajar el programa', async () => {
  const p = await banco.entrarComo('DUENO');
  await p.getByRole('button', { name: 'Agregar equipo' }).click();
  const caja = p.getByRole('dialog', { name: 'Agregar equipo' });
  await caja.getByRole('button', { name: 'Descargar el programa' }).waitFor();
  await banco.revisar(p, 'flota-agregar-en-navegador');
  await caja.getByRole('button', { name: 'Cerrar' }).click();
  await caja.waitFor({ state: 'detached' });
});
