import { describe, expect, it } from 'vitest';

import { aplicarPromesas, bandaDeAgente, botonesDe, confirmacionDeBorrado, confirmacionValida, cuentasEnUso, lineaDeCabecera, menuDe, notaDe, primerasFilas, tieneAviso, vacioDe, vistaDe, type Seleccion } from './lista';
import { type Equipo, LectorDeEquipos, algunoProtegido, equipoDesde, equiposDesde } from '../../modelo/equipo';

const AHORA = Date.parse('2026-12-20T12:00:00Z');
const reciente = new Date(AHORA - 60_000).toISOString();
let n = 0;
const eq = (extra: Record<string, unknown> = {}): Equipo => equipoDesde({ id: `equipo${String(++n).padStart(6, '0')}`, lastSeenAt: reciente, ...extra }, AHORA)!;
const sel = (s: Partial<Seleccion> = {}): Seleccion => ({ grupoId: null, empleadoId: null, filtro: 'todos', busqueda: '', ...s });
const ana = { id: 'p-ana', nombre: 'Ana' };
const beto = { id: 'p-beto', nombre: 'Beto' };
const ventas = { id: 'g-ventas', nombre: 'Ventas' };
const depo = { id: 'g-depo', nombre: 'Depósito' };

describe('la nota de la fila', () => {
  const todas = {
    exentoDeAhorro: false,
    segundoPlanoSano: false,
    oemUnlockAllowed: true,
    frpFallo: true,
    actualizacionFrenada: { motivo: 'VERIFICACION', versionName: '2.4.0' },
    politica: { estado: 'fallo' },
    intentosBloqueadosHoy: 2,
    frpPendiente: true,
  };
  // Each step drops the note that came first, so the next one in order shows.
  const orden: [string, string][] = [
    ['exentoDeAhorro', 'Sin exención de ahorro de energía'],
    ['segundoPlanoSano', 'El sistema lo tiene frenado'],
    ['oemUnlockAllowed', 'El sistema ignora la protección'],
    ['frpFallo', 'No se pudo cambiar la cuenta de rescate'],
    ['actualizacionFrenada', 'Actualización del agente frenada'],
    ['politica', 'No se pudo aplicar la política'],
    ['intentosBloqueadosHoy', '2 intentos de abrir apps bloqueadas hoy'],
    ['frpPendiente', 'Cuenta de rescate sin actualizar'],
  ];
  it('sigue su orden de prioridad', () => {
    const quedan: Record<string, unknown> = { ...todas };
    for (const [campo, texto] of orden) {
      const e = eq(quedan);
      expect(notaDe(e, false)?.texto).toBe(texto);
      // The attention filter's quick check agrees with the note's tone.
      expect(tieneAviso(e)).toBe(notaDe(e, false)?.tono === 'aviso');
      delete quedan[campo];
    }
    expect(notaDe(eq(quedan), false)).toBeNull();
  });

  it.each([
    ['sin protección, con cuentas en uso', { frpSupported: true, frpActive: false }, true, 'Sin protección ante reset'],
    ['sin protección, sin cuentas en uso', { frpSupported: true, frpActive: false }, false, null],
    ['uso no entregado con consentimiento', { empleado: ana, accesoUso: false, consentimientos: { usoApps: true } }, false, 'No entrega el registro de uso'],
    ['uso no entregado sin consentimiento', { empleado: ana, accesoUso: false, consentimientos: { usoApps: false } }, false, null],
    ['aviso sin confirmar', { empleado: ana, avisoConfirmado: false }, false, 'Aviso de privacidad sin confirmar'],
    ['aviso sin confirmar sin persona', { avisoConfirmado: false }, false, null],
    ['un intento', { intentosBloqueadosHoy: 1 }, false, '1 intento de abrir apps bloqueadas hoy'],
    ['de baja, aunque tenga avisos', { releasedAt: reciente, exentoDeAhorro: false }, false, null],
  ])('%s', (_caso, extra, enUso, texto) => {
    expect(notaDe(eq(extra), enUso)?.texto ?? null).toBe(texto);
  });

  it('la actualización frenada junta título y texto en la ayuda', () => {
    const nota = notaDe(eq({ actualizacionFrenada: { motivo: 'VERIFICACION', versionName: '2.4.0' } }), false)!;
    expect(nota.ayuda).toBe(
      'La actualización del agente quedó frenada por Google Play Protect en este equipo. Sigue administrado como siempre, con la versión anterior del agente. La que no entró es la 2.4.0. Google todavía no reconoce al desarrollador de Vantel, así que el teléfono no la acepta sola. Actualizalo por cable con el programa de Vantel para Windows: conectá el teléfono a la computadora y el agente se actualiza solo; si no, tocá «Actualizar el agente por cable». No hace falta borrarlo ni darlo de alta de nuevo.',
    );
  });
});

