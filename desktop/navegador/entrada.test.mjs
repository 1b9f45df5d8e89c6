// Sign-in in the browser: each role's first screen, a wrong password, the business choice and
// the change of business, the dead session.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { abrirBanco, CLAVE_DEMO, USUARIOS } from './banco.mjs';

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

describe('entrar con el formulario', () => {
  test('la pantalla de entrada se ve y pasa la revisión de accesibilidad', async () => {
    const p = await banco.nuevaPagina();
    await p.getByRole('heading', { name: 'Entrá a Vantel' }).waitFor();
    assert.equal(await p.getByLabel('Correo').evaluate((el) => el === document.activeElement), true);
    await banco.revisar(p, 'entrada');
    await p.getByRole('button', { name: 'Entrar', exact: true }).click();
    assert.deepEqual(await p.locator('.campo__error').allTextContents(), ['Escribí tu correo.', 'Escribí tu contraseña.']);
    assert.equal(banco.pedidos(p, { ruta: '/api/auth/entrar' }).length, 0);
    await banco.revisar(p, 'entrada-errores');
  });

  for (const [rol, inicial, secciones] of [
    ['DUENO', 'tablero', ['Flota', 'Personas', 'Políticas', 'Uso', 'Bitácora']],
    ['ADMIN', 'tablero', ['Flota', 'Personas', 'Políticas', 'Uso', 'Bitácora']],
    ['SOPORTE_DOLVAR', 'tablero', ['Flota', 'Personas', 'Políticas', 'Uso', 'Bitácora']],
    ['RRHH', 'tablero', ['Flota', 'Personas', 'Políticas', 'Uso']],
    ['SUPERVISOR', 'tablero', ['Flota', 'Personas', 'Uso']],
    ['AUDITOR', 'bitacora', []],
    ['EMPLEADO', 'mis-datos', []],
  ]) {
    test(`${rol} entra a ${inicial}`, async () => {
      const p = await banco.nuevaPagina();
      await llenarEntrada(p, USUARIOS[rol]);
      await p.locator(`.marco[data-areas="cargadas"] main[data-pantalla="${inicial}"]:not([aria-busy])`).waitFor();
      const nav = p.getByRole('navigation', { name: 'Secciones' });
      assert.deepEqual(secciones.length ? await nav.getByRole('button').allTextContents() : [], secciones);
      if (!secciones.length) assert.equal(await nav.count(), 0);
      const entrada = banco.pedidos(p, { ruta: '/api/auth/entrar' })[0];
      assert.deepEqual(entrada.cuerpo, { correo: USUARIOS[rol], clave: CLAVE_DEMO, tipo: 'web' });
      assert.equal(entrada.cabeceras['x-vantel'], '1');
      assert.match(await p.title(), / · Vantel$/);
      await p.getByText('Conectado con el servidor').waitFor();
      await banco.revisar(p, `programa-${rol.toLowerCase()}`);
      assert.deepEqual(banco.fallosDeLaPagina(p), []);
    });
  }

  test('una contraseña mala muestra el mensaje del servidor, borra la contraseña y deja el correo', async () => {
    const p = await banco.nuevaPagina();
    await llenarEntrada(p, '  Dueno@Vantel-Demo.test ', 'equivocada');
    const alerta = p.locator('.linea-error[role="alert"]');
    await alerta.waitFor();
    assert.ok((await alerta.textContent()).length > 0);
    assert.equal(await p.getByLabel('Contraseña').inputValue(), '');
    assert.equal(await p.getByLabel('Correo').inputValue(), 'Dueno@Vantel-Demo.test');
    assert.equal(banco.pedidos(p, { ruta: '/api/auth/entrar' })[0].cuerpo.correo, 'dueno@vantel-demo.test');
    // A wrong password is not a dead session: no notice, still the password step.
    assert.equal(await p.locator('.aviso').count(), 0, await p.locator('.tarjeta').innerHTML());
    // One error: the page emptied the password, so its own check waits for the next try.
    assert.deepEqual(await p.locator('.campo__error').allTextContents(), []);
    await banco.revisar(p, 'entrada-clave-mala');
    await p.getByRole('button', { name: 'Entrar', exact: true }).click();
    await p.locator('.campo__error').waitFor();
    assert.deepEqual(await p.locator('.campo__error').allTextContents(), ['Escribí tu contraseña.']);
    assert.equal(banco.pedidos(p, { ruta: '/api/auth/entrar' }).length, 1);
  });

  test('Olvidé mi contraseña y Registrar mi empresa abren sus pantallas, y se vuelve', async () => {
    const p = await banco.nuevaPagina();
    await p.getByLabel('Correo').fill(' ana@empresa.hn ');
    await p.getByRole('button', { name: 'Olvidé mi contraseña' }).click();
    await p.getByRole('heading', { name: 'Olvidé mi contraseña' }).waitFor();
    assert.equal(await p.getByLabel('Correo').inputValue(), 'ana@empresa.hn');
    await p.getByRole('button', { name: 'Volver a Entrar' }).click();
    await p.getByRole('button', { name: 'Registrar mi empresa' }).click();
    await p.getByRole('heading', { name: 'Registrar mi empresa' }).waitFor();
    await p.getByRole('button', { name: 'Entrar', exact: true }).click();
    await p.getByRole('heading', { name: 'Entrá a Vantel' }).waitFor();
  });
});

