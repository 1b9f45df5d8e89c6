import { describe, expect, it } from 'vitest';

import { hojaDeCodigos } from '../piezas/segundo-factor/FlujoSegundoFactor';
import {
  codigoParaEnviar,
  correoValido,
  erroresDeRegistro,
  esCodigoDeApp,
  esCodigoDeRecuperacion,
  etiquetaDocumentoFiscal,
  filtroCodigoApp,
  mostrarCodigoDeCorreo,
  pedidoDeRegistro,
  REGISTRO_VACIO,
} from './reglas';
import { secretoAgrupado } from '../piezas/segundo-factor/reglas';

describe('correo', () => {
  it.each([
    ['ana@empresa.hn', true],
    ['  ana@empresa.hn  ', true],
    ['a@b.co', true],
    ['ana@empresa.h', false],
    ['ana@empresa', false],
    ['ana empresa@x.com', false],
    ['@empresa.com', false],
    ['ana@@empresa.com', false],
    ['', false],
  ])('%s', (c, ok) => {
    expect(correoValido(c)).toBe(ok);
  });
});

describe('códigos del segundo factor', () => {
  it.each([
    ['123456', '123456'],
    ['123 456', '123456'],
    [' 12-34-56 ', '123456'],
    ['abcd efgh', 'ABCD-EFGH'],
    ['abcd-efgh', 'ABCD-EFGH'],
    ['ABCDEFGH', 'ABCD-EFGH'],
    ['1234567', '1234567'],
    ['abc', 'abc'],
  ])('%s se manda como %s', (escrito, enviado) => {
    expect(codigoParaEnviar(escrito)).toBe(enviado);
  });

  it('el campo de la app deja solo dígitos y espacios, hasta 7', () => {
    expect(filtroCodigoApp('12a3 45678')).toBe('123 456');
    expect(esCodigoDeApp('123 456')).toBe(true);
    expect(esCodigoDeApp('12345')).toBe(false);
    expect(esCodigoDeRecuperacion('ABCD-EFGH')).toBe(true);
    expect(esCodigoDeRecuperacion('ABCD-EFG')).toBe(false);
  });

  it('el código del correo se muestra en dos grupos', () => {
    expect(mostrarCodigoDeCorreo('12345678')).toBe('1234 5678');
    expect(mostrarCodigoDeCorreo('123')).toBe('123');
  });

  it('el secreto en grupos de cuatro', () => {
    expect(secretoAgrupado('jbsw y3dp ehpk3pxp')).toBe('JBSW Y3DP EHPK 3PXP');
  });
});

describe('registro', () => {
  const bueno = {
    ...REGISTRO_VACIO,
    razonSocial: '  Ferretería El Sol S. de R.L. ',
    pais: 'HN',
    documentoFiscal: ' 0801-1999-12345 ',
    nombre: 'Ana Pérez',
    correo: ' Ana@Empresa.HN ',
    clave: 'secreta123',
    declaraTelefonos: true,
    aceptaTerminos: true,
  };

  it('un formulario completo no tiene errores y se manda recortado', () => {
    expect(erroresDeRegistro(bueno, false)).toEqual({});
    expect(pedidoDeRegistro(bueno, false)).toEqual({
      empresa: { razonSocial: 'Ferretería El Sol S. de R.L.', pais: 'HN', documentoFiscal: '0801-1999-12345' },
      administrador: { nombre: 'Ana Pérez', correo: 'ana@empresa.hn', clave: 'secreta123' },
      aceptaTerminos: { version: '2026-10-18' },
      declaraTelefonosDeLaEmpresa: true,
    });
  });

  it('los opcionales van solo cuando tienen algo, y el código cuando se pidió', () => {
    const d = pedidoDeRegistro({ ...bueno, nombreComercial: ' El Sol ', telefono: ' 2222-3333 ', cargo: ' Gerente ', codigo: ' 123456 ' }, true);
    expect(d.empresa).toMatchObject({ nombreComercial: 'El Sol', telefono: '2222-3333' });
    expect(d.administrador).toMatchObject({ cargo: 'Gerente' });
    expect(d.codigo).toBe('123456');
  });

  it.each([
    ['razonSocial', { razonSocial: 'A' }, 'Escribí la razón social, como figura en el registro fiscal.'],
    ['razonSocial', { razonSocial: 'x'.repeat(121) }, 'Hasta 120 letras.'],
    ['nombreComercial', { nombreComercial: 'x'.repeat(81) }, 'Hasta 80 letras.'],
    ['pais', { pais: 'MX' }, 'Elegí tu país.'],
    ['documentoFiscal', { documentoFiscal: '12-3-4' }, 'Escribí el documento fiscal de la empresa.'],
    ['telefono', { telefono: '22-33' }, 'Revisá el número: le faltan dígitos.'],
    ['nombre', { nombre: ' A ' }, 'Escribí tu nombre.'],
    ['correo', { correo: ' ' }, 'Escribí tu correo. Ahí te llega el código para verificarlo.'],
    ['correo', { correo: 'ana@empresa' }, 'Ese correo no parece completo.'],
    ['clave', { clave: '1234567' }, 'Usá al menos 8 caracteres.'],
    ['aceptaTerminos', { aceptaTerminos: false }, 'Para registrar la empresa hace falta aceptar los términos.'],
    ['declaraTelefonos', { declaraTelefonos: false }, 'Para registrar la empresa hace falta esta declaración.'],
  ] as const)('%s: %j', (campo, cambio, texto) => {
    expect(erroresDeRegistro({ ...bueno, ...cambio }, false)).toEqual({ [campo]: texto });
  });

  it.each([
    ['123456', false],
    ['123 456', false],
    ['ABCD-EFGH', false],
    ['12345', true],
    ['', true],
  ])('código %s pedido: error %s', (codigo, hay) => {
    expect('codigo' in erroresDeRegistro({ ...bueno, codigo }, true)).toBe(hay);
  });

  it.each([
    ['HN', 'RTN'],
    ['SV', 'NIT'],
    ['GT', 'NIT'],
    ['NI', 'RUC'],
    ['CR', 'Cédula jurídica'],
    ['', 'Documento fiscal'],
  ])('documento fiscal de %s', (pais, etiqueta) => {
    expect(etiquetaDocumentoFiscal(pais)).toBe(etiqueta);
  });
});

describe('hoja de códigos', () => {
  it('escapa cada valor', () => {
    const h = hojaDeCodigos('a<b>@x.com', 'Sol & "Luna"', ['<script>', 'ABCD-EFGH']);
    expect(h).toContain('<strong>a&lt;b&gt;@x.com</strong> · Sol &amp; &quot;Luna&quot;');
    expect(h).toContain('<li>&lt;script&gt;</li>');
    expect(h).not.toContain('<script>');
    expect(h).toContain('<title>Códigos de recuperación de Vantel</title>');
  });
});

describe('el código QR', () => {
  it('dibuja los módulos del texto con dos de margen', async () => {
    const { dibujarQr } = await import('../piezas/segundo-factor/Qr');
    const d = await dibujarQr('otpauth://totp/Vantel:ana@empresa.hn?secret=JBSWY3DPEHPK3PXP&issuer=Vantel');
    // A version-4 or larger symbol, plus the quiet zone on both sides.
    expect(d.lado).toBeGreaterThanOrEqual(33 + 4);
    expect((d.lado - 4 - 17) % 4).toBe(0);
    // The finder pattern's corner module is dark, the quiet zone is not drawn.
    expect(d.d.startsWith('M2 2h1v1h-1z')).toBe(true);
    expect(d.d).not.toContain('M0 0');
  });
});
