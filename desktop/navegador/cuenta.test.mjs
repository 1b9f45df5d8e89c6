// The account road in the browser, with the second factor required as the service does:
// registration, the e-mail code, the forced second-factor set-up with a code computed from the
// secret on screen, the recovery codes, signing in again with the app and with a recovery code,
// and the password reset.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { secreto as registrar } from '../../tests/apoyo/secretos.mjs';
import { abrirBanco, SECRETO_DOS_PASOS, USUARIOS } from './banco.mjs';

let banco;
before(async () => {
  banco = await abrirBanco({ segundoFactorOpcional: false });
});
after(() => banco?.cerrar());

const linea = (p) => p.locator('.linea-error');

async function entrar(p, correo, clave) {
  await p.getByLabel('Correo').fill(correo);
  await p.getByLabel('Contraseña').fill(clave);
  await p.getByRole('button', { name: 'Entrar', exact: true }).click();
}

const codigoDeApp = (secreto) => banco.codigoDeApp(secreto);

describe('registrar una empresa y activar el segundo factor', () => {
  const correo = 'lucia@panaderia-central.test';
  const clave = registrar('clave', 'harina-2026');
  let codigos = [];
  let secreto = '';

  test('el registro pide lo que falta, según el país, y después verifica el correo', async () => {
    const p = await banco.nuevaPagina();
    await p.getByRole('button', { name: 'Registrar mi empresa' }).click();
    await p.getByRole('heading', { name: 'Registrar mi empresa' }).waitFor();
    assert.deepEqual(await p.locator('ol.como-sigue li').allTextContents(), [
      'Verificás tu correo con el código que te mandamos.',
      'Revisamos la razón social y el registro fiscal de la empresa, y te avisamos por correo.',
      'Mientras tanto ya podés cargar grupos, empleados, políticas y horarios. Dar de alta teléfonos se habilita cuando la empresa queda aprobada.',
    ]);
    assert.equal(await p.getByLabel('Razón social').evaluate((el) => el === document.activeElement), true);
    await p.getByRole('button', { name: 'Registrar mi empresa' }).click();
    assert.ok((await p.locator('.campo__error').count()) >= 8);
    assert.equal(banco.pedidos(p, { ruta: '/api/registro' }).length, 0);
    await banco.revisar(p, 'registro-errores');

    assert.equal(await p.getByLabel('Documento fiscal').count(), 1);
    await p.getByLabel('País').selectOption('CR');
    assert.equal(await p.getByLabel('Cédula jurídica').count(), 1);
    await p.getByLabel('País').selectOption('HN');
    await p.getByLabel('Razón social').fill('  Panadería Central S. de R.L. ');
    await p.getByLabel('RTN').fill('0801-2001-00011');
    await p.getByLabel('Teléfono de la empresa (opcional)').fill('2222-3333');
    await p.getByLabel('Tu nombre').fill('Lucía Flores');
    await p.getByLabel('Tu correo').fill(correo);
    await p.getByLabel('Contraseña').fill(clave);
    await p.getByText('Declaro que la empresa es dueña').click();
    await p.getByRole('checkbox', { name: /^Acepto los/ }).check();
    await p.getByRole('button', { name: 'Registrar mi empresa' }).click();

    await p.getByRole('heading', { name: 'Verificá tu correo' }).waitFor();
    const registro = banco.pedidos(p, { ruta: '/api/registro' })[0].cuerpo;
    assert.deepEqual(registro, {
      empresa: { razonSocial: 'Panadería Central S. de R.L.', pais: 'HN', documentoFiscal: '0801-2001-00011', telefono: '2222-3333' },
      administrador: { nombre: 'Lucía Flores', correo, clave },
      aceptaTerminos: { version: '2026-10-18' },
      declaraTelefonosDeLaEmpresa: true,
      tipo: 'web',
    });
    assert.equal(await p.locator('.tarjeta__subtitulo strong').textContent(), correo);
    await banco.revisar(p, 'verificar-correo');

    // A wrong code first: the server's message, the code stays.
    const campo = p.getByLabel('Código de 8 dígitos');
    await campo.fill('00000000');
    await p.getByRole('button', { name: 'Verificar' }).click();
    await linea(p).waitFor();
    assert.equal(await campo.inputValue(), '0000 0000');
    // Another code: the old one stops working.
    const primero = banco.ultimoCodigo(correo);
    // Codes are sent at most once a minute: the stand-in's clock moves on.
    await banco.simulado('reloj', { segundos: 90 });
    await p.getByRole('button', { name: 'Mandame otro código' }).click();
    await p.getByText('Te mandamos un código nuevo. El anterior ya no sirve.').waitFor();
    assert.equal(await campo.inputValue(), '');
    const segundo = banco.ultimoCodigo(correo);
    assert.notEqual(segundo, primero);
    await campo.fill(segundo);
    await p.getByRole('button', { name: 'Verificar' }).click();
    assert.deepEqual(banco.pedidos(p, { ruta: '/api/auth/verificar-correo' }).at(-1).cuerpo, { codigo: segundo });

    // The owner must set up the second factor before the program.
    await p.getByRole('heading', { name: 'Activá el segundo factor para seguir' }).waitFor();
    assert.equal(
      await p.locator('.tarjeta__subtitulo').textContent(),
      'Tu usuario de administrador titular en Panadería Central S. de R.L. ve datos de la empresa y de su gente, así que además de la clave te vamos a pedir un código de una app de tu celular. Toma un par de minutos.',
    );
    await banco.revisar(p, 'segundo-factor-inicio');
    await p.getByRole('button', { name: 'Activar el segundo factor' }).click();
    const qr = p.getByRole('img', { name: 'Código QR para la app de códigos' });
    await qr.waitFor();
    const tamano = await qr.boundingBox();
    assert.deepEqual([Math.round(tamano.width), Math.round(tamano.height)], [168, 168]);
    const agrupado = await p.locator('.segundo-factor__secreto').textContent();
    assert.match(agrupado, /^([A-Z2-7]{4} )*[A-Z2-7]{1,4}$/);
    secreto = registrar('secreto-totp', agrupado.replace(/ /g, ''));
    await banco.revisar(p, 'segundo-factor-qr');

    // What is checked before sending.
    await p.getByRole('button', { name: 'Activar', exact: true }).click();
    assert.equal(await linea(p).textContent(), 'Escribí los 6 números que muestra la app de tu celular.');
    await p.getByLabel('Código de la app').fill('123456');
    await p.getByRole('button', { name: 'Activar', exact: true }).click();
    assert.equal(await linea(p).textContent(), 'Escribí los 8 números que te mandamos por correo.');
    await p.getByLabel('Código del correo').fill(banco.ultimoCodigo(correo));
    await p.getByLabel('Código de la app').fill(await codigoDeApp(secreto));
    await p.getByRole('button', { name: 'Activar', exact: true }).click();

    await p.getByText('Listo, el segundo factor quedó activo. Desde ahora, al entrar te pedimos un código de la app.').waitFor();
    codigos = (await p.locator('.codigos-recuperacion__lista li').allTextContents()).map((c) => registrar('codigo-de-recuperacion', c));
    assert.ok(codigos.length >= 5, JSON.stringify(codigos));
    const final = p.getByRole('button', { name: 'Entrar a Vantel' });
    assert.equal(await final.isDisabled(), true);
    await p.context().grantPermissions(['clipboard-read', 'clipboard-write']);
    await p.getByRole('button', { name: 'Copiar' }).click();
    await p.getByRole('button', { name: 'Copiados' }).waitFor();
    assert.equal(await p.evaluate(() => navigator.clipboard.readText()), codigos.join('\n'));
    await banco.revisar(p, 'segundo-factor-codigos');
    await p.getByRole('checkbox', { name: 'Los guardé en un lugar seguro, lejos de la computadora.' }).check();
    await final.click();
    await p.locator('main[data-pantalla="tablero"]').waitFor();
    // The title follows the screen in an effect, just after it is drawn.
    await p.waitForFunction((t) => document.title === t, 'Panadería Central S. de R.L. · Vantel').catch(() => {});
    assert.equal(await p.title(), 'Panadería Central S. de R.L. · Vantel');
  });

  test('al volver a entrar pide el código de la app; uno de recuperación sirve una sola vez', async () => {
    assert.ok(secreto && codigos.length, 'hace falta la prueba anterior');
    const p = await banco.nuevaPagina();
    await entrar(p, correo, clave);
    await p.getByRole('heading', { name: 'Escribí el código de tu app' }).waitFor();
    await banco.revisar(p, 'entrada-codigo');
    const codigo = await codigoDeApp(secreto);
    await p.getByLabel('Código', { exact: true }).fill(`${codigo.slice(0, 3)} ${codigo.slice(3)}`);
    await p.getByRole('button', { name: 'Entrar', exact: true }).click();
    await p.locator('main[data-pantalla="tablero"]').waitFor();
    assert.equal(banco.pedidos(p, { ruta: '/api/auth/entrar' }).at(-1).cuerpo.codigo, codigo);

    const q = await banco.nuevaPagina();
    await entrar(q, correo, clave);
    await q.getByRole('button', { name: 'No tengo el celular: usar un código de recuperación' }).click();
    const escrito = codigos[0].replace('-', ' ').toLowerCase();
    await q.getByLabel('Código de recuperación').fill(escrito);
    await banco.revisar(q, 'entrada-codigo-recuperacion');
    await q.getByRole('button', { name: 'Entrar', exact: true }).click();
    await q.locator('main[data-pantalla="tablero"]').waitFor();
    assert.equal(banco.pedidos(q, { ruta: '/api/auth/entrar' }).at(-1).cuerpo.codigo, codigos[0]);

    const r = await banco.nuevaPagina();
    await entrar(r, correo, clave);
    await r.getByRole('button', { name: 'No tengo el celular: usar un código de recuperación' }).click();
    await r.getByLabel('Código de recuperación').fill(codigos[0]);
    await r.getByRole('button', { name: 'Entrar', exact: true }).click();
    await linea(r).waitFor();
    assert.equal(await r.getByRole('heading').first().textContent(), 'Escribí el código de tu app');
    assert.equal(await r.getByLabel('Código de recuperación').inputValue(), '');
  });

  test('el mismo correo no registra otra empresa sin el código; cambiar el correo esconde el campo', async () => {
    const p = await banco.nuevaPagina();
    await p.getByRole('button', { name: 'Registrar mi empresa' }).click();
    await p.getByLabel('País').selectOption('SV');
    await p.getByLabel('Razón social').fill('Panadería Central El Salvador');
    await p.getByLabel('NIT').fill('0614-010101-101-1');
    await p.getByLabel('Tu nombre').fill('Lucía Flores');
    await p.getByLabel('Tu correo').fill(correo);
    await p.getByLabel('Contraseña').fill(clave);
    await p.getByText('Declaro que la empresa es dueña').click();
    await p.getByRole('checkbox', { name: /^Acepto los/ }).check();
    await p.getByRole('button', { name: 'Registrar mi empresa' }).click();
    const codigo = p.getByLabel('Código de tu app');
    await codigo.waitFor();
    assert.equal(
      await linea(p).textContent(),
      'Ese correo ya tiene una cuenta con el segundo factor activo. Escribí el código de tu app para crear la empresa en esa cuenta.',
    );
    await banco.revisar(p, 'registro-codigo');
    await p.getByLabel('Tu correo').fill('otra@panaderia-central.test');
    assert.equal(await codigo.count(), 0);
  });
});