describe('filtros, búsqueda y cuentas', () => {
  const flota = () => [
    eq({ etiqueta: 'Caja Ñandú', empleado: ana, grupo: ventas }),
    eq({ etiqueta: 'Bloqueado', empleado: beto, grupo: ventas, desiredState: 'RESTRICTED', reportedState: 'RESTRICTED' }),
    eq({ etiqueta: 'Viejo', lastSeenAt: null, grupo: depo }),
    eq({ etiqueta: 'Baja', serial: 'R58BAJA001', releasedAt: reciente, grupo: depo }),
  ];

  it('cuenta cada filtro, muestra "De baja" solo si hay, y los de baja solo salen ahí', () => {
    const v = vistaDe(flota(), sel());
    expect(Object.fromEntries(v.filtros.map((f) => [f.filtro, f.cuenta]))).toEqual({ todos: 3, activo: 1, restringido: 1, 'sin-senal': 1, 'sin-asignar': 1, liberados: 1 });
    expect(v.visibles.map((e) => e.nombre)).toEqual(['Caja Ñandú', 'Bloqueado', 'Viejo']);
    expect(vistaDe(flota(), sel({ filtro: 'liberados' })).visibles.map((e) => e.nombre)).toEqual(['Baja']);
  });

  it('un filtro que deja de aparecer vuelve a "Todos"', () => {
    const sinBaja = flota().slice(0, 3);
    expect(vistaDe(sinBaja, sel({ filtro: 'liberados' })).filtro).toBe('todos');
    expect(vistaDe(sinBaja, sel({ filtro: 'atencion' })).filtro).toBe('todos');
    expect(vistaDe(sinBaja, sel({ filtro: 'restringido' })).filtro).toBe('restringido');
  });

  it('busca sin acentos ni mayúsculas y cuenta los de baja que coinciden', () => {
    expect(vistaDe(flota(), sel({ busqueda: '  ÑANDU ' })).visibles.map((e) => e.nombre)).toEqual(['Caja Ñandú']);
    const v = vistaDe(flota(), sel({ busqueda: 'r58baja' }));
    expect(v.visibles).toEqual([]);
    expect(v.deBajaQueCoinciden).toBe(1);
    expect(vacioDe(flota(), v, sel({ busqueda: 'r58baja' }), { cargando: false, conServidor: true, cargoAlgunaVez: true })).toEqual({ tipo: 'busqueda', consulta: 'r58baja', deBaja: 1 });
  });

  it('el selector de persona lista a los del grupo elegido y se limpia solo', () => {
    expect(vistaDe(flota(), sel()).personas().map((p) => p.nombre)).toEqual(['Ana', 'Beto']);
    expect(vistaDe(flota(), sel({ grupoId: 'g-depo' })).personas()).toEqual([]);
    const v = vistaDe(flota(), sel({ grupoId: 'g-depo', empleadoId: 'p-ana' }));
    expect(v.empleadoId).toBeNull();
    expect(vistaDe(flota(), sel({ grupoId: 'g-ventas', empleadoId: 'p-ana' })).visibles.map((e) => e.nombre)).toEqual(['Caja Ñandú']);
  });

  it('"Necesitan atención" junta los avisos y los borrados fallidos, no las notas grises', () => {
    const equipos = [eq({ exentoDeAhorro: false }), eq({ borradoFallo: true }), eq({ frpPendiente: true }), eq()];
    const v = vistaDe(equipos, sel({ filtro: 'atencion' }));
    expect(v.visibles.map((e) => e.id)).toEqual([equipos[0].id, equipos[1].id]);
  });
});

