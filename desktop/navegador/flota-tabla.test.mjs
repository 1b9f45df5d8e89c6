// The device list as a table against the stand-in: sorting by a column (kept across the refresh),
// the count in view, the spreadsheet download, and orders to several selected devices.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { after, before, test } from 'node:test';

import { abrirBanco } from './banco.mjs';
import { X, detalle, equipos, esperarHasta } from './flota-apoyo.mjs';

let banco;
before(async () => {
  banco = await abrirBanco();
});
after(() => banco?.cerrar());

const BUSCAR = 'Buscar un equipo por nombre, persona, grupo, modelo, serie o IMEI';

// The drawn rows, top to bottom.
async function filas(p) {
  return p.locator('.rejilla__lienzo .fila[data-equipo]').evaluateAll((fs) =>
    fs
      .map((f) => ({
        i: Number(f.dataset.fila),
        id: f.dataset.equipo,
        nombre: f.querySelector('.celda-equipo__nombre .enlace')?.textContent ?? '',
        bateria: f.querySelector('.celda--bateria')?.textContent ?? '',
        estado: f.querySelector('.celda--estado .chip')?.textContent ?? '',
      }))
      .sort((a, b) => a.i - b.i),
  );
}

const listo = (p) => p.locator('.tablero__resumen').filter({ hasNotText: 'Actualizando…' }).waitFor();
const cabecera = (p, nombre) => p.getByRole('columnheader', { name: nombre, exact: true });
const porcentaje = (t) => (/^\d+ %/.test(t) ? Number.parseInt(t, 10) : null);
const comparar = new Intl.Collator('es', { sensitivity: 'base', numeric: true });

test('ordenar por columna: aria-sort, los dos sentidos, y el orden sigue tras el refresco de la lista', async () => {
  const p = await banco.entrarComo('DUENO');
  await listo(p);
  const bateria = cabecera(p, 'Batería');
  assert.equal(await bateria.getAttribute('aria-sort'), 'none');
  await bateria.getByRole('button').click();
  assert.equal(await bateria.getAttribute('aria-sort'), 'ascending');
  let b = (await filas(p)).map((f) => porcentaje(f.bateria));
  const conDato = b.filter((x) => x !== null);
  assert.ok(conDato.length > 3, 'hay equipos con batería');
  assert.deepEqual(conDato, [...conDato].sort((x, y) => x - y));
  await bateria.getByRole('button').click();
  assert.equal(await bateria.getAttribute('aria-sort'), 'descending');
  b = (await filas(p)).map((f) => porcentaje(f.bateria)).filter((x) => x !== null);
  assert.deepEqual(b, [...b].sort((x, y) => y - x));

  // By name, descending; a device renamed on the server comes up first with the next refresh,
  // and the order is still the chosen one.
  const equipo = cabecera(p, 'Equipo');
  await equipo.getByRole('button').click();
  await equipo.getByRole('button').click();
  assert.equal(await equipo.getAttribute('aria-sort'), 'descending');
  assert.equal(await bateria.getAttribute('aria-sort'), 'none');
  const antes = await filas(p);
  const elegido = antes.at(-1);
  const r = await p.request.patch(`/api/devices/${elegido.id}/etiqueta`, { data: { etiqueta: 'Zzz primero en la lista' }, headers: X });
  assert.ok(r.ok());
  await esperarHasta(async () => (await filas(p))[0]?.id === elegido.id, { ms: 45000, que: 'el equipo renombrado arriba tras el refresco' });
  assert.equal(await equipo.getAttribute('aria-sort'), 'descending');
  const nombres = (await filas(p)).map((f) => f.nombre);
  assert.deepEqual(nombres, [...nombres].sort((x, y) => comparar.compare(y, x)));
  assert.ok(banco.fallosDeLaPagina(p).length === 0, String(banco.fallosDeLaPagina(p)));
});

