// The device page and the location screen against the stand-in: tabs, the LOCATE timeline with
// the simulated agent, the sound, lost mode and the map cache.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { abrirBanco } from './banco.mjs';
import { detalle, equipos, esperarHasta, filaDe, leer, unEquipo } from './flota-apoyo.mjs';

let banco;
const usados = new Set();
before(async () => {
  banco = await abrirBanco();
});
after(() => banco?.cerrar());

const conConsentimiento = (x) => x.empleado && x.consentimientos?.ubicacion && x.desiredState === 'ACTIVE';

async function abrirUbicacion(p, e) {
  const fila = await filaDe(p, e);
  await fila.getByRole('button', { name: 'Localizar' }).click();
  await p.locator('main[data-pantalla="ubicacion"]').waitFor();
}

test('la página del equipo: inventario, pestañas y bitácora con lo que espera al teléfono', async () => {
  const p = await banco.entrarComo('DUENO');
  const e = await unEquipo(p, (x) => x.empleado, usados);
  await banco.simulado('agente', { equipoId: e.id, demoraMs: 600000 });
  const fila = await filaDe(p, e);
  await fila.locator('.celda-equipo__nombre .enlace').click();
  await p.locator('main[data-pantalla="equipo"]').waitFor();
  await p.getByRole('heading', { name: e.etiqueta ?? e.serial, level: 1 }).waitFor();
  await p.getByText('Quién lo usa').waitFor();
  await p.getByRole('button', { name: e.empleado.nombre }).waitFor();
  await p.getByText('Apps instaladas').waitFor();
  await banco.revisar(p, 'flota-equipo-apps');

  // An order waiting for the phone shows on the log tab.
  await p.getByRole('button', { name: 'Mandar un aviso' }).click();
  await p.getByRole('textbox', { name: 'Título' }).fill('Revisión');
  await p.getByRole('textbox', { name: 'Mensaje' }).fill('Pasá por la oficina.');
  await p.getByRole('button', { name: 'Mandar el aviso' }).click();
  await p.getByRole('button', { name: 'Listo' }).click();
  await p.getByRole('tab', { name: 'Bitácora' }).click();
  await esperarHasta(async () => (await p.getByText('Esperando al teléfono: Aviso.').count()) > 0, { que: 'la orden pendiente en la bitácora' });
  await p.getByText('Se mandó una orden').first().waitFor();
  await banco.revisar(p, 'flota-equipo-bitacora');

  for (const [pestana, texto] of [
    ['Intentos', /Un intento puede ser un toque sin querer/],
    ['Política', /La de (su grupo, .+|toda la empresa)/],
    ['Ubicaciones', /La ubicación no se guarda sola/],
    ['Uso de la semana', /Antes de verlo, contá por qué|no autorizó el registro del uso/],
  ]) {
    await p.getByRole('tab', { name: pestana }).click();
    await p.getByRole('tabpanel').getByText(texto).first().waitFor();
  }
  await banco.revisar(p, 'flota-equipo-uso');
  // Escape goes back to the list.
  await p.keyboard.press('Escape');
  await p.locator('main[data-pantalla="tablero"]').waitFor();
});

// The usage section's durations, as the figures show them.
function duracion(segundos) {
  const minutos = Math.round(segundos / 60);
  if (minutos < 1) return 'menos de 1 min';
  if (minutos < 60) return `${minutos} min`;
  const h = Math.floor(minutos / 60);
  return minutos % 60 === 0 ? `${h} h` : `${h} h ${minutos % 60} min`;
}

