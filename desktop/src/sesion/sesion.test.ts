import { describe, expect, it } from 'vitest';

import { sesionDePrueba } from '../pruebas/puente-simulado';
import type { EstadoDeSesion } from './llamadas';
import { leerEleccion, normalizarSesion } from './normalizar';
import { intervaloDeReconsulta, type Puerta, puertaDeRespuesta, puertaDeSesionVencida, puertaTrasReconsulta, tituloDeVentana } from './puerta';
import type { Sesion } from './tipos';

const sesion = (c = {}) => normalizarSesion(sesionDePrueba(c))!;

describe('normalizar la sesión', () => {
  it('completa lo que falta con sus valores por defecto', () => {
    const s = normalizarSesion({ usuario: { id: 'u1', rol: 'JEFE' }, negocio: { id: 'n1' }, permisos: ['equipos.ver', 'cosa.rara', 7] })!;
    expect(s.usuario).toEqual({ id: 'u1', nombre: '', correo: '', rol: 'EMPLEADO', segundoFactor: false, empleadoId: null });
    expect(s.negocio.nombre).toBe('Tu empresa');
    expect(s.negocio.zonaHoraria).toBe('America/Tegucigalpa');
    expect(s.negocio.verificacion).toBe('PENDIENTE');
    expect([s.negocio.correoVerificado, s.negocio.puedeDarDeAlta, s.negocio.puedeBloquear]).toEqual([false, false, false]);
    expect(s.permisos).toEqual(['equipos.ver']);
    expect(s.negocios).toEqual([{ id: 'n1', nombre: 'Tu empresa', rol: 'EMPLEADO', actual: true }]);
    expect(s.alcance).toEqual({ tipo: 'grupos', grupos: [] });
    expect([s.requiereSegundoFactor, s.soporteHasta]).toEqual([false, null]);
  });

  it.each([
    ['DUENO', { tipo: 'empresa' }],
    ['AUDITOR', { tipo: 'empresa' }],
    ['SOPORTE_DOLVAR', { tipo: 'empresa' }],
    ['SUPERVISOR', { tipo: 'grupos', grupos: [] }],
  ])('sin alcance, %s', (rol, alcance) => {
    expect(sesion({ rol }).alcance).toEqual(alcance);
  });

  it('los grupos y las empresas sin nombre tienen el suyo', () => {
    const s = sesion({
      alcance: { tipo: 'grupos', grupos: [{ id: 'g1' }, { id: 'g2', nombre: 'Ventas' }] },
      negocios: [{ id: 'negocio000001', nombre: 'Ferretería El Sol', rol: 'DUENO' }, { id: 'otra', rol: 'ADMIN' }],
    });
    expect(s.alcance).toEqual({ tipo: 'grupos', grupos: [{ id: 'g1', nombre: 'Grupo sin nombre' }, { id: 'g2', nombre: 'Ventas' }] });
    expect(s.negocios.map((n) => [n.nombre, n.actual])).toEqual([
      ['Ferretería El Sol', true],
      ['Empresa sin nombre', false],
    ]);
  });

  it('sin usuario o sin negocio no hay sesión', () => {
    expect(normalizarSesion({ negocio: {} })).toBeNull();
    expect(normalizarSesion('hola')).toBeNull();
  });

  it('una elección de empresa', () => {
    expect(leerEleccion({ elegirNegocio: true, negocios: [{ id: 'a', nombre: 'A', rol: 'ADMIN' }], pase: 'p' })).toEqual({
      negocios: [{ id: 'a', nombre: 'A', rol: 'ADMIN', actual: false }],
      pase: 'p',
    });
    expect(leerEleccion(sesionDePrueba())).toBeNull();
  });
});

describe('la puerta', () => {
  const activa = (s: Sesion): EstadoDeSesion => ({ estado: 'activa', sesion: s });
  const sinSesion: EstadoDeSesion = { estado: 'sin-sesion' };
  const caida = (sesionGuardada: boolean): EstadoDeSesion => ({ estado: 'sin-conexion', sesionGuardada });

  it.each([
    ['sesión activa', activa(sesion()), 'programa'],
    ['sesión que pide el segundo factor', activa(sesion({ requiereSegundoFactor: true })), 'segundo-factor-obligatorio'],
    ['sin conexión con sesión guardada', caida(true), 'programa'],
    ['sin conexión y sin sesión guardada', caida(false), 'sin-servidor'],
    ['sin sesión', sinSesion, 'entrar'],
  ])('al empezar, %s', (_n, r, en) => {
    expect(puertaDeRespuesta(r).en).toBe(en);
  });

  it('sin conexión con sesión guardada abre el programa sin datos', () => {
    expect(puertaDeRespuesta(caida(true))).toEqual({ en: 'programa', sesion: null });
  });

  const enPrograma: Puerta = { en: 'programa', sesion: sesion() };
  it.each<[string, Puerta, EstadoDeSesion, string | null]>([
    ['el programa con sesión toma la nueva', enPrograma, activa(sesion({ rol: 'ADMIN' })), 'programa'],
    ['el programa sin sesión ante la vencida va a entrar', enPrograma, sinSesion, 'entrar'],
    ['el programa no cambia si la consulta falla', enPrograma, caida(true), null],
    ['sin servidor, cuando vuelve, entra', { en: 'sin-servidor' }, activa(sesion()), 'programa'],
    ['sin servidor, sigue sin servidor', { en: 'sin-servidor' }, caida(false), 'sin-servidor'],
    ['entrar no cambia por una consulta', { en: 'entrar' }, activa(sesion()), null],
  ])('al volver a preguntar, %s', (_n, desde, r, en) => {
    expect(puertaTrasReconsulta(desde, r)?.en ?? null).toBe(en);
  });

  it('la sesión vencida lleva el aviso y el correo', () => {
    expect(puertaDeSesionVencida(enPrograma)).toEqual({
      en: 'entrar',
      correo: 'ana@ejemplo.hn',
      aviso: { tono: 'atencion', texto: 'Tu sesión se cerró. Entrá de nuevo para seguir: los teléfonos siguen como estaban.' },
    });
    expect(puertaDeSesionVencida({ en: 'crear' })).toBeNull();
    expect(puertaDeSesionVencida({ en: 'preguntando' })?.en).toBe('entrar');
  });

  it.each<[Puerta, number | null]>([
    [{ en: 'sin-servidor' }, 15_000],
    [{ en: 'programa', sesion: null }, 15_000],
    [enPrograma, 300_000],
    [{ en: 'entrar' }, null],
  ])('ritmo de %j', (p, ms) => {
    expect(intervaloDeReconsulta(p)).toBe(ms);
  });

  it('el título de la ventana', () => {
    expect(tituloDeVentana(enPrograma)).toBe('Ferretería El Sol · Vantel');
    expect(tituloDeVentana({ en: 'programa', sesion: null })).toBe('Vantel');
    expect(tituloDeVentana({ en: 'entrar' })).toBe('Vantel');
  });
});