test('"<n> de <total>" con un filtro o una búsqueda, y la planilla de lo que está a la vista', async () => {
  const p = await banco.entrarComo('DUENO');
  await listo(p);
  const lista = await equipos(p);
  const administrados = lista.filter((e) => !e.releasedAt);
  const bloqueados = administrados.filter((e) => !e.stale && e.desiredState === 'RESTRICTED');
  const cuenta = p.locator('.tablero__cuenta');
  assert.equal(await cuenta.count(), 0, 'sin filtro no hay cuenta');
  await p.getByRole('tab', { name: /^Bloqueados/ }).click();
  await cuenta.filter({ hasText: `${bloqueados.length} de ${administrados.length}` }).waitFor();

  // A search narrows it further.
  const uno = bloqueados[0];
  await p.getByRole('searchbox', { name: BUSCAR }).fill(uno.serial);
  await cuenta.filter({ hasText: `1 de ${administrados.length}` }).waitFor();
  await p.getByRole('searchbox', { name: BUSCAR }).fill('');
  await cuenta.filter({ hasText: `${bloqueados.length} de ${administrados.length}` }).waitFor();

  // Sorted by person; the file has the same rows in the same order.
  await cabecera(p, 'Persona').getByRole('button').click();
  const vistas = await filas(p);
  const descarga = p.waitForEvent('download');
  await p.getByRole('button', { name: 'Exportar a planilla' }).click();
  const d = await descarga;
  assert.match(d.suggestedFilename(), /^flota-\d{4}-\d{2}-\d{2}\.csv$/);
  const bytes = await readFile(await d.path());
  assert.deepEqual([...bytes.subarray(0, 3)], [0xef, 0xbb, 0xbf], 'empieza con la marca UTF-8');
  const texto = bytes.subarray(3).toString('utf8');
  assert.ok(texto.endsWith('\r\n'));
  const lineas = texto.slice(0, -2).split('\r\n');
  assert.equal(lineas[0], 'Equipo;Persona;Grupo;Estado;Batería (%);Última señal;Modelo;Serie;IMEI;Alta');
  assert.equal(lineas.length - 1, bloqueados.length);
  const porId = new Map(lista.map((e) => [e.id, e]));
  const celdas = lineas.slice(1).map((l) => l.split(';'));
  // The drawn rows are the first of the file, in order; each line is its device.
  vistas.forEach((f, k) => {
    const e = porId.get(f.id);
    const c = celdas[k];
    assert.equal(c[0], f.nombre);
    assert.equal(c[1], e.empleado?.nombre ?? 'Sin asignar');
    assert.equal(c[3], f.estado);
    assert.match(c[3], /^(Bloqueado|Aplicando…)$/);
    assert.equal(c[4], e.batteryPct == null ? '' : String(Math.round(e.batteryPct)));
    assert.equal(c[7], e.serial ?? '');
    assert.match(c[5], /^\d{2}\/\d{2}\/\d{4} \d{2}:\d{2}$|^Nunca reportó$/);
  });
  await banco.revisar(p, 'flota-filtrada-con-cuenta');
});

