import { describe, expect, it } from 'vitest';

import { deAPocos } from '../../concurrencia';
import { type Contexto, vistaDe } from './lista';
import { type Equipo, equipoDesde } from '../../modelo/equipo';
import { type Columna, type Orden, alternar, celdaCsv, csvDeEquipos, cuentaEnVista, ordenHabilitada, ordenar, repartoDe, resumenDe, seleccionEnVista, siguienteOrden, todosONinguno } from './tabla';

const AHORA = Date.parse('2026-12-20T12:00:00Z');
const hace = (min: number) => new Date(AHORA - min * 60_000).toISOString();
let n = 0;
const eq = (extra: Record<string, unknown> = {}): Equipo => equipoDesde({ id: `equipo${String(++n).padStart(6, '0')}`, lastSeenAt: hace(1), ...extra }, AHORA)!;
const ctx = (permisos: string[] = ['equipos.ordenes'], c: Partial<Contexto> = {}): Contexto => ({ permisos: new Set(permisos), conServidor: true, puedeBloquear: true, ahora: AHORA, ...c });
const nombres = (l: readonly Equipo[]) => l.map((e) => e.nombre);

describe('ordenar por columna', () => {
  const caja2 = eq({ etiqueta: 'Caja 2', empleado: { id: 'b', nombre: 'Érica' }, batteryPct: 50, lastSeenAt: hace(30), desiredState: 'RESTRICTED', reportedState: 'RESTRICTED' });
  const caja10 = eq({ etiqueta: 'Caja 10', empleado: null, batteryPct: null, lastSeenAt: hace(5) });
  const abeja = eq({ etiqueta: 'ábeja', empleado: { id: 'a', nombre: 'beto' }, batteryPct: 5, lastSeenAt: null });
  const baja = eq({ etiqueta: 'Zona', empleado: { id: 'c', nombre: 'Ana' }, batteryPct: 80, lastSeenAt: hace(500), releasedAt: hace(400) });
  const sinSenal = eq({ etiqueta: 'Bodega', empleado: { id: 'd', nombre: 'Carla' }, batteryPct: 50, lastSeenAt: hace(600) });
  const lista = [caja2, caja10, abeja, baja, sinSenal];
  // Ascending, then descending; what has no value (no person, no reading, never reported) is last both ways.
  const casos: [Columna, string[], string[]][] = [
    ['nombre', ['ábeja', 'Bodega', 'Caja 2', 'Caja 10', 'Zona'], ['Zona', 'Caja 10', 'Caja 2', 'Bodega', 'ábeja']],
    ['persona', ['Zona', 'ábeja', 'Bodega', 'Caja 2', 'Caja 10'], ['Caja 2', 'Bodega', 'ábeja', 'Zona', 'Caja 10']],
    ['estado', ['Caja 10', 'Caja 2', 'ábeja', 'Bodega', 'Zona'], ['Zona', 'ábeja', 'Bodega', 'Caja 2', 'Caja 10']],
    ['bateria', ['ábeja', 'Caja 2', 'Bodega', 'Zona', 'Caja 10'], ['Zona', 'Caja 2', 'Bodega', 'ábeja', 'Caja 10']],
    ['senal', ['Bodega', 'Zona', 'Caja 2', 'Caja 10', 'ábeja'], ['Caja 10', 'Caja 2', 'Zona', 'Bodega', 'ábeja']],
  ];
  it.each(casos)('por %s', (columna, asc, desc) => {
    expect(nombres(ordenar(lista, { columna, sentido: 'asc' }))).toEqual(asc);
    expect(nombres(ordenar(lista, { columna, sentido: 'desc' }))).toEqual(desc);
  });

  it('los empates quedan en el orden de la lista, y sin orden la lista es la misma', () => {
    const a = eq({ etiqueta: 'A', batteryPct: 40 });
    const b = eq({ etiqueta: 'B', batteryPct: 40 });
    const c = eq({ etiqueta: 'C', batteryPct: 10 });
    expect(nombres(ordenar([a, b, c], { columna: 'bateria', sentido: 'asc' }))).toEqual(['C', 'A', 'B']);
    expect(nombres(ordenar([b, a, c], { columna: 'bateria', sentido: 'desc' }))).toEqual(['B', 'A', 'C']);
    const l = [a, b, c];
    expect(ordenar(l, null)).toBe(l);
  });

  it('la cabecera: una columna nueva sube, la misma da vuelta el sentido', () => {
    let o: Orden | null = null;
    o = siguienteOrden(o, 'bateria');
    expect(o).toEqual({ columna: 'bateria', sentido: 'asc' });
    o = siguienteOrden(o, 'bateria');
    expect(o).toEqual({ columna: 'bateria', sentido: 'desc' });
    expect(siguienteOrden(o, 'nombre')).toEqual({ columna: 'nombre', sentido: 'asc' });
  });
});

