// "Usuarios" in the browser: the list per role and its rules, creating a user who then signs in
// with the generated password, a role change to supervisor asking for groups, a password that
// cannot be taken over for an account of another business, deactivation, and support access.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { secreto } from '../../tests/apoyo/secretos.mjs';
import { abrirBanco, USUARIOS } from './banco.mjs';

let banco;
before(async () => {
  banco = await abrirBanco();
});
after(() => banco?.cerrar());

async function abrirUsuarios(rol) {
  const p = await banco.entrarComo(rol);
  await banco.abrir(p, 'ajustes');
  await p.getByRole('navigation', { name: 'Secciones de Ajustes' }).getByRole('button', { name: 'Usuarios', exact: true }).click();
  await p.locator('.lista-usuarios').waitFor();
  return p;
}
const fila = (p, correo) => p.locator(`[data-usuario="${correo}"]`);

describe('la lista', () => {
  test('el dueño se ve a sí mismo sin botones, y el admin ve al dueño sin poder tocarlo', async () => {
    const p = await abrirUsuarios('DUENO');
    assert.match(await p.locator('.fila-cabeza__cuenta').textContent(), /^\d+ personas activas$/);
    const yo = fila(p, USUARIOS.DUENO);
    assert.equal(await yo.locator('.marca-chica', { hasText: 'vos' }).count(), 1);
    assert.equal(await yo.locator('.fila-usuario__motivo').textContent(), 'Sos vos. Tu clave se cambia en Mi cuenta.');
    assert.equal(await yo.getByRole('button').count(), 0);
    // The first row is an active DUENO (active first, then role order).
    assert.equal(await p.locator('.fila-usuario').first().getAttribute('data-usuario'), USUARIOS.DUENO);
    assert.equal(await fila(p, USUARIOS.SOPORTE_DOLVAR).locator('.fila-usuario__motivo').textContent(), 'El soporte de Dolvar entra solo con el acceso temporal que da la empresa.');
    await p.getByText('Qué puede hacer cada rol').click();
    await p.getByText('Solo «Mis datos»: lo que se registra de su teléfono, quién lo consultó y sus permisos.').waitFor();
    await banco.revisar(p, 'ajustes-usuarios');
    await p.context().close();

    const a = await abrirUsuarios('ADMIN');
    const dueno = fila(a, USUARIOS.DUENO);
    assert.equal(await dueno.locator('.fila-usuario__motivo').textContent(), 'Solo el administrador titular cambia a otro administrador.');
    assert.equal(await dueno.getByRole('button').count(), 0);
    assert.equal(await dueno.getByRole('combobox').count(), 0);
    // The server holds the same rule.
    const lista = await (await a.request.get('/api/usuarios', { headers: { 'X-Vantel': '1' } })).json();
    const id = lista.items.find((u) => u.correo === USUARIOS.DUENO).id;
    const r = await a.request.patch(`/api/usuarios/${id}`, { data: { clave: secreto('clave', 'tomada-123') }, headers: { 'X-Vantel': '1' } });
    assert.equal(r.status(), 403);
    await a.context().close();
  });
});

describe('la lista que no llega', () => {
  test('dice que no se pudo traer y la vuelve a pedir', async () => {
    const p = await banco.entrarComo('ADMIN');
    await banco.abrir(p, 'ajustes');
    await p.route('**/api/usuarios', (r) => r.fulfill({ status: 503, contentType: 'application/json', body: '{}' }));
    await p.getByRole('navigation', { name: 'Secciones de Ajustes' }).getByRole('button', { name: 'Usuarios', exact: true }).click();
    const alerta = p.getByRole('alert');
    await alerta.getByText('No se pudo traer la lista', { exact: true }).waitFor();
    await alerta.getByText('El servidor tuvo un problema. Volvé a intentar en un momento.').waitFor();
    await p.unroute('**/api/usuarios');
    await alerta.getByRole('button', { name: 'Reintentar' }).click();
    await p.locator('.lista-usuarios').waitFor();
    assert.equal(await p.getByRole('alert').count(), 0);
    await p.context().close();
  });
});

