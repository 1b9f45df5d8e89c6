import { describe, expect, it } from 'vitest';

import { normalizarSesion } from '../../sesion/normalizar';
import { sesionDePrueba } from '../../pruebas/puente-simulado';
import '../areas';
import { cargarTodas, PANTALLAS } from './registro';
import { LUGARES } from './pantallas';
import { destinoPermitido, pantallaInicial, seccionDeAjustes, seccionesDeAjustesPermitidas, seccionesPermitidas } from './navegacion';

const sesion = (rol: string, permisos: string[]) => normalizarSesion(sesionDePrueba({ rol, permisos }))!;

describe('pantalla inicial y secciones', () => {
  it.each([
    ['sin datos de sesión', null, 'tablero'],
    ['un empleado', sesion('EMPLEADO', ['misdatos.ver']), 'mis-datos'],
    ['un empleado sin permisos', sesion('EMPLEADO', []), 'mis-datos'],
    ['recursos humanos', sesion('RRHH', ['equipos.ver', 'empleados.ver']), 'tablero'],
    ['un auditor', sesion('AUDITOR', ['bitacora.ver', 'derechos.gestionar']), 'bitacora'],
    ['alguien sin ninguna sección', sesion('ADMIN', ['usuarios.gestionar']), 'ajustes'],
  ])('%s', (_n, s, en) => {
    expect(pantallaInicial(s).en).toBe(en);
  });

  it('las secciones van en su orden y solo las permitidas', () => {
    expect(seccionesPermitidas(sesion('RRHH', ['uso.ver', 'equipos.ver', 'empleados.ver'])).map((s) => s.texto)).toEqual(['Flota', 'Personas', 'Uso']);
    expect(seccionesPermitidas(null).map((s) => s.texto)).toEqual(['Flota']);
  });

  it('una pantalla sin permiso lleva a la inicial', () => {
    const s = sesion('AUDITOR', ['bitacora.ver']);
    expect(destinoPermitido(s, { en: 'personas' }).en).toBe('bitacora');
    expect(destinoPermitido(s, { en: 'ajustes', seccion: 'mi-cuenta' })).toEqual({ en: 'ajustes', seccion: 'mi-cuenta' });
    expect(destinoPermitido(null, { en: 'personas' }).en).toBe('personas');
  });

  it('cada pantalla del programa tiene su área, y el área dice lo mismo que el marco', async () => {
    await cargarTodas();
    expect([...PANTALLAS.keys()].sort()).toEqual(Object.keys(LUGARES).sort());
    for (const [en, def] of PANTALLAS) {
      const lugar = LUGARES[en as keyof typeof LUGARES];
      expect([en, def.permiso, def.seccion]).toEqual([en, lugar.permiso, lugar.seccion]);
    }
  }, 60_000);
});

describe('secciones de ajustes', () => {
  it.each([
    ['sin sesión', null, ['programa'], 'usuarios', 'programa'],
    ['un auditor', sesion('AUDITOR', ['bitacora.ver', 'derechos.gestionar']), ['privacidad', 'mi-cuenta', 'programa'], 'negocio', 'privacidad'],
    ['un dueño', sesion('DUENO', ['negocio.editar', 'usuarios.gestionar', 'negocio.cuentasRescate']), ['negocio', 'marca', 'privacidad', 'usuarios', 'cuentas-rescate', 'mi-cuenta', 'programa'], 'usuarios', 'usuarios'],
    ['un empleado', sesion('EMPLEADO', ['misdatos.ver']), ['mi-cuenta', 'programa'], undefined, 'mi-cuenta'],
  ])('%s', (_n, s, nombres, pedida, elegida) => {
    expect(seccionesDeAjustesPermitidas(s).map((x) => x.nombre)).toEqual(nombres);
    expect(seccionDeAjustes(s, pedida)).toBe(elegida);
  });
});
