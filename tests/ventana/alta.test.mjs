// The enrollment road in the real window, against the stand-in backend and the simulated adb:
// a clean phone enrolled from the detection dialog to the outcome and found in the fleet. The
// failure paths have a file each (alta-*.test.mjs): each needs a program of its own.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { banco, esperarPantalla, listo, llenarYTerminar } from './alta-apoyo.mjs';
import { esperarTexto } from './cable.mjs';

describe('un teléfono limpio y listo se da de alta por la ventana', () => {
  const b = banco('alta-lista', { telefonos: [listo('LI5TO1')] });

  test('la corrida termina en la lista y el equipo aparece en el servidor con su etiqueta y su persona', async () => {
    await llenarYTerminar(b.s, 'Caja 12', 'Lucía Benítez');
    await esperarPantalla(b.s, 'instalando', 20_000);
    await esperarPantalla(b.s, 'alta-lista');
    await esperarTexto(b.s, 'Listo. Caja 12 ya está en tu lista');
    const equipos = await b.pedir('/api/devices');
    const nuevo = equipos.filter((e) => e.serial === 'LI5TO1');
    assert.equal(nuevo.length, 1, 'el equipo aparece una vez');
    assert.equal(nuevo[0].etiqueta, 'Caja 12');
    assert.match(JSON.stringify(nuevo[0].empleado ?? null), /Lucía Benítez/);
  });
});
