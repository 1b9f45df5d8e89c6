import { afterEach, describe, expect, it } from 'vitest';

import { instalarPuente } from '../pruebas/puente-simulado';
import { invocarConTexto, invocarMapeado } from './comandos';
import { MENSAJES_POR_DEFECTO, vigilarErrores, type ErrorApi } from './errores';

afterEach(() => {
  delete window.__vantel;
});

const fallaCon = (fallo: unknown) =>
  instalarPuente({
    abrir_bitacora: () => {
      throw fallo;
    },
  });

async function rechazo(p: Promise<unknown>): Promise<ErrorApi> {
  try {
    await p;
  } catch (e) {
    return e as ErrorApi;
  }
  throw new Error('no falló');
}

describe('los mandos al núcleo leen su texto de fallo por la misma regla', () => {
  const FRASE = 'No hay una carpeta de diagnóstico en esta computadora.';
  it.each<[string, unknown, string, string, string]>([
    // nombre, fallo, tipo y mensaje con texto, mensaje mapeado
    ['una frase propia', FRASE, 'rechazado', FRASE, MENSAJES_POR_DEFECTO['sin-conexion']],
    ['sin red', 'sin-conexion', 'sin-conexion', MENSAJES_POR_DEFECTO['sin-conexion'], MENSAJES_POR_DEFECTO['sin-conexion']],
    ['una respuesta de error', '{"error":"configuracion","mensaje":"Cerrá Vantel y volvé a abrirlo."}', 'rechazado', 'Cerrá Vantel y volvé a abrirlo.', 'Cerrá Vantel y volvé a abrirlo.'],
    ['una respuesta de estado', '{"estado":503,"cuerpo":""}', 'servidor', MENSAJES_POR_DEFECTO.servidor, MENSAJES_POR_DEFECTO.servidor],
  ])('%s', async (_n, fallo, tipo, conTexto, mapeado) => {
    fallaCon(fallo);
    const a = await rechazo(invocarConTexto('abrir_bitacora'));
    expect([a.tipo, a.mensaje]).toEqual([tipo, conTexto]);
    const b = await rechazo(invocarMapeado('abrir_bitacora'));
    expect(b.mensaje).toBe(mapeado);
  });

  it('una frase de sesión cerrada no se muestra como frase: se avisa a la puerta', async () => {
    const oidos: string[] = [];
    const dejar = vigilarErrores((e) => oidos.push(e.tipo));
    fallaCon('El programa está sin sesión');
    const e = await rechazo(invocarConTexto('abrir_bitacora'));
    dejar();
    expect(e.tipo).toBe('sesion');
    expect(oidos).toEqual(['sesion']);
  });
});
