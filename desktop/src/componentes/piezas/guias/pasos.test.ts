import { describe, expect, it } from 'vitest';

import { CAPAS } from './capas.ts';
import { PASOS, pasosDeCapa } from './pasos.ts';

const LARGOS: Record<string, number> = {
  oneui6: 23,
  oneui7: 24,
  hyperos: 28,
  hios: 19,
  emui: 17,
  magicos: 20,
  myux: 18,
  android: 17,
  alcatel: 17,
  myos: 17,
  blu: 17,
  nokia: 17,
};

const INICIALES: Record<string, string[]> = {
  oneui6: ['oobe-idioma', 'oobe-terminos', 'oobe-copiar', 'oobe-wifi', 'oobe-red-movil', 'oobe-google', 'oobe-servicios', 'oobe-bloqueo', 'oobe-google-extras', 'oobe-cuenta-marca', 'oobe-terminos-marca', 'oobe-modo-pantalla', 'oobe-listo'],
  hyperos: ['oobe-bienvenida', 'oobe-idioma', 'oobe-region', 'oobe-terminos', 'oobe-copiar', 'oobe-wifi', 'oobe-quien', 'oobe-google', 'oobe-bloqueo', 'oobe-servicios', 'oobe-apps-play', 'oobe-ajustes-basicos', 'oobe-fuente', 'oobe-launcher', 'oobe-apps-getapps', 'oobe-navegacion', 'oobe-recientes', 'oobe-listo'],
  hios: ['oobe-idioma', 'oobe-sim', 'oobe-wifi', 'oobe-terminos', 'oobe-google', 'oobe-servicios', 'oobe-google-extras', 'oobe-bloqueo', 'oobe-copiar', 'oobe-navegacion', 'oobe-listo'],
  emui: ['oobe-idioma', 'oobe-region', 'oobe-terminos', 'oobe-sim', 'oobe-wifi', 'oobe-privacidad', 'oobe-bloqueo', 'oobe-cuenta-marca', 'oobe-listo'],
  magicos: ['oobe-idioma', 'oobe-region', 'oobe-terminos', 'oobe-sim', 'oobe-wifi', 'oobe-fecha-hora', 'oobe-google', 'oobe-servicios', 'oobe-bloqueo', 'oobe-cuenta-marca', 'oobe-google-extras', 'oobe-listo'],
  myux: ['oobe-idioma', 'oobe-sim', 'oobe-wifi', 'oobe-copiar', 'oobe-google', 'oobe-servicios', 'oobe-bloqueo', 'oobe-google-extras', 'oobe-navegacion', 'oobe-listo'],
  android: ['oobe-idioma', 'oobe-sim', 'oobe-wifi', 'oobe-copiar', 'oobe-google', 'oobe-servicios', 'oobe-bloqueo', 'oobe-google-extras', 'oobe-listo'],
};
INICIALES.oneui7 = INICIALES.oneui6;
for (const c of ['alcatel', 'myos', 'blu', 'nokia']) INICIALES[c] = INICIALES.android;

