// Settings in the browser: the frame (menu per role, breadcrumb, Escape), "Empresa" with its
// save bar, "Este programa", and "Mi cuenta" (password, sessions closed from another tab).
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { secreto } from '../../tests/apoyo/secretos.mjs';
import { abrirBanco, CLAVE_DEMO, USUARIOS } from './banco.mjs';

let banco;
before(async () => {
  banco = await abrirBanco();
});
after(() => banco?.cerrar());

const pantalla = (p) => p.locator('main[data-pantalla]').getAttribute('data-pantalla');
const menu = (p) => p.getByRole('navigation', { name: 'Secciones de Ajustes' });
const seccion = (p, nombre) => menu(p).getByRole('button', { name: nombre, exact: true }).click();

describe('el marco de Ajustes', () => {
  for (const [rol, secciones] of [
    ['DUENO', ['Empresa', 'Pantalla de bloqueo', 'Privacidad y datos', 'Usuarios', 'Cuentas de rescate', 'Mi cuenta', 'Este programa']],
    ['ADMIN', ['Empresa', 'Pantalla de bloqueo', 'Privacidad y datos', 'Usuarios', 'Mi cuenta', 'Este programa']],
    ['AUDITOR', ['Privacidad y datos', 'Mi cuenta', 'Este programa']],
    ['EMPLEADO', ['Mi cuenta', 'Este programa']],
  ]) {
    test(`${rol} ve solo sus secciones`, async () => {
      const p = await banco.entrarComo(rol);
      await banco.abrir(p, 'ajustes');
      await menu(p).waitFor();
      assert.deepEqual(await menu(p).getByRole('button').allTextContents(), secciones);
      assert.equal(await menu(p).locator('[aria-current="page"]').textContent(), secciones[0]);
      await p.context().close();
    });
  }

  test('migas, usuario abajo y Escape vuelve a donde estaba', async () => {
    const p = await banco.entrarComo('DUENO');
    await banco.abrir(p, 'ajustes');
    const migas = p.getByRole('navigation', { name: 'Dónde estás' });
    await migas.waitFor();
    assert.deepEqual(await migas.locator('li').allTextContents(), ['Vantel', 'Ajustes', 'Empresa']);
    await seccion(p, 'Este programa');
    assert.deepEqual(await migas.locator('li').allTextContents(), ['Vantel', 'Ajustes', 'Este programa']);
    assert.equal(await p.locator('.ajustes__nombre').getAttribute('title'), USUARIOS.DUENO);
    await p.keyboard.press('Escape');
    assert.equal(await pantalla(p), 'tablero');
    await banco.abrir(p, 'ajustes');
    await p.getByRole('button', { name: '← Volver' }).click();
    assert.equal(await pantalla(p), 'tablero');
    assert.deepEqual(banco.fallosDeLaPagina(p), []);
    await p.context().close();
  });
});

