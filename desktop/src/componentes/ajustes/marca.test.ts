import { describe, expect, test } from 'vitest';

import { COLORES_DE_FABRICA, coloresDeLaMuestra, contraste, lineaDeContacto, marcaLimpia, mezclar, normalizarColor, problemaDelLogo, razon, revisarMarca, tipoDeImagen, type FormularioDeMarca } from './marca';

const base: FormularioDeMarca = { nombreVisible: '', ...COLORES_DE_FABRICA, telefonos: [], whatsapp: '', mensajeBloqueo: '' };

describe('los colores', () => {
  test('#abc se acepta como #AABBCC; lo demás no', () => {
    expect(normalizarColor('#abc')).toBe('#AABBCC');
    expect(normalizarColor(' #0f766e ')).toBe('#0F766E');
    for (const malo of ['abc', '#abcd', '#GGGGGG', '', '#12345']) expect(normalizarColor(malo)).toBeNull();
  });

  test.each([
    ['#777777', '#888888', 'bloquea', 'El color principal casi no se distingue del fondo (1,2:1). Los teléfonos y el título no se van a poder leer: elegí un principal más oscuro o un fondo más claro.'],
    ['#555555', '#FFFFFF', 'avisa', 'Se puede guardar, pero el texto del mensaje queda tenue sobre el fondo (4,4:1). Con el sol de frente cuesta leerlo: un principal un poco más oscuro lo arregla.'],
    [COLORES_DE_FABRICA.colorPrimario, COLORES_DE_FABRICA.colorFondo, 'pasa', null],
  ])('%s sobre %s %s', (p, f, que, texto) => {
    const r = revisarMarca({ ...base, colorPrimario: p, colorFondo: f });
    if (que === 'bloquea') expect(r.errores.colores).toBe(texto);
    else expect(r.errores.colores).toBeUndefined();
    expect(r.aviso).toBe(que === 'avisa' ? texto : null);
  });

  test('razones y mezclas de los ejemplos', () => {
    expect(razon(contraste('#555555', '#FFFFFF'))).toBe('7,4');
    expect(mezclar('#555555', '#FFFFFF', 0.8)).toBe('#777777');
    expect(razon(contraste('#000000', '#FFFFFF'))).toBe('21,0');
    expect(revisarMarca({ ...base, colorAcento: 'verde' }).errores.colores).toBe('Escribí los colores como #RRGGBB, por ejemplo #2E3646.');
  });

  test('la muestra: tinte de fábrica con los colores de fábrica, botones blancos sobre fondo claro', () => {
    expect(coloresDeLaMuestra(base).tarjeta).toBe('#E3F2EF');
    const oscuro = coloresDeLaMuestra({ ...base, colorPrimario: '#FFFFFF', colorFondo: '#000000' });
    expect(oscuro.boton).toBe(mezclar('#FFFFFF', '#000000', 0.12));
    expect(oscuro.tarjeta).toBe(mezclar('#FFFFFF', '#000000', 0.07));
    expect(coloresDeLaMuestra(base).boton).toBe('#FFFFFF');
  });
});

describe('los teléfonos y textos', () => {
  test.each([
    [[{ numero: '2222-3333', etiqueta: 'Soporte de TI' }], {}],
    [[{ numero: '+504 (2222) 3333', etiqueta: '' }], {}],
    [[{ numero: '22a2-3333', etiqueta: '' }], { telefono1: 'Revisá el número del teléfono 1: solo dígitos, espacios o guiones.' }],
    [[{ numero: '', etiqueta: '' }, { numero: '', etiqueta: 'TI' }], { telefono2: 'Al teléfono 2 le falta el número.' }],
    [[{ numero: '12345', etiqueta: '' }], { telefono1: 'Revisá el número del teléfono 1: solo dígitos, espacios o guiones.' }],
    [[{ numero: '2222-3333', etiqueta: 'e'.repeat(25) }], { etiqueta1: 'La etiqueta del teléfono 1 va hasta 24 letras.' }],
    [[1, 2, 3, 4].map(() => ({ numero: '2222-3333', etiqueta: '' })), { telefonos: 'Se muestran hasta 3 teléfonos.' }],
  ])('%j', (telefonos, errores) => {
    expect(revisarMarca({ ...base, telefonos }).errores).toEqual(errores);
  });

  test('nombre, WhatsApp y mensaje', () => {
    expect(revisarMarca({ ...base, nombreVisible: 'n'.repeat(41), whatsapp: 'no', mensajeBloqueo: 'm'.repeat(241) }).errores).toEqual({
      nombreVisible: 'El nombre que se ve va hasta 40 letras.',
      whatsapp: 'Revisá el número de WhatsApp.',
      mensajeBloqueo: 'El mensaje de la pantalla va hasta 240 letras.',
    });
  });

  test('lo que se manda: sin filas vacías, colores en mayúscula, opcionales vacíos como null', () => {
    expect(
      marcaLimpia({ ...base, colorPrimario: '#abc', telefonos: [{ numero: ' ', etiqueta: '' }, { numero: '2222-3333 ', etiqueta: '' }, { numero: '9999-1111', etiqueta: ' TI ' }] }),
    ).toEqual({
      nombreVisible: '',
      colorPrimario: '#AABBCC',
      colorAcento: '#0F766E',
      colorFondo: '#F2F5F4',
      telefonos: [{ numero: '2222-3333' }, { numero: '9999-1111', etiqueta: 'TI' }],
      whatsapp: null,
      mensajeBloqueo: null,
    });
  });

  test('la línea de contacto', () => {
    expect(lineaDeContacto('Los Pinos', true)).toBe('Para reactivarlo, comunicate con Los Pinos.');
    expect(lineaDeContacto('', true)).toBe('Para reactivarlo, comunicate con tu empresa.');
    expect(lineaDeContacto('Los Pinos', false)).toBe('Para reactivarlo, comunicate con el área de tu empresa que te entregó el equipo.');
  });
});

describe('el logo', () => {
  const png = (n: number) => {
    const b = new Uint8Array(n);
    b.set([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
    return b;
  };
  test('se reconoce por su contenido', () => {
    expect(tipoDeImagen(png(20))).toBe('image/png');
    expect(tipoDeImagen(Uint8Array.from([0xff, 0xd8, 0xff, 0xe0]))).toBe('image/jpeg');
    expect(tipoDeImagen(new TextEncoder().encode('RIFF\0\0\0\0WEBPVP8 '))).toBe('image/webp');
    expect(tipoDeImagen(new TextEncoder().encode('<svg xmlns="http://www.w3.org/2000/svg"/>'))).toBeNull();
    expect(problemaDelLogo(new TextEncoder().encode('GIF89a'))).toBe('El logo tiene que ser una imagen PNG, JPG o WebP.');
  });
  test('256 KB justos entran; un byte más no', () => {
    expect(problemaDelLogo(png(256 * 1024))).toBeNull();
    expect(problemaDelLogo(png(256 * 1024 + 1))).toBe('El logo pesa 257 KB y el máximo es 256 KB. Exportalo más chico o en PNG.');
  });
});