describe('agregar una persona', () => {
  test('la clave generada sirve para entrar, y el rol sin segundo factor lo avisa', async () => {
    const p = await abrirUsuarios('DUENO');
    await p.getByRole('button', { name: 'Agregar una persona' }).click();
    const d = p.getByRole('dialog');
    await d.getByText('Va a entrar con su correo y la clave de abajo.').waitFor();
    assert.equal(await d.getByLabel('Rol').inputValue(), 'SUPERVISOR');
    await banco.revisar(p, 'ajustes-usuarios-agregar');
    await d.getByRole('button', { name: 'Agregar', exact: true }).click();
    assert.equal(await d.getByText('Escribí el nombre.').count(), 1);
    assert.equal(await d.getByText('Escribí un correo completo.').count(), 1);
    const clave = secreto('clave', await d.getByLabel('Clave inicial').inputValue());
    assert.match(clave, /^[abcdefghjkmnpqrstuvwxyz23456789]{10}$/);
    await d.getByRole('button', { name: 'Otra' }).click();
    assert.notEqual(await d.getByLabel('Clave inicial').inputValue(), clave);
    await d.getByLabel('Rol').selectOption('AUDITOR');
    await d.getByLabel('Nombre').fill('  Marta Ruiz ');
    await d.getByLabel('Correo').fill(' Marta.Ruiz@Vantel-Demo.test ');
    const usada = secreto('clave', await d.getByLabel('Clave inicial').inputValue());
    await d.getByRole('button', { name: 'Agregar', exact: true }).click();
    const listo = p.getByRole('dialog', { name: 'Listo, ya puede entrar' });
    await listo.waitFor();
    assert.equal(await listo.locator('[data-clave-inicial]').textContent(), usada);
    await listo.getByText('La primera vez que entre le vamos a pedir que active el segundo factor con su celular: que lo tenga a mano.').waitFor();
    await banco.revisar(p, 'ajustes-usuarios-creado');
    const [post] = banco.pedidos(p, { metodo: 'POST', ruta: '/api/usuarios' });
    assert.equal(post.cuerpo.correo, 'marta.ruiz@vantel-demo.test');
    assert.equal(post.cuerpo.nombre, 'Marta Ruiz');
    assert.ok(post.cuerpo.idempotencia);
    await listo.getByRole('button', { name: 'Entendido' }).click();
    await fila(p, 'marta.ruiz@vantel-demo.test').getByText('Todavía no entró').waitFor();

    const nueva = await banco.entrarComo('marta.ruiz@vantel-demo.test', { clave: usada });
    assert.equal(await nueva.locator('main[data-pantalla]').getAttribute('data-pantalla'), 'bitacora');

    // Deactivating closes that session.
    await fila(p, 'marta.ruiz@vantel-demo.test').getByRole('button', { name: 'Desactivar' }).click();
    const desactivar = p.getByRole('alertdialog', { name: '¿Desactivar a Marta Ruiz?' });
    await banco.revisar(p, 'ajustes-usuarios-desactivar');
    await desactivar.getByRole('button', { name: 'Desactivar' }).click();
    await p.getByText('Marta Ruiz ya no puede entrar. Se cerraron sus sesiones abiertas.').waitFor();
    assert.equal((await nueva.request.get('/api/auth/yo', { headers: { 'X-Vantel': '1' } })).status(), 401);
    await fila(p, 'marta.ruiz@vantel-demo.test').getByText('Desactivado').waitFor();
    await nueva.context().close();
    await p.context().close();
  });

  test('un correo que ya tiene cuenta se suma con su contraseña de siempre', async () => {
    const p = await abrirUsuarios('DUENO');
    await p.getByRole('button', { name: 'Agregar una persona' }).click();
    const d = p.getByRole('dialog');
    await d.getByLabel('Rol').selectOption('RRHH');
    await d.getByLabel('Nombre').fill('Quetzal');
    await d.getByLabel('Correo').fill(USUARIOS.DOS_PASOS);
    await d.getByRole('button', { name: 'Agregar', exact: true }).click();
    const listo = p.getByRole('dialog', { name: 'Listo, ya puede entrar' });
    await listo.getByText('ya tenía cuenta en Vantel, así que entra con su contraseña de siempre', { exact: false }).waitFor();
    assert.equal(await listo.locator('[data-clave-inicial]').count(), 0);
    assert.ok(banco.correos(USUARIOS.DOS_PASOS).length > 0);
    await p.context().close();
  });
});

