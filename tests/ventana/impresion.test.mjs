// Printing in the real window: the shell prints the document of the page's printing frame and
// tells the page when it is over. Under VANTEL_IMPRESION_PDF it goes straight to that PDF. The
// printed document is only shown: its own code never runs, it reaches neither the bridge nor the
// network; and the bridge answers only its own script in the page.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { Sesion } from './webdriver.mjs';

const carpeta = mkdtempSync(path.join(os.tmpdir(), 'vantel-impresion-'));
const pdf = path.join(carpeta, 'impreso.pdf');
const entorno = {
  XDG_CONFIG_HOME: path.join(carpeta, 'config'),
  XDG_DATA_HOME: path.join(carpeta, 'datos'),
  XDG_CACHE_HOME: path.join(carpeta, 'cache'),
  VANTEL_IMPRESION_PDF: pdf,
};
after(() => rmSync(carpeta, { recursive: true, force: true }));

// A loopback backend for the program's relay that also stands for "the outside": every request
// that reaches it, by the relay or by the web engine, is kept.
const pedidos = [];
const servidor = http.createServer((q, r) => {
  pedidos.push(q.url);
  r.writeHead(200, { 'Content-Type': 'application/json' });
  r.end('{}');
});
before(async () => {
  await new Promise((r) => servidor.listen(0, '127.0.0.1', r));
  const config = path.join(entorno.XDG_CONFIG_HOME, 'work.dolvar.vantel');
  mkdirSync(config, { recursive: true });
  writeFileSync(path.join(config, 'configuracion.json'), JSON.stringify({ urlBackend: `http://127.0.0.1:${servidor.address().port}` }));
});
after(() => new Promise((r) => servidor.close(r)));

const textoDelPdf = (archivo) => execFileSync('pdftotext', ['-layout', archivo, '-']).toString().replace(/\s+/g, ' ');

describe('imprimir desde la ventana', () => {
  let s;
  before(async () => {
    s = await Sesion.abrir({ entorno });
  });
  after(async () => {
    await s?.cerrar();
  });

  test('el documento del marco llega al PDF tal cual, y el marco sigue ahí hasta que la impresión termina', async () => {
    rmSync(pdf, { force: true });
    const r = await s.ejecutarAsync(`
      const m = document.createElement('iframe');
      m.setAttribute('data-vantel-impresion', '');
      m.style.cssText = 'position:fixed;width:0;height:0;border:0';
      m.srcdoc = '<!doctype html><html lang="es"><body><h1>Constancia</h1><p>Ana &lt;b&gt;Pérez&lt;/b&gt; &amp; Cía</p></body></html>';
      const fin = new Promise((r) => window.addEventListener('vantel-impresion-terminada', () => r(document.contains(m)), { once: true }));
      document.body.appendChild(m);
      await new Promise((r) => m.addEventListener('load', r, { once: true }));
      window.__vantel.ventana.imprimir();
      const presente = await fin;
      m.remove();
      listo({ presente });`);
    assert.deepEqual(r, { presente: true });
    assert.ok(existsSync(pdf));
    assert.match(textoDelPdf(pdf), /Constancia Ana <b>Pérez<\/b> & Cía/);
  });

  test('un documento con código propio se imprime sin ejecutarlo: no llega al programa ni pide nada afuera', async () => {
    rmSync(pdf, { force: true });
    pedidos.length = 0;
    const afuera = `http://127.0.0.1:${servidor.address().port}`;
    // Every way the document could call the core or the outside: the bridge object, the message
    // channel under it, a fetch, an outside image, an inline handler, a refresh to another page.
    const llamar = (ruta) =>
      `window.__vantel && window.__vantel.invoke('peticion_api', {ruta: '${ruta}-puente'});` +
      `window.webkit && window.webkit.messageHandlers.vantel && window.webkit.messageHandlers.vantel.postMessage(JSON.stringify({comando: 'peticion_api', argumentos: {ruta: '${ruta}-canal'}}));` +
      `fetch('${afuera}${ruta}-fetch').catch(() => {});` +
      `document.body.insertAdjacentHTML('beforeend', '<p>ejecutado ${ruta}</p>');`;
    const documento =
      '<!doctype html><html lang="es"><head>' +
      `<meta http-equiv="refresh" content="0;url=${afuera}/refresco">` +
      '</head><body><h1>Recibo de prueba</h1>' +
      `<img src="${afuera}/imagen.png" alt="">` +
      `<img src="x" alt="" onerror="${llamar('/api/onerror')}">` +
      `<script>${llamar('/api/script')}</script>` +
      '<p>Fin del recibo</p></body></html>';
    const r = await s.ejecutarAsync(`
      const m = document.createElement('iframe');
      m.setAttribute('data-vantel-impresion', '');
      m.style.cssText = 'position:fixed;width:0;height:0;border:0';
      m.srcdoc = arguments[0];
      const fin = new Promise((r) => window.addEventListener('vantel-impresion-terminada', () => r(true), { once: true }));
      document.body.appendChild(m);
      await new Promise((r) => m.addEventListener('load', r, { once: true }));
      window.__vantel.ventana.imprimir();
      await fin;
      m.remove();
      // The relay itself still works: this call is what the backend must see, alone.
      listo(await window.__vantel.invoke('peticion_api', { ruta: '/api/control' }));`, documento);
    assert.equal(r.estado, 200);
    const texto = textoDelPdf(pdf);
    assert.match(texto, /Recibo de prueba Fin del recibo/);
    assert.doesNotMatch(texto, /ejecutado/);
    assert.deepEqual(pedidos, ['/api/control']);
  });

  test('el programa contesta solo al puente de la página: otro que use el canal, aunque sea un marco de la página, no llega', async () => {
    pedidos.length = 0;
    const r = await s.ejecutarAsync(`
      const pedido = (ruta) => JSON.stringify({ comando: 'peticion_api', argumentos: { ruta } });
      const m = document.createElement('iframe');
      m.srcdoc = '<!doctype html><p>marco</p>';
      document.body.appendChild(m);
      await new Promise((r) => m.addEventListener('load', r, { once: true }));
      const respuestas = [];
      for (const [canal, ruta] of [
        [window.webkit.messageHandlers.vantel, '/api/canal-de-la-pagina'],
        [m.contentWindow.webkit.messageHandlers.vantel, '/api/canal-del-marco'],
      ]) {
        respuestas.push(JSON.parse(await canal.postMessage(pedido(ruta))));
      }
      m.remove();
      listo({ respuestas, control: await window.__vantel.invoke('peticion_api', { ruta: '/api/control' }) });`);
    for (const respuesta of r.respuestas) assert.deepEqual(respuesta, { fallo: 'solo la página de Vantel puede llamar al programa' });
    assert.equal(r.control.estado, 200);
    assert.deepEqual(pedidos, ['/api/control']);
  });

  test('sin marco que imprimir no se imprime nada, y la página igual se entera', async () => {
    rmSync(pdf, { force: true });
    const r = await s.ejecutarAsync(`
      const fin = new Promise((r) => window.addEventListener('vantel-impresion-terminada', () => r(true), { once: true }));
      window.__vantel.ventana.imprimir();
      listo(await fin);`);
    assert.equal(r, true);
    assert.equal(existsSync(pdf), false);
  });
});
