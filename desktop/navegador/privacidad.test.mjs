// "Privacidad y datos" in the browser: retention with its limits, and the staff's requests with
// their business-day deadlines and the answer dialog; the auditor sees the requests first.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { abrirBanco } from './banco.mjs';

let banco;
before(async () => {
  banco = await abrirBanco();
});
after(() => banco?.cerrar());

async function abrirPrivacidad(rol) {
  const p = await banco.entrarComo(rol);
  await banco.abrir(p, 'ajustes');
  await p.getByRole('navigation', { name: 'Secciones de Ajustes' }).getByRole('button', { name: 'Privacidad y datos', exact: true }).click();
  await p.getByRole('heading', { name: 'Privacidad y datos', level: 1 }).waitFor();
  return p;
}

test('la retención: límites, guardar y lo que queda en el servidor', async () => {
  const p = await abrirPrivacidad('DUENO');
  await p.getByText('Los datos se guardan en Estados Unidos.', { exact: false }).waitFor();
  const ubicacion = p.getByLabel('Ubicación del equipo y coordenadas de cada pedido');
  await ubicacion.waitFor();
  assert.equal(await ubicacion.inputValue(), '30');
  await p.getByText('De fábrica, 2 años. Entre 2 años y 5 años.').waitFor();
  await banco.revisar(p, 'ajustes-privacidad');
  const guardar = p.getByRole('button', { name: 'Guardar los plazos' });
  await ubicacion.fill('91');
  await p.getByText('Entre 1 y 90 días.').first().waitFor();
  assert.equal(await guardar.isDisabled(), true);
  await ubicacion.fill('45');
  await guardar.click();
  await p.getByText('Listo. Los plazos nuevos rigen desde el próximo borrado, en menos de una hora.').waitFor();
  const r = await (await p.request.get('/api/negocio/retencion', { headers: { 'X-Vantel': '1' } })).json();
  assert.equal(r.ubicacionDias, 45);
  const malo = await p.request.put('/api/negocio/retencion', { data: { ...r, bitacoraDias: 100 }, headers: { 'X-Vantel': '1' } });
  assert.equal(malo.status(), 400);
  assert.equal((await malo.json()).mensaje, 'Entre 730 y 1825 días.');
  await p.context().close();
});

test('los pedidos: plazo en días hábiles, contestar y sale de los sin contestar', async () => {
  // An employee asks from «Mis datos».
  const e = await banco.entrarComo('EMPLEADO');
  const pedido = await e.request.post('/api/derechos', { data: { tipo: 'RECTIFICACION', texto: 'Mi apellido va con tilde.' }, headers: { 'X-Vantel': '1' } });
  assert.ok(pedido.ok(), await pedido.text());
  await e.context().close();

  const p = await abrirPrivacidad('AUDITOR');
  // Without negocio.editar the requests come first.
  assert.equal(await p.locator('.bloque-ajustes').first().getAttribute('data-bloque'), 'pedidos');
  const fila = p.locator('[data-pedido]', { hasText: 'Mi apellido va con tilde.' });
  await fila.waitFor();
  assert.match(await fila.textContent(), /: corregir un dato/);
  assert.match(await fila.textContent(), /Lo pidió el .+ desde Mis datos/);
  assert.match(await fila.textContent(), /(Quedan \d+ días hábiles|Queda 1 día hábil|Vence hoy) · Plazo: /);
  await banco.revisar(p, 'ajustes-privacidad-pedidos');
  await fila.getByRole('button', { name: 'Contestar' }).click();
  const d = p.getByRole('dialog');
  await d.getByText('Corregir un dato: «Mi apellido va con tilde.»').waitFor();
  await d.getByRole('button', { name: 'Mandar la respuesta' }).click();
  await d.getByText('Escribí la respuesta: la persona la lee en «Mis datos».').waitFor();
  await banco.revisar(p, 'ajustes-privacidad-contestar');
  await d.getByLabel('Respuesta').fill('Listo, lo corregimos en la nómina.');
  await d.getByRole('button', { name: 'Mandar la respuesta' }).click();
  await p.getByText(/^Listo, le contestaste a .+\. Lo ve en «Mis datos»\.$/).waitFor();
  assert.equal(await p.locator('[data-pedido]', { hasText: 'Mi apellido va con tilde.' }).count(), 0);
  await p.getByLabel('Mostrar').selectOption('RESPONDIDA');
  await p.locator('[data-pedido]', { hasText: 'Respuesta: Listo, lo corregimos en la nómina.' }).waitFor();
  // Retention is read-only for the auditor.
  assert.equal(await p.getByRole('button', { name: 'Guardar los plazos' }).count(), 0);
  await p.context().close();
});