test('bloquear varios a la vez: uno rechazado, un resumen de lo que salió y por qué no', async () => {
  const p = await banco.entrarComo('DUENO');
  await listo(p);
  await p.getByRole('tab', { name: /^Activos/ }).click();
  await cabecera(p, 'Equipo').getByRole('button').click();
  const [a, b, c] = await filas(p);
  const mensaje = 'Ya hay otra orden de bloqueo para este equipo.';
  await banco.simulado('rechazar', { equipoId: b.id, que: 'LOCK', estado: 409, error: 'rechazado', mensaje });

  // A click on the first box and a Shift-click on the third take the three.
  await p.getByRole('checkbox', { name: `Elegir ${a.nombre}`, exact: true }).click();
  await p.getByRole('checkbox', { name: `Elegir ${c.nombre}`, exact: true }).click({ modifiers: ['Shift'] });
  const barra = p.getByRole('group', { name: '3 equipos elegidos' });
  await barra.waitFor();
  for (const f of [a, b, c]) assert.equal(await p.locator(`.fila[data-equipo="${f.id}"]`).getAttribute('aria-selected'), 'true');
  // Looked at in the window's three sizes (flota-seleccion-900x600.png, ...-1280x800.png, ...).
  await banco.revisarAccesibilidad(p, 'flota-seleccion');
  await banco.captura(p, 'flota-seleccion', { enCadaTamano: true });

  assert.equal(await barra.getByRole('button', { name: 'Desbloquear', exact: true }).isDisabled(), true, 'ninguno está bloqueado');
  await barra.getByRole('button', { name: 'Bloquear', exact: true }).click();
  const caja = p.getByRole('dialog', { name: 'Bloquear 3 equipos' });
  await caja.waitFor();
  await banco.revisar(p, 'flota-bloquear-varios');
  await caja.getByRole('button', { name: 'Bloquear 3 equipos' }).click();
  const resumen = p.getByRole('alertdialog', { name: 'Cómo salió la orden' });
  await resumen.waitFor();
  await resumen.getByRole('heading', { name: 'Salió a 2 equipos' }).waitFor();
  await resumen.getByRole('heading', { name: 'No salió a 1 equipo' }).waitFor();
  assert.match(await resumen.getByRole('region', { name: 'No salió a 1 equipo' }).textContent(), new RegExp(`${b.nombre}: ${mensaje}`));
  await banco.revisar(p, 'flota-bloquear-varios-resumen');

  // Each order is the one the single-device dialog sends.
  const ordenes = banco.pedidos(p, { metodo: 'POST', ruta: /\/api\/devices\/[^/]+\/commands$/ });
  assert.equal(ordenes.length, 3);
  for (const o of ordenes) assert.deepEqual(o.cuerpo, { type: 'LOCK', reason: 'bloquear desde la aplicación' });
  assert.equal((await detalle(p, a.id)).device.desiredState, 'RESTRICTED');
  assert.equal((await detalle(p, c.id)).device.desiredState, 'RESTRICTED');
  assert.equal((await detalle(p, b.id)).device.desiredState, 'ACTIVE');
  await resumen.getByRole('button', { name: 'Listo' }).click();
  await resumen.waitFor({ state: 'detached' });
  await banco.simulado('rechazar', { equipoId: b.id, que: 'LOCK', estado: 0 });
  assert.ok(banco.fallosDeLaPagina(p).length === 0, String(banco.fallosDeLaPagina(p)));
});

test('los permisos son los de la fila: sin órdenes no hay casillas; una empresa que no puede bloquear no bloquea en grupo', async () => {
  const rrhh = await banco.entrarComo('RRHH');
  await listo(rrhh);
  await rrhh.locator('.rejilla__lienzo .fila[data-equipo]').first().waitFor();
  assert.equal(await rrhh.getByRole('checkbox', { name: /^Elegir/ }).count(), 0);
  assert.equal(await cabecera(rrhh, 'Estado').getAttribute('aria-sort'), 'none');
  await rrhh.getByRole('button', { name: 'Exportar a planilla' }).waitFor();

  const p = await banco.entrarComo('SUSPENDIDA');
  await listo(p);
  await p.locator('.rejilla__lienzo .fila[data-equipo]').first().waitFor();
  await p.getByRole('checkbox', { name: 'Elegir todos los equipos a la vista' }).click();
  const barra = p.getByRole('group', { name: /equipos? elegidos?$/ });
  await barra.waitFor();
  assert.ok((await equipos(p)).some((e) => !e.releasedAt && e.desiredState === 'ACTIVE'), 'hay equipos activos que bloquear');
  assert.equal(await barra.getByRole('button', { name: 'Bloquear', exact: true }).isDisabled(), true);
  assert.equal(await barra.getByRole('button', { name: 'Mandar un aviso', exact: true }).isDisabled(), false);
  // The header box again takes them all out.
  await p.getByRole('checkbox', { name: 'Elegir todos los equipos a la vista' }).click();
  await barra.waitFor({ state: 'detached' });
});