test('la pestaña "Uso de la semana" pide el motivo y muestra el resumen individual de la sección Uso', async () => {
  const p = await banco.entrarComo('DUENO');
  const e = await unEquipo(p, (x) => x.empleado && x.consentimientos?.usoApps !== false, usados);
  const fila = await filaDe(p, e);
  await fila.locator('.celda-equipo__nombre .enlace').click();
  await p.locator('main[data-pantalla="equipo"]').waitFor();
  await p.getByRole('tab', { name: 'Uso de la semana' }).click();
  const panel = p.getByRole('tabpanel');
  await panel.getByText(new RegExp(`^Del .+ al .+, solo en su horario laboral\\. Antes de verlo, contá por qué: queda en la bitácora con tu nombre, y ${e.empleado.nombre} lo ve en Mis datos\\.$`)).waitFor();

  // A reason too short is refused before anything is asked.
  const motivo = panel.getByRole('textbox', { name: 'Motivo' });
  await motivo.fill('  ab ');
  await panel.getByRole('button', { name: 'Ver el uso' }).click();
  await panel.getByText('Escribí por qué necesitás ver este detalle: queda registrado y la persona lo ve.').waitFor();
  assert.equal(banco.pedidos(p, { ruta: /^\/api\/uso\?/ }).length, 0);

  await motivo.fill('  revisar la app de pedidos  ');
  const respuesta = p.waitForResponse((r) => new URL(r.url()).pathname === '/api/uso');
  await panel.getByRole('button', { name: 'Ver el uso' }).click();
  const r = await respuesta;
  const pedido = new URL(r.url()).searchParams;
  assert.equal(pedido.get('equipo'), e.id);
  assert.equal(pedido.get('motivo'), 'revisar la app de pedidos');
  assert.equal((Date.parse(pedido.get('hasta')) - Date.parse(pedido.get('desde'))) / 86_400_000, 6);
  const uso = await r.json();

  // The usage section's own summary of one person: averages per working day, bars, named apps.
  assert.ok(uso.porDia.length > 0, 'la persona de demostración tiene uso esta semana');
  await panel.getByRole('heading', { name: 'Promedios del período' }).waitFor();
  assert.equal(await panel.getByText('por persona, por día con jornada').count(), 0);
  assert.equal(await panel.getByText('por día con jornada', { exact: true }).count(), 3);
  const intentos = panel.locator('.us-cifra').filter({ hasText: 'Intentos bloqueados' });
  assert.equal(await intentos.locator('.us-cifra-valor').textContent(), String(uso.intentosBloqueados));
  await panel.getByRole('heading', { name: 'Por jornada' }).waitFor();
  await panel.getByRole('heading', { name: 'Por categoría' }).waitFor();
  const deTrabajo = uso.apps.filter((a) => a.lista === 'trabajo').sort((a, b) => b.segundos - a.segundos);
  const lista = panel.getByRole('region', { name: 'Apps de trabajo' });
  assert.deepEqual(
    await lista.locator('li').evaluateAll((lis) => lis.map((li) => [...li.children].map((c) => c.textContent))),
    deTrabajo.map((a) => [a.nombre, duracion(a.segundos)]),
  );
  await panel.getByText(/^Solo se cuenta el horario laboral: fuera de él no se registra nada\./).waitFor();
  await banco.revisar(p, 'flota-equipo-uso-resumen');

  // What reached the stand-in: the look is in the log, with the reason.
  const bitacora = await (await p.request.get('/api/bitacora?evento=USO_DETALLE_VISTO', { headers: { 'X-Vantel': '1' } })).json();
  assert.ok(bitacora.items.some((x) => x.equipo?.id === e.id && x.motivo === 'revisar la app de pedidos'));
});

