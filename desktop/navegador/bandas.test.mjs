// The bands above the device list: the business under review or rejected, suspended, the
// company e-mail still to verify (with its dialog), and support access.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { abrirBanco } from './banco.mjs';

let banco;
before(async () => {
  banco = await abrirBanco();
});
after(() => banco?.cerrar());

const banda = (p, nombre) => p.locator(`[data-banda="${nombre}"]`);
const textos = async (b) => [await b.locator('.banda__titulo').textContent(), await b.locator('.banda__texto').textContent()];

test('una empresa por verificar, con el correo sin verificar: las dos bandas y el diálogo del código', async () => {
  const p = await banco.entrarComo('PENDIENTE');
  const revision = banda(p, 'verificacion');
  await revision.waitFor();
  assert.deepEqual(await textos(revision), [
    'Estamos revisando los datos de Farmacias del Lago',
    'Mientras tanto podés cargar grupos, empleados y políticas. Dar de alta teléfonos se habilita cuando terminemos; te avisamos por correo.',
  ]);
  const correo = banda(p, 'correo-empresa');
  assert.deepEqual(await textos(correo), [
    'Verificá el correo de la empresa',
    'Te mandamos un código de 8 dígitos. Hasta que lo escribas no se pueden dar de alta equipos; todo lo demás funciona.',
  ]);
  await banco.revisar(p, 'tablero-bandas-empresa-nueva');

  const abrir = correo.getByRole('button', { name: 'Escribir el código' });
  await abrir.click();
  const dialogo = p.getByRole('alertdialog', { name: 'Verificá el correo de la empresa' });
  await dialogo.waitFor();
  assert.equal(await dialogo.locator('.dialogo__subtitulo').textContent(), 'El código se mandó a pendiente@vantel-demo.test.');
  const campo = dialogo.getByLabel('Código de 8 dígitos');
  assert.equal(await campo.evaluate((el) => el === document.activeElement), true);
  await campo.pressSequentially('12ab345678');
  assert.equal(await campo.inputValue(), '1234 5678');
  await banco.revisar(p, 'dialogo-correo-empresa');
  // A wrong code: the error block, the dialog stays with what was typed.
  await p.keyboard.press('Enter');
  const error = dialogo.locator('.bloque-error');
  await error.waitFor();
  assert.equal(await error.locator('.bloque-error__titulo').textContent(), 'No se pudo verificar');
  assert.equal(await campo.inputValue(), '1234 5678');
  await banco.revisar(p, 'dialogo-correo-empresa-error');
  // Escape closes it and the focus goes back to the band's button.
  await p.keyboard.press('Escape');
  assert.equal(await dialogo.count(), 0);
  assert.equal(await abrir.evaluate((el) => el === document.activeElement), true);
});

test('una empresa suspendida', async () => {
  const p = await banco.entrarComo('SUSPENDIDA');
  const b = banda(p, 'suspendida');
  await b.waitFor();
  assert.deepEqual(await textos(b), [
    'La empresa está suspendida',
    'Podés ver, ubicar y desbloquear como siempre, pero no bloquear equipos ni dar de alta nuevos hasta que se reactive.',
  ]);
  await banco.revisar(p, 'tablero-empresa-suspendida');
});

test('una empresa rechazada: el motivo, el texto y el botón a los datos de la empresa', async () => {
  const p = await banco.nuevaPagina({ abrir: false });
  await p.route('**/api/auth/yo', async (r) => {
    const res = await r.fetch();
    const j = await res.json();
    if (j.negocio) Object.assign(j.negocio, { verificacion: 'RECHAZADA', verificacionMotivo: 'El RTN no coincide con la razón social. .  ' });
    await r.fulfill({ response: res, json: j });
  });
  await banco.entrarComo('DUENO', { pagina: p });
  const b = banda(p, 'verificacion');
  await b.waitFor();
  assert.deepEqual(await textos(b), [
    'No pudimos verificar los datos de la empresa',
    'El RTN no coincide con la razón social. Revisá la razón social y el documento fiscal de la empresa. Mientras tanto, todo lo demás sigue funcionando; solo el alta de teléfonos espera.',
  ]);
  await banco.revisar(p, 'tablero-empresa-rechazada');
  await b.getByRole('button', { name: 'Revisar los datos' }).click();
  await p.locator('main[data-pantalla="ajustes"]').waitFor();
});

