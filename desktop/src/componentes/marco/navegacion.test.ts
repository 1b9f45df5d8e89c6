import { describe, expect, it } from 'vitest';

import { normalizarSesion } from '../../sesion/normalizar';
import { sesionDePrueba } from '../../pruebas/puente-simulado';
import { PANTALLAS } from '../registro';
import { destinoPermitido, pantallaInicial, seccionesPermitidas } from './navegacion';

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
    expect(destinoPermitido(s, { en: 'personas' }, PANTALLAS).en).toBe('bitacora');
    expect(destinoPermitido(s, { en: 'ajustes', seccion: 'mi-cuenta' }, PANTALLAS)).toEqual({ en: 'ajustes', seccion: 'mi-cuenta' });
    expect(destinoPermitido(null, { en: 'personas' }, PANTALLAS).en).toBe('personas');
  });

  it('cada pantalla del programa tiene su lugar en el registro', () => {
    const todas = ['tablero', 'ajustes', 'asistente', 'instalando', 'alta-lista', 'alta-fallida', 'alta-rechazada', 'ubicacion', 'equipo', 'personas', 'empleado', 'importar-empleados', 'politicas', 'uso', 'bitacora', 'aprobaciones', 'mis-datos'];
    expect([...PANTALLAS.keys()].sort()).toEqual([...todas].sort());
  });
});
