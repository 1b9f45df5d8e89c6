import { describe, expect, test } from 'vitest';

import { detalleDeSesion, leerSesiones, nombreDeSesion, ordenarSesiones } from './sesiones';

const crudas = [
  { id: 'a', tipo: 'web', etiqueta: '', negocio: 'Los Pinos', creadaAt: '2026-01-01T10:00:00Z', ultimoUsoAt: '2026-01-03T10:00:00Z' },
  { id: 'b', tipo: 'escritorio', etiqueta: 'Caja 2', negocio: 'El Trigal', creadaAt: '2026-01-02T10:00:00Z', ultimoUsoAt: '2026-01-05T10:00:00Z' },
  { id: 'c', tipo: 'escritorio', etiqueta: '', negocio: 'Los Pinos', creadaAt: '2026-01-04T10:00:00Z', ultimoUsoAt: '', actual: true },
  { id: 'd', tipo: 'web', negocio: 'Los Pinos', creadaAt: '2026-01-06T10:00:00Z' },
  { sin: 'id' },
];

describe('las sesiones abiertas', () => {
  test('la actual primero, después por último uso (o apertura), la más nueva arriba', () => {
    expect(ordenarSesiones(leerSesiones(crudas)).map((s) => s.id)).toEqual(['c', 'd', 'b', 'a']);
    expect(leerSesiones({ items: crudas })).toHaveLength(4);
    expect(leerSesiones('nada')).toEqual([]);
  });

  test('nombre y detalle', () => {
    const [a, b, c] = leerSesiones(crudas);
    expect(nombreDeSesion(a)).toBe('Navegador');
    expect(nombreDeSesion(b)).toBe('Caja 2');
    expect(nombreDeSesion(c)).toBe('Vantel para Windows');
    const ahora = Date.parse('2026-01-05T13:00:00Z');
    expect(detalleDeSesion(b, true, ahora)).toMatch(/^El Trigal · Programa de Windows · abierta el .+ · usada hace 3 horas$/);
    expect(detalleDeSesion(c, false, ahora)).toMatch(/^Programa de Windows · abierta el [^·]+$/);
    expect(detalleDeSesion(a, false, ahora)).toMatch(/^Web · abierta el .+ · usada hace 2 días$/);
  });
});