test('el perfil legal: aviso propio, plazos más cortos y consentimientos que exige el país', async () => {
  const p = await abrirPrivacidad('DUENO');
  const perfil = p.locator('[data-bloque="perfil"]');
  await perfil.getByRole('heading', { name: 'Perfil de Honduras' }).waitFor();
  await perfil.getByText(/^Texto de fábrica de Honduras\. Versión /).waitFor();
  // Honduras requires the location consent; administration always.
  await perfil.getByText('Lo exige Honduras').waitFor();
  await perfil.getByText('Siempre').waitFor();
  assert.equal(await perfil.getByLabel('Ubicación a pedido, con aviso en cada pedido').isDisabled(), true);
  await banco.revisar(p, 'ajustes-privacidad-perfil');

  const guardar = perfil.getByRole('button', { name: 'Guardar cambios' });
  await perfil.getByLabel('Corregir un dato').fill('11');
  await perfil.getByText('Hasta 10: la ley del país no deja dar más tiempo.').waitFor();
  await perfil.getByText('Revisá lo marcado arriba.').waitFor();
  assert.equal(await guardar.isDisabled(), true);
  await perfil.getByLabel('Corregir un dato').fill('5');
  await perfil.getByRole('button', { name: 'Escribir uno propio' }).click();
  await perfil.getByLabel('Aviso de privacidad').fill('Corto.');
  await perfil.getByText('El aviso tiene que decir qué se registra y para qué: escribilo completo.').waitFor();
  await perfil.getByLabel('Aviso de privacidad').fill('Los Pinos registra el uso de apps en horario laboral y la ubicación solo a pedido, con aviso.');
  await perfil.getByLabel('Registro del uso de apps en horario laboral').check();
  await guardar.click();
  await p.getByText('Listo. Cada teléfono va a mostrar el aviso nuevo y pedir que lo confirmen; hasta entonces no registra nada.').waitFor();
  const [put] = banco.pedidos(p, { metodo: 'PUT', ruta: '/api/negocio/legal' });
  assert.deepEqual(put.cuerpo.plazosDerechos, { RECTIFICACION: 5 });
  assert.deepEqual(put.cuerpo.consentimientosReq, ['ADMINISTRACION', 'USO_APPS', 'UBICACION']);
  const legal = await (await p.request.get('/api/negocio/legal', { headers: { 'X-Vantel': '1' } })).json();
  assert.equal(legal.efectivo.plazosDerechos.RECTIFICACION, 5);
  assert.deepEqual(legal.efectivo.consentimientosReq, ['ADMINISTRACION', 'USO_APPS', 'UBICACION']);
  // The server refuses a longer deadline or dropping a required consent.
  const largo = await p.request.put('/api/negocio/legal', { data: { plazosDerechos: { ACCESO: 30 } }, headers: { 'X-Vantel': '1' } });
  assert.equal(largo.status(), 400);
  const sinUbicacion = await (await p.request.put('/api/negocio/legal', { data: { consentimientosReq: ['ADMINISTRACION'] }, headers: { 'X-Vantel': '1' } })).json();
  assert.deepEqual(sinUbicacion.efectivo.consentimientosReq, ['ADMINISTRACION', 'UBICACION']);
  await p.context().close();
});
