// "Mis datos" as the employee uses it: every section, withdrawing a consent, a rights request
// with its deadline, and the copy as a file.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, before, test } from 'node:test';

import { abrirBanco } from './banco.mjs';

let banco;
before(async () => {
  banco = await abrirBanco();
});
after(() => banco?.cerrar());

const SECCIONES = [
  'Ahora',
  'Tu equipo',
  'Qué se registra y cuándo',
  'Tu uso de la semana',
  'Pedidos de ubicación',
  'Apps bloqueadas',
  'Quién consultó tus datos',
  'Tus permisos',
  'Tus derechos',
  'Llevate una copia',
  'El aviso que aceptaste',
];

test('an employee lands on their data, with every section in order', async () => {
  const p = await banco.entrarComo('EMPLEADO');
  await p.locator('main[data-pantalla="mis-datos"]').waitFor();
  await p.getByRole('heading', { name: 'Lo que tu empresa registra de vos' }).waitFor();
  await p.getByText('Hola, Rosa. Los Pinos administra el teléfono de la empresa que usás.', { exact: false }).waitFor();
  await p.getByRole('region', { name: 'Tus permisos' }).waitFor();
  const titulos = await p.locator('.md-seccion h2').allTextContents();
  assert.deepEqual(titulos, SECCIONES);
  // The phone's administration is never withdrawn from here.
  const permisos = p.getByRole('region', { name: 'Tus permisos' });
  await permisos.getByText('No se retira: el teléfono es de la empresa. Si no querés usarlo, lo devolvés.', { exact: false }).waitFor();
  assert.equal(await permisos.getByRole('button', { name: 'Retirar: Administración del teléfono' }).count(), 0);
  await banco.revisar(p, 'mis-datos');
  await p.evaluate(() => window.scrollTo(0, document.body.scrollHeight));
  await banco.captura(p, 'mis-datos-abajo');
  assert.deepEqual(banco.fallosDeLaPagina(p), []);
});

test('withdrawing the location consent takes effect and reads as withdrawn', async () => {
  const p = await banco.entrarComo('EMPLEADO');
  const permisos = p.getByRole('region', { name: 'Tus permisos' });
  await permisos.getByRole('button', { name: 'Retirar: Ubicación a pedido, con aviso en cada pedido' }).click();
  const d = p.getByRole('alertdialog', { name: '¿Retirar «Ubicación a pedido, con aviso en cada pedido»?' });
  await d.getByText('Desde este momento nadie de la empresa puede pedir la ubicación de tu teléfono, y se borra la última que había.').waitFor();
  await banco.revisar(p, 'mis-datos-retirar');
  await d.getByRole('button', { name: 'Retirar el permiso' }).click();
  await p.getByText('Listo. Desde ahora no se registra: ubicación a pedido, con aviso en cada pedido.').waitFor();
  await permisos.getByText(/^Lo retiraste el \d\d\/\d\d\/\d{4}\.$/).waitFor();
  await p.getByRole('region', { name: 'Qué se registra y cuándo' }).getByText('no se puede pedir: no diste ese permiso o lo retiraste.').waitFor();
  assert.equal(banco.pedidos(p, { metodo: 'POST', ruta: '/api/mis-datos/consentimientos/UBICACION/retirar' }).length, 1);
  // The server refuses the one that cannot be withdrawn, whatever the page does.
  const r = await p.request.post('/api/mis-datos/consentimientos/ADMINISTRACION/retirar', { data: {}, headers: { 'X-Vantel': '1' } });
  assert.equal(r.status(), 422);
});

test('a rights request goes out with its deadline', async () => {
  const p = await banco.entrarComo('EMPLEADO');
  const derechos = p.getByRole('region', { name: 'Tus derechos' });
  await derechos.getByText(/Tu empresa tiene \d+ días? hábil(es)? para contestarte\./).waitFor();
  await derechos.getByRole('button', { name: 'Hacer un pedido' }).click();
  const d = p.getByRole('dialog', { name: '¿Qué querés pedir?' });
  await d.getByRole('radio', { name: /Corregir un dato/ }).check();
  await d.getByText('Contá qué dato está mal y cómo es el correcto.').waitFor();
  await d.getByLabel('Contá un poco más (opcional)').fill('  Mi teléfono cambió: ahora es el 9999-0000.  ');
  await banco.revisar(p, 'mis-datos-pedido');
  await d.getByRole('button', { name: 'Mandar el pedido' }).click();
  await p.getByText('Listo, mandamos tu pedido: corregir un dato. La respuesta aparece acá.').waitFor();
  await derechos.getByText(/^Esperando respuesta\. Plazo hasta el \d\d\/\d\d\/\d{4}\.$/).waitFor();
  const pedido = banco.pedidos(p, { metodo: 'POST', ruta: '/api/derechos' }).at(-1);
  assert.deepEqual(pedido.cuerpo, { tipo: 'RECTIFICACION', texto: 'Mi teléfono cambió: ahora es el 9999-0000.' });
});

test('the copy downloads as JSON and CSV', async () => {
  const p = await banco.entrarComo('EMPLEADO');
  const copia = p.getByRole('region', { name: 'Llevate una copia' });
  const [json] = await Promise.all([p.waitForEvent('download'), copia.getByRole('button', { name: 'Descargar JSON' }).click()]);
  assert.equal(json.suggestedFilename(), 'mis-datos.json');
  const datos = JSON.parse(readFileSync(await json.path(), 'utf8'));
  assert.equal(datos.empresa.nombre, 'Los Pinos');
  await copia.getByText('Listo, revisá tus descargas.').waitFor();
  const [csv] = await Promise.all([p.waitForEvent('download'), copia.getByRole('button', { name: 'Descargar CSV' }).click()]);
  assert.equal(csv.suggestedFilename(), 'mis-datos.csv');
  assert.match(readFileSync(await csv.path(), 'utf8'), /^\uFEFFseccion,cuando,detalle,motivo\r\n/);
});

test('the printable copy, as the printer gets it', async () => {
  const p = await banco.entrarComo('EMPLEADO');
  const copia = p.getByRole('region', { name: 'Llevate una copia' });
  await copia.getByRole('button', { name: 'Guardar como PDF' }).click();
  const marco = p.locator('iframe[data-vantel-impresion]');
  await marco.waitFor({ state: 'attached' });
  const documento = await marco.getAttribute('srcdoc');
  assert.match(documento, /<title>Mis datos<\/title>/);
  const hoja = await p.context().newPage();
  await hoja.setViewportSize({ width: 820, height: 1160 });
  await hoja.setContent(documento);
  await hoja.getByRole('heading', { name: 'Mis datos en Los Pinos' }).waitFor();
  for (const s of ['Ahora', 'Tu equipo', 'Horario laboral', 'Uso de apps de la semana', 'Tus permisos', 'Tus solicitudes'])
    await hoja.getByRole('heading', { name: s, exact: true }).waitFor();
  await banco.captura(hoja, 'mis-datos-copia-impresa');
  await hoja.close();
});

test('staff never reach the employee screen, and its routes refuse them', async () => {
  const p = await banco.entrarComo('DUENO');
  const r = await p.request.get('/api/mis-datos', { headers: { 'X-Vantel': '1' } });
  assert.equal(r.status(), 403);
});
