import { describe, expect, it } from 'vitest';

import { destinoDeDireccion, direccionDe } from './direcciones';
import type { Destino } from './tipos';

describe('las direcciones de las pantallas', () => {
  it.each<[Destino, string | null]>([
    [{ en: 'tablero' }, '#/tablero'],
    [{ en: 'equipo', equipoId: 'eq 1/2', volverA: { en: 'tablero' } }, '#/equipo/eq%201%2F2'],
    [{ en: 'ubicacion', equipo: 'eq1', equipoId: 'eq1' }, '#/ubicacion/eq1'],
    [{ en: 'empleado', empleadoId: 'em1' }, '#/empleado/em1'],
    [{ en: 'ajustes', seccion: 'mi-cuenta' }, '#/ajustes/mi-cuenta'],
    [{ en: 'ajustes' }, '#/ajustes'],
    [{ en: 'politicas', grupoId: null }, '#/politicas'],
    // Screens that need what the cable handed them, or their datum, have none.
    [{ en: 'asistente', telefono: {} }, null],
    [{ en: 'instalando' }, null],
    [{ en: 'alta-lista' }, null],
    [{ en: 'equipo' }, null],
  ])('%o → %s', (destino, direccion) => {
    expect(direccionDe(destino)).toBe(direccion);
  });

  it.each<[string, Destino | null]>([
    ['#/tablero', { en: 'tablero' }],
    ['#/equipo/eq%201%2F2', { en: 'equipo', equipoId: 'eq 1/2' }],
    ['#/ubicacion/eq1', { en: 'ubicacion', equipoId: 'eq1', equipo: 'eq1' }],
    ['#/personas/grupos', { en: 'personas', pestana: 'grupos' }],
    ['#/bitacora/', { en: 'bitacora' }],
    ['', null],
    ['#/', null],
    ['#/instalando', null],
    ['#/equipo', null],
    ['#/bitacora/algo', null],
    ['#/constructor', null],
    ['#/equipo/%E0%A4%A', null],
    ['#/nada/que/ver', null],
  ])('«%s» → %o', (hash, destino) => {
    expect(destinoDeDireccion(hash)).toEqual(destino);
  });
});
