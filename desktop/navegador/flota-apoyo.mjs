// Shared steps of the fleet's browser tests: reading the stand-in as the signed-in page does,
// picking demo devices in a given state, and finding a device's row.
import assert from 'node:assert/strict';

export const X = { 'X-Vantel': '1' };

export async function leer(p, ruta) {
  const r = await p.request.get(ruta, { headers: X });
  assert.ok(r.ok(), `${ruta}: ${r.status()}`);
  return r.json();
}

export async function equipos(p) {
  const r = await leer(p, '/api/devices');
  return Array.isArray(r) ? r : r.devices;
}

export const detalle = (p, id) => leer(p, `/api/devices/${id}`);

const reciente = (e) => !e.stale && !e.releasedAt;

// A managed device with signal that matches `cond`, not among `usados`.
export async function unEquipo(p, cond, usados = new Set()) {
  const lista = await equipos(p);
  const e = lista.find((x) => reciente(x) && !usados.has(x.id) && cond(x));
  assert.ok(e, 'no hay un equipo de demostración que sirva');
  usados.add(e.id);
  return e;
}

// The device's row, brought to view by searching for its serial (under "Todos", or "De baja" for
// a released device).
export async function filaDe(p, e) {
  const pestana = p.getByRole('tab', { name: e.releasedAt ? /^De baja/ : /^Todos/ });
  if ((await pestana.getAttribute('aria-selected')) !== 'true') await pestana.click();
  const busca = p.getByRole('searchbox', { name: 'Buscar un equipo por nombre, persona, grupo, modelo, serie o IMEI' });
  await busca.fill(e.serial);
  const fila = p.locator(`.fila[data-equipo="${e.id}"]`);
  await fila.waitFor();
  return fila;
}

export async function esperarHasta(cond, { ms = 15000, cada = 200, que = 'la condición' } = {}) {
  const fin = Date.now() + ms;
  for (;;) {
    const v = await cond();
    if (v) return v;
    if (Date.now() > fin) throw new Error(`no se cumplió ${que} en ${ms} ms`);
    await new Promise((r) => setTimeout(r, cada));
  }
}

// How many orders went out to a device, from its log.
export async function ordenesCreadas(p, id) {
  const d = await detalle(p, id);
  return d.lastAudit.filter((a) => a.event === 'COMMAND_CREATED').length;
}