describe('varias empresas', () => {
  test('elige una al entrar y después cambia desde la barra', async () => {
    const p = await banco.nuevaPagina();
    await llenarEntrada(p, USUARIOS.DOS_EMPRESAS);
    await p.getByRole('heading', { name: '¿En qué empresa entrás?' }).waitFor();
    await banco.revisar(p, 'entrada-elegir-empresa');
    const opciones = p.locator('.lista-empresas__boton');
    assert.equal(await opciones.count(), 2);
    const nombres = await p.locator('.lista-empresas__nombre').allTextContents();
    await opciones.first().click();
    await p.locator('.marco[data-areas="cargadas"] main[data-pantalla]').waitFor();
    const primera = banco.pedidos(p, { ruta: '/api/auth/entrar' });
    assert.equal(primera.length, 2);
    assert.ok(primera[1].cuerpo.negocioId && primera[1].cuerpo.pase);
    assert.equal(await p.title(), `${nombres[0]} · Vantel`);

    const otra = nombres[1];
    await p.getByTitle(`${nombres[0]}: cambiar de empresa`).click();
    const lista = p.getByRole('menu', { name: 'Tus empresas' });
    await lista.waitFor();
    assert.equal(await lista.getByRole('menuitemradio', { checked: true }).textContent(), `✓${nombres[0]}`);
    assert.equal(await lista.getByRole('menuitemradio', { checked: true }).getAttribute('aria-disabled'), 'true');
    await banco.revisar(p, 'programa-menu-empresas');
    // The focus starts on the business that can be chosen; arrows go round; Enter chooses.
    await p.waitForFunction((t) => document.activeElement?.textContent === t, otra);
    await p.keyboard.press('ArrowDown');
    await p.keyboard.press('ArrowDown');
    await p.waitForFunction((t) => document.activeElement?.textContent === t, otra);
    await p.keyboard.press('Enter');
    await p.waitForFunction((t) => document.title === t, `${otra} · Vantel`);
    const cambio = banco.pedidos(p, { ruta: '/api/auth/cambiar-negocio' });
    assert.equal(cambio.length, 1);
    assert.ok(cambio[0].cuerpo.negocioId);
    // Escape closes the menu and gives the focus back to its button.
    const boton = p.getByTitle(`${otra}: cambiar de empresa`);
    await boton.click();
    await lista.waitFor();
    // The menu takes the focus just after it is drawn, and Escape is the menu's key: pressed
    // before that, it would reach the button instead.
    await p.waitForFunction(() => document.activeElement?.closest('[role="menu"]') != null);
    await p.keyboard.press('Escape');
    await lista.waitFor({ state: 'detached' });
    assert.equal(await p.getByRole('menu').count(), 0);
    await p.waitForFunction((el) => el === document.activeElement, await boton.elementHandle());
  });
});

describe('la sesión se cierra', () => {
  test('una sesión que muere vuelve a la entrada con el aviso y el correo', async () => {
    const p = await banco.nuevaPagina({ abrir: false });
    await p.clock.install();
    await banco.entrarComo('ADMIN', { pagina: p });
    // Another tab signs out the same session (the same cookie).
    await p.request.post('/api/auth/salir', { data: {}, headers: { 'X-Vantel': '1' } });
    await p.clock.fastForward(21_000);
    await p.getByRole('heading', { name: 'Entrá a Vantel' }).waitFor();
    assert.equal(
      await p.locator('.aviso').textContent(),
      'Tu sesión se cerró. Entrá de nuevo para seguir: los teléfonos siguen como estaban.',
    );
    assert.equal(await p.getByLabel('Correo').inputValue(), USUARIOS.ADMIN);
    assert.equal(await p.title(), 'Vantel');
    await banco.revisar(p, 'entrada-sesion-vencida');
  });
});

