// The real program against the stand-in backend: signing in through the window, the choice and
// change of business, the session the core keeps (never its token in the page), and a session
// the backend ends while the window is open.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { secreto } from '../apoyo/secretos.mjs';
import { ventanaDePrueba } from './cable.mjs';

describe('la sesión en la ventana del programa', () => {
  // The window opens on the sign-in screen: signing in is what these tests do.
  const b = ventanaDePrueba('ventana-sesion', { entrarComo: null, vigilante: false });

  test('entra con el formulario, elige la empresa y la ventana lleva su nombre', async () => {
    const { s } = b;
    assert.equal(await s.esperarTexto('h1'), 'Entrá a Vantel');
    await s.escribir('input[type="email"]', 'dos-empresas@vantel-demo.test');
    await s.escribir('input[type="password"]', 'vantel-demo');
    await s.clic('button[type="submit"]');
    const titulo = await s.esperar(() =>
      s.ejecutar(`const h = document.querySelector('h1')?.textContent; const e = document.querySelector('.linea-error')?.textContent;
        return h !== 'Entrá a Vantel' ? h : e ? 'error: ' + e : null;`),
    );
    assert.equal(titulo, '¿En qué empresa entrás?');
    const nombres = await s.ejecutar('return [...document.querySelectorAll(".lista-empresas__nombre")].map((e) => e.textContent)');
    await s.clic('.lista-empresas__boton');
    await s.esperar(() => s.ejecutar('return !!document.querySelector("main[data-pantalla=tablero]")'));
    await s.esperar(async () => (await s.orden('GET', '/title')) === `${nombres[0]} · Vantel`);
    // The core keeps the session; the page never sees its token.
    const guardada = b.configuracion();
    assert.equal(typeof guardada.sesion?.token, 'string');
    const actual = await s.invocar('sesion_actual', {});
    assert.equal(actual.resultado.estado, 'activa');
    assert.equal(JSON.stringify(actual.resultado).includes(guardada.sesion.token), false);
    // The window's buttons are on the program's bar too.
    for (const titulo of ['Minimizar', 'Maximizar', 'Cerrar']) {
      assert.equal(await s.ejecutar(`return !!document.querySelector('.barra-titulo button[title="${titulo}"]')`), true, titulo);
    }
  });

  test('el menú de empresas toma Escape solo con el foco en él o en su botón', async () => {
    const { s } = b;
    // Real key presses, as the operator's keyboard sends them to the window.
    const tecla = (valor) => s.orden('POST', '/actions', { actions: [{ type: 'key', id: 'teclado', actions: [{ type: 'keyDown', value: valor }, { type: 'keyUp', value: valor }] }] });
    const ESCAPE = '\uE00C';
    const abierto = () => s.ejecutar('return !!document.querySelector("[role=menu]")');
    const abrir = async () => {
      await s.clic('.barra-titulo__empresa--menu');
      await s.esperar(() => s.ejecutar('return document.activeElement?.closest("[role=menu]") != null'));
    };
    await abrir();
    await tecla(ESCAPE);
    await s.esperar(async () => !(await abierto()));
    assert.equal(await s.ejecutar('return document.activeElement === document.querySelector(".barra-titulo__empresa--menu")'), true);
    // Open, with the focus back on its button: Escape there closes it too.
    await abrir();
    await s.ejecutar('document.querySelector(".barra-titulo__empresa--menu").focus()');
    await tecla(ESCAPE);
    await s.esperar(async () => !(await abierto()));
    // Open, with the focus nowhere in particular: the key is not the menu's and it stays.
    await abrir();
    await s.ejecutar('document.activeElement.blur()');
    await tecla(ESCAPE);
    assert.equal(await abierto(), true);
    // A press on another control closes it.
    await s.clic('main input');
    await s.esperar(async () => !(await abierto()));
    assert.equal(await s.ejecutar('return document.querySelector(".barra-titulo__empresa--menu").getAttribute("aria-expanded")'), 'false');
  });

  test('cambia de empresa desde la barra; la sesión guardada es la nueva', async () => {
    const { s } = b;
    const antes = b.configuracion().sesion;
    await s.clic('.barra-titulo__empresa--menu');
    await s.esperar(() => s.ejecutar('return !!document.querySelector("[role=menu]")'));
    await s.captura('menu-empresas');
    const otra = await s.ejecutar('return document.querySelector("[role=menuitemradio][aria-checked=false]").textContent');
    await s.clic('[role=menuitemradio][aria-checked=false]');
    await s.esperar(async () => (await s.orden('GET', '/title')) === `${otra} · Vantel`);
    const despues = b.configuracion().sesion;
    assert.notEqual(despues.negocioId, antes.negocioId);
    assert.notEqual(despues.token, antes.token);
  });

  test('una sesión que el servidor cierra vuelve a la entrada con el aviso y el correo', async () => {
    const { s } = b;
    const token = secreto('token-de-sesion', b.configuracion().sesion.token);
    const r = await fetch(`${b.servidor.url}/api/auth/salir`, { method: 'POST', headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' }, body: '{}' });
    assert.ok(r.ok);
    // The next relayed call finds the session dead; the core tells the page.
    await s.invocar('peticion_api', { ruta: '/api/devices' });
    assert.equal(await s.esperarTexto('.aviso'), 'Tu sesión se cerró. Entrá de nuevo para seguir: los teléfonos siguen como estaban.');
    assert.equal(await s.ejecutar('return document.querySelector("h1").textContent'), 'Entrá a Vantel');
    assert.equal(await s.ejecutar('return document.querySelector("input[type=email]").value'), 'dos-empresas@vantel-demo.test');
    await s.esperar(async () => (await s.orden('GET', '/title')) === 'Vantel');
    assert.equal(b.configuracion().sesion ?? null, null);
  });
});