test('pedir la ubicación: en camino, llega, se ve en el plano y queda en los pedidos', async () => {
  const p = await banco.entrarComo('DUENO');
  const e = await unEquipo(p, conConsentimiento, usados);
  await banco.simulado('agente', { equipoId: e.id, demoraMs: 4000 });
  await abrirUbicacion(p, e);
  const pedir = p.getByRole('button', { name: /^Pedir ubicación/ });
  // Without a reason the button stays off, with the reason as its tooltip.
  assert.equal(await pedir.isDisabled(), true);
  assert.equal(await pedir.getAttribute('title'), 'Elegí por qué necesitás la ubicación.');
  await p.getByRole('combobox', { name: 'Motivo' }).selectOption('OTRO');
  await p.getByRole('textbox', { name: 'Contalo en pocas palabras' }).fill('ab');
  await p.getByText('Contá en pocas palabras por qué la necesitás.').waitFor();
  await p.getByRole('textbox', { name: 'Contalo en pocas palabras' }).fill('  revisión de la ruta  ');
  await banco.revisar(p, 'flota-ubicacion-motivo');
  await pedir.click();
  await p.getByText(/^Esperando al teléfono \(\d+ segundos?\)\./).waitFor();
  await banco.revisar(p, 'flota-ubicacion-en-camino');
  const envio = banco.pedidos(p, { metodo: 'POST', ruta: `/api/devices/${e.id}/commands` }).at(-1);
  assert.equal(envio.cuerpo.type, 'LOCATE');
  assert.equal(envio.cuerpo.reason, 'revisión de la ruta');
  assert.equal(envio.cuerpo.motivoCodigo, 'OTRO');
  assert.ok(envio.cuerpo.idempotencia);

  await p.getByText('El teléfono reportó su posición. Es la que se ve en el mapa.').waitFor({ timeout: 20000 });
  const pos = (await (await p.request.get(`/api/devices/${e.id}/ubicacion`, { headers: { 'X-Vantel': '1' } })).json()).ubicacion;
  await p.getByRole('img', { name: `Plano de la zona de ${pos.lat.toFixed(4)}, ${pos.lon.toFixed(4)}` }).waitFor();
  await p.getByText(/^Reportado a las \d\d:\d\d · precisión ±\d+ metros$/).waitFor();
  await p.getByRole('button', { name: 'Pedir ubicación nueva' }).waitFor();
  await p.locator('[data-pedido]').filter({ hasText: 'Otro motivo' }).or(p.locator('[data-pedido]').filter({ hasText: 'revisión de la ruta' })).first().waitFor();
  await banco.revisar(p, 'flota-ubicacion-llego');

  // Copying the position puts "<lat>, <lon>" at full precision on the clipboard, and the button
  // says so for a moment.
  await p.context().grantPermissions(['clipboard-read', 'clipboard-write'], { origin: new URL(p.url()).origin });
  const copiar = p.getByRole('button', { name: 'Copiar las coordenadas' });
  await copiar.click();
  await p.getByRole('button', { name: 'Copiar las coordenadas' }).filter({ hasText: /^copiado$/ }).waitFor();
  assert.equal(await p.evaluate(() => navigator.clipboard.readText()), `${pos.lat}, ${pos.lon}`);
  await p.getByRole('button', { name: 'Copiar las coordenadas' }).filter({ hasText: /^copiar$/ }).waitFor();

  // In a browser "Abrir en el navegador" opens a web map search for the coordinates.
  const mapaWeb = `https://www.google.com/maps/search/?api=1&query=${pos.lat.toFixed(6)},${pos.lon.toFixed(6)}`;
  await p.context().route('https://www.google.com/**', (r) => r.fulfill({ status: 200, contentType: 'text/plain', body: 'mapa' }));
  const pestana = p.context().waitForEvent('page');
  await p.getByRole('button', { name: 'Abrir en el navegador' }).click();
  const abierta = await pestana;
  await abierta.waitForURL(mapaWeb);
  await abierta.close();

  // Reopening for the same position does not read the map again.
  const mapas = () => banco.pedidos(p, { ruta: `/api/devices/${e.id}/mapa` }).length;
  const antes = mapas();
  await p.getByRole('button', { name: /Volver a Equipos/ }).click();
  await abrirUbicacion(p, e);
  await p.getByRole('img', { name: /^Plano de la zona de/ }).waitFor();
  assert.equal(mapas(), antes);
});

test('una ubicación que el teléfono no logra tomar dice por qué', async () => {
  const p = await banco.entrarComo('DUENO');
  const e = await unEquipo(p, conConsentimiento, usados);
  await banco.simulado('agente', { equipoId: e.id, demoraMs: 500, desenlace: 'fallar', error: 'sin_fix' });
  await abrirUbicacion(p, e);
  await p.getByRole('combobox', { name: 'Motivo' }).selectOption('ENTREGA_NO_CONFIRMADA');
  await p.getByRole('button', { name: /^Pedir ubicación/ }).click();
  await p.getByText('El teléfono recibió la orden pero no logró tomar una posición. Suele pasar bajo techo o sin señal; se puede volver a pedir.').waitFor({ timeout: 20000 });
  await p.getByText('No se pudo', { exact: true }).waitFor();
  await banco.revisar(p, 'flota-ubicacion-fallo');
});

