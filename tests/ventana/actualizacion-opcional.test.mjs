// An optional update in the real window: the stand-in offers a newer version, signed; the band
// shows it, the operator opens the dialog and installs, the download's progress is on screen, the
// package replaces the installed program and the program comes back as the new version, still
// signed in.
import assert from 'node:assert/strict';
import { readdirSync } from 'node:fs';
import { test } from 'node:test';

import { antesDeInstalar, lineaDeVersion, ofrecer, ventanaDeActualizacion } from './actualizacion.mjs';
import { clic, DUENO, entrar, esperarTexto, pantalla, textoVisible } from './cable.mjs';

const b = ventanaDeActualizacion('actualizacion-opcional', {
  // About four seconds of download, so its progress can be seen.
  preparar: async (b) => {
    await ofrecer(b.servidor, {
      modo: 'opcional',
      version: '1.0.1',
      novedades: [{ version: '1.0.1', fecha: '2026-12-20', notas: 'La lista de teléfonos carga más rápido.' }],
      bytesPorSegundo: Math.ceil(b.preparada.tamano / 4),
    });
  },
});

test('la banda ofrece la versión nueva, el diálogo la baja con su avance y el programa vuelve en esa versión con su sesión', async () => {
  const { s, preparada } = b;
  await entrar(s, DUENO);
  await esperarTexto(s, 'Vantel 1.0.1 ya está listo', 30_000);
  await esperarTexto(s, 'La lista de teléfonos carga más rápido. Se instala en un par de minutos y Vantel se vuelve a abrir solo.');
  await clic(s, 'Actualizar');
  await esperarTexto(s, 'Actualizar a Vantel 1.0.1');
  await esperarTexto(s, 'Se descarga, se instala y Vantel se vuelve a abrir solo. Tus datos y tu sesión quedan como están.');

  // Every status line the dialog shows, kept by the page itself: the window goes away with the
  // restart, and WebDriver's polling could miss a short one.
  await s.ejecutar(`
    window.__lineas = [];
    new MutationObserver(() => {
      const l = document.querySelector('.progreso-actualizacion__linea')?.textContent;
      if (l && window.__lineas.at(-1) !== l) window.__lineas.push(l);
    }).observe(document.body, { subtree: true, childList: true, characterData: true });
    return true;`);
  const instalacion = antesDeInstalar(b);
  await clic(s, 'Actualizar ahora');

  // The download is under way: a percentage (the size is announced) and a bar that fills.
  await s.esperar(async () => {
    const t = await s.ejecutar('return document.querySelector(".progreso-actualizacion__linea")?.textContent ?? null');
    return t && /^Descargando, \d+ %$/.test(t) && t !== 'Descargando, 0 %' ? t : null;
  }, 20_000);
  const barra = await s.ejecutar('const b = document.querySelector(".dialogo-actualizacion [role=progressbar]"); return b && { valor: b.getAttribute("aria-valuenow"), nombre: b.getAttribute("aria-label") };');
  assert.equal(barra.nombre, 'Descargando la versión nueva.');
  assert.ok(Number(barra.valor) > 0 && Number(barra.valor) < 100, JSON.stringify(barra));
  // The restart can take the window away between two reads: then what the last read saw stands
  // (the restarted version is checked below either way).
  const instalando = 'Instalando. Vantel se va a cerrar y se vuelve a abrir solo.';
  let leidas = null;
  const lineas = await s.esperar(async () => {
    try {
      leidas = await s.ejecutar('return window.__lineas');
    } catch {
      return leidas?.some((l) => /^Descargando, \d+ %$/.test(l)) ? leidas : null;
    }
    return leidas?.includes(instalando) ? leidas : null;
  }, 30_000);
  assert.equal(lineas[0], 'Preparando la descarga…');
  if (lineas.includes(instalando)) assert.equal(lineas.at(-1), instalando);
  const porcentajes = lineas.slice(1).filter((l) => l !== instalando).map((l) => Number(/^Descargando, (\d+) %$/.exec(l)?.[1] ?? NaN));
  assert.ok(porcentajes.length >= 3 && porcentajes.every(Number.isInteger), `se vio ${JSON.stringify(lineas)}`);
  assert.deepEqual([...porcentajes].sort((x, y) => x - y), porcentajes, 'el avance nunca retrocede');
  assert.ok(porcentajes.at(-1) <= 100);

  // The program is now the package, and it came back from it where it was, signed in.
  const nueva = await instalacion.vuelta();
  await nueva.esperar(() => nueva.ejecutar('return !!document.querySelector("main[data-pantalla]")'), 60_000);
  assert.notEqual(await pantalla(nueva), null);
  assert.ok(!(await textoVisible(nueva)).includes('Entrá a Vantel'));
  // "Este programa" names the version the operator reads out to support.
  assert.match(await lineaDeVersion(nueva), /^Vantel 1\.0\.1 · build \S+ · equipo van_[0-9a-f]{12}$/);
  // The new program's start took the update's staging folder away.
  assert.deepEqual(readdirSync(preparada.instalacion).filter((n) => n.startsWith('.vantel.nueva-')), []);
});
