// "Mis datos" in the real window: the employee saves the printable copy, which the shell prints
// straight to a PDF here; the PDF holds the person, the sections and the values as typed.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import { clic, CUENTAS_DEMO, esperarTexto, pantalla, ventanaDePrueba } from './cable.mjs';

const b = ventanaDePrueba('mis-datos', { escenario: { telefonos: [] }, entrarComo: CUENTAS_DEMO.EMPLEADO, preparar: () => ({ VANTEL_IMPRESION_PDF: pdf }) });
const pdf = path.join(b.carpeta, 'copia.pdf');

test('the printable copy of my data reaches the PDF with every section', async () => {
  const { s } = b;
  await s.esperar(async () => (await pantalla(s)) === 'mis-datos', 20_000);
  await esperarTexto(s, 'Tus permisos');
  await clic(s, 'Guardar como PDF');
  await s.esperar(() => existsSync(pdf), 30_000);
  // The PDF is complete once the print operation has finished writing it.
  let texto = '';
  await s.esperar(() => {
    try {
      texto = execFileSync('pdftotext', ['-layout', pdf, '-']).toString().replace(/\s+/g, ' ');
      return texto.includes('El aviso que aceptaste');
    } catch {
      return false;
    }
  }, 20_000);
  assert.match(texto, /Mis datos en Los Pinos/);
  assert.match(texto, /Rosa Martínez · Ventas · Copia del \d\d\/\d\d\/\d{4} \d\d:\d\d/);
  for (const seccion of ['Ahora', 'Tu equipo', 'Horario laboral', 'Uso de apps de la semana', 'Pedidos de ubicación', 'Quién consultó tus datos', 'Tus permisos', 'Tus solicitudes'])
    assert.ok(texto.includes(seccion), seccion);
  assert.match(texto, /Administración del teléfono: Lo diste el/);
});