describe('agregar un empleado para «Mis datos»', () => {
  test('se elige a la persona de la nómina, y entra directo a sus datos', async () => {
    const p = await abrirUsuarios('DUENO');
    const leer = async (ruta) => (await (await p.request.get(ruta, { headers: { 'X-Vantel': '1' } })).json()).items;
    const activos = await leer('/api/empleados?estado=activos&limite=100');
    // The demo employee's person already has a user.
    const conUsuario = (await leer('/api/usuarios')).find((u) => u.rol === 'EMPLEADO' && u.empleado).empleado;
    // Someone without a user whose name no one else's contains.
    const elegida = activos.find((e) => !e.tieneUsuario && activos.filter((x) => x.nombre.includes(e.nombre)).length === 1);
    assert.ok(elegida, activos.map((e) => e.nombre).join(', '));

    await p.getByRole('button', { name: 'Agregar una persona' }).click();
    const d = p.getByRole('dialog');
    await d.getByLabel('Rol').selectOption('EMPLEADO');
    await d.getByText('Solo «Mis datos»: lo que se registra de su teléfono, quién lo consultó y sus permisos.').waitFor();
    await d.getByText('Escribí un nombre para buscar en la nómina.').waitFor();
    const buscar = d.getByLabel('Persona de la nómina');
    assert.equal(await buscar.getAttribute('placeholder'), 'Buscar por nombre o documento');
    await d.getByText('Solo aparecen quienes todavía no tienen usuario.').waitFor();
    await d.getByRole('button', { name: 'Agregar', exact: true }).click();
    await d.getByText('Elegí de quién son los datos que va a ver.').waitFor();
    assert.equal(banco.pedidos(p, { metodo: 'POST', ruta: '/api/usuarios' }).length, 0);

    // Who already has a user is not offered; nobody matches a name that is not on the payroll.
    await buscar.fill(conUsuario.nombre);
    await d.getByText('Nadie de la nómina coincide con esa búsqueda.').waitFor();
    await buscar.fill('Zzyzx Inexistente');
    await d.getByText('Nadie de la nómina coincide con esa búsqueda.').waitFor();
    await buscar.fill(elegida.nombre);
    await d.locator('.resultados-busqueda').getByRole('button', { name: elegida.nombre, exact: true }).click();
    const busqueda = banco.pedidos(p, { metodo: 'GET', ruta: /^\/api\/empleados\?/ }).at(-1);
    assert.deepEqual(Object.fromEntries(new URL(busqueda.ruta, banco.url).searchParams), { q: elegida.nombre, estado: 'activos', limite: '8' });
    await d.getByText('Va a ver solo lo que se registra de esta persona, en «Mis datos».').waitFor();
    assert.equal(await d.getByLabel('Nombre').inputValue(), elegida.nombre);
    await banco.revisar(p, 'ajustes-usuarios-agregar-empleado');
    // "Cambiar" goes back to the search, and choosing again keeps a name already typed.
    await d.getByRole('button', { name: 'Cambiar' }).click();
    await d.getByLabel('Nombre').fill('Rosa de Ventas');
    await d.getByLabel('Persona de la nómina').fill(elegida.nombre);
    await d.locator('.resultados-busqueda').getByRole('button', { name: elegida.nombre, exact: true }).click();
    assert.equal(await d.getByLabel('Nombre').inputValue(), 'Rosa de Ventas');
    const correo = 'mis.datos@vantel-demo.test';
    await d.getByLabel('Correo').fill(correo);
    const clave = await d.getByLabel('Clave inicial').inputValue();
    await d.getByRole('button', { name: 'Agregar', exact: true }).click();

    const listo = p.getByRole('dialog', { name: 'Listo, ya puede entrar' });
    await listo.getByText('Pasale estos datos en persona o por un mensaje privado. Puede cambiar la clave desde Mi cuenta.').waitFor();
    assert.equal(await listo.locator('[data-clave-inicial]').textContent(), clave);
    // An employee's user never has to set up a second factor.
    assert.equal(await listo.getByText('La primera vez que entre le vamos a pedir que active el segundo factor', { exact: false }).count(), 0);
    const [post] = banco.pedidos(p, { metodo: 'POST', ruta: '/api/usuarios' });
    assert.equal(post.cuerpo.rol, 'EMPLEADO');
    assert.equal(post.cuerpo.empleadoId, elegida.id);
    assert.equal(post.cuerpo.grupos, undefined);
    await listo.getByRole('button', { name: 'Entendido' }).click();
    const nueva = fila(p, correo);
    await nueva.getByText(`Mis datos de ${elegida.nombre}`).waitFor();
    assert.equal(await nueva.getByText('Segundo factor', { exact: false }).count(), 0);

    const empleado = await banco.entrarComo(correo, { clave });
    assert.equal(await empleado.locator('main[data-pantalla]').getAttribute('data-pantalla'), 'mis-datos');
    await empleado.context().close();
    // The same person cannot get a second user.
    const otra = await p.request.post('/api/usuarios', {
      data: { nombre: 'Otra', correo: 'otra.mas@vantel-demo.test', rol: 'EMPLEADO', clave: 'clave-larga-1', empleadoId: elegida.id },
      headers: { 'X-Vantel': '1' },
    });
    assert.equal(otra.status(), 409);
    await p.context().close();
  });
});

