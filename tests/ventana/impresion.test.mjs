// Printing in the real window: the shell prints the document of the page's printing frame and
// tells the page when it is over. Under VANTEL_IMPRESION_PDF it goes straight to that PDF.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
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