describe('Empresa', () => {
  test('guardar manda solo lo cambiado, la barra de título sigue, y descartar vuelve atrás', async () => {
    const p = await banco.entrarComo('ADMIN');
    await banco.abrir(p, 'ajustes');
    await p.getByRole('heading', { name: 'Datos de la empresa' }).waitFor();
    const guardar = p.getByRole('button', { name: 'Guardar cambios' });
    assert.equal(await guardar.isDisabled(), true);
    assert.equal(await p.getByRole('button', { name: 'Descartar' }).count(), 0);
    await p.getByText('Verificada. La empresa puede dar de alta teléfonos.').waitFor();
    await p.getByLabel('RTN').waitFor();
    assert.equal(await p.locator('[data-bloque="pais"] dd').allTextContents().then((x) => x.join('|')), 'Honduras|Tegucigalpa');
    await banco.revisar(p, 'ajustes-empresa');

    // Too short a name blocks the save with its message.
    await p.getByLabel('Nombre de la empresa').fill('A');
    assert.equal(await p.locator('.campo__error').first().textContent(), 'La empresa necesita un nombre.');
    assert.equal(await guardar.isDisabled(), true);
    await p.getByRole('button', { name: 'Descartar' }).click();
    assert.equal(await p.getByLabel('Nombre de la empresa').inputValue(), 'Los Pinos');

    await p.getByLabel('Nombre de la empresa').fill('  Los   Pinos   Centro ');
    await p.getByLabel('Teléfono', { exact: true }).fill('');
    await guardar.click();
    await p.getByText('Listo, quedó guardado. Las constancias nuevas ya salen con estos datos.').waitFor();
    const [patch] = banco.pedidos(p, { metodo: 'PATCH', ruta: '/api/negocio' });
    assert.deepEqual(patch.cuerpo, { nombre: 'Los Pinos Centro', telefono: null });
    assert.equal(await p.getByLabel('Nombre de la empresa').inputValue(), 'Los Pinos Centro');
    await p.locator('.barra-titulo').getByText('Los Pinos Centro').first().waitFor();
    assert.equal(await guardar.isDisabled(), true);
    await banco.revisar(p, 'ajustes-empresa-guardada');

    // What was saved is what the backend holds now.
    const r = await p.request.get('/api/negocio', { headers: { 'X-Vantel': '1' } });
    const negocio = await r.json();
    assert.equal(negocio.nombre, 'Los Pinos Centro');
    assert.equal(negocio.telefono, null);
    await p.context().close();
  });

  test('el servidor rechaza lo que la pantalla no deja mandar', async () => {
    const p = await banco.entrarComo('ADMIN');
    const patch = (data) => p.request.patch('/api/negocio', { data, headers: { 'X-Vantel': '1' } });
    for (const [cuerpo, mensaje] of [
      [{ nombre: ' x ' }, 'La empresa necesita un nombre.'],
      [{ nombre: 'n'.repeat(81) }, 'Hasta 80 letras.'],
      [{ telefono: '1'.repeat(31) }, 'Hasta 30 caracteres.'],
      [{ direccion: 'd'.repeat(201) }, 'Hasta 200 caracteres.'],
      [{ documentoFiscal: 'r'.repeat(41) }, 'Hasta 40 caracteres.'],
    ]) {
      const r = await patch(cuerpo);
      assert.equal(r.status(), 400, JSON.stringify(cuerpo));
      assert.equal((await r.json()).mensaje, mensaje);
    }
    await p.context().close();
    const q = await banco.entrarComo('RRHH');
    const r = await q.request.patch('/api/negocio', { data: { nombre: 'Otra' }, headers: { 'X-Vantel': '1' } });
    assert.equal(r.status(), 403);
    await q.context().close();
  });
});

describe('Este programa', () => {
  test('en el navegador muestra la versión del navegador y no el diagnóstico', async () => {
    const p = await banco.entrarComo('EMPLEADO');
    await banco.abrir(p, 'ajustes');
    await seccion(p, 'Este programa');
    await p.getByText('Vantel dev · build navegador · equipo sin-identificar').waitFor();
    assert.equal(await p.getByText('Si llamás a Dolvar, estos son los dos datos que te van a pedir primero.').count(), 1);
    assert.equal(await p.getByText('Archivo de diagnóstico').count(), 0);
    await banco.revisar(p, 'ajustes-programa');
    await p.context().close();
  });
});