describe('cambios a un usuario', () => {
  test('pasar a supervisor pide los grupos al momento', async () => {
    const p = await abrirUsuarios('DUENO');
    const rrhh = fila(p, USUARIOS.RRHH);
    await rrhh.getByRole('combobox').selectOption('SUPERVISOR');
    const d = p.getByRole('dialog');
    await d.getByText('Ahora es supervisor. Elegí sus grupos: hasta entonces no ve nada.').waitFor();
    await banco.revisar(p, 'ajustes-usuarios-alcance');
    await d.getByRole('button', { name: 'Después' }).click();
    await rrhh.getByText('Sin grupos: no ve nada').waitFor();
    await rrhh.getByRole('button', { name: 'Grupos y ubicación' }).click();
    const d2 = p.getByRole('dialog');
    await d2.locator('.casilla input').first().check();
    await d2.getByLabel('Puede pedir la ubicación de los equipos de sus grupos').check();
    await d2.getByRole('button', { name: 'Guardar' }).click();
    await p.getByText(/, y puede pedir la ubicación de sus equipos\.$/).waitFor();
    await p.context().close();
  });

  test('la clave de alguien que también trabaja en otra empresa no se cambia desde acá', async () => {
    const p = await abrirUsuarios('DUENO');
    await fila(p, USUARIOS.DOS_EMPRESAS).getByRole('button', { name: 'Cambiar la clave' }).first().click();
    const d = p.getByRole('dialog');
    const clave = secreto('clave', await d.getByLabel('Clave nueva').inputValue());
    assert.match(clave, /^[abcdefghjkmnpqrstuvwxyz23456789]{10}$/);
    await banco.revisar(p, 'ajustes-usuarios-clave');
    await d.getByRole('button', { name: 'Cambiar la clave' }).click();
    await d.getByRole('alert').getByText('también usa Vantel en otra empresa', { exact: false }).waitFor();
    await p.context().close();
  });
});

describe('soporte de Dolvar', () => {
  test('quitar y volver a dar el acceso, con sus límites', async () => {
    const p = await abrirUsuarios('DUENO');
    const bloque = p.locator('[data-bloque="soporte"]');
    await bloque.getByRole('button', { name: 'Quitar el acceso ahora' }).click();
    await bloque.getByRole('button', { name: 'Dar acceso por 24 horas' }).waitFor();
    assert.equal(await p.locator('[data-banda="soporte"]').count(), 0);
    await bloque.getByRole('button', { name: 'Dar acceso por 24 horas' }).click();
    await bloque.getByText('Escribí para qué necesitás la ayuda: queda en la bitácora.').waitFor();
    await bloque.getByLabel('Por cuánto tiempo').selectOption('4');
    await bloque.getByLabel('Para qué').fill('Un equipo no recibe la política.');
    await bloque.getByRole('button', { name: 'Dar acceso por 4 horas' }).click();
    await bloque.getByText(/^Tiene acceso hasta el /).waitFor();
    await banco.revisar(p, 'ajustes-usuarios-soporte');
    for (const horas of [0, 73]) {
      const r = await p.request.post('/api/negocio/soporte', { data: { horas, motivo: 'x' }, headers: { 'X-Vantel': '1' } });
      assert.equal(r.status(), 400);
      assert.equal((await r.json()).mensaje, 'El acceso dura entre 1 y 72 horas.');
    }
    await p.context().close();
  });
});
