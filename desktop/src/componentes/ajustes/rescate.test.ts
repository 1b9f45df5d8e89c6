import { expect, test } from 'vitest';

import { textoDePropagacion } from './textosRescate';

test.each([
  [0, 0, 'Todavía no hay ningún equipo en la calle al que mandársela. Los que des de alta de ahora en más salen con esta lista.'],
  [1, 0, 'Se le mandó al equipo que tenés en la calle. Los que estén apagados o sin internet la aplican en cuanto se conecten, y mientras tanto aparecen como pendientes en la lista de equipos.'],
  [12, 1, 'Se les mandó a los 12 equipos que tenés en la calle. Los que estén apagados o sin internet la aplican en cuanto se conecten, y mientras tanto aparecen como pendientes en la lista de equipos. Un equipo es anterior a Android 11 y no admite esta protección: queda como estaba.'],
  [3, 4, 'Se les mandó a los 3 equipos que tenés en la calle. Los que estén apagados o sin internet la aplican en cuanto se conecten, y mientras tanto aparecen como pendientes en la lista de equipos. 4 equipos son anteriores a Android 11 y no admiten esta protección: quedan como estaban.'],
])('%i en uso, %i sin soporte', (encolados, sinSoporte, texto) => {
  expect(textoDePropagacion(encolados, sinSoporte)).toBe(texto);
});
