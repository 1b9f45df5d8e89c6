// The enrollment assistant's dialogs and the person-and-receipt form in Chromium, against the
// stand-in. They exist only inside the program, so the page gets a stand-in for the window's
// bridge: its routes go to the stand-in as the core's relay would, and the phones on the cable
// are whatever the test says (the real core and adb are the real window's tests).
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { abrirBanco, dosCuadros } from './banco.mjs';

let banco;
before(async () => {
  banco = await abrirBanco();
});
after(() => banco?.cerrar());

// Runs in the page before its scripts: the bridge, with the cable under the test's control.
function puenteDePrueba() {
  const oyentes = new Map();
  const estado = { telefonos: [], asistente: null, revision: { oemDesbloqueado: false, bateria: 80 }, llamadas: [], impresiones: 0 };
  window.__cable = {
    estado,
    emitir(evento, datos) {
      for (const o of oyentes.get(evento) ?? []) o(datos);
    },
  };
  const relevo = async ({ ruta, metodo, cuerpo }) => {
    const headers = { 'X-Vantel': '1' };
    if (cuerpo !== null && cuerpo !== undefined) headers['Content-Type'] = 'application/json';
    const r = await fetch(ruta, { method: metodo, headers, body: cuerpo ?? undefined, credentials: 'include' });
    return { estado: r.status, cuerpo: await r.text() };
  };
  const comandos = {
    sesion_actual: async () => ({ estado: 'activa', sesion: await (await fetch('/api/auth/yo', { headers: { 'X-Vantel': '1' }, credentials: 'include' })).json() }),
    peticion_api: relevo,
    listar_telefonos: () => estado.telefonos,
    estado_asistente: () => estado.asistente ?? { visible: false, estado: '', autorizado: false, setupTerminado: null, modoArchivos: null, instalarViaUsb: null, depuracionSeguridad: null, cuentas: null },
    revisar_antes_del_alta: () => estado.revision,
    consultar_alta: () => ({ estado: 'registrado' }),
  };
  const invoke = async (nombre, args = {}) => {
    estado.llamadas.push([nombre, args]);
    return nombre in comandos ? comandos[nombre](args) : null;
  };
  const listen = (evento, oyente) => {
    if (!oyentes.has(evento)) oyentes.set(evento, new Set());
    oyentes.get(evento).add(oyente);
    return () => oyentes.get(evento)?.delete(oyente);
  };
  const nada = () => {};
  // The window prints the frame the page hands it and says when it is done; here the test says
  // when (headless Chromium's own print machinery is not what an operator meets).
  const imprimir = () => {
    estado.impresiones += 1;
  };
  window.__cable.terminarImpresion = () => window.dispatchEvent(new Event('vantel-impresion-terminada'));
  Object.defineProperty(window, '__vantel', {
    value: Object.freeze({ invoke, listen, ventana: { minimizar: nada, maximizar: nada, cerrar: nada, arrastrar: nada, maximizada: async () => false, imprimir } }),
  });
}

const moto = (serial, c = {}) => ({
  serial,
  estado: 'device',
  fabricante: 'motorola',
  modelo: 'moto g54 5G',
  versionAndroid: '14',
  situacion: 'listo',
  problema: '',
  queHacer: '',
  yaConfigurado: false,
  otroAdministrador: '',
  duplicado: false,
  bateria: 80,
  ...c,
});

async function programa() {
  const p = await banco.nuevaPagina({ abrir: false });
  await p.addInitScript(puenteDePrueba);
  await banco.entrarComo('DUENO', { pagina: p });
  await p.locator('main[data-pantalla="tablero"]').waitFor();
  await p.getByText('Conectado con el servidor').waitFor();
  return p;
}

const enchufar = (p, telefonos) => p.evaluate((t) => window.__cable.emitir('telefonos-cambiaron', t), telefonos);
const dialogo = (p) => p.locator('.velo [role="dialog"], .velo [role="alertdialog"]');