test('sin respuesta en 20 minutos vence en la pantalla sin esperar al servidor', async () => {
  const p = await banco.nuevaPagina({ abrir: false });
  await p.clock.install();
  await banco.entrarComo('DUENO', { pagina: p });
  const e = await unEquipo(p, conConsentimiento, usados);
  await banco.simulado('agente', { equipoId: e.id, desenlace: 'callar' });
  await abrirUbicacion(p, e);
  await p.getByRole('combobox', { name: 'Motivo' }).selectOption('EMERGENCIA_EMPLEADO');
  await p.getByRole('button', { name: /^Pedir ubicación/ }).click();
  await p.getByText(/^Esperando al teléfono/).waitFor();
  await p.clock.runFor(61_000);
  await p.getByText(/^Van 1 minuto y el teléfono todavía no contesta\./).waitFor();
  await p.clock.runFor(20 * 60_000);
  await p.getByText('Sin respuesta', { exact: true }).waitFor();
  await p.getByText(/El teléfono no contestó en 20 minutos y la orden venció\./).waitFor();
  await banco.revisar(p, 'flota-ubicacion-vencida');
  // The order is still waiting on the server: only the screen gave up.
  assert.equal((await detalle(p, e.id)).pendingCommands.filter((o) => o.type === 'LOCATE').length, 1);
});

test('hacer sonar y parar el sonido: se da por parado solo cuando el servidor aceptó la orden', async () => {
  const p = await banco.entrarComo('DUENO');
  const e = await unEquipo(p, (x) => x.empleado, usados);
  await abrirUbicacion(p, e);
  await p.getByRole('button', { name: 'Hacer sonar' }).click();
  await p.getByText('El equipo está sonando fuerte, aunque esté en silencio. Se apaga solo en 30 segundos.').waitFor();
  const beep = banco.pedidos(p, { metodo: 'POST', ruta: `/api/devices/${e.id}/commands` }).at(-1);
  assert.deepEqual(beep.cuerpo, { type: 'BEEP', reason: 'bipeo desde la aplicación', payload: { segundos: 30 } });
  await banco.simulado('rechazar', { equipoId: e.id, que: 'BEEP_STOP', estado: 409, mensaje: 'El teléfono ya no está sonando.' });
  await p.getByRole('button', { name: 'Parar el sonido' }).click();
  await p.getByText('El teléfono ya no está sonando.').waitFor();
  // Refused: it may still be ringing, so the stop stays on offer.
  await p.getByRole('button', { name: 'Parar el sonido' }).waitFor();
  await banco.simulado('rechazar', { equipoId: e.id, que: 'BEEP_STOP', estado: 0 });
  await p.getByRole('button', { name: 'Parar el sonido' }).click();
  await p.getByRole('button', { name: 'Hacer sonar' }).waitFor();
});

test('sin nadie asignado se ofrece declararlo perdido y no el motivo; un equipo perdido termina el modo perdido desde acá', async () => {
  const p = await banco.entrarComo('DUENO');
  const suelto = await unEquipo(p, (x) => !x.empleado && !x.perdidoHasta, usados);
  await abrirUbicacion(p, suelto);
  await p.getByText('Sin nadie asignado', { exact: true }).waitFor();
  await p.getByRole('button', { name: 'Declarar equipo perdido' }).waitFor();
  assert.equal(await p.getByRole('combobox', { name: 'Motivo' }).count(), 0);
  assert.equal(await p.getByRole('button', { name: /^Pedir ubicación/ }).getAttribute('title'), 'El equipo no tiene a nadie asignado.');
  await banco.revisar(p, 'flota-ubicacion-sin-nadie');
  await p.getByRole('button', { name: 'Declarar equipo perdido' }).click();
  const caja = p.getByRole('dialog');
  await caja.getByRole('heading', { name: `Declarar perdido ${suelto.etiqueta ?? suelto.serial}` }).waitFor();
  const motivos = await caja.getByRole('combobox', { name: 'Motivo' }).locator('option').allTextContents();
  assert.deepEqual(motivos, ['Elegí por qué la necesitás', 'Equipo perdido o robado', 'Emergencia de seguridad del empleado', 'Otro motivo']);
  await banco.revisar(p, 'flota-dialogo-declarar-perdido');
  await caja.getByRole('button', { name: 'Cancelar' }).click();

  const hasta = new Date(Date.now() + 90 * 60_000).toISOString().replace(/\.\d+Z$/, 'Z');
  await banco.simulado('equipo', { equipoId: suelto.id, campos: { perdidoHasta: hasta } });
  await p.getByRole('button', { name: /Volver a Equipos/ }).click();
  await abrirUbicacion(p, suelto);
  await p.getByText(/^Declarado perdido hasta las \d\d:\d\d$/).waitFor();
  await p.getByText(/Al teléfono le llega un aviso en la pantalla/).waitFor();
  await p.getByRole('button', { name: 'Terminar el modo perdido' }).click();
  await p.getByText('Modo perdido terminado').waitFor();
  await p.getByText('Como no tiene a nadie asignado, desde ahora ya no se puede pedir su ubicación.').waitFor();
  assert.equal((await detalle(p, suelto.id)).device.perdidoHasta, null);
});

