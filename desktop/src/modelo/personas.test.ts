import { describe, expect, it } from 'vitest';

import {
  etiquetaZona,
  identificacion,
  iniciales,
  leerFicha,
  leerGrupo,
  lineaConsentimiento,
  nombreDeArchivo,
  textoAutorizaciones,
  ultimoPorFinalidad,
  validarNombreGrupo,
  validarPersona,
  type Grupo,
  type RegistroConsentimiento,
} from './personas';

describe('nombres de archivo', () => {
  it.each([
    ['nomina Ventas', '2026-10-18', 'csv', 'nomina-ventas-2026-10-18.csv'],
    ['nomina', '2026-10-18', 'csv', 'nomina-2026-10-18.csv'],
    ['datos José Ñúñez Peña', '2026-01-02', 'json', 'datos-jose-nunez-pena-2026-01-02.json'],
    ['nomina Sucursal  Norte / Turno #2', '2026-10-18', 'csv', 'nomina-sucursal-norte-turno-2-2026-10-18.csv'],
    ['¡¿!?', '2026-10-18', 'csv', 'datos-2026-10-18.csv'],
    ['---Ana---', '2026-10-18', 'csv', 'ana-2026-10-18.csv'],
  ])('%j', (base, fecha, ext, nombre) => expect(nombreDeArchivo(base, fecha, ext)).toBe(nombre));
});

describe('autorizaciones', () => {
  it.each([
    [{ usoApps: false, ubicacion: false, alojamientoFuera: false }, 'Sin autorizaciones de uso de apps, ubicación ni datos fuera del país.'],
    [{ usoApps: true, ubicacion: true, alojamientoFuera: true }, 'Autorizó uso de apps, ubicación y datos fuera del país.'],
    [{ usoApps: true, ubicacion: false, alojamientoFuera: false }, 'Autorizó uso de apps. No autorizó ubicación ni datos fuera del país.'],
    [{ usoApps: true, ubicacion: true, alojamientoFuera: false }, 'Autorizó uso de apps y ubicación. No autorizó datos fuera del país.'],
  ])('%j', (c, texto) => expect(textoAutorizaciones({ administracion: true, ...c })).toBe(texto));
});

describe('línea de cada autorización', () => {
  const fecha = (iso: string) => iso.slice(0, 10);
  const r = (x: Partial<RegistroConsentimiento>): RegistroConsentimiento => ({ finalidad: 'UBICACION', otorgado: true, version: '2026-10-18', origen: 'CONSTANCIA', registradoAt: '2026-10-18T10:00:00Z', ...x });
  it.each<[string, RegistroConsentimiento | undefined, string, string | null]>([
    ['sin registro', undefined, 'Sin constancia anotada', null],
    ['en la constancia', r({}), 'Lo autorizó el 2026-10-18, en la constancia de entrega (constancia 2026-10-18)', 'Autorizada'],
    ['no autorizada después', r({ otorgado: false, origen: 'STAFF' }), 'No lo autorizó el 2026-10-18, en una constancia firmada después (constancia 2026-10-18)', 'No autorizada'],
    ['retirada por la persona', r({ otorgado: false, origen: 'EMPLEADO', version: null }), 'Lo retiró el 2026-10-18', 'Retirada'],
    ['retirada, con la versión de su constancia', r({ otorgado: false, origen: 'EMPLEADO' }), 'Lo retiró el 2026-10-18 (constancia 2026-10-18)', 'Retirada'],
  ])('%s', (_, reg, texto, estado) => expect(lineaConsentimiento(reg, fecha)).toEqual({ texto, estado }));

  it('toma la última de cada finalidad', () => {
    const u = ultimoPorFinalidad([r({ registradoAt: '2026-10-20T00:00:00Z', otorgado: false, origen: 'EMPLEADO' }), r({}), r({ finalidad: 'USO_APPS' })]);
    expect(u.get('UBICACION')?.otorgado).toBe(false);
    expect(u.get('USO_APPS')?.otorgado).toBe(true);
  });
});

describe('datos de una persona', () => {
  const bien = { nombre: 'Ana Pérez', documento: '', codigoInterno: '', correo: '', telefono: '', grupoId: '' };
  it.each<[string, Partial<typeof bien>, Record<string, string>]>([
    ['bien', {}, {}],
    ['nombre corto', { nombre: ' A ' }, { nombre: 'Escribí el nombre y el apellido.' }],
    ['nombre largo', { nombre: 'a'.repeat(121) }, { nombre: 'El nombre admite hasta 120 letras.' }],
    ['documento largo', { documento: '1'.repeat(41) }, { documento: 'El documento admite hasta 40 caracteres.' }],
    ['código largo', { codigoInterno: 'C'.repeat(41) }, { codigoInterno: 'El código admite hasta 40 caracteres.' }],
    ['correo sin dominio', { correo: 'ana@empresa' }, { correo: 'Revisá el correo: le falta algo, como la arroba o el dominio.' }],
    ['correo bien', { correo: 'ana@empresa.com' }, {}],
    ['teléfono con letras', { telefono: '7777-00a0' }, { telefono: 'Escribí solo números, espacios o guiones.' }],
    ['teléfono corto', { telefono: '77770' }, { telefono: 'Escribí solo números, espacios o guiones.' }],
    ['teléfono con prefijo', { telefono: '+503 7777-0000' }, {}],
  ])('%s', (_, cambio, errores) => expect(validarPersona({ ...bien, ...cambio })).toEqual(errores));

  it('la ficha lee el horario propio o el del grupo', () => {
    const f = leerFicha({ id: 'e1', nombre: 'Ana', horario: { semana: null, ausencias: [{ desde: '2026-01-01', hasta: '2026-01-02', tipo: 'VACACIONES' }] } });
    expect(f?.horario.semana).toBeNull();
    expect(f?.horario.ausencias).toHaveLength(1);
    expect(leerFicha({ nombre: 'sin id' })).toBeNull();
  });

  it.each([
    ['Ana María Pérez', 'AP'],
    ['ángel', 'Á'],
    ['', '?'],
  ])('iniciales de %j', (n, i) => expect(iniciales(n)).toBe(i));

  it.each([
    [{ documento: '04512345-6', codigoInterno: 'E-0107' }, '04512345-6 · Código E-0107'],
    [{ documento: null, codigoInterno: 'E-0107' }, 'Código E-0107'],
    [{ documento: null, codigoInterno: null }, 'Sin documento ni código'],
  ])('identificación %j', (e, t) => expect(identificacion(e)).toBe(t));
});

describe('grupos', () => {
  const g = (id: string, nombre: string) => leerGrupo({ id, nombre }) as Grupo;
  const grupos = [g('g1', 'Sucursal Norte'), g('g2', 'Ventas')];
  it.each<[string, string | null, string | null]>([
    ['V', null, 'Escribí el nombre del grupo.'],
    ['x'.repeat(61), null, 'El nombre admite hasta 60 letras.'],
    ['  sucursal   NÓRTE ', null, 'Ya hay un grupo con ese nombre.'],
    ['Ventas', 'g2', null],
    ['Turno noche', null, null],
  ])('%j', (nombre, propio, error) => expect(validarNombreGrupo(nombre, grupos, propio)).toBe(error));

  it('lee el tipo por defecto y etiqueta las zonas', () => {
    expect(leerGrupo({ id: 'g', nombre: 'X', tipo: 'OTRO' })?.tipo).toBe('DEPARTAMENTO');
    expect(etiquetaZona('America/Costa_Rica')).toBe('Costa Rica');
    expect(etiquetaZona('America/Port_of_Spain')).toBe('Port of Spain');
  });
});
