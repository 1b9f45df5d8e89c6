// The audit log and the usage screens against a fresh stand-in, as an operator uses them:
// paging, filtering by clicking, date checks, the approval-gated export, the privacy floor and
// the individual detail that the person then sees in their own data.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';

import { abrirBanco } from './banco.mjs';

let banco;
before(async () => {
  banco = await abrirBanco();
});
after(() => banco?.cerrar());

const filas = (p) => p.getByRole('table').locator('tbody tr');

// Another approver says yes to a request, through the backend as that user would.
async function aprobarComo(quien, aprobacionId) {
  const p = await banco.entrarComo(quien);
  const r = await p.request.post(`/api/aprobaciones/${aprobacionId}/aprobar`, { data: {}, headers: { 'X-Vantel': '1' } });
  assert.ok(r.ok(), `aprobar: ${r.status()} ${await r.text()}`);
  await p.context().close();
}

describe('Bitácora', () => {
  test('pages back without repeating entries, and filters by clicking a person', async () => {
    const p = await banco.entrarComo('AUDITOR');
    await banco.abrir(p, 'bitacora');
    await p.getByRole('heading', { name: 'Bitácora' }).waitFor();
    await p.getByText('Quién hizo qué, y por qué. No se puede cambiar ni borrar', { exact: false }).waitFor();
    await filas(p).first().waitFor();
    assert.equal(await filas(p).count(), 50);
    await banco.revisar(p, 'bitacora');
    // Every cell is a table cell (its row line runs whole) and its names start at its left edge,
    // as the other columns' text does, also when a name wraps.
    const desvios = await filas(p).evaluateAll((tr) =>
      tr.flatMap((fila) =>
        [...fila.cells].flatMap((td) => {
          const e = getComputedStyle(td);
          const izquierda = td.getBoundingClientRect().left + parseFloat(e.paddingLeft) + parseFloat(e.borderLeftWidth);
          const fuera = [...td.querySelectorAll('button')].filter((b) => {
            const r = document.createRange();
            r.selectNodeContents(b);
            return [...r.getClientRects()].some((l) => Math.abs(l.left - izquierda) > 1);
          });
          return [...(e.display === 'table-cell' ? [] : [`${td.textContent}: ${e.display}`]), ...fuera.map((b) => `${b.textContent}: no empieza en el borde de su celda`)];
        }),
      ),
    );
    assert.deepEqual(desvios, []);

    await p.getByRole('button', { name: 'Ver más viejos' }).click();
    await p.waitForFunction(() => document.querySelectorAll('table tbody tr').length > 50);
    const conCursor = banco.pedidos(p, { ruta: /^\/api\/bitacora\?.*cursor=/ });
    assert.equal(conCursor.length, 1);
    const textos = await filas(p).evaluateAll((tr) => tr.map((t) => t.textContent));
    assert.equal(new Set(textos).size, textos.length, 'una entrada repetida al traer más');

    // A person named in "Sobre quién" filters the log to them.
    const persona = filas(p).first().locator('td').nth(3).getByRole('button').first();
    const nombre = (await persona.textContent()).trim();
    await persona.click();
    await p.getByText(`Solo lo de ${nombre}`).waitFor();
    // The filtered page replaces the whole list once it arrives; until then the old rows show.
    await p
      .waitForFunction((n) => {
        const celdas = [...document.querySelectorAll('table tbody tr td:nth-child(4)')];
        return celdas.length > 0 && celdas.every((c) => c.textContent.includes(n));
      }, nombre)
      .catch(() => {});
    assert.ok(banco.pedidos(p, { ruta: /^\/api\/bitacora\?.*empleado=em/ }).length >= 1);
    for (const t of await filas(p).locator('td:nth-child(4)').allTextContents()) assert.ok(t.includes(nombre), t);
    await p.getByRole('button', { name: 'Quitar' }).click();
    await p.getByText(`Solo lo de ${nombre}`).waitFor({ state: 'detached' });
    assert.deepEqual(banco.fallosDeLaPagina(p), []);
  });

  test('the date fields read and take dd/mm/aaaa in a browser set to English', async () => {
    const p = await banco.entrarComo('AUDITOR', { pagina: await banco.nuevaPagina({ abrir: false, idioma: 'en-US' }) });
    await banco.abrir(p, 'bitacora');
    await filas(p).first().waitFor();
    const primera = banco.pedidos(p, { ruta: /^\/api\/bitacora\?/ })[0].ruta;
    const hasta = new URLSearchParams(primera.split('?')[1]).get('hasta');
    const [a, m, d] = hasta.split('-');
    assert.equal(await p.getByLabel('Hasta', { exact: true }).inputValue(), `${d}/${m}/${a}`);
    assert.match(await p.getByLabel('Desde', { exact: true }).inputValue(), /^\d{2}\/\d{2}\/\d{4}$/);
    // The 13th of last month: no month is 13, so the order cannot be mistaken.
    const antes = Number(m) === 1 ? { a: Number(a) - 1, m: 12 } : { a: Number(a), m: Number(m) - 1 };
    const mm = String(antes.m).padStart(2, '0');
    const desde = p.getByLabel('Desde', { exact: true });
    await desde.fill('');
    await desde.pressSequentially(`13${mm}${antes.a}`);
    assert.equal(await desde.inputValue(), `13/${mm}/${antes.a}`);
    await p.waitForFunction((q) => performance.getEntriesByType('resource').some((r) => r.name.includes(q)), `desde=${antes.a}-${mm}-13`);
    await filas(p).first().waitFor();
    await banco.revisar(p, 'bitacora-fechas');
    // What is not a date says so when the field is left.
    await desde.fill('31/02/2026');
    await desde.blur();
    await p.getByText('Escribí la fecha como dd/mm/aaaa.').waitFor();
    await banco.captura(p, 'bitacora-fecha-mal-escrita');
    assert.deepEqual(banco.fallosDeLaPagina(p), []);
  });

  test('a start after the end blocks loading with its message', async () => {
    const p = await banco.entrarComo('AUDITOR');
    await banco.abrir(p, 'bitacora');
    await filas(p).first().waitFor();
    const antes = banco.pedidos(p, { ruta: /^\/api\/bitacora\?/ }).length;
    await p.getByLabel('Desde').fill('2099-01-01');
    await p.getByText('Revisá la fecha de fin.').or(p.getByText('La fecha de inicio va antes que la de fin.')).first().waitFor();
    assert.equal(await p.getByRole('table').count(), 0);
    assert.equal(banco.pedidos(p, { ruta: /^\/api\/bitacora\?/ }).length, antes);
  });

  test('the export: the filters it leaves out, the request, the approval and the one download', async () => {
    const p = await banco.entrarComo('DUENO');
    await banco.abrir(p, 'bitacora');
    await filas(p).first().waitFor();
    await p.getByLabel('Qué').selectOption('UBICACION_PEDIDA');
    await p.getByText('La exportación lleva solo las fechas: el resto de los filtros no se aplica.').waitFor();
    await p.getByLabel('Qué').selectOption('');

    await p.getByRole('button', { name: 'Pedir exportación' }).click();
    const d = p.getByRole('dialog', { name: 'Pedir la exportación de la bitácora' });
    await d.waitFor();
    await d.getByRole('button', { name: 'Pedir la aprobación' }).click();
    await d.getByText('Contá para qué la necesitás: lo lee quien aprueba y queda en la bitácora.').waitFor();
    await banco.revisar(p, 'bitacora-pedir-exportacion');
    await d.getByLabel('Para qué la necesitás').fill('Auditoría externa de diciembre');
    await d.getByRole('button', { name: 'Pedir la aprobación' }).click();
    await p.getByText(/^Pedido\. Espera la aprobación de otra persona/).waitFor();
    await p.getByText(/^Exportación pedida: espera la aprobación de otra persona hasta las \d\d:\d\d\.$/).waitFor();
    const pedido = banco.pedidos(p, { metodo: 'POST', ruta: '/api/aprobaciones' }).at(-1);
    assert.equal(pedido.cuerpo.exportacion.tipo, 'bitacora');
    assert.deepEqual(Object.keys(pedido.cuerpo.exportacion.filtro).sort(), ['desde', 'hasta']);

    const mias = await (await p.request.get('/api/aprobaciones?mias=1', { headers: { 'X-Vantel': '1' } })).json();
    const id = (mias.items ?? mias).find((a) => a.exportacion?.tipo === 'bitacora' && a.estado === 'PENDIENTE').id;
    await aprobarComo('ADMIN', id);
    await p.getByRole('button', { name: 'Revisar' }).click();
    await p.getByText(/^Aprobada\. Se puede bajar una vez, hasta el /).waitFor();

    const [descarga] = await Promise.all([p.waitForEvent('download'), p.getByRole('button', { name: 'Descargar la exportación' }).click()]);
    assert.match(descarga.suggestedFilename(), /^bitacora-\d{4}-\d{2}-\d{2}-a-\d{4}-\d{2}-\d{2}\.csv$/);
    const csv = readFileSync(await descarga.path(), 'utf8');
    assert.match(csv, /^\uFEFFid,cuando,evento,quien,que,persona,equipo,motivo\r\n/);
    await p.getByText('Listo, revisá tus descargas.').waitFor();
    // Used once: the same filter needs a new request.
    await p.getByRole('button', { name: 'Pedir exportación' }).waitFor();
    const otra = await p.request.get(`/api/bitacora/exportar?desde=2000-01-01&aprobacion=${id}`, { headers: { 'X-Vantel': '1' } });
    assert.equal(otra.status(), 403);
  });
});