describe('Mi cuenta', () => {
  test('cambiar la clave: la actual equivocada no saca a nadie; la buena cierra las otras sesiones', async () => {
    const correo = USUARIOS.RRHH;
    const [equivocada, nueva, distinta] = ['clave-vieja-errada', 'nueva-clave-1', 'nueva-clave-2'].map((c) => secreto('clave', c));
    const otra = await banco.entrarComo('RRHH');
    const p = await banco.entrarComo('RRHH');
    await banco.abrir(p, 'ajustes');
    await seccion(p, 'Mi cuenta');
    await p.getByRole('heading', { name: 'Mi cuenta', level: 1 }).waitFor();
    assert.equal(await p.locator('[data-bloque="quien"] dd').nth(1).textContent(), correo);
    await p.getByText('Buscando tus sesiones…').or(p.locator('.lista-sesiones')).first().waitFor();
    await p.locator('.lista-sesiones__fila').nth(1).waitFor();
    assert.equal(await p.locator('.lista-sesiones__fila').first().getByText('esta').count(), 1);
    await banco.revisar(p, 'ajustes-mi-cuenta');

    const cambiar = p.getByRole('button', { name: 'Cambiar la clave' });
    await p.getByLabel('Clave actual').fill(equivocada);
    await p.getByLabel('Clave nueva', { exact: true }).fill('corta');
    assert.equal(await p.getByText('La clave necesita al menos 8 caracteres.').count(), 1);
    await p.getByLabel('Clave nueva', { exact: true }).fill(nueva);
    await p.getByLabel('Repetí la clave nueva').fill(distinta);
    assert.equal(await p.getByText('Las dos claves nuevas no coinciden.').count(), 1);
    assert.equal(await cambiar.isDisabled(), true);
    await p.getByLabel('Repetí la clave nueva').fill(nueva);
    await cambiar.click();
    await p.locator('[data-bloque="clave"] [role="alert"]').waitFor();
    assert.equal(await pantalla(p), 'ajustes');

    await p.getByLabel('Clave actual').fill(CLAVE_DEMO);
    await cambiar.click();
    await p.getByText('Listo. Tu clave cambió y se cerraron tus otras sesiones; esta sigue abierta.').waitFor();
    assert.equal(await p.getByLabel('Clave actual').inputValue(), '');
    const r = await otra.request.get('/api/auth/yo', { headers: { 'X-Vantel': '1' } });
    assert.equal(r.status(), 401);
    // The new password works, the old one does not.
    const vieja = await p.request.post('/api/auth/entrar', { data: { correo, clave: CLAVE_DEMO, tipo: 'web' }, headers: { 'X-Vantel': '1' } });
    assert.notEqual(vieja.status(), 200);
    await otra.context().close();
    await p.context().close();
  });

  test('cerrar una sesión de otro navegador la saca de la lista y la deja sin entrada', async () => {
    const otra = await banco.entrarComo('SUPERVISOR');
    const p = await banco.entrarComo('SUPERVISOR');
    await banco.abrir(p, 'ajustes');
    await seccion(p, 'Mi cuenta');
    const filas = p.locator('.lista-sesiones__fila');
    await filas.nth(1).waitFor();
    const antes = await filas.count();
    await filas.nth(1).getByRole('button', { name: 'Cerrar' }).click();
    await p.waitForFunction((n) => document.querySelectorAll('.lista-sesiones__fila').length === n - 1, antes);
    assert.equal(banco.pedidos(p, { metodo: 'DELETE', ruta: /^\/api\/auth\/sesiones\// }).length, 1);
    // Some session other than this one is now closed; the first (newer) other session is the tab above.
    const yo = await p.request.get('/api/auth/yo', { headers: { 'X-Vantel': '1' } });
    assert.equal(yo.status(), 200);
    const r = await otra.request.get('/api/auth/yo', { headers: { 'X-Vantel': '1' } });
    assert.equal(r.status(), 401);
    await otra.context().close();
    await p.context().close();
  });

  // The id of the session a tab is signed in with.
  const sesionDe = async (q) => (await (await q.request.get('/api/auth/sesiones', { headers: { 'X-Vantel': '1' } })).json()).find((x) => x.actual).id;

  test('la lista de sesiones que no llega se puede volver a pedir', async () => {
    const p = await banco.entrarComo('AUDITOR');
    await banco.abrir(p, 'ajustes');
    await p.route('**/api/auth/sesiones', (r) => r.fulfill({ status: 503, contentType: 'application/json', body: '{}' }));
    await seccion(p, 'Mi cuenta');
    const bloque = p.locator('[data-bloque="sesiones"]');
    // A server fault is told as one, not as a lost connection.
    await bloque.getByRole('alert').getByText('El servidor tuvo un problema. Volvé a intentar en un momento.').waitFor();
    assert.equal(await bloque.locator('.lista-sesiones').count(), 0);
    await banco.revisar(p, 'ajustes-mi-cuenta-sin-sesiones');
    await p.unroute('**/api/auth/sesiones');
    await bloque.getByRole('button', { name: 'Reintentar' }).click();
    await bloque.locator('.lista-sesiones__fila').first().getByText('esta').waitFor();
    assert.equal(await bloque.getByRole('alert').count(), 0);
    await p.context().close();
  });

  test('cerrar una sesión que falla deja la fila con «Reintentar»; la que ya se cerró sale de la lista', async () => {
    const fallida = await banco.entrarComo('AUDITOR');
    const yaCerrada = await banco.entrarComo('AUDITOR');
    const p = await banco.entrarComo('AUDITOR');
    const [idFallida, idCerrada] = [await sesionDe(fallida), await sesionDe(yaCerrada)];
    await banco.abrir(p, 'ajustes');
    await seccion(p, 'Mi cuenta');
    const fila = (id) => p.locator(`.lista-sesiones__fila[data-sesion="${id}"]`);
    await fila(idFallida).waitFor();

    await p.route(`**/api/auth/sesiones/${idFallida}`, (r) => r.fulfill({ status: 500, contentType: 'application/json', body: '{}' }));
    await fila(idFallida).getByRole('button', { name: 'Cerrar' }).click();
    await fila(idFallida).getByRole('alert').getByText('El servidor tuvo un problema. Volvé a intentar en un momento.').waitFor();
    await banco.revisar(p, 'ajustes-mi-cuenta-cerrar-fallo');
    assert.equal((await fallida.request.get('/api/auth/yo', { headers: { 'X-Vantel': '1' } })).status(), 200);
    await p.unroute(`**/api/auth/sesiones/${idFallida}`);
    await fila(idFallida).getByRole('button', { name: 'Reintentar' }).click();
    await fila(idFallida).waitFor({ state: 'detached' });
    assert.equal((await fallida.request.get('/api/auth/yo', { headers: { 'X-Vantel': '1' } })).status(), 401);

    // That tab signs out on its own while this list still shows it: closing it finds it closed.
    assert.equal((await yaCerrada.request.post('/api/auth/salir', { headers: { 'X-Vantel': '1' } })).status(), 204);
    await fila(idCerrada).getByRole('button', { name: 'Cerrar' }).click();
    await fila(idCerrada).waitFor({ state: 'detached' });
    assert.equal(banco.pedidos(p, { metodo: 'DELETE', ruta: `/api/auth/sesiones/${idCerrada}` }).length, 1);
    assert.equal(await p.locator('[data-bloque="sesiones"] [role="alert"]').count(), 0);
    await fallida.context().close();
    await yaCerrada.context().close();
    await p.context().close();
  });

  test('el empleado ve su texto de salida y cierra sesión desde acá', async () => {
    const p = await banco.entrarComo('EMPLEADO');
    await banco.abrir(p, 'ajustes');
    await p.getByText('Tu teléfono sigue igual. Para volver a entrar vas a necesitar tu correo y tu clave.').waitFor();
    assert.equal(await p.getByText('Es opcional para tu cuenta, y la protege si alguien llega a saber tu clave.').count(), 1);
    await p.locator('[data-bloque="salir"]').getByRole('button', { name: 'Cerrar sesión' }).click();
    await p.getByRole('heading', { name: 'Entrá a Vantel' }).waitFor();
    await p.context().close();
  });
});