// Settings steps after the factory welcome: screen and check.
const AJUSTES_CERCANO = [
  ['01-ajustes', 'depuracion'],
  ['01-ajustes', 'depuracion'],
  ['02-acerca', 'depuracion'],
  ['04b-llegar-a-opciones', 'depuracion'],
  ['05-opciones-desarrollador', 'depuracion'],
];
const FINALES = [
  ['08-usb', 'modo-archivos'],
  ['07-permitir-depuracion', 'autorizado'],
  ['09-cuentas', 'sin-cuentas'],
];
const SAMSUNG = [
  ['01-ajustes', 'depuracion'],
  ['01-ajustes', 'depuracion'],
  ['02-acerca', 'depuracion'],
  ['03-info-software', 'depuracion'],
  ['04b-llegar-a-opciones', 'depuracion'],
  ['05-opciones-desarrollador', 'depuracion'],
];
const AJUSTES: Record<string, string[][]> = {
  oneui6: [...SAMSUNG, ['06-seguridad', 'ninguna'], ...FINALES],
  oneui7: [...SAMSUNG, ['06-seguridad', 'ninguna'], ['06b-auto-blocker', 'ninguna'], ...FINALES],
  hyperos: [
    ['01-ajustes', 'depuracion'],
    ['01-ajustes', 'depuracion'],
    ['02-acerca', 'depuracion'],
    ['04a-config-adicional', 'depuracion'],
    ['04b-llegar-a-opciones', 'depuracion'],
    ['05-opciones-desarrollador', 'interruptores-extra'],
    ['05b-peligro', 'depuracion'],
    ...FINALES,
  ],
  hios: [...AJUSTES_CERCANO.slice(0, 4), ['05-opciones-desarrollador', 'interruptores-extra'], ...FINALES],
};
for (const c of ['myux', 'android', 'emui', 'magicos', 'alcatel', 'myos', 'blu', 'nokia']) AJUSTES[c] = [...AJUSTES_CERCANO, ...FINALES];

describe('pasos de cada capa', () => {
  it.each(CAPAS.map((c) => c.capa))('%s: largo, bienvenida de fábrica y ajustes en orden', (capa) => {
    const pasos = PASOS[capa];
    expect(pasos).toHaveLength(LARGOS[capa]);
    const iniciales = pasos.filter((p) => p.inicial);
    expect(iniciales.map((p) => p.pantalla)).toEqual(INICIALES[capa]);
    // The factory welcome comes first, all of it; its steps have no check of their own.
    expect(pasos.slice(0, iniciales.length).every((p) => p.inicial && p.comprobacion === null)).toBe(true);
    expect(pasos.slice(iniciales.length).map((p) => [p.pantalla, p.comprobacion ?? 'ninguna'])).toEqual(AJUSTES[capa]);
  });

  it.each(CAPAS.map((c) => c.capa))('%s: cada paso tiene título, instrucción y los toques donde toca', (capa) => {
    for (const p of PASOS[capa]) {
      expect(p.titulo.length).toBeGreaterThan(10);
      expect(p.instruccion.length).toBeGreaterThan(20);
      const esDeToques = /7 veces/.test(p.titulo);
      expect(p.repeticiones ?? null).toBe(esDeToques ? 7 : null);
    }
    const primerAjuste = PASOS[capa].find((p) => !p.inicial)!;
    expect(primerAjuste.titulo).toBe(capa === 'hyperos' ? 'Agarrá el teléfono y abrí «Configuración»' : 'Agarrá el teléfono y abrí Ajustes');
  });

  it('las cuentas de marca se arman con su marca', () => {
    const cuenta = (capa: 'oneui6' | 'magicos' | 'emui') => PASOS[capa].find((p) => p.pantalla === 'oobe-cuenta-marca')!;
    expect(cuenta('oneui6').titulo).toBe('NO inicies sesión con la cuenta Samsung: tocá «Omitir»');
    expect(cuenta('magicos').aviso?.texto).toMatch(/sea de Google o de HONOR\.$/);
    expect(cuenta('emui').titulo).toBe('NO inicies sesión con tu HUAWEI ID: buscá «Quizás más tarde»');
    expect(cuenta('emui').ayuda[0].pregunta).toBe('No encuentro «Quizás más tarde» por ningún lado');
  });

  it('Xiaomi tiene su propio texto de cuentas; las demás capas, el común', () => {
    const ultimo = (capa: 'hyperos' | 'nokia') => PASOS[capa][PASOS[capa].length - 1];
    expect(ultimo('hyperos').variantes).toMatch(/^En Xiaomi: Configuración/);
    expect(ultimo('nokia').variantes).toMatch(/^Puede llamarse «Cuentas y copia de seguridad»/);
  });

  it('una capa desconocida recibe los pasos de Android', () => {
    expect(pasosDeCapa('nada')).toBe(PASOS.android);
    expect(pasosDeCapa('blu')).toBe(PASOS.blu);
  });
});
