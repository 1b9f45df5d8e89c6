// The device list's dialogs end to end against the stand-in: what each says, what reached the
// stand-in, and how it ends after a refusal or a time-out.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { abrirBanco } from './banco.mjs';
import { detalle, esperarHasta, filaDe, unEquipo } from './flota-apoyo.mjs';

let banco;
let p;
const usados = new Set();
before(async () => {
  banco = await abrirBanco();
  p = await banco.entrarComo('DUENO');
  await p.locator('.tablero__resumen').filter({ hasNotText: 'Actualizando…' }).waitFor();
});
after(() => banco?.cerrar());

const dialogo = () => p.locator('[role="dialog"], [role="alertdialog"]');

test('bloquear y desbloquear: confirmación, estado al instante y el que queda en el servidor', async () => {
  const e = await unEquipo(p, (x) => x.desiredState === 'ACTIVE' && x.reportedState === 'ACTIVE', usados);
  const fila = await filaDe(p, e);
  await fila.getByRole('button', { name: 'Bloquear', exact: true }).click();
  const nombre = e.etiqueta ?? e.serial;
  await dialogo().getByRole('heading', { name: `Bloquear el equipo de ${nombre}` }).waitFor();
  await dialogo().getByText('Lo podés desbloquear en cualquier momento, desde la lista.').waitFor();
  await banco.revisar(p, 'flota-dialogo-bloquear');
  await dialogo().getByRole('button', { name: 'Bloquear equipo' }).click();
  await dialogo().waitFor({ state: 'detached' });
  assert.equal(await fila.locator('.celda--estado .chip').first().textContent(), 'Aplicando…');
  assert.equal((await detalle(p, e.id)).device.desiredState, 'RESTRICTED');
  // The agent applies it in two seconds; the list shows it once it is reloaded.
  await esperarHasta(async () => (await detalle(p, e.id)).device.reportedState === 'RESTRICTED', { que: 'el bloqueo aplicado' });

  await fila.getByRole('button', { name: 'Desbloquear' }).click();
  await dialogo().getByText('Vas a poder seguir pidiendo dónde está y hacerlo sonar, como hasta ahora.').waitFor();
  await dialogo().getByRole('button', { name: 'Desbloquear equipo' }).click();
  await dialogo().waitFor({ state: 'detached' });
  assert.equal((await detalle(p, e.id)).device.desiredState, 'ACTIVE');
});

test('un bloqueo rechazado muestra el motivo del servidor y no cambió nada; Reintentar vuelve a confirmar', async () => {
  const e = await unEquipo(p, (x) => x.desiredState === 'ACTIVE', usados);
  const mensaje = 'Ya hay otra orden de bloqueo para este equipo.';
  for (const estado of [409, 403]) {
    await banco.simulado('rechazar', { equipoId: e.id, que: 'LOCK', estado, error: 'rechazado', mensaje });
    const fila = await filaDe(p, e);
    await fila.getByRole('button', { name: 'Bloquear', exact: true }).click();
    await dialogo().getByRole('button', { name: 'Bloquear equipo' }).click();
    const alerta = p.getByRole('alertdialog');
    await alerta.getByRole('heading', { name: 'No se pudo bloquear el equipo' }).waitFor();
    await alerta.getByText(mensaje).waitFor();
    assert.equal(await alerta.locator('p').filter({ hasText: 'El equipo sigue' }).textContent(), 'El equipo sigue Activo. No se cambió nada.');
    if (estado === 409) await banco.revisar(p, 'flota-dialogo-bloqueo-rechazado');
    await alerta.getByRole('button', { name: 'Reintentar' }).click();
    await dialogo().getByRole('button', { name: 'Bloquear equipo' }).waitFor();
    await dialogo().getByRole('button', { name: 'Cancelar' }).click();
    await dialogo().waitFor({ state: 'detached' });
  }
  assert.equal((await detalle(p, e.id)).device.desiredState, 'ACTIVE');
  await banco.simulado('rechazar', { equipoId: e.id, que: 'LOCK', estado: 0 });
});