describe('la cuenta a la vista', () => {
  const ana = { id: 'p-ana', nombre: 'Ana' };
  const lista = [eq({ etiqueta: 'Uno', empleado: ana }), eq({ etiqueta: 'Dos', desiredState: 'RESTRICTED', reportedState: 'RESTRICTED' }), eq({ etiqueta: 'Tres' }), eq({ etiqueta: 'Vieja', releasedAt: hace(10) }), eq({ etiqueta: 'Otra vieja', releasedAt: hace(10) })];
  const casos: [string, Parameters<typeof vistaDe>[1], string | null][] = [
    ['sin filtro ni búsqueda', { grupoId: null, empleadoId: null, filtro: 'todos', busqueda: '' }, null],
    ['con un filtro', { grupoId: null, empleadoId: null, filtro: 'restringido', busqueda: '' }, '1 de 3'],
    ['con una búsqueda', { grupoId: null, empleadoId: null, filtro: 'todos', busqueda: 'tres' }, '1 de 3'],
    ['de baja, contra los de baja', { grupoId: null, empleadoId: null, filtro: 'liberados', busqueda: '' }, null],
    ['de baja con búsqueda', { grupoId: null, empleadoId: null, filtro: 'liberados', busqueda: 'otra' }, '1 de 2'],
    ['la persona elegida es el universo', { grupoId: null, empleadoId: 'p-ana', filtro: 'todos', busqueda: '' }, null],
  ];
  it.each(casos)('%s', (_, s, esperado) => {
    const v = vistaDe(lista, s);
    expect(cuentaEnVista(v.visibles.length, v.total)).toBe(esperado);
  });
});

describe('la planilla', () => {
  const casos: [string | number | null, string][] = [
    ['Caja 1', 'Caja 1'],
    ['Pérez; Ana', '"Pérez; Ana"'],
    ['dice "hola"', '"dice ""hola"""'],
    ['dos\nlíneas', '"dos\nlíneas"'],
    ['=HYPERLINK("x")', '"\'=HYPERLINK(""x"")"'],
    ['+54 11', "'+54 11"],
    ['-1', "'-1"],
    ['@suma', "'@suma"],
    ['351234567890123', '="351234567890123"'],
    ['12345', '12345'],
    [42, '42'],
    [null, ''],
  ];
  it.each(casos)('la celda %j', (v, esperado) => expect(celdaCsv(v)).toBe(esperado));

  it('marca UTF-8, «;», una línea por equipo en su orden, fechas dd/mm/aaaa en la zona de la empresa', () => {
    const a = eq({ etiqueta: 'Caja; 1', serial: 'R58N', imei: '351234567890123', manufacturer: 'samsung', model: 'SM-A155M', batteryPct: 54.6, empleado: { id: 'x', nombre: 'Ana Pérez' }, grupo: { id: 'g', nombre: 'Cobros' }, lastSeenAt: '2026-12-20T09:30:00Z', createdAt: '2026-05-01T12:00:00Z' });
    const b = eq({ etiqueta: 'Sin nada', lastSeenAt: null });
    const csv = csvDeEquipos([a, b], 'America/Tegucigalpa');
    expect(csv.startsWith('\uFEFF')).toBe(true);
    expect(new TextEncoder().encode(csv).slice(0, 3)).toEqual(new Uint8Array([0xef, 0xbb, 0xbf]));
    expect(csv.slice(1).split('\r\n')).toEqual([
      'Equipo;Persona;Grupo;Estado;Batería (%);Última señal;Modelo;Serie;IMEI;Alta',
      '"Caja; 1";Ana Pérez;Cobros;Activo;55;20/12/2026 03:30;samsung SM-A155M;R58N;="351234567890123";01/05/2026',
      'Sin nada;Sin asignar;;Sin señal reciente;;Nunca reportó;Equipo sin identificar;;;',
      '',
    ]);
  });
});

