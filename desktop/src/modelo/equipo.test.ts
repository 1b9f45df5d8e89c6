import { describe, expect, it } from 'vitest';

import { buscableDe, chipDe, desenlaceDeOrden, detalleDesde, equipoDesde, equiposDesde, etiquetaDeOrden, etiquetaDeResultado, lineaDeDetalle, tituloDeEvento, ubicabilidad } from './equipo';

const AHORA = Date.parse('2026-12-20T12:00:00Z');
const hace = (ms: number) => new Date(AHORA - ms).toISOString();
const HORA = 3600_000;

describe('el equipo armado desde el servidor', () => {
  it.each([
    [{ id: 'abcdefghijkl', nombre: 'Caja 1', etiqueta: 'x', serial: 'S1' }, 'Caja 1', true],
    [{ id: 'abcdefghijkl', etiqueta: 'Depósito', serial: 'S1' }, 'Depósito', true],
    [{ id: 'abcdefghijkl', serial: 'R58M123' }, 'R58M123', false],
    [{ id: 'abcdefghijkl' }, 'ghijkl', false],
    [{ id: 'abcdefghijkl', etiqueta: '  ' }, 'ghijkl', false],
  ])('nombre de %j', (crudo, nombre, propio) => {
    const e = equipoDesde(crudo, AHORA)!;
    expect(e.nombre).toBe(nombre);
    expect(e.nombrePropio).toBe(propio);
  });

  it.each([
    [{ manufacturer: 'Samsung', model: 'A15' }, 'Samsung A15'],
    [{ model: 'A15' }, 'A15'],
    [{}, 'Equipo sin identificar'],
  ])('modelo de %j', (crudo, modelo) => {
    expect(equipoDesde({ id: 'abcdefghijkl', ...crudo }, AHORA)!.modelo).toBe(modelo);
  });

  it.each([
    ['reportó hace 8 h 1 min, sin stale', { lastSeenAt: hace(8 * HORA + 60_000) }, 'sin-senal'],
    ['reportó hace 7 h 59 min', { lastSeenAt: hace(8 * HORA - 60_000) }, 'activo'],
    ['nunca reportó', {}, 'sin-senal'],
    ['stale false manda aunque sea viejo', { lastSeenAt: hace(30 * HORA), stale: false }, 'activo'],
    ['stale true manda aunque sea reciente', { lastSeenAt: hace(1000), stale: true }, 'sin-senal'],
    ['bloqueado y reciente', { lastSeenAt: hace(1000), desiredState: 'RESTRICTED', reportedState: 'RESTRICTED' }, 'restringido'],
  ])('estado: %s', (_caso, crudo, estado) => {
    expect(equipoDesde({ id: 'abcdefghijkl', ...crudo }, AHORA)!.estado).toBe(estado);
  });

  it('en tránsito cuando lo pedido y lo informado difieren, y el chip lo dice según la señal', () => {
    const reciente = equipoDesde({ id: 'abcdefghijkl', lastSeenAt: hace(1000), desiredState: 'RESTRICTED', reportedState: 'ACTIVE' }, AHORA)!;
    expect(reciente.enTransito).toBe(true);
    expect(chipDe(reciente).texto).toBe('Aplicando…');
    const apagado = { ...reciente, estado: 'sin-senal' as const };
    expect(chipDe(apagado).texto).toBe('Orden en espera');
    expect(chipDe({ estado: 'restringido', enTransito: false }).texto).toBe('Bloqueado');
  });

  it('lee los campos de baja, borrado y rescate con sus nombres alternativos', () => {
    const e = equipoDesde({ id: 'abcdefghijkl', releasedAt: '2026-01-01T00:00:00Z', releasePending: true, releaseFailed: true, segundoPlanoSano: false, exentoDeAhorro: false }, AHORA)!;
    expect([e.liberado, e.liberacionEnCamino, e.liberacionFallo, e.segundoPlanoFrenado, e.faltaExencionDeAhorro]).toEqual([true, true, true, true, true]);
    const f = equipoDesde({ id: 'abcdefghijkl', borradoEnCamino: false, releasePending: true }, AHORA)!;
    expect(f.liberacionEnCamino).toBe(false);
    expect(equipoDesde({ id: 'abcdefghijkl' }, AHORA)!.segundoPlanoFrenado).toBeNull();
  });

  it('la lista acepta un arreglo o {devices}, descarta los sin id y los repetidos', () => {
    expect(equiposDesde([{ id: 'a1' }, { nada: 1 }, { id: 'a1' }, { id: 'b2' }], AHORA).map((e) => e.id)).toEqual(['a1', 'b2']);
    expect(equiposDesde({ devices: [{ id: 'c3' }] }, AHORA).map((e) => e.id)).toEqual(['c3']);
    expect(equiposDesde({ otra: 1 }, AHORA)).toEqual([]);
  });

  it('la búsqueda mira nombre, persona, grupo, modelo, serie e IMEI sin acentos', () => {
    const e = equipoDesde({ id: 'abcdefghijkl', etiqueta: 'Camión', empleado: { id: 'p1', nombre: 'José Núñez' }, grupo: { id: 'g', nombre: 'Logística' }, imei: '3569' }, AHORA)!;
    for (const q of ['camion', 'nunez', 'logistica', 'sin identificar', '3569']) expect(buscableDe(e)).toContain(q);
  });
});