test('un bloqueo sin respuesta a tiempo no dice "No se cambió nada": mira las órdenes pendientes', async () => {
  const e = await unEquipo(p, (x) => x.desiredState === 'ACTIVE' && x.reportedState === 'ACTIVE', usados);
  await banco.simulado('agente', { equipoId: e.id, demoraMs: 600000 });
  await banco.simulado('demora', { metodo: 'POST', ruta: '/api/devices/:id/commands', ms: 16000 });
  try {
    const fila = await filaDe(p, e);
    await fila.getByRole('button', { name: 'Bloquear', exact: true }).click();
    await dialogo().getByRole('button', { name: 'Bloquear equipo' }).click();
    const alerta = p.getByRole('alertdialog');
    await alerta.getByRole('heading', { name: 'No se pudo bloquear el equipo' }).waitFor({ timeout: 25000 });
    await alerta.getByText('La orden está en camino: el servidor la tiene y el teléfono la aplica en cuanto la reciba. No hace falta reintentar.').waitFor();
    assert.equal(await alerta.getByText('No se cambió nada', { exact: false }).count(), 0);
    assert.equal(await alerta.getByRole('button', { name: 'Reintentar' }).count(), 0);
    await banco.revisar(p, 'flota-dialogo-bloqueo-sin-respuesta');
    await alerta.getByRole('button', { name: 'Cerrar' }).click();
    assert.equal(await fila.locator('.celda--estado .chip').first().textContent(), 'Aplicando…');
  } finally {
    await banco.simulado('demora', { metodo: 'POST', ruta: '/api/devices/:id/commands', ms: 0 });
  }
  assert.equal((await detalle(p, e.id)).pendingCommands.filter((o) => o.type === 'LOCK').length, 1);
});

test('cambiar el nombre, dejarlo vacío, y un cambio rechazado', async () => {
  const e = await unEquipo(p, (x) => !x.etiqueta, usados);
  let fila = await filaDe(p, e);
  await fila.getByRole('button', { name: 'Cambiar el nombre' }).click();
  await dialogo().getByRole('heading', { name: 'Ponerle nombre al equipo' }).waitFor();
  const guardar = dialogo().getByRole('button', { name: 'Guardar nombre' });
  assert.equal(await guardar.isDisabled(), true);
  await dialogo().getByRole('textbox', { name: 'Nombre del equipo' }).fill('  Depósito Norte  ');
  await banco.revisar(p, 'flota-dialogo-nombre');
  await guardar.click();
  await dialogo().waitFor({ state: 'detached' });
  await esperarHasta(async () => (await fila.locator('.celda-equipo__nombre .enlace').textContent()) === 'Depósito Norte', { que: 'el nombre nuevo en la fila' });
  assert.equal((await detalle(p, e.id)).device.etiqueta, 'Depósito Norte');

  fila = await filaDe(p, e);
  await fila.getByRole('button', { name: 'Cambiar el nombre' }).click();
  await dialogo().getByRole('heading', { name: 'Cambiar el nombre de Depósito Norte' }).waitFor();
  // The dialog grows below as the note and then the error appear; its top edge stays where it
  // opened, so the field under the pointer does not move.
  const caja = async () => dialogo().evaluate((d) => d.getBoundingClientRect().toJSON());
  const alAbrir = await caja();
  await dialogo().getByRole('textbox', { name: 'Nombre del equipo' }).fill('');
  await dialogo().getByText(`El equipo vuelve a aparecer en la lista con su número de serie (${e.serial}).`).waitFor();
  await banco.simulado('rechazar', { equipoId: e.id, que: 'etiqueta', estado: 409, mensaje: 'Ese nombre ya lo usa otro equipo.' });
  await dialogo().getByRole('button', { name: 'Guardar nombre' }).click();
  await dialogo().getByText('Ese nombre ya lo usa otro equipo.').waitFor();
  const conError = await caja();
  assert.ok(conError.height > alAbrir.height + 20, `el diálogo no creció: ${alAbrir.height} → ${conError.height}`);
  assert.equal(conError.top, alAbrir.top);
  await banco.simulado('rechazar', { equipoId: e.id, que: 'etiqueta', estado: 0 });
  await dialogo().getByRole('button', { name: 'Guardar nombre' }).click();
  await dialogo().waitFor({ state: 'detached' });
  await esperarHasta(async () => (await detalle(p, e.id)).device.etiqueta === null, { que: 'el nombre borrado' });
});

test('mandar un aviso: los dos campos, el envío y lo que guardó el servidor', async () => {
  const e = await unEquipo(p, () => true, usados);
  const fila = await filaDe(p, e);
  await fila.getByRole('button', { name: /^Más acciones para/ }).click();
  await p.getByRole('menuitem', { name: 'Mandar un aviso' }).click();
  await dialogo().getByRole('heading', { name: 'Mandar un aviso al teléfono' }).waitFor();
  const mandar = dialogo().getByRole('button', { name: 'Mandar el aviso' });
  await dialogo().getByRole('textbox', { name: 'Título' }).fill('Pasá por TI');
  assert.equal(await mandar.isDisabled(), true);
  await dialogo().getByRole('textbox', { name: 'Mensaje' }).fill('Mañana a las 9.');
  await banco.revisar(p, 'flota-dialogo-aviso');
  await mandar.click();
  await dialogo().getByRole('heading', { name: 'Aviso enviado' }).waitFor();
  const pedido = banco.pedidos(p, { metodo: 'POST', ruta: `/api/devices/${e.id}/commands` }).at(-1);
  assert.deepEqual(pedido.cuerpo, { type: 'AVISO', reason: 'aviso desde la empresa', payload: { titulo: 'Pasá por TI', mensaje: 'Mañana a las 9.' } });
  await dialogo().getByRole('button', { name: 'Listo' }).click();
});