describe('la selección', () => {
  const v = [0, 1, 2, 3, 4, 5].map((i) => ({ id: `e${i}` }));
  const ids = (s: Set<string>) => [...s].sort();
  const casos: [string, string[], number, number | null, boolean, string[]][] = [
    ['un clic marca una', [], 2, null, false, ['e2']],
    ['un clic desmarca una', ['e2', 'e3'], 2, null, false, ['e3']],
    ['Shift marca desde la última hasta esta', ['e1'], 4, 1, true, ['e1', 'e2', 'e3', 'e4']],
    ['Shift hacia arriba', ['e4'], 1, 4, true, ['e1', 'e2', 'e3', 'e4']],
    ['Shift sobre una marcada desmarca el tramo', ['e1', 'e2', 'e3', 'e4'], 3, 1, true, ['e4']],
    ['Shift sin una anterior es un clic', [], 3, null, true, ['e3']],
    ['una anterior que ya no está a la vista es un clic', [], 2, 9, true, ['e2']],
  ];
  it.each(casos)('%s', (_, antes, indice, ancla, shift, despues) => expect(ids(alternar(new Set(antes), v, indice, ancla, shift))).toEqual(despues));

  it('«todos los de la vista» y de vuelta ninguno; solo cuentan los que están a la vista', () => {
    expect(ids(todosONinguno(new Set(['e1']), v))).toEqual(v.map((x) => x.id));
    expect(todosONinguno(new Set(v.map((x) => x.id)), v).size).toBe(0);
    expect(seleccionEnVista(new Set(['e1', 'fuera', 'e5']), v)).toEqual([{ id: 'e1' }, { id: 'e5' }]);
  });
});

describe('las órdenes a la selección', () => {
  const activo = eq({ etiqueta: 'Activo' });
  const bloqueado = eq({ etiqueta: 'Bloqueado', desiredState: 'RESTRICTED', reportedState: 'RESTRICTED' });
  const deBaja = eq({ etiqueta: 'De baja', releasedAt: hace(10) });
  const borrando = eq({ etiqueta: 'Borrando', borradoEnCamino: true });
  const todos = [activo, bloqueado, deBaja, borrando];
  const reparto = (o: Parameters<typeof repartoDe>[0], c = ctx()) => {
    const r = repartoDe(o, todos, c);
    return r && { van: nombres(r.van), omitidos: r.omitidos.map((x) => `${x.equipo.nombre}: ${x.motivo}`) };
  };
  it('cada equipo recibe la orden que ofrece su fila; los demás dicen por qué no', () => {
    expect(reparto('bloquear')).toEqual({ van: ['Activo'], omitidos: ['Bloqueado: ya-bloqueado', 'De baja: no-administrado', 'Borrando: esperando'] });
    expect(reparto('desbloquear')).toEqual({ van: ['Bloqueado'], omitidos: ['Activo: ya-activo', 'De baja: no-administrado', 'Borrando: esperando'] });
    expect(reparto('aviso')).toEqual({ van: ['Activo', 'Bloqueado', 'Borrando'], omitidos: ['De baja: no-administrado'] });
  });
  it('los permisos y el servidor son los de la fila', () => {
    for (const o of ['bloquear', 'desbloquear', 'aviso'] as const) expect(reparto(o, ctx(['equipos.ver', 'equipos.ubicar']))).toBeNull();
    expect(ordenHabilitada('bloquear', ctx(undefined, { puedeBloquear: false }))).toBe(false);
    expect(ordenHabilitada('desbloquear', ctx(undefined, { puedeBloquear: false }))).toBe(true);
    for (const o of ['bloquear', 'desbloquear', 'aviso'] as const) expect(ordenHabilitada(o, ctx(undefined, { conServidor: false }))).toBe(false);
  });
  it('el resumen junta los rechazos por su motivo', () => {
    const [a, b, c] = [eq({ etiqueta: 'A' }), eq({ etiqueta: 'B' }), eq({ etiqueta: 'C' })];
    const r = resumenDe(
      [
        { equipo: a, ok: true },
        { equipo: b, ok: false, motivo: 'Ya hay otra orden.' },
        { equipo: c, ok: false, motivo: 'Ya hay otra orden.' },
      ],
      [{ equipo: bloqueado, motivo: 'ya-bloqueado' }],
    );
    expect(nombres(r.salieron)).toEqual(['A']);
    expect(r.fallaron.map((f) => [f.motivo, nombres(f.equipos)])).toEqual([['Ya hay otra orden.', ['B', 'C']]]);
    expect(r.omitidos.map((f) => [f.motivo, nombres(f.equipos)])).toEqual([['ya-bloqueado', ['Bloqueado']]]);
  });
});

describe('de a pocos', () => {
  it('nunca más de los pedidos a la vez, cada salida en su lugar, y avisa el avance', async () => {
    let enCurso = 0;
    let maximo = 0;
    const avances: number[] = [];
    const salidas = await deAPocos(
      [30, 5, 20, 1, 10, 2, 8],
      3,
      async (ms, i) => {
        maximo = Math.max(maximo, ++enCurso);
        await new Promise((r) => setTimeout(r, ms));
        enCurso--;
        return i * 10;
      },
      (h) => avances.push(h),
    );
    expect(maximo).toBe(3);
    expect(salidas).toEqual([0, 10, 20, 30, 40, 50, 60]);
    expect(avances).toEqual([1, 2, 3, 4, 5, 6, 7]);
    expect(await deAPocos([], 4, async () => 1)).toEqual([]);
  });
});