describe('la cabecera y los vacíos', () => {
  const carga = { cargando: false, conServidor: true };
  const linea = (equipos: Equipo[], s = sel()) => lineaDeCabecera(equipos, vistaDe(equipos, s), vistaDe(equipos, s).empleadoId ? { ...s, empleadoId: vistaDe(equipos, s).empleadoId } : { ...s, empleadoId: null }, carga);

  it.each([
    ['resumen en plural', () => [eq(), eq({ desiredState: 'RESTRICTED', reportedState: 'RESTRICTED' }), eq({ lastSeenAt: null })], '3 equipos · 1 activo · 1 bloqueado · 1 sin señal'],
    ['resumen en singular', () => [eq()], '1 equipo · 1 activo · 0 bloqueados · 0 sin señal'],
    ['sin ninguno', () => [], 'Ningún equipo registrado todavía'],
    ['solo de baja', () => [eq({ releasedAt: reciente })], 'Ningún equipo en administración'],
  ])('%s', (_caso, equipos, texto) => {
    expect(linea(equipos())).toBe(texto);
  });

  it('grupo sin equipos administrados, cargando y sin servidor', () => {
    const equipos = [eq({ grupo: ventas })];
    expect(linea(equipos, sel({ grupoId: 'g-depo' }))).toBe('Ningún equipo de este grupo en administración');
    expect(lineaDeCabecera([], vistaDe([], sel()), { grupoId: null, empleadoId: null }, { cargando: true, conServidor: false })).toBe('Actualizando…');
    expect(lineaDeCabecera([], vistaDe([], sel()), { grupoId: null, empleadoId: null }, { cargando: false, conServidor: false })).toBe('No se pudo traer la lista');
  });

  it.each([
    ['sin servidor ni equipos', [] as Equipo[], sel(), false, true, { tipo: 'sin-servidor' }],
    ['bienvenida tras la primera carga', [], sel(), true, true, { tipo: 'bienvenida' }],
    ['antes de la primera carga no hay vacío', [], sel(), true, false, null],
  ])('%s', (_caso, equipos, s, conServidor, cargoAlgunaVez, esperado) => {
    expect(vacioDe(equipos, vistaDe(equipos, s), s, { cargando: false, conServidor, cargoAlgunaVez })).toEqual(esperado);
  });

  it('la banda del agente frenado, en singular y plural', () => {
    expect(bandaDeAgente([eq()])).toBeNull();
    const una = bandaDeAgente([eq({ actualizacionFrenada: { motivo: 'VERIFICACION' } })])!;
    expect(una.titulo).toBe('La actualización del agente quedó frenada por Google Play Protect en 1 equipo');
    expect(una.boton).toBe('Ver cuál');
    const dos = bandaDeAgente([eq({ actualizacionFrenada: { motivo: 'VERIFICACION' } }), eq({ actualizacionFrenada: { motivo: 'OTRO' } })])!;
    expect(dos.titulo).toBe('La actualización del agente quedó frenada en 2 equipos');
    expect(dos.texto.startsWith('Siguen administrados como siempre')).toBe(true);
  });
});