describe('el diálogo de detección y el formulario de la persona', () => {
  test('se abre solo, busca en la nómina, exige lo del país, imprime la constancia y abre la guía', async () => {
    const p = await programa();
    await enchufar(p, [moto('AA1')]);
    const d = dialogo(p);
    await d.getByRole('heading', { name: 'Teléfono detectado' }).waitFor();
    await d.getByText('Android 14 · Serie AA1').waitFor();
    await banco.revisar(p, 'asistente-deteccion');

    await d.getByLabel('¿Cómo querés identificar este equipo?').fill('Ventas 07');
    await d.getByLabel('¿Quién va a usar este teléfono?').fill('Rosa Mart');
    await d.getByRole('button', { name: /^Rosa Martínez/ }).first().click();
    await d.getByText('Rosa Martínez', { exact: true }).waitFor();
    const busquedas = banco.pedidos(p, { ruta: /^\/api\/empleados\?/ }).map((x) => x.ruta);
    assert.ok(busquedas.every((r) => /estado=activos&limite=6$/.test(r)), busquedas.join('\n'));

    const empezar = d.getByRole('button', { name: 'Comenzar configuración' });
    assert.equal(await empezar.isDisabled(), true);
    assert.equal(await empezar.getAttribute('title'), 'Marcá que firmó la constancia de entrega.');
    const uso = d.getByLabel(/^Aceptó el registro del uso de apps/);
    assert.equal(await uso.isDisabled(), true);
    await d.getByLabel('Firmó la constancia de entrega del teléfono').check();
    await d.getByText('Aceptó la ubicación a pedido, con aviso en cada pedido (lo exige tu país)').waitFor();
    // The button's reason follows the form a moment after the tick.
    await d.locator('button[title^="En tu país la constancia tiene que llevar marcado: autorizo que se pida la ubicación"]').waitFor();
    await d.getByLabel(/^Aceptó la ubicación a pedido/).check();
    await uso.check();
    assert.equal(await empezar.isDisabled(), false);
    await d.getByLabel('Firmó la constancia de entrega del teléfono').uncheck();
    assert.equal(await uso.isChecked(), false);
    assert.equal(await uso.isDisabled(), true);
    await d.getByLabel('Firmó la constancia de entrega del teléfono').check();
    await d.getByLabel(/^Aceptó la ubicación a pedido/).check();

    await d.getByRole('button', { name: 'Imprimir la constancia para que la firme' }).click();
    const impreso = await p.waitForFunction(() => document.querySelector('iframe[data-vantel-impresion]')?.contentDocument?.body?.innerText);
    const texto = await impreso.jsonValue();
    assert.match(texto, /LA PERSONA que recibe el teléfono: Rosa Martínez/);
    assert.match(texto, /Documento de identidad: 0801-/);
    assert.match(texto, /Equipo \(marca, modelo y serie\): motorola moto g54 5G, serie AA1/);
    assert.match(texto, /LA EMPRESA: Distribuidora Los Pinos/);
    await p.waitForFunction(() => window.__cable.estado.impresiones === 1);
    await p.evaluate(() => window.__cable.terminarImpresion());
    await p.locator('iframe[data-vantel-impresion]').waitFor({ state: 'detached' });

    await empezar.click();
    await p.locator('main[data-pantalla="asistente"]').waitFor();
    await p.getByText('Paso 1 de 18').waitFor();
    await p.locator('.guia__dibujo .telefono[data-marco]').waitFor();
    // The phone is whole beside the text at every size, as large as the room allows, and its
    // caption is the model as the phone names it.
    assert.equal(await p.locator('.guia__dibujo .telefono__leyenda').textContent(), 'moto g54 5G');
    for (const [ancho, alto] of [[900, 600], [1100, 720], [1280, 800]]) {
      await p.setViewportSize({ width: ancho, height: alto });
      const m = await p.evaluate(() => {
        const caja = (s) => document.querySelector(s).getBoundingClientRect().toJSON();
        return { cuerpo: caja('.guia__cuerpo'), paso: caja('.guia__paso'), telefono: caja('.guia__dibujo .telefono__cuerpo'), ancho: document.documentElement.clientWidth };
      });
      const { cuerpo, paso, telefono } = m;
      assert.ok(telefono.left >= paso.right && telefono.right <= cuerpo.right && telefono.right <= m.ancho, `a ${ancho}×${alto} el teléfono (x ${telefono.left}…${telefono.right}) no entra entero al lado del texto (hasta ${paso.right}) en ${cuerpo.right}`);
      assert.ok(telefono.top >= cuerpo.top && telefono.bottom <= cuerpo.bottom, `a ${ancho}×${alto} el teléfono (y ${telefono.top}…${telefono.bottom}) se corta en ${cuerpo.top}…${cuerpo.bottom}`);
      assert.ok(telefono.left - paso.right <= 48, `a ${ancho}×${alto} el teléfono queda a ${telefono.left - paso.right} px del texto`);
      assert.ok(telefono.height >= cuerpo.height - 60, `a ${ancho}×${alto} el teléfono mide ${telefono.height} px en ${cuerpo.height}: no usa el alto que tiene`);
    }
    await p.setViewportSize({ width: 1100, height: 720 });
    await banco.revisarAccesibilidad(p, 'asistente-guia');
    await banco.captura(p, 'asistente-guia', { enCadaTamano: true });
    assert.deepEqual(banco.fallosDeLaPagina(p), []);
  });

  test('la búsqueda se queda con la respuesta más nueva aunque la vieja llegue después', async () => {
    const p = await programa();
    await enchufar(p, [moto('BB2')]);
    const d = dialogo(p);
    await d.getByRole('heading', { name: 'Teléfono detectado' }).waitFor();
    const campo = d.getByRole('searchbox', { name: '¿Quién va a usar este teléfono?' });
    await banco.simulado('demora', { metodo: 'GET', ruta: '/api/empleados', ms: 2500 });
    const buscaJo = p.waitForRequest((r) => r.url().includes('/api/empleados') && new URL(r.url()).searchParams.get('q') === 'Jo');
    await campo.fill('Jo');
    const vieja = await buscaJo;
    await banco.simulado('demora', { metodo: 'GET', ruta: '/api/empleados', ms: 0 });
    await campo.fill('Rosa Mart');
    await d.getByRole('button', { name: /^Rosa Martínez/ }).first().waitFor();
    // The late answer for "Jo" has reached the page, and the page has drawn since.
    await (await vieja.response())?.finished();
    await dosCuadros(p);
    const nombres = await d.locator('.formulario-persona__nombre').allTextContents();
    assert.ok(nombres.length > 0 && nombres.every((n) => n.startsWith('Rosa')), nombres.join(', '));
    // One letter is no search: nothing is asked, and the page drops the list as it draws.
    await campo.fill('x');
    await dosCuadros(p);
    assert.equal(await d.locator('.formulario-persona__lista').count(), 0);
  });

  test('un grupo nuevo con el nombre de otro se rechaza; la persona nueva se agrega con lo escrito', async () => {
    const p = await programa();
    await enchufar(p, [moto('CC3')]);
    const d = dialogo(p);
    await d.getByLabel('¿Quién va a usar este teléfono?').fill('Ana <b>Pérez</b> & Cía');
    await d.getByRole('button', { name: 'Si no la encontrás, agregala como nueva' }).click();
    assert.equal(await d.getByLabel('Nombre y apellido').inputValue(), 'Ana <b>Pérez</b> & Cía');
    await d.getByLabel('Grupo', { exact: true }).selectOption({ label: 'Crear un grupo nuevo…' });
    await d.getByLabel('Nombre del grupo nuevo').fill('ventas');
    await d.getByRole('button', { name: 'Crear', exact: true }).click();
    await d.getByText('Ya hay un grupo con ese nombre: elegilo de la lista.').waitFor();
    assert.equal(banco.pedidos(p, { metodo: 'POST', ruta: '/api/grupos' }).length, 0);
    await d.getByLabel('Nombre del grupo nuevo').fill('Sucursal Norte 2');
    await d.getByRole('button', { name: 'Crear', exact: true }).click();
    await d.getByLabel('Nombre del grupo nuevo').waitFor({ state: 'detached' });
    assert.equal(await d.getByLabel('Grupo', { exact: true }).evaluate((s) => s.selectedOptions[0].textContent), 'Sucursal Norte 2');
    const [creacion] = banco.pedidos(p, { metodo: 'POST', ruta: '/api/grupos' });
    assert.equal(creacion.cuerpo.tipo, 'DEPARTAMENTO');
    assert.ok(creacion.cuerpo.idempotencia);
    await banco.revisar(p, 'asistente-persona-nueva');
  });
});