describe('el desenlace de una orden', () => {
  const detalle = (extra: Record<string, unknown>) => detalleDesde({ device: { id: 'abcdefghijkl' }, ...extra }, AHORA)!;
  it.each([
    ['pendiente', { pendingCommands: [{ id: 'c1', type: 'LOCATE' }] }, { estado: 'en-camino' }],
    ['aplicada', { lastAudit: [{ commandId: 'c1', event: 'AGENT_ACK' }, { commandId: 'c1', event: 'APPLIED' }] }, { estado: 'aplicada', motivo: null }],
    ['fallida con motivo', { lastAudit: [{ commandId: 'c1', event: 'FAILED', detail: { error: 'sin_fix' } }] }, { estado: 'fallo', motivo: expect.stringContaining('no logró tomar una posición') }],
    ['fallida con código desconocido', { lastAudit: [{ commandId: 'c1', event: 'FAILED', detail: { error: 'raro' } }] }, { estado: 'fallo', motivo: null }],
    ['vencida', { lastAudit: [{ commandId: 'c1', event: 'EXPIRED' }] }, { estado: 'vencida', motivo: null }],
    ['reemplazada', { lastAudit: [{ commandId: 'c1', event: 'SUPERSEDED' }] }, { estado: 'reemplazada', motivo: null }],
    ['de otra orden', { lastAudit: [{ commandId: 'c2', event: 'APPLIED' }] }, { estado: 'sin-rastro' }],
  ])('%s', (_caso, extra, esperado) => {
    expect(desenlaceDeOrden(detalle(extra), 'c1')).toEqual(esperado);
  });
});

describe('las tablas compartidas', () => {
  it('etiquetas de órdenes y eventos, con su caso genérico', () => {
    expect(etiquetaDeOrden('BEEP')).toBe('Hacer sonar');
    expect(etiquetaDeOrden('NUEVA')).toBe('otra orden');
    expect(tituloDeEvento('APPLIED')).toBe('El teléfono aplicó la orden');
    expect(tituloDeEvento('X')).toBe('Otro movimiento del sistema');
  });

  it.each([
    [{ reason: 'bloquear desde la aplicación', actor: 'agent:abc' }, 'Motivo: bloquear desde la aplicación · Lo informó el teléfono'],
    [{ reason: null, actor: 'agent:abc' }, 'Lo informó el teléfono'],
    [{ reason: 'x', actor: 'usuario:1' }, 'Motivo: x'],
    [{ reason: null, actor: null }, ''],
  ])('línea de detalle %j', (e, linea) => {
    expect(lineaDeDetalle(e)).toBe(linea);
  });

  it('un pedido en camino de más de 20 minutos se lee vencido', () => {
    expect(etiquetaDeResultado('EN_CAMINO', hace(21 * 60_000), AHORA)).toBe('Venció sin respuesta del teléfono');
    expect(etiquetaDeResultado('EN_CAMINO', hace(60_000), AHORA)).toBe('En camino');
    expect(etiquetaDeResultado('OBTENIDA', hace(99 * HORA), AHORA)).toBe('Se obtuvo la ubicación');
  });
});

describe('si se puede pedir la ubicación', () => {
  const base = { id: 'abcdefghijkl', lastSeenAt: hace(1000) };
  const futuro = new Date(AHORA + HORA).toISOString();
  it.each([
    ['persona con consentimiento, en horario', { empleado: { id: 'p', nombre: 'Ana' }, consentimientos: { ubicacion: true }, enJornada: true }, { perdido: false, autorizado: true, fueraDeHorario: false }],
    ['persona sin consentimiento', { empleado: { id: 'p', nombre: 'Ana' }, consentimientos: { ubicacion: false } }, { perdido: false, autorizado: false, fueraDeHorario: false }],
    ['nadie asignado, no perdido', {}, { perdido: false, autorizado: false, fueraDeHorario: false }],
    ['nadie asignado, perdido', { perdidoHasta: futuro, enJornada: false }, { perdido: true, autorizado: true, fueraDeHorario: false }],
    ['fuera de horario', { empleado: { id: 'p', nombre: 'Ana' }, consentimientos: { ubicacion: true }, enJornada: false }, { perdido: false, autorizado: true, fueraDeHorario: true }],
    ['perdido vencido', { perdidoHasta: hace(1000), enJornada: false }, { perdido: false, autorizado: false, fueraDeHorario: true }],
  ])('%s', (_caso, extra, esperado) => {
    expect(ubicabilidad(equipoDesde({ ...base, ...extra }, AHORA)!, AHORA)).toEqual(esperado);
  });

  it('el modo perdido terminado desde la pantalla ya no cuenta', () => {
    const e = equipoDesde({ ...base, perdidoHasta: futuro }, AHORA)!;
    expect(ubicabilidad(e, AHORA, true).perdido).toBe(false);
  });
});