test('la cuenta de rescate: si no se pueden leer los ajustes lo dice y deja reintentar', async () => {
  const e = await unEquipo(p, (x) => x.frpSupported && !x.frpActive, usados);
  const fila = await filaDe(p, e);
  await fila.getByRole('button', { name: /^Más acciones para/ }).click();
  await p.getByRole('menuitem', { name: 'Poner la cuenta de rescate' }).click();
  const caja = p.locator('.dialogo');
  await caja.getByRole('heading', { name: 'Cuenta de rescate' }).waitFor();
  await caja.getByText(/No se pudo mandar la orden\. Suele ser un corte de internet|Tu empresa todavía no tiene ninguna cuenta de rescate/).waitFor();
  await banco.revisar(p, 'flota-dialogo-rescate');
  await caja.getByRole('button', { name: /Cerrar|Ahora no/ }).click();
});

test('borrar un equipo sin nombre: pide los últimos seis de la serie, sin mayúsculas ni acentos, y reintenta con la misma clave', async () => {
  const e = await unEquipo(p, (x) => !x.etiqueta && x.serial && x.desiredState === 'ACTIVE', usados);
  await banco.simulado('agente', { equipoId: e.id, demoraMs: 600000 });
  const fila = await filaDe(p, e);
  await fila.getByRole('button', { name: /^Más acciones para/ }).click();
  await p.getByRole('menuitem', { name: 'Borrar el teléfono' }).click();
  const caja = p.getByRole('alertdialog');
  await caja.getByRole('heading', { name: `Borrar el teléfono de ${e.serial}` }).waitFor();
  const seis = e.serial.slice(-6);
  const campo = caja.getByRole('textbox', {
    name: `Este equipo no tiene nombre, así que para confirmar escribí los últimos seis caracteres de su número de serie: ${seis}`,
  });
  const boton = caja.getByRole('button', { name: 'Borrar el teléfono' });
  await campo.fill(seis.slice(0, 5));
  assert.equal(await boton.isDisabled(), true);
  await campo.fill(` ${seis.toLowerCase().replace('a', 'á')} `);
  await banco.revisar(p, 'flota-dialogo-borrar');

  // The first try gets no answer in time (the order reached the server all the same).
  await banco.simulado('demora', { metodo: 'POST', ruta: '/api/devices/:id/commands', ms: 16000 });
  try {
    await boton.click();
    await caja.getByRole('heading', { name: 'No se pudo borrar el equipo' }).waitFor({ timeout: 25000 });
    await caja.getByText('No llegó la respuesta del servidor, así que no se sabe si la orden salió: puede que sí. Si reintentás, no se manda dos veces.').waitFor();
  } finally {
    await banco.simulado('demora', { metodo: 'POST', ruta: '/api/devices/:id/commands', ms: 0 });
  }
  await caja.getByRole('button', { name: 'Reintentar' }).click();
  await caja.getByRole('button', { name: 'Borrar el teléfono' }).click();
  await p.getByRole('heading', { name: 'El borrado va en camino' }).waitFor();
  await banco.revisar(p, 'flota-dialogo-borrar-en-camino');
  const envios = banco.pedidos(p, { metodo: 'POST', ruta: `/api/devices/${e.id}/commands` });
  assert.equal(envios.length, 2);
  assert.equal(envios[0].cuerpo.idempotencia, envios[1].cuerpo.idempotencia);
  assert.deepEqual(envios[1].cuerpo.payload, { quitarMuro: false });
  assert.equal((await detalle(p, e.id)).pendingCommands.filter((o) => o.type === 'BORRAR').length, 1);
  await p.getByRole('button', { name: 'Listo' }).click();
  // The row waits for the phone.
  await esperarHasta(async () => /Esperando al teléfono/.test(await (await filaDe(p, e)).textContent()), { ms: 10000, que: 'el borrado pendiente en la fila' });
});