describe('las acciones de la fila', () => {
  const todos = new Set(['equipos.ordenes', 'equipos.ubicar', 'equipos.liberar', 'empleados.ver']);
  const ctx = { permisos: todos, conServidor: true, puedeBloquear: true, ahora: AHORA };
  const acciones = (e: Equipo, permisos = todos) => menuDe(e, { permisos }).map((m) => m.texto);

  it('el menú sigue su orden y sus condiciones', () => {
    expect(acciones(eq({ empleado: ana, frpSupported: true }))).toEqual([
      'Ver el equipo',
      'Probar contacto',
      'Poner la cuenta de rescate',
      'Mandar un aviso',
      'Consentimientos del empleado',
      'Retirar del empleado',
      'Borrar el teléfono',
    ]);
    expect(acciones(eq({ empleado: ana, frpSupported: true, frpFallo: true, retiroFallo: true, borradoFallo: true }))).toEqual([
      'Ver el equipo',
      'Probar contacto',
      'Reintentar la cuenta de rescate',
      'Mandar un aviso',
      'Consentimientos del empleado',
      'Reintentar el retiro del empleado',
      'Reintentar el borrado',
      'Dar de baja sin el teléfono',
    ]);
    expect(acciones(eq({ lastSeenAt: null, borradoEnCamino: true }))).toEqual(['Ver el equipo', 'Mandar un aviso', 'Borrar el teléfono', 'Dar de baja sin el teléfono']);
    expect(acciones(eq({ releasedAt: reciente }))).toEqual(['Ver el equipo']);
    expect(acciones(eq({ empleado: ana }), new Set())).toEqual(['Ver el equipo']);
  });

  it('los botones: leyendas, bloqueo sin servicio y el aviso de consentimiento', () => {
    expect(botonesDe(eq({ releasedAt: reciente }), ctx).leyenda).toBe('Ya no se administra');
    expect(botonesDe(eq({ borradoEnCamino: true }), ctx).leyenda).toBe('Esperando al teléfono');
    const b = botonesDe(eq(), { ...ctx, puedeBloquear: false });
    expect(b.bloqueo).toEqual({ visible: true, bloquear: true, habilitado: false });
    expect(botonesDe(eq({ desiredState: 'RESTRICTED', reportedState: 'RESTRICTED' }), { ...ctx, puedeBloquear: false }).bloqueo.habilitado).toBe(true);
    expect(botonesDe(eq({ empleado: ana, consentimientos: { ubicacion: true } }), ctx).localizar.ayuda).toBeNull();
    expect(botonesDe(eq({ empleado: ana, consentimientos: { ubicacion: false } }), ctx).localizar.ayuda).toContain('no dio el consentimiento');
    expect(botonesDe(eq(), ctx).localizar.ayuda).toContain('no dio el consentimiento');
    expect(botonesDe(eq(), { ...ctx, conServidor: false }).localizar.habilitado).toBe(false);
  });
});

