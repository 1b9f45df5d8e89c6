// The enrollment assistant in the real window, against the stand-in backend and the simulated
// adb: a new phone that shows up unauthorised, gets authorised, finishes its factory welcome and
// loses its last account, walked from the detection dialog to the end of the guide.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';

import { MOTO } from './alta-apoyo.mjs';
import { clic, escribir, esperarTexto, esRondaDelVigilante, esSondeoDelAsistente, marcar, pantalla, tecla, TECLAS, textoVisible, ventanaDePrueba } from './cable.mjs';

const textoDelPdf = (archivo) => execFileSync('pdftotext', ['-layout', archivo, '-']).toString().replace(/\s+/g, ' ');

describe('un teléfono nuevo, de la detección al final de la guía', () => {
  const b = ventanaDePrueba('asistente', {
    escenario: (archivo) => ({
      telefonos: [
        { serial: 'ZX1', estado: 'ausente', propiedades: MOTO, ajustes: { 'secure/user_setup_complete': '0' }, cuentas: ['ana@gmail.com'], bateria: 80, oem_desbloqueo: '0' },
      ],
      linea_de_tiempo: [
        { cuando_exista: archivo('conectado'), serial: 'ZX1', cambios: { estado: 'unauthorized' } },
        { cuando_exista: archivo('autorizado'), serial: 'ZX1', cambios: { estado: 'device' } },
        { cuando_exista: archivo('bienvenida'), serial: 'ZX1', cambios: { ajustes: { 'secure/user_setup_complete': '1' } } },
        { cuando_exista: archivo('sin-cuentas'), serial: 'ZX1', cambios: { cuentas: [] } },
      ],
    }),
    preparar: () => ({ VANTEL_IMPRESION_PDF: pdf }),
  });
  const pdf = path.join(b.carpeta, 'constancia.pdf');

  test('el diálogo de detección se abre solo para el teléfono sin permiso todavía', async () => {
    const { s, cable } = b;
    cable.mover('conectado');
    await esperarTexto(s, 'Teléfono detectado');
    const t = await textoVisible(s);
    assert.match(t, /Equipo sin identificar/);
    assert.match(t, /Serie ZX1/);
    assert.match(t, /todavía no tiene encendida la Depuración USB/);
    assert.match(t, /¿De qué marca es\?/);
    assert.ok(t.includes('Ver cómo preparar el teléfono'));
    assert.ok(t.includes('No desconectes el cable'));
    await s.captura('asistente-deteccion');
  });

  test('el formulario se llena y la constancia se imprime con lo escrito tal cual', async () => {
    const { s } = b;
    await escribir(s, '¿Cómo querés identificar este equipo?', 'Ventas 07');
    await escribir(s, '¿Quién va a usar este teléfono?', 'Ana <b>Pérez</b> & Cía');
    await clic(s, 'Si no la encontrás, agregala como nueva');
    await marcar(s, 'Firmó la constancia de entrega del teléfono');
    await marcar(s, 'Aceptó la ubicación a pedido');
    await marcar(s, 'Motorola');
    // The shell tells the page once the print has ended, and so the PDF is whole.
    await s.ejecutar(`window.__impresionTerminada = false;
      window.addEventListener('vantel-impresion-terminada', () => { window.__impresionTerminada = true; }, { once: true });
      return true;`);
    await clic(s, 'Imprimir la constancia para que la firme');
    await s.esperar(() => s.ejecutar('return window.__impresionTerminada'), 30_000);
    assert.ok(existsSync(pdf), 'la constancia se imprimió en el PDF');
    const impreso = textoDelPdf(pdf);
    assert.match(impreso, /Constancia de entrega del teléfono de la empresa/);
    assert.match(impreso, /LA PERSONA que recibe el teléfono: Ana <b>Pérez<\/b> & Cía/);
    assert.match(impreso, /Equipo \(marca, modelo y serie\): motorola, serie ZX1/);
    assert.match(impreso, /LA EMPRESA:? Distribuidora Los Pinos S\. de R\.L\. · 08019012345678 · \+504 2234 5678/);
    for (const casilla of ['Recibí el teléfono y leí esta constancia.', 'Autorizo el registro del uso de apps, solo durante mi jornada.']) {
      assert.ok(impreso.includes(casilla), casilla);
    }
    assert.match(impreso, /Versión 2026.10.18/); // pdftotext may read the hyphens as blanks
  });

  test('cancelar la guía vuelve al diálogo con lo escrito', async () => {
    const { s } = b;
    await clic(s, 'Ver cómo preparar el teléfono');
    await s.esperar(async () => (await pantalla(s)) === 'asistente', 20_000);
    await clic(s, 'Cancelar configuración');
    await esperarTexto(s, 'Teléfono detectado');
    const lleno = await s.ejecutar(`
      const valor = (t) => { const l = [...document.querySelectorAll('.velo label')].find((x) => x.textContent.startsWith(t)); return document.getElementById(l.htmlFor); };
      return { etiqueta: valor('¿Cómo querés identificar').value, constancia: valor('Firmó la constancia').checked,
               ubicacion: valor('Aceptó la ubicación').checked, persona: [...document.querySelectorAll('.velo input')].some((i) => i.value === 'Ana <b>Pérez</b> & Cía') };`);
    assert.deepEqual(lleno, { etiqueta: 'Ventas 07', constancia: true, ubicacion: true, persona: true });
  });

  test('la guía arranca en el primer paso sin cumplir y avanza sola cuando el cable lo muestra', async () => {
    const { s, cable } = b;
    await clic(s, 'Ver cómo preparar el teléfono');
    await s.esperar(async () => (await pantalla(s)) === 'asistente', 20_000);
    await esperarTexto(s, 'Paso 1 de 18');
    assert.match(await textoVisible(s), /Vantel \/ Configurar equipo/);
    await s.esperar(() => s.ejecutar('return !!document.querySelector(".guia__dibujo .telefono[data-marco]")'));
    await s.captura('asistente-guia');
    // Once the phone is authorised the guide's status asks reach it (its probe). The guide asks
    // again only after it has taken in the previous answer, and a step it would leave shows the
    // "detected" line at once and moves well before its next ask: two probes of the authorised
    // phone, and the guide has seen it answer and stayed.
    const sondeos = cable.llamadas().filter(esSondeoDelAsistente).length;
    cable.mover('autorizado');
    await s.esperar(() => cable.llamadas().filter(esSondeoDelAsistente).length >= sondeos + 2, 30_000);
    const quieta = await textoVisible(s);
    assert.match(quieta, /Paso 1 de 18/, 'la bienvenida de fábrica todavía no terminó');
    assert.ok(!quieta.includes('Listo, lo detectamos desde el cable'), 'no anuncia un paso cumplido');
    cable.mover('bienvenida');
    await esperarTexto(s, 'Listo, lo detectamos desde el cable. Pasando al siguiente paso…');
    await esperarTexto(s, 'Paso 18 de 18');
    await esperarTexto(s, 'El teléfono contesta, pero todavía vemos una cuenta puesta. Sacalas antes de Terminar o el alta va a fallar.');
    await tecla(s, TECLAS.izquierda);
    await esperarTexto(s, 'Paso 17 de 18');
    await tecla(s, TECLAS.derecha);
    await esperarTexto(s, 'Paso 18 de 18');
    cable.mover('sin-cuentas');
    await esperarTexto(s, 'El teléfono ya contesta y no le quedan cuentas puestas');
  });

  test('Terminar revisa el teléfono y sigue al alta; la consulta del estado se detiene con la guía', async () => {
    const { s, cable } = b;
    await clic(s, 'Terminar');
    await s.esperar(async () => (await pantalla(s)) === 'instalando', 20_000);
    const fin = Date.now() / 1000;
    // The phone watcher stands still while the enrollment works on the phone and lists again
    // once it has ended, pausing at least two seconds between its rounds: three rounds after the
    // guide closed span more than one of the guide's pauses between asks, so any ask it still
    // made is in the log by then.
    await s.esperar(() => cable.llamadas().filter((l) => esRondaDelVigilante(l) && l.t > fin).length >= 3, 120_000);
    const tarde = cable.llamadas().filter((l) => esSondeoDelAsistente(l) && l.t > fin + 1);
    assert.deepEqual(tarde, [], 'ningún estado_asistente después de cerrar la guía');
    assert.ok(cable.llamadas().some((l) => l.args.includes('oem_unlock_allowed')), 'se hizo la revisión previa');
  });
});