test('asignar un equipo sin asignar a una persona de la nómina, desde su página', async () => {
  const p = await banco.entrarComo('DUENO');
  const e = await unEquipo(p, (x) => !x.empleado && !x.releasedAt, usados);
  const nomina = await (await p.request.get('/api/empleados?estado=activos&limite=50', { headers: { 'X-Vantel': '1' } })).json();
  const persona = (nomina.items ?? nomina).find((x) => !x.equipo && x.activo !== false);
  assert.ok(persona, 'una persona sin equipo');
  await (await filaDe(p, e)).locator('.celda-equipo__nombre .enlace').click();
  await p.getByRole('button', { name: 'Asignar a una persona' }).click();
  const caja = p.getByRole('dialog', { name: `Asignar ${e.etiqueta ?? e.serial}` });
  await caja.getByRole('button', { name: 'Asignar', exact: true }).click();
  await caja.getByText('Elegí a quién se lo das: buscala en la nómina o agregala como nueva.').waitFor();
  await caja.getByRole('searchbox', { name: '¿Quién va a usar este teléfono?' }).fill(persona.nombre);
  await caja.getByRole('button', { name: new RegExp(`^${persona.nombre}`) }).first().click();
  for (const casilla of ['Firmó la constancia de entrega del teléfono', 'Aceptó el registro del uso de apps en horario laboral', 'Aceptó la ubicación a pedido, con aviso en cada pedido', 'Aceptó que sus datos se guarden fuera del país'])
    await caja.getByText(casilla, { exact: false }).first().click();
  await banco.revisar(p, 'flota-dialogo-asignar');
  await caja.getByRole('button', { name: 'Asignar', exact: true }).click();
  await caja.waitFor({ state: 'detached' });
  const d = await detalle(p, e.id);
  assert.equal(d.device.empleado?.id, persona.id);
  assert.equal(d.device.consentimientos.ubicacion, true);
  const envio = banco.pedidos(p, { metodo: 'POST', ruta: `/api/devices/${e.id}/asignacion` }).at(-1);
  assert.equal(envio.cuerpo.empleadoId, persona.id);
  assert.ok(envio.cuerpo.idempotencia);
  await p.getByRole('button', { name: persona.nombre }).waitFor();
});

test('la marca va una vez cuando el modelo ya la nombra: en la fila y en la página del equipo', async () => {
  const p = await banco.entrarComo('DUENO');
  // One whose location was asked for: its log tab lists those requests.
  const candidatos = (await equipos(p)).filter((x) => x.manufacturer === 'TECNO' && x.model === 'TECNO SPARK 20' && !x.stale && !x.releasedAt && !usados.has(x.id));
  let e = null;
  for (const x of candidatos) if (!e && (await leer(p, `/api/devices/${x.id}/pedidos-ubicacion`)).items.length) e = x;
  assert.ok(e, 'ningún TECNO de la demo tiene pedidos de ubicación');
  usados.add(e.id);
  const fila = await filaDe(p, e);
  assert.match(await fila.innerText(), /TECNO SPARK 20/);
  assert.doesNotMatch(await fila.innerText(), /TECNO TECNO/);
  await fila.locator('.celda-equipo__nombre .enlace').click();
  await p.locator('main[data-pantalla="equipo"]').waitFor();
  await p.getByText('TECNO SPARK 20', { exact: true }).first().waitFor();
  assert.doesNotMatch(await p.locator('main').innerText(), /TECNO TECNO/);
  await p.getByRole('tab', { name: /Bitácora/ }).click();
  await p.getByText('Los últimos movimientos de este teléfono.', { exact: false }).waitFor();
  assert.equal(await p.getByText('Todavía no hay movimientos.').count(), 0);
  await banco.revisar(p, 'flota-equipo-bitacora-con-pedidos');
});