describe('el bloqueo prometido y la carga periódica', () => {
  it('una respuesta pedida antes de la orden no pisa el estado nuevo; una posterior sí manda', () => {
    const crudo = [{ id: 'equipo-a-000', lastSeenAt: reciente }];
    const promesas = new Map([['equipo-a-000', { desde: 5, estadoDeseado: 'restringido' as const }]]);
    const vieja = aplicarPromesas(equiposDesde(crudo, AHORA), promesas, 4);
    expect(vieja.equipos[0]).toMatchObject({ estadoDeseado: 'restringido', estado: 'restringido', enTransito: true });
    expect(vieja.quedan.size).toBe(1);
    const nueva = aplicarPromesas(equiposDesde(crudo, AHORA), promesas, 5);
    expect(nueva.equipos[0]).toMatchObject({ estadoDeseado: 'activo', enTransito: false });
    expect(nueva.quedan.size).toBe(0);
  });

  it('sin señal, el estado sigue "sin señal" aunque la orden esté prometida', () => {
    const { equipos } = aplicarPromesas(equiposDesde([{ id: 'equipo-a-000' }], AHORA), new Map([['equipo-a-000', { desde: 9, estadoDeseado: 'restringido' as const }]]), 1);
    expect(equipos[0]).toMatchObject({ estado: 'sin-senal', estadoDeseado: 'restringido', enTransito: true });
  });

  it('conserva los objetos de los equipos que no cambiaron, y la lista entera si nada cambió', () => {
    const crudo = () => [{ id: 'equipo-a-000', etiqueta: 'A', grupo: ventas, lastSeenAt: reciente }, { id: 'equipo-b-000', etiqueta: 'B', stale: false }];
    const lector = new LectorDeEquipos();
    const antes = lector.leer(crudo(), AHORA);
    expect(lector.leer(crudo(), AHORA)).toBe(antes);
    const [a, b] = crudo();
    const despues = lector.leer([a, { ...b, etiqueta: 'B2' }], AHORA);
    expect(despues[0]).toBe(antes[0]);
    expect(despues[1]).not.toBe(antes[1]);
    expect(despues[1].nombre).toBe('B2');
    // The same record 8 hours later, without the backend's `stale`, is rebuilt: it lost signal.
    const tarde = lector.leer([a, { ...b, etiqueta: 'B2' }], AHORA + 8 * 3600_000);
    expect(tarde[0].estado).toBe('sin-senal');
    expect(tarde[1]).toBe(despues[1]);
  });

  it('un equipo de la lista lee el resto de su registro al pedirlo, igual que el del detalle, y sus copias también', () => {
    const crudo = {
      id: 'equipo-c-000', serial: 'R58C', manufacturer: 'samsung', model: 'A15', batteryPct: 40, createdAt: reciente, releasePending: true,
      almacenamiento: { libreMb: 10, totalMb: 64 }, consentimientos: { ubicacion: true }, perdidoHasta: reciente, empleado: ana, grupo: ventas,
      enJornada: false, intentosBloqueadosHoy: 3, politica: { estado: 'fallo' }, desiredState: 'RESTRICTED', lastSeenAt: reciente,
    };
    const [deLista] = new LectorDeEquipos().leer([crudo], AHORA);
    const plano = equipoDesde(crudo, AHORA)!;
    for (const campo of Object.keys(plano) as (keyof Equipo)[]) expect([campo, deLista[campo]]).toEqual([campo, plano[campo]]);
    const [promesa] = aplicarPromesas([deLista], new Map([[crudo.id, { desde: 9, estadoDeseado: 'activo' as const }]]), 1).equipos;
    expect(promesa).toMatchObject({ estadoDeseado: 'activo', bateria: 40, liberacionEnCamino: true, almacenamiento: { totalMb: 64 } });
    expect(deLista.estadoDeseado).toBe('restringido');
  });
});