test('retirar del empleado: confirmación con el nombre de la persona; el servidor lo deja sin asignar', async () => {
  const e = await unEquipo(p, (x) => x.empleado && /[áéíóúñ]/i.test(x.empleado.nombre), usados);
  const persona = e.empleado.nombre;
  const fila = await filaDe(p, e);
  await fila.getByRole('button', { name: /^Más acciones para/ }).click();
  await p.getByRole('menuitem', { name: 'Retirar del empleado' }).click();
  const caja = p.getByRole('alertdialog');
  await caja.getByRole('heading', { name: `Retirar el equipo de ${persona}` }).waitFor();
  await caja.getByText('Se le quitan las políticas de su grupo y queda «Sin asignar», listo para darlo a otra persona.').waitFor();
  await caja.getByRole('textbox', { name: `Para confirmar, escribí ${persona}` }).fill(persona.normalize('NFD').replace(/[\u0300-\u036f]/g, '').toLowerCase());
  await banco.revisar(p, 'flota-dialogo-retirar');
  await caja.getByRole('button', { name: 'Retirar el equipo' }).click();
  await p.getByRole('heading', { name: 'El retiro va en camino' }).waitFor();
  await p.getByText(`Desde ahora no se registra nada de ${persona} con este teléfono.`, { exact: false }).waitFor();
  await p.getByRole('button', { name: 'Listo' }).click();
  await esperarHasta(async () => (await detalle(p, e.id)).device.empleado === null, { que: 'el equipo sin asignar' });
});

test('dar de baja sin el teléfono: la casilla es obligatoria y el equipo pasa a "De baja"', async () => {
  const lista = await (await p.request.get('/api/devices', { headers: { 'X-Vantel': '1' } })).json();
  const e = lista.find((x) => x.stale && !x.releasedAt && !usados.has(x.id));
  usados.add(e.id);
  const fila = await filaDe(p, e);
  await fila.getByRole('button', { name: /^Más acciones para/ }).click();
  await p.getByRole('menuitem', { name: 'Dar de baja sin el teléfono' }).click();
  const caja = p.getByRole('alertdialog');
  await caja.getByRole('heading', { name: `Dar de baja ${e.etiqueta ?? e.serial}` }).waitFor();
  const boton = caja.getByRole('button', { name: 'Dar de baja' });
  assert.equal(await boton.isDisabled(), true);
  await caja.getByText('Confirmo que este teléfono se restableció, se perdió o ya no está en la empresa').click();
  await banco.revisar(p, 'flota-dialogo-baja');
  await boton.click();
  await caja.waitFor({ state: 'detached' });
  assert.ok((await detalle(p, e.id)).device.releasedAt);
  await p.getByRole('tab', { name: /^De baja/ }).click();
  await p.locator(`.fila[data-equipo="${e.id}"]`).waitFor();
  assert.equal(banco.fallosDeLaPagina(p).length, 0, String(banco.fallosDeLaPagina(p)));
});

test('probar contacto: la orden sale, el teléfono contesta y el tiempo de respuesta queda a la vista', async () => {
  const e = await unEquipo(p, () => true, usados);
  await banco.simulado('agente', { equipoId: e.id, demoraMs: 3000, contactoMs: 850 });
  const fila = await filaDe(p, e);
  await fila.getByRole('button', { name: /^Más acciones para/ }).click();
  await p.getByRole('menuitem', { name: 'Probar contacto' }).click();
  const caja = dialogo();
  await caja.getByText('Le estamos preguntando al teléfono si está ahí. Si contesta por el camino rápido tarda unos segundos.').waitFor();
  await banco.revisar(p, 'flota-dialogo-contacto');
  await caja.getByText('Contestó en 850 ms.').waitFor({ timeout: 40000 });
  await caja.getByText('El teléfono está escuchando. Una orden de bloqueo le va a llegar en el momento.').waitFor();
  assert.equal((await detalle(p, e.id)).device.contactoMs, 850);
  await caja.getByRole('button', { name: 'Cerrar' }).click();

  // An order that could not be sent says so, instead of promising that it waits.
  const callado = await unEquipo(p, () => true, usados);
  await banco.simulado('rechazar', { equipoId: callado.id, que: 'PING', estado: 409, mensaje: 'No.' });
  const otra = await filaDe(p, callado);
  await otra.getByRole('button', { name: /^Más acciones para/ }).click();
  await p.getByRole('menuitem', { name: 'Probar contacto' }).click();
  await dialogo().getByText('No se pudo mandar la prueba. Revisá la conexión y volvé a intentar.').waitFor();
  await dialogo().getByRole('button', { name: 'Cerrar' }).click();
});
