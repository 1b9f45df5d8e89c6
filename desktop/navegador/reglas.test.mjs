// Rules: the working-hours editor, the app policy editor and the approvals desk, against a fresh
// stand-in, as an operator uses them.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { abrirBanco } from './banco.mjs';

let banco;
before(async () => {
  banco = await abrirBanco();
});
after(() => banco?.cerrar());

async function abrirEntrada(p, nombre, pestana) {
  await banco.abrir(p, 'politicas');
  await p.getByRole('navigation', { name: 'Empresa y grupos' }).getByRole('button', { name: new RegExp(`^${nombre}`) }).click();
  await p.getByRole('heading', { name: nombre, exact: true }).waitFor();
  await p.getByRole('tab', { name: pestana }).click();
}

describe('horario laboral', () => {
  test('turnos de noche, el tramo que sigue, los que se pisan y el total de la semana', async () => {
    const p = await banco.entrarComo('ADMIN');
    await abrirEntrada(p, 'Toda la empresa', 'Horario laboral');
    await p.getByText('49 h por semana').waitFor();
    await p.getByText('Jueves Santo').first().waitFor();
    await banco.revisar(p, 'reglas-horario');

    await p.getByRole('button', { name: 'Agregar tramo el domingo' }).click();
    await p.getByLabel('Desde, tramo 1 del domingo').fill('22:00');
    await p.getByLabel('Hasta, tramo 1 del domingo').fill('06:00');
    await p.getByText('del día siguiente').waitFor();
    await p.getByText('57 h por semana').waitFor();

    await p.getByLabel('Desde, tramo 1 del sábado').fill('16:00');
    await p.getByLabel('Hasta, tramo 1 del sábado').fill('23:30');
    await p.getByRole('button', { name: 'Agregar tramo el sábado' }).click();
    assert.equal(await p.getByLabel('Desde, tramo 2 del sábado').inputValue(), '23:30');
    assert.equal(await p.getByLabel('Hasta, tramo 2 del sábado').inputValue(), '23:59');
    assert.equal(await p.getByRole('button', { name: 'Agregar tramo el sábado' }).count(), 0, 'después de 23:59 no queda lugar para otro tramo');

    await p.getByRole('button', { name: 'Agregar tramo el lunes' }).click();
    await p.getByLabel('Desde, tramo 2 del lunes').fill('16:00');
    await p.getByRole('button', { name: 'Guardar horario' }).click();
    await p.getByText('Dos tramos se pisan el lunes: cada hora va en un solo tramo.').waitFor();
    assert.equal(banco.pedidos(p, { metodo: 'PUT', ruta: '/api/horarios/empresa' }).length, 0);
    await p.getByRole('button', { name: 'Quitar el tramo 2 del lunes' }).click();

    await p.getByRole('button', { name: 'Guardar horario' }).click();
    await p.getByText('Guardado. Cada teléfono afectado lo recibe en su próximo contacto: en segundos si tiene señal.').waitFor();
    const put = banco.pedidos(p, { metodo: 'PUT', ruta: '/api/horarios/empresa' }).at(-1);
    assert.deepEqual(put.cuerpo.semana.filter((v) => v.dia >= 6), [
      { dia: 6, desde: '16:00', hasta: '23:30' },
      { dia: 6, desde: '23:30', hasta: '23:59' },
      { dia: 7, desde: '22:00', hasta: '06:00' },
    ]);
  });

  test('un grupo sin horario propio recibe uno, y puede volver al de la empresa', async () => {
    const p = await banco.entrarComo('DUENO');
    await abrirEntrada(p, 'Bodega', 'Horario laboral');
    await p.getByText(/^Bodega usa el horario de toda la empresa\./).waitFor();
    await p.getByRole('button', { name: 'Darle a Bodega un horario propio' }).click();
    await p.getByRole('button', { name: 'Copiar el lunes a martes, miércoles, jueves y viernes' }).waitFor();
    await p.getByRole('button', { name: 'Guardar horario' }).click();
    await p.getByText(/^Guardado\./).waitFor();
    await p.getByRole('navigation', { name: 'Empresa y grupos' }).getByText('Horario propio, política de la empresa').first().waitFor();
    await p.getByRole('button', { name: 'Volver al horario de la empresa' }).click();
    const d = p.getByRole('alertdialog', { name: '¿Volver al horario de la empresa en Bodega?' });
    await banco.revisar(p, 'reglas-horario-volver');
    await d.getByRole('button', { name: 'Volver al de la empresa' }).click();
    await p.getByText(/^Bodega usa el horario de toda la empresa\./).waitFor();
    assert.equal(banco.pedidos(p, { metodo: 'DELETE', ruta: /^\/api\/horarios\// }).length, 1);
  });
});

describe('política de apps', () => {
  test('las tres listas se excluyen, los paquetes protegidos no se ofrecen, y guardar la manda', async () => {
    const p = await banco.entrarComo('ADMIN');
    await abrirEntrada(p, 'Toda la empresa', 'Apps');
    await p.getByText(/Hoy bloquea: Juegos, Citas y 2 apps sueltas, en el horario laboral\./, { exact: false }).first().waitFor();
    await banco.revisar(p, 'reglas-politica');

    const trabajo = p.getByRole('searchbox', { name: 'Buscar una app por nombre o paquete (Apps de trabajo)' });
    await trabajo.fill('tikt');
    const resultado = p.getByRole('button', { name: /TikTok.*se saca de la lista de bloqueo/ });
    await resultado.click();
    await p.getByRole('button', { name: 'Quitar TikTok' }).waitFor();
    assert.equal(await p.getByRole('button', { name: 'Quitar TikTok' }).count(), 1, 'TikTok queda en una sola lista');

    const bloqueo = p.getByRole('searchbox', { name: 'Buscar una app por nombre o paquete (Apps sueltas)' });
    await bloqueo.fill('com.android.vending');
    await p.getByText('No está en el catálogo.', { exact: false }).waitFor();
    assert.equal(await p.getByRole('button', { name: /^Agregar com\.android\.vending/ }).count(), 0);
    await bloqueo.fill('com.empresa.nueva');
    await p.getByRole('button', { name: /^Agregar com\.empresa\.nueva/ }).waitFor();
    await bloqueo.press('Enter');
    await p.getByRole('button', { name: 'Quitar com.empresa.nueva' }).waitFor();
    await p.getByText(/^Cada teléfono de la empresa que no tenga una propia de su grupo recibe la política nueva/).waitFor();

    await p.getByRole('button', { name: 'Guardar y mandar a los teléfonos' }).click();
    await p.getByText(/^Se mandó a \d+ teléfonos\. A cada persona le llega un aviso del cambio/).waitFor();
    const put = banco.pedidos(p, { metodo: 'PUT', ruta: '/api/politicas/empresa' }).at(-1);
    assert.equal(put.cuerpo.version, 3);
    assert.ok(put.cuerpo.trabajo.includes('com.zhiliaoapp.musically'));
    assert.ok(!put.cuerpo.bloquear.includes('com.zhiliaoapp.musically'));
    assert.ok(put.cuerpo.bloquear.includes('com.empresa.nueva'));
    await p.getByText(/Versión 4, de /).first().waitFor();

    const vista = p.getByRole('complementary', { name: 'Vista previa de lo que ve la persona en el teléfono' });
    await vista.getByText('App no disponible').waitFor();
    await vista.getByRole('tab', { name: 'Avisos' }).click();
    await vista.getByText('Administrado por Los Pinos con Vantel').waitFor();
    await vista.getByRole('button', { name: 'Fuera de horario' }).click();
    await vista.getByText('Fuera del horario laboral: no se registra nada.').waitFor();
    await banco.revisar(p, 'reglas-vista-avisos');
    await vista.getByRole('tab', { name: 'Ubicación' }).click();
    await vista.getByText('Tu empresa declaró este teléfono perdido y puede pedir su ubicación hasta las 18:40.').waitFor();
  });

  test('un grupo recibe una política propia copiada de la empresa y puede volver a la de la empresa', async () => {
    const p = await banco.entrarComo('DUENO');
    await abrirEntrada(p, 'Cobros', 'Apps');
    await p.getByText('Cobros usa la política de toda la empresa. Lo que cambie allá le llega también a este grupo.').waitFor();
    await p.getByRole('button', { name: 'Darle a Cobros una política propia' }).click();
    await p.getByRole('button', { name: 'Guardar y mandar a los teléfonos' }).click();
    await p.getByText(/^(Se mandó a \d+ teléfonos?|Guardada\. Todavía no hay teléfonos)/).waitFor();
    const put = banco.pedidos(p, { metodo: 'PUT', ruta: /^\/api\/politicas\/gr/ }).at(-1);
    assert.equal(put.cuerpo.version, undefined, 'una política nueva no reemplaza ninguna versión');
    await p.getByRole('navigation', { name: 'Empresa y grupos' }).getByText('Política propia, horario de la empresa').first().waitFor();
    await p.getByRole('button', { name: 'Volver a la política de la empresa' }).click();
    const d = p.getByRole('alertdialog', { name: '¿Volver a la política de la empresa en Cobros?' });
    await d.getByText('Se borra la política propia del grupo y cada teléfono de Cobros recibe la de toda la empresa, con un aviso a cada persona.').waitFor();
    await banco.revisar(p, 'reglas-politica-volver');
    await d.getByRole('button', { name: 'Volver a la de la empresa' }).click();
    await p.getByText('Cobros usa la política de toda la empresa. Lo que cambie allá le llega también a este grupo.').waitFor();
  });

  test('si otra persona guardó antes, se avisa y se ofrece ver la vigente', async () => {
    const a = await banco.entrarComo('ADMIN');
    const b = await banco.entrarComo('DUENO');
    await abrirEntrada(a, 'Toda la empresa', 'Apps');
    await abrirEntrada(b, 'Toda la empresa', 'Apps');
    await b.getByText('Siempre', { exact: true }).click();
    await b.getByRole('button', { name: 'Guardar y mandar a los teléfonos' }).click();
    await b.getByText(/^Se mandó a/).waitFor();

    await a.getByText('Solo las que ya trae el teléfono').click();
    await a.getByRole('heading', { name: 'Apps aprobadas' }).waitFor();
    await a.getByRole('button', { name: 'Guardar y mandar a los teléfonos' }).click();
    await a.getByText(/^Alguien guardó una versión más nueva de esta política/).waitFor();
    await banco.revisar(a, 'reglas-politica-conflicto');
    await a.getByRole('button', { name: 'Ver la versión vigente' }).click();
    await a.getByText(/todo el día\./).first().waitFor();
    await a.getByRole('button', { name: 'Guardar y mandar a los teléfonos', disabled: true }).waitFor();
  });
});

describe('aprobaciones', () => {
  test('no aprobar pide un porqué, y aprobar el modo perdido lo deja por 2 horas', async () => {
    const p = await banco.entrarComo('DUENO');
    await banco.abrir(p, 'aprobaciones');
    await p.getByRole('tab', { name: 'Para decidir (2)' }).waitFor();
    await banco.revisar(p, 'reglas-aprobaciones');
    const exportacion = p.locator('li.pedido').filter({ hasText: 'Exportar la nómina completa' });
    await exportacion.getByRole('button', { name: 'No aprobar' }).click();
    const r = p.getByRole('alertdialog', { name: '¿No aprobar «Exportar la nómina completa»?' });
    await r.getByRole('button', { name: 'No aprobar' }).click();
    await r.getByText('Contá por qué, en pocas palabras: lo lee quien lo pidió.').waitFor();
    await banco.revisar(p, 'reglas-no-aprobar');
    await r.getByLabel('Por qué').fill('Ya se bajó la semana pasada');
    await r.getByRole('button', { name: 'No aprobar' }).click();
    await r.waitFor({ state: 'detached' });

    const perdido = p.locator('li.pedido').filter({ hasText: /^Declarar perdido/ });
    await perdido.getByRole('button', { name: 'Aprobar', exact: true }).click();
    const a = p.getByRole('alertdialog', { name: /^¿Aprobar «Declarar perdido/ });
    await a.getByText(/queda declarado perdido por 2 horas: Jorge Paz va a poder pedir su ubicación/).waitFor();
    await a.getByRole('button', { name: 'Aprobar', exact: true }).click();
    await a.waitFor({ state: 'detached' });
    await p.getByText('Nada para decidir').waitFor();
    await p.getByRole('tab', { name: 'Decididas y vencidas' }).click();
    await p.getByText(/^Aprobado por .+: perdido hasta las \d\d:\d\d$/).waitFor();
    await p.getByText(/^No lo aprobó /).first().waitFor();
    // Nothing left to decide: the title bar's count is read again and its button goes away.
    await p.getByRole('button', { name: /^Aprobaciones/ }).waitFor({ state: 'detached', timeout: 90_000 });
  });

  test('un pedido que pasa su plazo se ve vencido sin esperar al servidor', async () => {
    const rrhh = await banco.entrarComo('RRHH');
    const pedido = await rrhh.request.post('/api/aprobaciones', {
      data: { tipo: 'EXPORTACION', exportacion: { tipo: 'empleados', filtro: {} }, motivoTexto: 'Planilla de fin de año' },
      headers: { 'X-Vantel': '1' },
    });
    assert.equal(pedido.status(), 200);
    const p = await banco.nuevaPagina({ abrir: false });
    await p.clock.install();
    await banco.entrarComo('ADMIN', { pagina: p });
    // The title bar shows the button once the refresh loop has counted the pending requests.
    await p.getByRole('button', { name: /^Aprobaciones/ }).waitFor({ timeout: 90_000 });
    await banco.abrir(p, 'aprobaciones');
    await p.locator('li.pedido').first().waitFor();
    const pendientes = await p.locator('li.pedido').count();
    assert.ok(pendientes > 0);
    await p.getByText(/^Espera una decisión hasta las \d\d:\d\d \(en \d+ min\)$/).first().waitFor();
    await p.clock.fastForward('31:00');
    await p.getByText('Nada para decidir').waitFor();
    await p.getByRole('tab', { name: 'Decididas y vencidas' }).click();
    assert.ok((await p.getByText('Venció sin que nadie lo decidiera').count()) >= pendientes);
  });
});
