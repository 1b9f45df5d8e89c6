import { options, render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { instalarPuente, sesionDePrueba } from '../../pruebas/puente-simulado';
import { Entrar } from './Entrar';

let raiz: HTMLElement;
beforeEach(() => {
  raiz = document.createElement('div');
  document.body.appendChild(raiz);
});
afterEach(() => {
  act(() => render(null, raiz));
  raiz.remove();
  delete window.__vantel;
});

const estado401 = (error: string, mensaje = '', extra = {}) => JSON.stringify({ cuerpo: JSON.stringify({ error, mensaje, ...extra }), estado: 401 });
const estado429 = (error: string, segundos: number) => JSON.stringify({ cuerpo: JSON.stringify({ error, segundos }), estado: 429 });

async function listo() {
  for (let i = 0; i < 4; i++) await act(async () => {});
}

function escribir(etiqueta: string, valor: string) {
  const label = [...raiz.querySelectorAll('label')].find((l) => l.textContent === etiqueta)!;
  const input = document.getElementById(label.htmlFor) as HTMLInputElement;
  act(() => {
    input.value = valor;
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });
  return input;
}

function boton(texto: string) {
  return [...raiz.querySelectorAll('button')].find((b) => b.textContent === texto)!;
}

async function enviar() {
  act(() => {
    raiz.querySelector('form')!.dispatchEvent(new Event('submit', { bubbles: true, cancelable: true }));
  });
  await listo();
}

function montar(alSesion = vi.fn()) {
  act(() => render(<Entrar correoInicial="" alSesion={alSesion} alOlvide={vi.fn()} alRegistrar={vi.fn()} />, raiz));
  return alSesion;
}

const titulo = () => raiz.querySelector('h1')?.textContent;
const errorDeLaTarjeta = () => raiz.querySelector('.linea-error')?.textContent ?? '';

describe('entrar', () => {
  it('los errores de los campos aparecen recién al primer intento, y nada se manda', async () => {
    const p = instalarPuente();
    montar();
    expect(raiz.querySelector('.campo__error')).toBeNull();
    await enviar();
    expect([...raiz.querySelectorAll('.campo__error')].map((e) => e.textContent)).toEqual(['Escribí tu correo.', 'Escribí tu contraseña.']);
    escribir('Correo', 'ana@empresa');
    expect(raiz.querySelector('.campo__error')?.textContent).toBe('Ese correo no parece completo.');
    expect(p.llamadas('iniciar_sesion')).toEqual([]);
  });

  it('con sesión, la pasa a la puerta; el correo va recortado y en minúsculas', async () => {
    const p = instalarPuente({ iniciar_sesion: sesionDePrueba() });
    const alSesion = montar();
    escribir('Correo', '  Ana@Ejemplo.HN ');
    escribir('Contraseña', 'secreta');
    await enviar();
    expect(p.llamadas('iniciar_sesion')).toEqual([{ correo: 'ana@ejemplo.hn', clave: 'secreta', negocioId: null, codigo: null, pase: null }]);
    expect(alSesion.mock.calls[0][0].usuario.correo).toBe('ana@ejemplo.hn');
  });

  it('credenciales malas: el mensaje del servidor, la contraseña borrada y el correo intacto', async () => {
    instalarPuente({
      iniciar_sesion: () => Promise.reject(estado401('credenciales', 'El correo o la contraseña no coinciden.')),
    });
    montar();
    escribir('Correo', 'ana@ejemplo.hn');
    const clave = escribir('Contraseña', 'mala');
    await enviar();
    expect(errorDeLaTarjeta()).toBe('El correo o la contraseña no coinciden.');
    expect(clave.value).toBe('');
    expect((raiz.querySelector('input[type="email"]') as HTMLInputElement).value).toBe('ana@ejemplo.hn');
    // The page emptied the field, the operator did not: only the server's error shows.
    expect(raiz.querySelector('.campo__error')).toBeNull();
    // Submitting the empty field is the operator's own doing: now its check shows.
    await enviar();
    expect([...raiz.querySelectorAll('.campo__error')].map((e) => e.textContent)).toEqual(['Escribí tu contraseña.']);
  });

  it.each([
    ['sin conexión', 'sin-conexion', 'No se pudo entrar. Revisá la conexión y volvé a intentar.'],
    ['una espera', estado429('espera', 90), 'Por seguridad hay que esperar 2 minutos antes de volver a intentar.'],
    ['un servidor que contesta HTML', JSON.stringify({ cuerpo: '<html>', estado: 502 }), 'El servidor tuvo un problema. Volvé a intentar en un momento.'],
    ['un error sin mensaje', JSON.stringify({ cuerpo: '{"error":"interno"}', estado: 500 }), 'El servidor tuvo un problema. Volvé a intentar en un momento.'],
  ])('%s', async (_n, fallo, texto) => {
    instalarPuente({ iniciar_sesion: () => Promise.reject(fallo) });
    montar();
    escribir('Correo', 'ana@ejemplo.hn');
    escribir('Contraseña', 'x');
    await enviar();
    expect(errorDeLaTarjeta()).toBe(texto);
    expect(titulo()).toBe('Entrá a Vantel');
  });

  it('el código: con espacios sirve y se manda sin ellos; uno inválido se borra y se queda', async () => {
    const respuestas = [
      () => Promise.reject(estado401('segundo_factor')),
      () => Promise.reject(estado401('segundo_factor_invalido', 'Ese código no sirve.')),
      () => sesionDePrueba(),
    ];
    const p = instalarPuente({ iniciar_sesion: () => respuestas.shift()!() });
    const alSesion = montar();
    escribir('Correo', 'ana@ejemplo.hn');
    escribir('Contraseña', 'secreta');
    await enviar();
    expect(titulo()).toBe('Escribí el código de tu app');
    expect(boton('Entrar').disabled).toBe(true);
    const codigo = escribir('Código', '12a3 456');
    expect(codigo.value).toBe('123 456');
    expect(boton('Entrar').disabled).toBe(false);
    await enviar();
    expect(p.llamadas('iniciar_sesion')[1]).toMatchObject({ codigo: '123456', clave: 'secreta' });
    expect(titulo()).toBe('Escribí el código de tu app');
    expect(errorDeLaTarjeta()).toBe('Ese código no sirve.');
    expect((raiz.querySelector('input') as HTMLInputElement).value).toBe('');
    act(() => boton('No tengo el celular: usar un código de recuperación').click());
    expect(raiz.querySelector('.tarjeta__subtitulo')?.textContent).toBe(
      'Uno de los códigos de recuperación que guardaste al activar el segundo factor. Cada uno sirve una sola vez.',
    );
    escribir('Código de recuperación', 'abcd efgh');
    await enviar();
    expect(p.llamadas('iniciar_sesion')[2]).toMatchObject({ codigo: 'ABCD-EFGH' });
    expect(alSesion).toHaveBeenCalledOnce();
  });

  it('demasiados intentos con el código: la espera, en el mismo paso', async () => {
    const respuestas = [() => Promise.reject(estado401('segundo_factor')), () => Promise.reject(estado429('demasiados_intentos', 45))];
    instalarPuente({ iniciar_sesion: () => respuestas.shift()!() });
    montar();
    escribir('Correo', 'ana@ejemplo.hn');
    escribir('Contraseña', 'secreta');
    await enviar();
    escribir('Código', '123456');
    await enviar();
    expect(titulo()).toBe('Escribí el código de tu app');
    expect(errorDeLaTarjeta()).toBe('Por seguridad hay que esperar 45 segundos antes de volver a intentar.');
  });

  it('varias empresas: se elige una con el pase; si el pase venció, código y después la misma empresa', async () => {
    const eleccion = {
      elegirNegocio: true,
      pase: 'pase-1',
      negocios: [
        { id: 'n1', nombre: 'Los Pinos', rol: 'ADMIN' },
        { id: 'n2', nombre: 'El Trigal', rol: 'DUENO' },
      ],
    };
    const respuestas = [() => eleccion, () => Promise.reject(estado401('segundo_factor')), () => sesionDePrueba()];
    const p = instalarPuente({ iniciar_sesion: () => respuestas.shift()!() });
    const alSesion = montar();
    escribir('Correo', 'dos@ejemplo.hn');
    escribir('Contraseña', 'secreta');
    await enviar();
    expect(titulo()).toBe('¿En qué empresa entrás?');
    expect([...raiz.querySelectorAll('.lista-empresas__boton')].map((b) => b.textContent)).toEqual(['Los PinosAdministrador', 'El TrigalAdministrador titular']);
    await act(async () => (raiz.querySelectorAll('.lista-empresas__boton')[1] as HTMLButtonElement).click());
    await listo();
    expect(p.llamadas('iniciar_sesion')[1]).toMatchObject({ negocioId: 'n2', pase: 'pase-1', codigo: null });
    expect(titulo()).toBe('Escribí el código de tu app');
    expect(errorDeLaTarjeta()).toBe('Pasaron más de cinco minutos. Escribí un código nuevo para elegir la empresa.');
    escribir('Código', '654321');
    await enviar();
    expect(p.llamadas('iniciar_sesion')[2]).toMatchObject({ negocioId: 'n2', codigo: '654321', pase: null });
    expect(alSesion).toHaveBeenCalledOnce();
  });
});

// The e-mail field takes the focus after the first paint, which a loaded machine can hold back:
// the operator may already be in another field by then, and their keys must stay there.
describe('el foco inicial', () => {
  let pintar: (() => void) | undefined;
  beforeEach(() => {
    options.requestAnimationFrame = (cb) => {
      pintar = cb;
    };
  });
  afterEach(() => {
    options.requestAnimationFrame = undefined;
    pintar = undefined;
  });
  const campo = (etiqueta: string) => document.getElementById([...raiz.querySelectorAll('label')].find((l) => l.textContent === etiqueta)!.htmlFor) as HTMLInputElement;

  it.each([
    ['sin que el operador haga nada, el correo', null, 'Correo'],
    ['con un clic en la contraseña antes del cuadro, la contraseña', 'pointerdown', 'Contraseña'],
    ['con la contraseña elegida y una tecla antes del cuadro, la contraseña', 'keydown', 'Contraseña'],
  ])('%s', (_caso, accion, conFoco) => {
    render(<Entrar correoInicial="" alSesion={vi.fn()} alOlvide={vi.fn()} alRegistrar={vi.fn()} />, raiz);
    expect(pintar).toBeTypeOf('function');
    // The engine's own autofocus would come late as well, with no regard for the operator.
    expect(raiz.querySelector('[autofocus]')).toBeNull();
    if (accion) {
      const clave = campo('Contraseña');
      clave.dispatchEvent(new Event(accion, { bubbles: true }));
      clave.focus();
    }
    pintar!();
    expect(document.activeElement).toBe(campo(conFoco));
  });
});
