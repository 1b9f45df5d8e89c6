import { describe, expect, test } from 'vitest';

import { ALFABETO_DE_CLAVES, claveTemporal, enumerar, leerUsuario, opcionesDeRol, ordenarUsuarios, quePuede } from './usuarios';

const u = (id: string, rol: string, cambios: Record<string, unknown> = {}) => leerUsuario({ id, nombre: id, correo: `${id}@x.hn`, rol, ...cambios });

describe('la lista de usuarios', () => {
  test('activos primero, después por rol y por nombre; un rol desconocido es empleado', () => {
    const lista = [u('zoe', 'RRHH'), u('ana', 'SUPERVISOR'), u('beto', 'DUENO', { activo: false }), u('ceci', 'RRHH'), u('dani', 'RARO'), u('eva', 'DUENO')];
    expect(ordenarUsuarios(lista).map((x) => `${x.id}:${x.rol}`)).toEqual(['eva:DUENO', 'ceci:RRHH', 'zoe:RRHH', 'ana:SUPERVISOR', 'dani:EMPLEADO', 'beto:DUENO']);
  });

  const dueno = u('dueno', 'DUENO');
  const otroDueno = u('dueno2', 'DUENO');
  const admin = u('admin', 'ADMIN');
  const rrhh = u('rrhh', 'RRHH');
  const soporte = u('soporte', 'SOPORTE_DOLVAR');
  test.each([
    ['a sí mismo', { id: 'admin', rol: 'ADMIN' }, admin, [admin], true, { todo: false, clave: false, motivo: 'Sos vos. Tu clave se cambia en Mi cuenta.' }],
    ['RRHH a otro', { id: 'rrhh', rol: 'RRHH' }, admin, [admin], false, { todo: false, clave: false, motivo: 'Solo un administrador maneja usuarios.' }],
    ['al soporte', { id: 'dueno', rol: 'DUENO' }, soporte, [dueno], false, { todo: false, clave: false, motivo: 'El soporte de Dolvar entra solo con el acceso temporal que da la empresa.' }],
    ['ADMIN al DUENO', { id: 'admin', rol: 'ADMIN' }, dueno, [dueno, admin], false, { todo: false, clave: false, motivo: 'Solo el administrador titular cambia a otro administrador.' }],
    ['ADMIN a otro ADMIN', { id: 'admin', rol: 'ADMIN' }, u('admin2', 'ADMIN'), [admin], false, { todo: false, clave: false, motivo: 'Solo el administrador titular cambia a otro administrador.' }],
    ['DUENO al único DUENO activo', { id: 'x', rol: 'DUENO' }, dueno, [dueno, u('viejo', 'DUENO', { activo: false })], false, { todo: false, clave: true, motivo: 'Es el único administrador titular activo: la empresa siempre necesita uno.' }],
    ['DUENO a otro DUENO habiendo dos', { id: 'dueno', rol: 'DUENO' }, otroDueno, [dueno, otroDueno], false, { todo: true, clave: true, motivo: null }],
    ['ADMIN a RRHH', { id: 'admin', rol: 'ADMIN' }, rrhh, [admin, rrhh], false, { todo: true, clave: true, motivo: null }],
  ])('%s', (_, yo, otro, todos, esYo, esperado) => {
    expect(quePuede(yo as never, otro, todos, esYo)).toEqual(esperado);
  });

  test('opciones del rol de un usuario que ya existe', () => {
    expect(opcionesDeRol('DUENO', 'RRHH')).toEqual(['ADMIN', 'RRHH', 'SUPERVISOR', 'AUDITOR']);
    expect(opcionesDeRol('ADMIN', 'AUDITOR')).toEqual(['RRHH', 'SUPERVISOR', 'AUDITOR']);
  });

  test('enumerar grupos', () => {
    expect(enumerar(['A'])).toBe('A');
    expect(enumerar(['A', 'B'])).toBe('A y B');
    expect(enumerar(['A', 'B', 'C'])).toBe('A, B y C');
  });
});

describe('la clave temporal', () => {
  test('10 caracteres del alfabeto, sin i, l, o, 0 ni 1, en muchas tiradas', () => {
    const vistos = new Set<string>();
    for (let i = 0; i < 2000; i++) {
      const c = claveTemporal();
      expect(c).toMatch(/^[abcdefghjkmnpqrstuvwxyz23456789]{10}$/);
      for (const ch of c) vistos.add(ch);
    }
    expect(ALFABETO_DE_CLAVES).toHaveLength(31);
    expect([...vistos].sort().join('')).toBe([...ALFABETO_DE_CLAVES].sort().join(''));
  });

  test('descarta los bytes de 248 en adelante, así cada letra sale igual de seguido', () => {
    const bytes = [248, 255, 250, 0, 30, 31, 247, 249, 61, 62, 93, 124, 155, 186];
    let i = 0;
    const azar = (n: number) => Uint8Array.from({ length: n }, () => bytes[i++ % bytes.length]);
    // 0→a, 30→9, 31→a, 247→ 247 % 31 = 30 → 9, 61→ 30 → 9, 62→ 0 → a, 93→ 0, 124→ 0, 155→ 0, 186→ 0
    expect(claveTemporal(azar)).toBe('a9a99aaaaa');
  });
});