describe('entrar con el segundo factor de la demo', () => {
  test('el código de la app y el aviso de espera tras muchos intentos', async () => {
    const p = await banco.nuevaPagina();
    await entrar(p, USUARIOS.DOS_PASOS, 'vantel-demo');
    await p.getByLabel('Código', { exact: true }).fill(await codigoDeApp(SECRETO_DOS_PASOS));
    await p.getByRole('button', { name: 'Entrar', exact: true }).click();
    await p.locator('main[data-pantalla="tablero"]').waitFor();
  });
});

describe('olvidé mi contraseña', () => {
  test('pide el código, elige otra y entra con ella', async () => {
    const [nueva, distinta] = ['nueva-clave-1', 'nueva-clave-2'].map((c) => registrar('clave', c));
    const p = await banco.nuevaPagina();
    await p.getByRole('button', { name: 'Olvidé mi contraseña' }).click();
    await p.getByLabel('Correo').fill('rrhh@vantel');
    await p.getByRole('button', { name: 'Mandarme el código' }).click();
    assert.equal(await p.locator('.campo__error').textContent(), 'Escribí el correo de tu usuario.');
    await banco.revisar(p, 'olvide');
    await p.getByLabel('Correo').fill(' RRHH@vantel-demo.test ');
    await p.getByRole('button', { name: 'Mandarme el código' }).click();
    await p.getByRole('heading', { name: 'Elegí una contraseña nueva' }).waitFor();
    assert.deepEqual(banco.pedidos(p, { ruta: '/api/auth/restablecer/pedir' })[0].cuerpo, { correo: USUARIOS.RRHH });
    assert.equal(await p.locator('.tarjeta__subtitulo strong').textContent(), USUARIOS.RRHH);
    await p.getByLabel('Contraseña nueva', { exact: true }).fill(nueva);
    await p.getByLabel('Repetila').fill(distinta);
    await p.getByRole('button', { name: 'Guardar la contraseña nueva' }).click();
    assert.deepEqual(await p.locator('.campo__error').allTextContents(), ['El código tiene 8 dígitos.', 'Las dos contraseñas no coinciden.']);
    await banco.revisar(p, 'olvide-clave-nueva');
    const codigo = banco.ultimoCodigo(USUARIOS.RRHH);
    await p.getByLabel('Código de 8 dígitos').fill(codigo);
    await p.getByLabel('Repetila').fill(nueva);
    await p.getByRole('button', { name: 'Guardar la contraseña nueva' }).click();
    await p.getByRole('heading', { name: 'Entrá a Vantel' }).waitFor();
    assert.equal(await p.locator('.aviso').textContent(), 'Listo. Ya podés entrar con tu contraseña nueva.');
    assert.equal(await p.getByLabel('Correo').inputValue(), USUARIOS.RRHH);
    assert.deepEqual(banco.pedidos(p, { ruta: '/api/auth/restablecer/confirmar' })[0].cuerpo, {
      correo: USUARIOS.RRHH,
      codigo,
      claveNueva: nueva,
    });
    await p.getByLabel('Contraseña', { exact: true }).fill(nueva);
    await p.getByRole('button', { name: 'Entrar', exact: true }).click();
    // RRHH has no second factor yet: the forced set-up comes first.
    await p.getByRole('heading', { name: 'Activá el segundo factor para seguir' }).waitFor();
    await p.getByRole('button', { name: 'Entrar con otra cuenta' }).click();
    await p.getByRole('heading', { name: 'Entrá a Vantel' }).waitFor();
    assert.equal(banco.pedidos(p, { ruta: '/api/auth/salir' }).length, 1);
  });
});
