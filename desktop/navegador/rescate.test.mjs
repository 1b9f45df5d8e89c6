// "Cuentas de rescate" in the browser: the confirmation before the first account, the program-only
// connection (the browser shows where to do it), the only account that cannot be removed, the
// summary with two, removal with its propagation message, and duplicates refused by the server.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { abrirBanco } from './banco.mjs';

let banco;
before(async () => {
  banco = await abrirBanco();
});
after(() => banco?.cerrar());

const X = { 'X-Vantel': '1' };

async function abrirRescate(p) {
  await banco.abrir(p, 'ajustes');
  await p.getByRole('navigation', { name: 'Secciones de Ajustes' }).getByRole('button', { name: 'Cuentas de rescate', exact: true }).click();
  await p.getByRole('heading', { name: 'Cuentas de rescate de la empresa' }).waitFor();
}

test('la casilla antes de la primera cuenta, y en el navegador dice dónde se conecta', async () => {
  const p = await banco.entrarComo('DUENO');
  await abrirRescate(p);
  const conectar = p.getByRole('button', { name: 'Conectar' });
  await p.getByText('Marcá la casilla de arriba').waitFor();
  assert.equal(await conectar.isDisabled(), true);
  await banco.revisar(p, 'ajustes-rescate');
  await p.getByText('si pierdo el acceso a estas cuentas, los equipos que se restablezcan quedan inservibles para siempre').click();
  assert.equal(await conectar.isDisabled(), false);
  await conectar.click();
  await p.getByText('se hace con el programa instalado en una computadora, que abre la página de Google para entrar con la cuenta de la empresa', { exact: false }).waitFor();
  assert.equal(banco.pedidos(p, { metodo: 'PUT' }).length, 0);
  await p.context().close();
});

test('una sola cuenta no se quita; con dos se puede, y el servidor no acepta repetidas', async () => {
  const p = await banco.entrarComo('DUENO');
  const poner = (cuentas) => p.request.put('/api/negocio/ajustes/cuentas-rescate', { data: { cuentas }, headers: X });
  // Without the confirmation the server takes no account.
  assert.equal((await poner([{ numero: '1001', correo: 'ti@lospinos.test' }])).status(), 409);
  assert.equal((await p.request.put('/api/negocio/ajustes/confirmacion-muro', { data: {}, headers: X })).status(), 200);
  assert.equal((await poner([{ numero: '1001', correo: 'ti@lospinos.test' }])).status(), 200);
  const repetida = await poner([{ numero: '1001', correo: 'ti@lospinos.test' }, { numero: '1001', correo: 'ti@lospinos.test' }]);
  assert.equal(repetida.status(), 409);
  assert.equal((await repetida.json()).mensaje, 'Esa cuenta (ti@lospinos.test) ya está puesta. La segunda tiene que ser una cuenta distinta: si son la misma, no hay repuesto.');
  assert.equal((await poner([])).status(), 409);

  await abrirRescate(p);
  const primera = p.locator('[data-ranura="1"]');
  await primera.getByText('ti@lospinos.test').waitFor();
  await primera.getByText('No se puede quitar').waitFor();
  await p.getByText('Tenés una sola cuenta y no hay repuesto.', { exact: false }).waitFor();
  await p.getByText('Por eso tampoco se puede quitar la única que hay', { exact: false }).waitFor();
  await banco.revisar(p, 'ajustes-rescate-una');

  assert.equal((await poner([{ numero: '1001', correo: 'ti@lospinos.test' }, { numero: '2002', correo: 'respaldo@lospinos.test' }])).status(), 200);
  await p.getByRole('navigation', { name: 'Secciones de Ajustes' }).getByRole('button', { name: 'Empresa', exact: true }).click();
  await abrirRescate(p);
  await p.getByText(/^Las dos cuentas están puestas, que es lo que recomendamos\. Queda registrado que se aceptó el /).waitFor();
  assert.equal(await p.getByRole('button', { name: 'Conectar' }).count(), 0);
  await banco.revisar(p, 'ajustes-rescate-dos');
  await p.locator('[data-ranura="2"]').getByRole('button', { name: 'Quitar' }).click();
  await p.getByText(/^Se les mandó a los \d+ equipos que tenés en la calle\. Los que estén apagados o sin internet la aplican en cuanto se conecten/).waitFor();
  await p.locator('[data-ranura="1"]').getByText('No se puede quitar').waitFor();
  const [put] = banco.pedidos(p, { metodo: 'PUT', ruta: '/api/negocio/ajustes/cuentas-rescate' });
  assert.deepEqual(put.cuerpo.cuentas.map((c) => c.numero), ['1001']);
  await p.context().close();
});
