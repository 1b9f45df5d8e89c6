// The bridge's common part (src/ventana/puente_comun.h), run on its own over a recorded channel:
// the session request it sends as the page opens goes, once, to the page's first request when
// that is the session's, and to nothing else.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { describe, test } from 'node:test';
import vm from 'node:vm';

const fuente = readFileSync(new URL('../../src/ventana/puente_comun.h', import.meta.url), 'utf8');
const comun = fuente.slice(fuente.indexOf('R"JS(') + 5, fuente.indexOf(')JS"'));

// A page with the bridge: each request the shell's part would send is recorded with the means to
// answer it; `enviar` is the shell's part, as each shell defines it.
function pagina() {
  const enviados = [];
  const window = {};
  const contexto = vm.createContext({ window, setTimeout });
  // Copied out of the page's realm, as the channel carries it.
  contexto.enviar = (pedido) =>
    new Promise((resolver, rechazar) => enviados.push({ pedido: JSON.parse(JSON.stringify(pedido)), resolver, rechazar }));
  vm.runInContext(`(() => {\n${comun}`, contexto);
  return { v: window.__vantel, enviados };
}

describe('el pedido de la sesión que sale con la página', () => {
  test('sale antes de que la página pida nada y su respuesta va a la primera pregunta por la sesión', async () => {
    const { v, enviados } = pagina();
    assert.deepEqual(
      enviados.map((e) => e.pedido),
      [{ comando: 'sesion_actual', argumentos: {} }],
    );
    const primera = v.invoke('sesion_actual', {});
    assert.equal(enviados.length, 1, 'la primera pregunta no sale otra vez');
    enviados[0].resolver({ estado: 'sin-sesion' });
    assert.deepEqual(await primera, { estado: 'sin-sesion' });
    // Later questions go to the core each time.
    const segunda = v.invoke('sesion_actual', {});
    assert.equal(enviados.length, 2);
    assert.deepEqual(enviados[1].pedido, { comando: 'sesion_actual', argumentos: {} });
    enviados[1].resolver({ estado: 'activa' });
    assert.deepEqual(await segunda, { estado: 'activa' });
  });

  test('su fallo llega a la página como el de cualquier pedido', async () => {
    const { v, enviados } = pagina();
    enviados[0].rechazar('la configuración no se pudo leer');
    await assert.rejects(v.invoke('sesion_actual'), (f) => f === 'la configuración no se pudo leer');
  });

  const descartes = [
    ['otro comando primero', (v) => v.invoke('ritmo_vigilante', { activa: true }), 2],
    ['la sesión con argumentos', (v) => v.invoke('sesion_actual', { otra: 1 }), 2],
    ['un evento del núcleo antes', (v) => v._emitir('sesion-vencida', null), 1],
  ];
  for (const [nombre, antes, enviadosDespues] of descartes) {
    test(`se descarta con ${nombre}: la página vuelve a preguntar`, async () => {
      const { v, enviados } = pagina();
      enviados[0].rechazar('sin usar');
      antes(v);
      assert.equal(enviados.length, enviadosDespues);
      const pregunta = v.invoke('sesion_actual', {});
      const ultimo = enviados.at(-1);
      assert.equal(enviados.length, enviadosDespues + 1);
      assert.deepEqual(ultimo.pedido, { comando: 'sesion_actual', argumentos: {} });
      ultimo.resolver({ estado: 'activa' });
      assert.deepEqual(await pregunta, { estado: 'activa' });
    });
  }

  test('las llamadas de la ventana no la descartan', async () => {
    const { v, enviados } = pagina();
    v.ventana.minimizar();
    assert.deepEqual(enviados[1].pedido, { ventana: 'minimizar' });
    const primera = v.invoke('sesion_actual');
    assert.equal(enviados.length, 2);
    enviados[0].resolver({ estado: 'sin-sesion' });
    assert.deepEqual(await primera, { estado: 'sin-sesion' });
  });
});
