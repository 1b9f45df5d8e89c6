// Lost mode on the location screen, through the approval requests: asked, left to expire, asked
// again and approved by another person, until the device reads as lost. Its own stand-in: the
// test moves the stand-in's clock.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { abrirBanco, CLAVE_DEMO, USUARIOS } from './banco.mjs';
import { X, filaDe, unEquipo } from './flota-apoyo.mjs';

let banco;
before(async () => {
  banco = await abrirBanco();
});
after(() => banco?.cerrar());

test('declarar perdido: el pedido vence, se pide otra vez, otra persona lo aprueba y el equipo queda perdido', async (t) => {
  const p = await banco.entrarComo('DUENO');
  const sonda = await p.request.get('/api/aprobaciones?mias=1', { headers: X });
  if (sonda.status() === 404) return t.skip('el servidor simulado todavía no tiene los pedidos de aprobación');
  const e = await unEquipo(p, (x) => !x.empleado && !x.perdidoHasta);
  const nombre = e.etiqueta ?? e.serial;
  await (await filaDe(p, e)).getByRole('button', { name: 'Localizar' }).click();
  await p.locator('main[data-pantalla="ubicacion"]').waitFor();

  const pedir = async () => {
    await p.getByRole('button', { name: 'Declarar equipo perdido' }).click();
    const caja = p.getByRole('dialog', { name: `Declarar perdido ${nombre}` });
    await caja.getByRole('button', { name: 'Pedir la aprobación' }).click();
    await caja.waitFor({ state: 'detached' });
    await p.getByText('Esperando la aprobación', { exact: true }).waitFor();
  };
  await pedir();
  await p.getByText(/^Pediste declararlo perdido\. Lo tiene que aprobar otra persona antes de las \d\d:\d\d; hasta entonces no pasa nada\.$/).waitFor();
  await banco.revisar(p, 'flota-perdido-esperando');
  const envio = banco.pedidos(p, { metodo: 'POST', ruta: '/api/aprobaciones' }).at(-1);
  assert.deepEqual(envio.cuerpo, { tipo: 'EQUIPO_PERDIDO', deviceId: e.id, motivoCodigo: 'EQUIPO_PERDIDO', motivoTexto: 'Equipo perdido o robado' });

  // Nobody decides within 30 minutes.
  await banco.simulado('reloj', { segundos: 31 * 60 });
  await p.getByRole('button', { name: 'Ver si ya lo aprobaron' }).click();
  await p.getByText('El último pedido venció sin que nadie lo decidiera.').waitFor();
  await p.getByRole('button', { name: 'Declarar equipo perdido' }).waitFor();

  // Asked again, and approved by someone else of the business.
  await pedir();
  const otra = await banco.nuevaPagina({ abrir: false });
  const entrada = await otra.request.post('/api/auth/entrar', { data: { correo: USUARIOS.ADMIN, clave: CLAVE_DEMO, tipo: 'web' }, headers: X });
  assert.ok(entrada.ok());
  const pendientes = await (await otra.request.get('/api/aprobaciones', { headers: X })).json();
  const lista = Array.isArray(pendientes) ? pendientes : pendientes.items;
  const mio = lista.find((a) => a.tipo === 'EQUIPO_PERDIDO' && a.equipo?.id === e.id && a.estado === 'PENDIENTE');
  const aprobado = await otra.request.post(`/api/aprobaciones/${mio.id}/aprobar`, { data: {}, headers: X });
  assert.ok(aprobado.ok(), String(aprobado.status()));
  const quien = (await aprobado.json()).decididoPor.nombre;
  await p.getByRole('button', { name: 'Ver si ya lo aprobaron' }).click();
  await p.getByText(`Aprobado por ${quien}`).waitFor();
  await p.getByText(/^Ya podés pedir la ubicación hasta las \d\d:\d\d\. Si el botón sigue apagado, el equipo se actualiza en unos segundos\.$/).waitFor();
  await banco.revisar(p, 'flota-perdido-aprobado');

  // The next list refresh brings the lost-mode end: now a reason can be given.
  await p.getByText(/^Declarado perdido hasta las \d\d:\d\d$/).waitFor({ timeout: 30000 });
  await p.getByRole('combobox', { name: 'Motivo' }).waitFor();
  await p.getByRole('button', { name: 'Terminar el modo perdido' }).waitFor();
});
