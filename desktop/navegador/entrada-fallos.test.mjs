// Sign-in in the browser when the backend fails: no connection at start, answers that are not
// what they should be, a silence, a refused version. The form keeps what was typed.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { abrirBanco, CLAVE_DEMO } from './banco.mjs';

let banco;
before(async () => {
  banco = await abrirBanco();
});
after(() => banco?.cerrar());

async function llenarEntrada(p, correo, clave = CLAVE_DEMO) {
  await p.getByLabel('Correo').fill(correo);
  await p.getByLabel('Contraseña').fill(clave);
  await p.getByRole('button', { name: 'Entrar', exact: true }).click();
}

describe('sin conexión', () => {
  test('sin servidor al abrir: la pantalla de no conexión, y Volver a probar sigue sola', async () => {
    const p = await banco.nuevaPagina({ abrir: false });
    await p.route('**/api/auth/yo', (r) => r.abort('connectionrefused'));
    await p.goto('/');
    await p.getByRole('heading', { name: 'No hay conexión con Vantel' }).waitFor();
    await banco.revisar(p, 'sin-servidor');
    await p.unroute('**/api/auth/yo');
    await p.getByRole('button', { name: 'Volver a probar' }).click();
    await p.getByRole('heading', { name: 'Entrá a Vantel' }).waitFor();
  });

  const casos = [
    // A reply that came but cannot be read is the server's fault, not the connection's.
    ['HTML en un 200', (r) => r.fulfill({ status: 200, contentType: 'text/html', body: '<!doctype html><p>portal cautivo' }), 'El servidor tuvo un problema. Volvé a intentar en un momento.'],
    ['un 200 vacío', (r) => r.fulfill({ status: 200, body: '' }), 'El servidor tuvo un problema. Volvé a intentar en un momento.'],
    ['un 500 sin cuerpo', (r) => r.fulfill({ status: 500, body: '' }), 'El servidor tuvo un problema. Volvé a intentar en un momento.'],
    ['un 500 con HTML', (r) => r.fulfill({ status: 500, contentType: 'text/html', body: '<html><h1>Internal Server Error</h1></html>' }), 'El servidor tuvo un problema. Volvé a intentar en un momento.'],
    ['un 500 con error y sin mensaje', (r) => r.fulfill({ status: 500, contentType: 'application/json', body: '{"error":"interno"}' }), 'El servidor tuvo un problema. Volvé a intentar en un momento.'],
    ['una conexión caída', (r) => r.abort('connectionreset'), 'No se pudo entrar. Revisá la conexión y volvé a intentar.'],
    ['una espera', (r) => r.fulfill({ status: 429, contentType: 'application/json', body: '{"error":"demasiados_intentos","segundos":125}' }), 'Por seguridad hay que esperar 3 minutos antes de volver a intentar.'],
  ];
  for (const [nombre, responder, texto] of casos) {
    test(`al entrar, ${nombre}`, async () => {
      const p = await banco.nuevaPagina();
      await p.route('**/api/auth/entrar', responder);
      await llenarEntrada(p, 'rrhh@vantel-demo.test');
      await p.locator('.linea-error').waitFor();
      assert.equal(await p.locator('.linea-error').textContent(), texto);
      assert.equal(await p.getByLabel('Correo').inputValue(), 'rrhh@vantel-demo.test');
      assert.equal(await p.getByRole('heading').first().textContent(), 'Entrá a Vantel');
    });
  }

  test('al entrar, veinte segundos de silencio: el servidor tardó demasiado', async () => {
    const p = await banco.nuevaPagina({ abrir: false });
    await p.clock.install();
    await p.goto('/');
    await p.route('**/api/auth/entrar', () => {});
    await llenarEntrada(p, 'rrhh@vantel-demo.test');
    await p.getByRole('button', { name: 'Entrando…' }).waitFor();
    await p.clock.fastForward(20_000);
    await p.locator('.linea-error').waitFor();
    assert.equal(
      await p.locator('.linea-error').textContent(),
      'El servidor tardó demasiado en contestar. Puede que lo haya hecho igual: revisá antes de volver a intentar.',
    );
    assert.equal(await p.getByLabel('Correo').inputValue(), 'rrhh@vantel-demo.test');
  });

  test('una versión rechazada (426) muestra la banda y la dirección de descarga del sitio', async () => {
    const p = await banco.nuevaPagina();
    await p.route('**/api/auth/entrar', (r) => r.fulfill({ status: 426, contentType: 'application/json', body: '{"error":"version_vieja"}' }));
    await p.route('**/api/escritorio/version', (r) => r.fulfill({ status: 200, contentType: 'application/json', body: '{"url":"https://otro.sitio/vantel.exe"}' }));
    await p.context().route('https://vantel.dolvar.work/**', (r) => r.fulfill({ status: 200, contentType: 'text/html', body: '<title>descargas</title>' }));
    await llenarEntrada(p, 'rrhh@vantel-demo.test');
    const banda = p.locator('[data-banda="version-nueva"]');
    await banda.waitFor();
    assert.equal(await banda.locator('.banda__titulo').textContent(), 'Hay una versión nueva de Vantel');
    assert.equal(
      await banda.locator('.banda__texto').textContent(),
      'Esta ya no puede hablar con el servidor. Instalá la nueva encima: tus datos y tu sesión quedan como están.',
    );
    const [pestana] = await Promise.all([
      p.context().waitForEvent('page'),
      banda.getByRole('button', { name: 'Descargar la versión nueva' }).click(),
    ]);
    await pestana.waitForLoadState();
    // The backend's address is not on the product web site: the downloads page instead.
    assert.equal(pestana.url(), 'https://vantel.dolvar.work/descargas/');
    await pestana.close();
    // The form says the version was refused, not that the connection failed.
    assert.equal(await p.locator('.linea-error').textContent(), 'Hay una versión nueva de Vantel. Descargala para seguir trabajando.');
    assert.equal(banco.pedidos(p, { ruta: '/api/escritorio/version' }).length, 1);
    await banco.revisar(p, 'entrada-version-nueva');
  });
});