test('antes del alta: varios teléfonos y los problemas de la revisión', async () => {
  const p = await programa();
  await p.evaluate(() => {
    window.__cable.estado.asistente = { visible: true, estado: 'device', autorizado: true, setupTerminado: true, modoArchivos: true, instalarViaUsb: null, depuracionSeguridad: null, cuentas: 0 };
    window.__cable.estado.revision = { oemDesbloqueado: true, bateria: 14 };
  });
  await enchufar(p, [moto('DD4'), moto('EE5')]);
  const d = dialogo(p);
  await d.getByLabel('¿Cómo querés identificar este equipo?').fill('Caja 1');
  await d.getByLabel('Firmó la constancia de entrega del teléfono').check();
  await d.getByRole('button', { name: 'Comenzar configuración' }).click();
  await p.getByText('Paso 18 de 18').waitFor();
  await p.getByRole('button', { name: 'Terminar' }).click();
  await dialogo(p).getByRole('heading', { name: 'Hay más de un teléfono conectado' }).waitFor();
  await banco.revisar(p, 'asistente-varios');
  await dialogo(p).getByRole('button', { name: 'Sí, configurar este' }).click();
  const r = dialogo(p);
  await r.getByRole('heading', { name: 'Antes de configurar: hay 2 cosas que revisar' }).waitFor();
  await r.getByText('El teléfono tiene 14 % de batería').waitFor();
  await banco.revisar(p, 'asistente-revision');
  await p.evaluate(() => (window.__cable.estado.revision = { oemDesbloqueado: false, bateria: 15 }));
  await r.getByRole('button', { name: 'Ya lo arreglé, revisar' }).click();
  await p.locator('main[data-pantalla="instalando"]').waitFor();
  const revisiones = await p.evaluate(() => window.__cable.estado.llamadas.filter(([n]) => n === 'revisar_antes_del_alta').length);
  assert.equal(revisiones, 2);
});