test('el acceso del soporte: la banda con su fecha, y quien no gestiona usuarios no tiene el botón', async () => {
  const p = await banco.entrarComo('DUENO');
  const b = banda(p, 'soporte');
  await b.waitFor();
  assert.match(await b.locator('.banda__titulo').textContent(), /^Soporte de Dolvar tiene acceso hasta \d\d\/\d\d\/\d{4} \d\d:\d\d$/);
  assert.equal(await b.locator('.banda__texto').textContent(), 'Lo diste vos o alguien de tu empresa, para que te ayuden. Todo lo que hacen queda en la bitácora.');
  assert.equal(await b.getByRole('button', { name: 'Quitar el acceso ahora' }).count(), 1);
  const rrhh = await banco.entrarComo('RRHH');
  await banda(rrhh, 'soporte').waitFor();
  assert.equal(await banda(rrhh, 'soporte').getByRole('button').count(), 0);
  const empleado = await banco.entrarComo('EMPLEADO');
  await empleado.locator('main[data-pantalla="mis-datos"]').waitFor();
  assert.equal(await banda(empleado, 'soporte').count(), 0);
});

test('el código del correo de la empresa: se pide otro, se escribe y la banda se va', async () => {
  const p = await banco.entrarComo('PENDIENTE');
  await banda(p, 'correo-empresa').getByRole('button', { name: 'Escribir el código' }).click();
  const dialogo = p.getByRole('alertdialog', { name: 'Verificá el correo de la empresa' });
  await dialogo.getByRole('button', { name: 'Mandame otro código' }).click();
  await dialogo.getByText('Te mandamos un código nuevo. El anterior ya no sirve.').waitFor();
  const codigo = banco.ultimoCodigo('pendiente@vantel-demo.test');
  assert.match(codigo, /^\d{8}$/);
  await dialogo.getByLabel('Código de 8 dígitos').fill(codigo);
  await dialogo.getByRole('button', { name: 'Verificar' }).click();
  await dialogo.waitFor({ state: 'detached' });
  assert.equal(await banda(p, 'correo-empresa').count(), 0);
  assert.deepEqual(banco.pedidos(p, { ruta: '/api/auth/verificar-correo' }).at(-1).cuerpo, { codigo });
  // The business is still under review: that band stays.
  assert.equal(await banda(p, 'verificacion').count(), 1);
});

// Last in this file: it takes the demo's support access away.
test('Quitar el acceso ahora quita la banda del soporte', async () => {
  const p = await banco.entrarComo('DUENO');
  const b = banda(p, 'soporte');
  // Without the server the band stays, and says so.
  await p.route('**/api/negocio/soporte', (r) => r.abort('connectionrefused'));
  await b.getByRole('button', { name: 'Quitar el acceso ahora' }).click();
  assert.equal(
    await b.getByRole('alert').textContent(),
    'No se pudo quitar el acceso del soporte No se pudo quitar el acceso. Revisá la conexión y volvé a intentar.',
  );
  await banco.revisar(p, 'tablero-banda-soporte-fallo');
  await p.unroute('**/api/negocio/soporte');
  await b.getByRole('button', { name: 'Quitar el acceso ahora' }).click();
  await b.waitFor({ state: 'detached' });
  assert.equal(banco.pedidos(p, { metodo: 'DELETE', ruta: '/api/negocio/soporte' }).length, 2);
  // Someone else of the business no longer sees it either.
  const admin = await banco.entrarComo('ADMIN');
  await admin.getByText('Conectado con el servidor').waitFor();
  assert.equal(await banda(admin, 'soporte').count(), 0);
});