describe('la primera pantalla de una lista grande', () => {
  // A business of 60 records: people, groups, locked, released and warned devices mixed, one
  // record without an id and one repeated id (the first one counts).
  const registros = () => {
    const r: Record<string, unknown>[] = [];
    for (let i = 0; i < 60; i++)
      r.push({
        id: `equipo-p-${String(i).padStart(3, '0')}`,
        etiqueta: i % 4 === 0 ? `Caja ${i}` : null,
        serial: `R58P${i}`,
        lastSeenAt: reciente,
        stale: i % 13 === 0,
        desiredState: i % 5 === 0 ? 'RESTRICTED' : 'ACTIVE',
        releasedAt: i % 9 === 0 ? reciente : null,
        exentoDeAhorro: i % 7 !== 3,
        empleado: i % 3 === 0 ? null : i % 2 ? { id: 'p-ana', nombre: 'Ana Núñez' } : { id: 'p-beto', nombre: 'Beto' },
        grupo: i % 2 ? ventas : depo,
      });
    r.splice(10, 0, { nada: 1 }, { id: 'equipo-p-002', etiqueta: 'Repetido' });
    return r;
  };
  // Whether a first screenful of 4 rows is drawn ahead: not when the choice has fewer rows, or
  // falls back (a person who is not in the chosen group).
  const selecciones: [string, Partial<Seleccion>, boolean][] = [
    ['todo', {}, true],
    ['bloqueados', { filtro: 'restringido' }, true],
    ['de baja', { filtro: 'liberados' }, true],
    ['atención', { filtro: 'atencion' }, true],
    ['sin asignar de un grupo', { filtro: 'sin-asignar', grupoId: 'g-depo' }, true],
    ['una persona', { empleadoId: 'p-ana' }, true],
    ['una persona de otro grupo (se suelta)', { empleadoId: 'p-beto', grupoId: 'g-ventas' }, false],
    ['búsqueda sin acentos', { busqueda: 'NUNEZ' }, true],
    ['búsqueda que no encuentra', { busqueda: 'zzz' }, false],
  ];
  it.each(selecciones)('son las primeras filas de la vista entera: %s', (_caso, s, adelanta) => {
    const entera = vistaDe(new LectorDeEquipos().leer(registros(), AHORA), sel(s)).visibles;
    for (const cuantas of [1, 4, 12]) {
      const lectura = new LectorDeEquipos().empezar(registros(), AHORA);
      const filas = primerasFilas(lectura, sel(s), cuantas);
      if (cuantas === 4) expect(filas !== null).toBe(adelanta);
      if (!filas) continue;
      expect(filas.map((e) => e.id)).toEqual(entera.slice(0, cuantas).map((e) => e.id));
      // The rest of the reading keeps the objects of the rows already drawn.
      const visibles = vistaDe(lectura.todos(), sel(s)).visibles;
      filas.forEach((e, i) => expect(visibles[i]).toBe(e));
    }
  });

  it('una lectura a medias no cuenta como la última: la siguiente compara contra la entera anterior', () => {
    const lector = new LectorDeEquipos();
    const antes = lector.leer(registros(), AHORA);
    const a_medias = lector.empezar(registros().slice(0, 5), AHORA);
    expect(a_medias.en(0)).toBe(antes[0]);
    // Dropped half-read: the next whole reading of the same reply changes nothing.
    expect(lector.leer(registros(), AHORA)).toBe(antes);
    // Read whole, it is the last one, and asking again gives the same list.
    const otra = lector.empezar(registros().slice(0, 5), AHORA);
    expect(otra.en(99)).toBeUndefined();
    const cinco = otra.todos();
    expect(cinco.map((e) => e.id)).toEqual(antes.slice(0, 5).map((e) => e.id));
    expect(otra.todos()).toBe(cinco);
    expect(lector.leer(registros().slice(0, 5), AHORA)).toBe(cinco);
  });

  it.each([
    ['nadie protegido', [{ id: 'a1' }, { id: 'b2', frpActive: 'true' }], false],
    ['uno protegido', [{ id: 'a1' }, { id: 'b2', frpActive: true }], true],
    ['protegido solo en un id repetido', [{ id: 'a1' }, { id: 'a1', frpActive: true }], false],
    ['protegido sin id', [{ frpActive: true }, { id: '  ', frpActive: true }], false],
    ['el primero de un id repetido', [{ id: 'a1', frpActive: true }, { id: 'a1' }], true],
  ])('las cuentas de rescate en uso, desde los registros: %s', (_caso, crudo, enUso) => {
    expect(algunoProtegido(crudo)).toBe(enUso);
    expect(algunoProtegido({ devices: crudo })).toBe(enUso);
    expect(cuentasEnUso(new LectorDeEquipos().leer(crudo, AHORA))).toBe(enUso);
  });
});

describe('la confirmación escrita', () => {
  it('pide el nombre, o los últimos seis de la serie cuando no tiene nombre propio', () => {
    expect(confirmacionDeBorrado({ nombre: 'Caja 1', nombrePropio: true, serial: 'R58M12345' })).toEqual({ pedido: 'Caja 1', rotulo: 'nombre' });
    expect(confirmacionDeBorrado({ nombre: 'R58M12345', nombrePropio: false, serial: 'R58M12345' })).toEqual({ pedido: 'M12345', rotulo: 'serie' });
    expect(confirmacionDeBorrado({ nombre: 'ghijkl', nombrePropio: false, serial: 'R58' })).toEqual({ pedido: 'ghijkl', rotulo: 'nombre' });
  });

  it.each([
    ['m12345', 'M12345', true],
    ['  M12345 ', 'M12345', true],
    ['José', 'jose', true],
    ['josé', 'JOSÉ', true],
    ['jos', 'José', false],
    ['', '', false],
  ])('%j contra %j', (escrito, pedido, valido) => {
    expect(confirmacionValida(escrito, pedido)).toBe(valido);
  });
});