describe('Uso de apps', () => {
  test('the figures and both charts for the whole business', async () => {
    const p = await banco.entrarComo('DUENO');
    await banco.abrir(p, 'uso');
    await p.getByRole('heading', { name: 'Uso de apps' }).waitFor();
    await p.getByText(/^Toda la empresa, promedio por persona en el horario laboral, \d+ con datos\.$/).waitFor();
    await p.getByText('Promedios del período').waitFor();
    for (const titulo of ['Apps de trabajo', 'Lista de bloqueo', 'Otras apps', 'Intentos bloqueados'])
      assert.ok(await p.locator('.us-cifra-titulo', { hasText: titulo }).count(), titulo);
    await p.getByRole('img', { name: 'Por jornada' }).waitFor();
    await p.getByRole('img', { name: 'Por categoría' }).waitFor();
    // The charts' figures are readable as tables too.
    assert.ok(await p.getByRole('table', { name: 'Por jornada' }).locator('tbody tr').count());
    await banco.revisar(p, 'uso');
    await p.getByLabel('Período', { exact: true }).selectOption('ultimos-30');
    await p.waitForFunction(() => document.querySelectorAll('.us-grafico svg')[0]?.querySelectorAll('g').length > 15);
    await banco.captura(p, 'uso-30-dias');
  });

  test('a group with fewer than three people with data shows no figure', async () => {
    const p = await banco.entrarComo('DUENO');
    const r = await p.request.post('/api/grupos', { data: { nombre: 'Grupo chico de prueba', tipo: 'DEPARTAMENTO' }, headers: { 'X-Vantel': '1' } });
    assert.ok(r.ok(), await r.text());
    await banco.abrir(p, 'uso');
    await p.getByText('Promedios del período').waitFor();
    await p.getByLabel('Grupo').selectOption({ label: 'Grupo chico de prueba' });
    await p.getByText('Sin cifras para este conjunto').waitFor();
    await p.getByText(/^Grupo chico de prueba, promedio por persona en el horario laboral\.$/).waitFor();
    assert.equal(await p.locator('.us-cifra').count(), 0);
    await banco.revisar(p, 'uso-insuficiente');
  });

  test("one person's detail needs a reason, and the person sees who looked", async () => {
    const p = await banco.entrarComo('DUENO');
    await banco.abrir(p, 'uso');
    await p.getByRole('button', { name: 'Ver una persona' }).click();
    const d = p.getByRole('dialog', { name: 'Ver el uso de una persona' });
    await d.getByRole('button', { name: 'Ver el detalle' }).click();
    await d.getByText('Elegí de quién querés ver el uso.').waitFor();
    await d.getByLabel('Persona').fill('Rosa Mart');
    await d.getByRole('button', { name: /^Rosa Martínez/ }).click();
    await d.getByText('Ver el uso de Rosa Martínez queda registrado en la bitácora', { exact: false }).waitFor();
    await d.getByLabel('Motivo').fill('ok');
    await d.getByRole('button', { name: 'Ver el detalle' }).click();
    await d.getByText('Escribí por qué necesitás ver este detalle: queda registrado y la persona lo ve.').waitFor();
    await banco.revisar(p, 'uso-ver-una-persona');
    await d.getByLabel('Motivo').fill('Revisar con Rosa el uso de la app de pedidos');
    await d.getByRole('button', { name: 'Ver el detalle' }).click();
    await p.getByRole('heading', { name: 'Uso de Rosa Martínez' }).waitFor();
    await p.getByText('Esta consulta quedó en la bitácora con tu nombre y el motivo «Revisar con Rosa el uso de la app de pedidos». Rosa Martínez la ve en «Mis datos».').waitFor();
    await banco.captura(p, 'uso-detalle');
    await p.getByRole('button', { name: 'Volver al resumen' }).click();
    await p.getByRole('heading', { name: 'Uso de apps' }).waitFor();

    const rosa = await banco.entrarComo('EMPLEADO');
    await rosa.locator('main[data-pantalla="mis-datos"]').waitFor();
    const consultas = rosa.getByRole('region', { name: 'Quién consultó tus datos' });
    await consultas.getByText('Motivo: Revisar con Rosa el uso de la app de pedidos').waitFor();
  });
});
