// The menus as an operator meets them: open over everything, whole, inside the window at its
// smallest, and usable from the keyboard; the fleet's rows line up whatever buttons they show.
// Every capture here also goes through the layout checks at each window size (banco.captura).
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { abrirBanco } from './banco.mjs';
import { esperarHasta } from './flota-apoyo.mjs';

let banco;
before(async () => {
  banco = await abrirBanco();
});
after(() => banco?.cerrar());

// The open menu's items: each inside the window and the one drawn at its centre.
async function enteroYEncima(p) {
  return p.evaluate(() =>
    [...document.querySelectorAll('[role="menu"] [role^="menuitem"]')].map((el) => {
      const r = el.getBoundingClientRect();
      const arriba = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
      return {
        texto: el.textContent,
        dentro: r.left >= 0 && r.top >= 0 && r.right <= document.documentElement.clientWidth && r.bottom <= document.documentElement.clientHeight,
        encima: !!arriba && (arriba === el || el.contains(arriba)),
      };
    }),
  );
}

function todosAlAlcance(items, donde) {
  assert.ok(items.length > 0, `${donde}: el menú no tiene entradas`);
  const mal = items.filter((i) => !i.dentro || !i.encima).map((i) => `${i.texto}${i.dentro ? '' : ' (fuera de la ventana)'}${i.encima ? '' : ' (tapada)'}`);
  assert.deepEqual(mal, [], `${donde}: entradas fuera de alcance`);
}

test('los menús de la fila, del equipo y de la persona se abren enteros y encima de todo a 900×600', async () => {
  const p = await banco.entrarComo('DUENO');
  await p.setViewportSize({ width: 900, height: 600 });
  await p.locator('.tablero__resumen').filter({ hasNotText: 'Actualizando…' }).waitFor();
  // A row showing "Desbloquear" among rows showing "Bloquear": the capture's checks line up their columns.
  const filas = p.locator('.rejilla__lienzo .fila[data-equipo]');
  await filas.first().waitFor();
  const bloqueada = filas.filter({ has: p.getByRole('button', { name: 'Desbloquear', exact: true }) }).first();
  await bloqueada.waitFor();
  assert.ok((await filas.filter({ has: p.getByRole('button', { name: 'Bloquear', exact: true }) }).count()) > 0, 'a la vista no hay una fila con «Bloquear»');

  // The fleet row's "⋯": keyboard in, arrows, Escape gives the focus back.
  const boton = bloqueada.getByRole('button', { name: /^Más acciones para/ });
  await boton.click();
  const menu = p.getByRole('menu');
  await menu.waitFor();
  todosAlAlcance(await enteroYEncima(p), 'el menú de la fila');
  const primera = await p.evaluate(() => document.activeElement?.textContent);
  await p.keyboard.press('ArrowDown');
  assert.notEqual(await p.evaluate(() => document.activeElement?.textContent), primera);
  await banco.captura(p, 'flota-menu-abierto');
  await p.keyboard.press('Escape');
  await menu.waitFor({ state: 'detached' });
  assert.equal(await boton.evaluate((el) => el === document.activeElement), true);

  // The device page's "Más".
  await bloqueada.locator('.celda-equipo__nombre .enlace').click();
  await p.locator('main[data-pantalla="equipo"]:not([aria-busy])').waitFor();
  await p.getByRole('button', { name: /^Más acciones para/ }).click();
  await menu.waitFor();
  todosAlAlcance(await enteroYEncima(p), 'el menú «Más» del equipo');
  await banco.captura(p, 'equipo-menu-mas');
  await p.keyboard.press('Escape');
  await menu.waitFor({ state: 'detached' });
  // Escape closed the menu only: the device page is still there.
  assert.equal(await p.locator('main[data-pantalla]').getAttribute('data-pantalla'), 'equipo');

  // The person page's "Más", near the status bar.
  await banco.abrir(p, 'personas');
  await p.getByRole('searchbox', { name: 'Buscar una persona por nombre, documento o código' }).fill('Rosa Martínez');
  await p.getByRole('button', { name: 'Rosa Martínez', exact: true }).click();
  await p.getByRole('heading', { name: 'Rosa Martínez' }).waitFor();
  await p.getByRole('button', { name: 'Más', exact: true }).click();
  await menu.waitFor();
  await esperarHasta(async () => (await enteroYEncima(p)).length > 0, { que: 'el menú de la persona' });
  todosAlAlcance(await enteroYEncima(p), 'el menú «Más» de la persona');
  await banco.captura(p, 'persona-menu-mas');
  assert.deepEqual(banco.fallosDeLaPagina(p), []);
});
