// The enrollment bands that need no cable, in a browser against a fresh stand-in: an
// enrollment on its way is asked about on each refresh and leaves once its phone registers; an
// expired one and a rejected one say so; each enrollment keeps its own band.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { secreto } from '../../tests/apoyo/secretos.mjs';
import { abrirBanco } from './banco.mjs';

let banco;
before(async () => {
  banco = await abrirBanco();
});
after(() => banco?.cerrar());

const CONSENT = { version: '2026-10-18', fecha: '2026-12-20', administracion: true, usoApps: true, ubicacion: true, alojamientoFuera: false };

async function pedirBoleto(p, serial) {
  const r = await p.request.post('/api/altas', { data: { consentimiento: CONSENT, etiqueta: `Caja ${serial}`, serialAdb: serial }, headers: { 'X-Vantel': '1' } });
  assert.ok(r.ok(), await r.text());
  const alta = await r.json();
  secreto('boleto', alta.boleto);
  return alta;
}

test('two enrollments on their way keep a band each; a registered phone takes its band away', async () => {
  const p = await banco.entrarComo('DUENO');
  const negocio = (await (await p.request.get('/api/auth/yo', { headers: { 'X-Vantel': '1' } })).json()).negocio.id;
  const a = await pedirBoleto(p, 'CAMINO-A');
  const b = await pedirBoleto(p, 'CAMINO-B');
  const ahora = Date.now();
  await p.evaluate(
    ([clave, valor]) => localStorage.setItem(clave, valor),
    [
      `vantel.alta-en-camino.${negocio}`,
      JSON.stringify({
        altas: [
          { altaId: a.id, etiqueta: 'Caja CAMINO-A', serial: 'CAMINO-A', cuando: ahora - 2000 },
          { altaId: b.id, etiqueta: 'Caja CAMINO-B', serial: 'CAMINO-B', cuando: ahora - 1000 },
        ],
        cuando: ahora - 1000,
      }),
    ],
  );
  await p.reload();
  await banco.abrir(p, 'tablero');
  await p.getByText('«Caja CAMINO-A» todavía no aparece en la lista').waitFor();
  await p.getByText('«Caja CAMINO-B» todavía no aparece en la lista').waitFor();
  await banco.revisar(p, 'alta-en-camino');

  // The simulated agent registers phone A with its ticket, as the company agent would.
  const r = await fetch(`${banco.url}/simulado/agente/registrar`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ boleto: a.boleto, serial: 'CAMINO-A', fabricante: 'motorola', modelo: 'moto g24', versionAndroid: '14' }),
  });
  assert.ok(r.ok, await r.text());
  await p.getByText('«Caja CAMINO-A» todavía no aparece en la lista').waitFor({ state: 'detached', timeout: 45_000 });
  await p.getByText('«Caja CAMINO-B» todavía no aparece en la lista').waitFor();
  assert.ok(banco.pedidos(p, { ruta: `/api/altas/${a.id}` }).length >= 1);

  // "Ocultar" drops only that enrollment.
  await p.getByRole('button', { name: 'Ocultar' }).click();
  await p.getByText('«Caja CAMINO-B» todavía no aparece en la lista').waitFor({ state: 'detached' });
  const queda = await p.evaluate((clave) => localStorage.getItem(clave), `vantel.alta-en-camino.${negocio}`);
  assert.equal(queda, null);
  assert.deepEqual(banco.fallosDeLaPagina(p), []);
});

test('a rejected registration says why, in its band', async () => {
  const p = await banco.entrarComo('DUENO');
  const negocio = (await (await p.request.get('/api/auth/yo', { headers: { 'X-Vantel': '1' } })).json()).negocio.id;
  const a = await pedirBoleto(p, 'CAMINO-C');
  // A serial the business already manages: the stand-in rejects the registration.
  const lista = await (await p.request.get('/api/devices', { headers: { 'X-Vantel': '1' } })).json();
  const conocido = (lista.items ?? lista).find((e) => e.serial && !e.releasedAt).serial;
  await fetch(`${banco.url}/simulado/agente/registrar`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ boleto: a.boleto, serial: conocido }),
  });
  await p.evaluate(
    ([clave, valor]) => localStorage.setItem(clave, valor),
    [`vantel.alta-en-camino.${negocio}`, JSON.stringify({ altas: [{ altaId: a.id, etiqueta: 'Caja C', serial: 'CAMINO-C', cuando: Date.now() - 1000 }], cuando: Date.now() - 1000 })],
  );
  await p.reload();
  await banco.abrir(p, 'tablero');
  await p.getByText('«Caja C» no se pudo registrar').waitFor({ timeout: 45_000 });
  await p.getByText('Conectalo por cable a esta computadora: el programa lo reconoce y te deja resolverlo.', { exact: false }).waitFor();
});
