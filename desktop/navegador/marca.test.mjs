// "Pantalla de bloqueo" in the browser: the contrast examples, #abc, the logo's type and size
// limits (256 KB exactly passes, one byte more does not), and the live preview.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import AxeBuilder from '@axe-core/playwright';

import { abrirBanco } from './banco.mjs';

let banco;
before(async () => {
  banco = await abrirBanco();
});
after(() => banco?.cerrar());

async function abrirMarca() {
  const p = await banco.entrarComo('ADMIN');
  await banco.abrir(p, 'ajustes');
  await p.getByRole('navigation', { name: 'Secciones de Ajustes' }).getByRole('button', { name: 'Pantalla de bloqueo', exact: true }).click();
  await p.getByRole('heading', { name: 'Pantalla de bloqueo', level: 1 }).waitFor();
  return p;
}

// axe on the screen, but not inside the phone's preview: that picture paints the operator's own
// colours at the phone's own mixes (the checks above already judge them), and it is one image
// for a screen reader.
async function revisar(p, nombre) {
  const r = await new AxeBuilder({ page: p }).exclude('[data-muestra]').analyze();
  const graves = r.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical');
  assert.deepEqual(graves.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`), [], nombre);
  await banco.captura(p, nombre);
}

function png(bytes) {
  const b = Buffer.alloc(bytes);
  Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]).copy(b);
  return b;
}

test('los ejemplos de contraste y #abc', async () => {
  const p = await abrirMarca();
  await revisar(p, 'ajustes-marca');
  const guardar = p.getByRole('button', { name: 'Guardar cambios' });
  await p.getByLabel('Principal', { exact: true }).fill('#777777');
  await p.getByLabel('Fondo', { exact: true }).fill('#888888');
  await p.getByText('El color principal casi no se distingue del fondo (1,2:1).', { exact: false }).first().waitFor();
  assert.equal(await guardar.isDisabled(), true);

  await p.getByLabel('Principal', { exact: true }).fill('#555555');
  await p.getByLabel('Fondo', { exact: true }).fill('#FFFFFF');
  await p.getByText('Se puede guardar, pero el texto del mensaje queda tenue sobre el fondo (4,4:1).', { exact: false }).waitFor();
  assert.equal(await guardar.isDisabled(), false);
  await p.getByLabel('Acento', { exact: true }).fill('#abc');
  // The preview follows while typing.
  assert.equal(await p.locator('[data-muestra]').evaluate((el) => getComputedStyle(el).backgroundColor), 'rgb(255, 255, 255)');
  await p.getByRole('button', { name: '+ Agregar un teléfono' }).click();
  await p.getByRole('textbox', { name: 'Teléfono 1' }).fill('2222-3333');
  await p.getByLabel('Etiqueta (opcional)').fill('Soporte de TI');
  await p.locator('[data-muestra]').getByText('2222-3333').waitFor();
  await p.locator('[data-muestra]').getByText('Para reactivarlo, comunicate con Los Pinos.').waitFor();
  await guardar.click();
  await p.getByText('Listo. Los teléfonos la reciben en su próximo contacto; los apagados, cuando vuelvan a tener señal.').waitFor();
  const [put] = banco.pedidos(p, { metodo: 'PUT', ruta: '/api/negocio/marca' });
  assert.equal(put.cuerpo.colorAcento, '#AABBCC');
  assert.deepEqual(put.cuerpo.telefonos, [{ numero: '2222-3333', etiqueta: 'Soporte de TI' }]);
  assert.equal(await p.getByLabel('Acento', { exact: true }).inputValue(), '#AABBCC');
  await revisar(p, 'ajustes-marca-guardada');

  // The server refuses what the page would block.
  const r = await p.request.put('/api/negocio/marca', { data: { ...put.cuerpo, colorPrimario: '#777777', colorFondo: '#888888' }, headers: { 'X-Vantel': '1' } });
  assert.equal(r.status(), 400);
  assert.match((await r.json()).mensaje, /\(1,2:1\)/);
  await p.context().close();
});

test('el logo: tipo por el contenido y 256 KB como máximo', async () => {
  const p = await abrirMarca();
  const subir = p.locator('input[type="file"]');
  await subir.setInputFiles({ name: 'logo.png', mimeType: 'image/png', buffer: Buffer.from('<svg xmlns="http://www.w3.org/2000/svg"/>') });
  await p.getByText('El logo tiene que ser una imagen PNG, JPG o WebP.').waitFor();
  await subir.setInputFiles({ name: 'grande.png', mimeType: 'image/png', buffer: png(256 * 1024 + 1) });
  await p.getByText('El logo pesa 257 KB y el máximo es 256 KB. Exportalo más chico o en PNG.').waitFor();
  assert.equal(banco.pedidos(p, { metodo: 'PUT', ruta: '/api/negocio/logo' }).length, 0);
  await subir.setInputFiles({ name: 'justo.png', mimeType: 'image/png', buffer: png(256 * 1024) });
  await p.getByText('Logo guardado. Los teléfonos lo reciben en su próximo contacto.').waitFor();
  await p.getByRole('button', { name: 'Cambiar el logo' }).waitFor();
  const [put] = banco.pedidos(p, { metodo: 'PUT', ruta: '/api/negocio/logo' });
  assert.equal(put.cuerpo.tipo, 'image/png');
  await p.locator('[data-muestra] img').waitFor({ state: 'attached' });
  // The server checks the content too.
  const r = await p.request.put('/api/negocio/logo', { data: { tipo: 'image/png', datos: Buffer.from('GIF89a....').toString('base64') }, headers: { 'X-Vantel': '1' } });
  assert.equal(r.status(), 400);
  const grande = await p.request.put('/api/negocio/logo', { data: { tipo: 'image/png', datos: png(256 * 1024 + 1).toString('base64') }, headers: { 'X-Vantel': '1' } });
  assert.equal((await grande.json()).mensaje, 'El logo pesa 257 KB y el máximo es 256 KB. Exportalo más chico o en PNG.');
  await p.getByRole('button', { name: 'Quitar', exact: true }).first().click();
  await p.getByText('Logo quitado. En su lugar se ve el nombre de la empresa.').waitFor();
  await p.getByRole('button', { name: 'Subir un logo' }).waitFor();
  await p.context().close();
});
