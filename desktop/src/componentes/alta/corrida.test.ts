import { describe, expect, it, vi } from 'vitest';

import { ErrorApi } from '../../cliente/errores';
import type { DatosAlta } from '../../modelo/persona/formulario';
import { correrAlta, mensajeDeFallo, type Medios } from './corrida';
import { altasEnCamino, cambiarAltaEnCamino, quitarAltaEnCamino, sumarAltaEnCamino } from '../../modelo/enCamino';

const CONSENT = { version: '2026-10-18', fecha: '2026-12-20', administracion: true, usoApps: true, ubicacion: false, alojamientoFuera: false };
const RESULTADO = { serial: 'S1', deviceOwner: true, advertencias: [], exentoDeAhorro: true, accesoUso: true, boletoEntregado: true, entregaBoleto: 'entregado' };

interface Escenario {
  equipos?: unknown[];
  altas?: unknown;
  empleados?: unknown;
  darDeAlta?: () => Promise<unknown>;
  consultas?: unknown[];
  ajustes?: unknown;
  liberar?: boolean;
}

function medios(e: Escenario = {}) {
  const llamadas: string[] = [];
  let reloj = 0;
  const consultas = [...(e.consultas ?? [{ estado: 'usado', deviceId: 'eq1' }])];
  const equipos = e.equipos ?? [];
  const m: Medios & { llamadas: string[]; progresos: string[]; enCamino: unknown[] } = {
    llamadas,
    progresos: [],
    enCamino: [],
    puede: () => e.liberar ?? false,
    get: vi.fn(async (r: string) => {
      llamadas.push(`GET ${r}`);
      if (r === '/api/devices') return llamadas.some((l) => l.startsWith('dar_de_alta')) ? [...equipos, { id: 'eq1', serial: 'S1', etiqueta: null }] : equipos;
      if (r.startsWith('/api/altas/')) {
        const c = consultas.length > 1 ? consultas.shift() : consultas[0];
        if (c instanceof Error) throw c;
        return c;
      }
      if (r === '/api/negocio/ajustes') {
        if (e.ajustes instanceof Error) throw e.ajustes;
        return e.ajustes ?? { cuentasRescate: [{ numero: '1001' }] };
      }
      throw new ErrorApi('rechazado');
    }),
    post: vi.fn(async (r: string, cuerpo: unknown) => {
      llamadas.push(`POST ${r} ${JSON.stringify(cuerpo)}`);
      if (r === '/api/empleados') {
        if (e.empleados instanceof Error) throw e.empleados;
        return e.empleados ?? { id: 'emNuevo' };
      }
      if (r === '/api/altas') {
        if (e.altas instanceof Error) throw e.altas;
        return e.altas ?? { id: 'al1', boleto: 'b'.repeat(43) };
      }
      return { id: 'cmd1' };
    }),
    patch: vi.fn(async (r: string, cuerpo: unknown) => {
      llamadas.push(`PATCH ${r} ${JSON.stringify(cuerpo)}`);
      return {};
    }),
    darDeAlta: vi.fn(async (a) => {
      llamadas.push(`dar_de_alta ${a.serial}`);
      return e.darDeAlta ? e.darDeAlta() : RESULTADO;
    }),
    escucharProgreso: () => {
      llamadas.push('escuchar');
      return () => llamadas.push('dejar');
    },
    progreso: (p) => m.progresos.push(p.etapa),
    esperar: async (ms) => {
      reloj += ms;
    },
    ahora: () => reloj,
    guardarEnCamino: (r) => m.enCamino.push(r),
    borrarGuiaPendiente: () => llamadas.push('borrar-pendiente'),
    refrescarLista: () => llamadas.push('refrescar'),
  };
  return m;
}

const pedido = (alta: Partial<DatosAlta> = {}) => ({
  serial: 'S1',
  etiqueta: ' Caja 3 ',
  permitirVarios: false,
  alta: { consentimiento: CONSENT, vinculo: { empleadoId: 'em1' }, ...alta } as DatosAlta,
});

describe('the run', () => {
  it('goes in order: ticket, listening before the run, registration, label, rescue account', async () => {
    const m = medios();
    const d = await correrAlta(pedido(), m);
    expect(d.en).toBe('alta-lista');
    const orden = m.llamadas.map((l) => l.split(' ').slice(0, 2).join(' '));
    expect(orden).toEqual([
      'GET /api/devices',
      'POST /api/altas',
      'escuchar',
      'dar_de_alta S1',
      'dejar',
      'GET /api/altas/al1',
      'refrescar',
      'GET /api/devices',
      'PATCH /api/devices/eq1/etiqueta',
      'GET /api/negocio/ajustes',
      'POST /api/devices/eq1/commands',
      'borrar-pendiente',
      'refrescar',
    ]);
    expect(m.llamadas[1]).toContain('"etiqueta":"Caja 3"');
    expect(m.llamadas[1]).toContain('"serialAdb":"S1"');
    expect(d.en === 'alta-lista' && d.rescate).toBe('enviada');
  });

  it('creates a new person once, with its key, and links the ticket to them', async () => {
    const m = medios();
    const alta = pedido({ vinculo: undefined, empleadoNuevo: { nombre: 'Ana', idempotencia: 'k1' } });
    await correrAlta(alta, m);
    expect(m.llamadas.filter((l) => l.startsWith('POST /api/empleados'))).toEqual(['POST /api/empleados {"nombre":"Ana","idempotencia":"k1"}']);
    expect(m.llamadas.find((l) => l.startsWith('POST /api/altas'))).toContain('"vinculo":{"empleadoId":"emNuevo"}');
  });

  it.each([
    ['a person that cannot be added', { empleados: new ErrorApi('rechazado', { mensaje: 'Ya hay alguien con ese documento.' }) }, { vinculo: undefined, empleadoNuevo: { nombre: 'Ana', idempotencia: 'k' } }, 'Ya hay alguien con ese documento. El teléfono no se tocó: revisalo y volvé a intentar.'],
    ['no connection for the ticket', { altas: new ErrorApi('sin-conexion') }, {}, 'No hay conexión con el servidor. El permiso para que el teléfono se registre se pide antes de instalar nada, así que el teléfono no se tocó. Revisá el internet y volvé a intentar.'],
    ['a known phone without the right to release it', { equipos: [{ id: 'eq9', serial: 'S1', etiqueta: 'Caja vieja' }] }, {}, 'Este teléfono ya está en tu lista como «Caja vieja». Volver a configurar un teléfono que ya está en tu lista lo hace un administrador de la empresa. El teléfono no se tocó.'],
  ])('%s fails before the phone is touched', async (_n, escenario, alta, mensaje) => {
    const m = medios(escenario as Escenario);
    const d = await correrAlta(pedido(alta as Partial<DatosAlta>), m);
    expect(d).toMatchObject({ en: 'alta-fallida', mensaje });
    expect(m.llamadas.some((l) => l.startsWith('dar_de_alta'))).toBe(false);
  });

  it('keeps the data for a retry when the run fails, with the core message or the cut-cable one', async () => {
    const d = await correrAlta(pedido(), medios({ darDeAlta: () => Promise.reject('El teléfono se desconectó durante la instalación.\n\nVolvé a conectarlo.') }));
    expect(d).toMatchObject({ en: 'alta-fallida', mensaje: 'El teléfono se desconectó durante la instalación.\n\nVolvé a conectarlo.' });
    expect(d.en === 'alta-fallida' && d.alta.vinculo).toEqual({ empleadoId: 'em1' });
    expect(mensajeDeFallo("TypeError: cannot read properties of undefined (reading 'x')")).toBe(
      'Se cortó la comunicación con el teléfono a mitad de la instalación.\n\nRevisá que el cable siga conectado y que el teléfono no se haya bloqueado, y volvé a intentar.',
    );
  });

  const CORTE =
    'Se cortó la comunicación con el teléfono a mitad de la instalación.\n\nRevisá que el cable siga conectado y que el teléfono no se haya bloqueado, y volvé a intentar.';
  const VARIOS = (lista: string) =>
    `Hay 2 teléfonos conectados al mismo tiempo:\n\n${lista}\n\nDesconectá todos menos el que estás configurando y volvé a intentar. Es la única forma de estar seguros de que la administración queda en el equipo correcto.`;
  it.each([
    ['a script fault', new TypeError("Cannot read properties of null (reading 'serial')"), CORTE],
    ['a stack line', 'Error\n    at correrAlta (corrida.ts:12)', CORTE],
    ['an empty failure', '', CORTE],
    ['the core text with phone names that read like a fault', VARIOS('- Object Phone (R1)\n- Moto at Home (R2)'), VARIOS('- Object Phone (R1)\n- Moto at Home (R2)')],
    ['a JSON error reply carries its message', '{"error":"x","mensaje":"No se pudo leer el teléfono."}', 'No se pudo leer el teléfono.'],
    ['a JSON error reply without a message', '{"error":"x"}', CORTE],
    ['a lost connection, in its own words', 'sin-conexion', 'No hay conexión con el servidor. Revisá el internet de esta computadora y volvé a intentar.'],
  ])('a failed run shows the core text, and the cut-cable one for %s', (_n, fallo, mensaje) => {
    expect(mensajeDeFallo(fallo)).toBe(mensaje);
  });

  it('a rejected registration ends on the rejected outcome with the backend reason', async () => {
    const d = await correrAlta(pedido(), medios({ consultas: [{ estado: 'pendiente' }, { estado: 'rechazado', motivo: 'equipo_ya_registrado' }] }));
    expect(d).toMatchObject({ en: 'alta-rechazada', motivo: 'equipo_ya_registrado' });
    expect(d.en === 'alta-rechazada' && d.mensaje).toContain('Este teléfono ya está en tu lista de equipos.');
  });

  it('an expired ticket is a warning, never the success text', async () => {
    const d = await correrAlta(pedido(), medios({ consultas: [{ estado: 'vencido' }] }));
    expect(d.en).toBe('alta-lista');
    if (d.en !== 'alta-lista') return;
    expect(d.advertencias[0]).toMatch(/^La administración quedó puesta, pero el permiso para registrarse venció/);
    expect(d.enCamino).toBe(false);
    // Titled as a phone still to be linked, not as one that is in the list.
    expect(d.sinEnlazar).toBe(true);
    expect(d.equipo).toBeNull();
  });

  it('three minutes without registering: on its way, with its record', async () => {
    const m = medios({ consultas: [{ estado: 'pendiente' }] });
    const d = await correrAlta(pedido(), m);
    expect(d).toMatchObject({ en: 'alta-lista', enCamino: true });
    expect(m.enCamino).toEqual([{ altaId: 'al1', etiqueta: 'Caja 3', serial: 'S1' }]);
    expect(m.llamadas.filter((l) => l.startsWith('GET /api/altas/')).length).toBe(61);
  });

  it('an undelivered ticket warns even after the core warned of something else', async () => {
    const d = await correrAlta(
      pedido(),
      medios({ darDeAlta: async () => ({ ...RESULTADO, boletoEntregado: false, entregaBoleto: 'sin-respuesta', advertencias: ['La batería está baja.'] }) }),
    );
    expect(d.en === 'alta-lista' && d.advertencias).toEqual([
      'La batería está baja.',
      expect.stringMatching(/^La administración quedó puesta, pero no se le pudo entregar/),
      expect.stringMatching(/^Hasta que el teléfono aparezca en la lista/),
    ]);
    expect(d.en === 'alta-lista' && d.sinEnlazar).toBe(true);
  });

  it('rescue accounts: none connected, or the settings unreadable', async () => {
    const sin = await correrAlta(pedido(), medios({ ajustes: { cuentasRescate: [] } }));
    expect(sin.en === 'alta-lista' && sin.rescate).toBe('sin-cuentas');
    const error = await correrAlta(pedido(), medios({ ajustes: new Error('x') }));
    expect(error.en === 'alta-lista' && error.advertencias[0]).toMatch(/^No se pudo preguntar al servidor cuáles son tus cuentas de rescate/);
  });
});

describe('enrollments on their way', () => {
  it('keeps one entry per enrollment, and each changes or leaves on its own', () => {
    localStorage.clear();
    const t = Date.now() - 5000;
    sumarAltaEnCamino('ng1', { altaId: 'a1', etiqueta: 'Caja 1', serial: 'S1' }, t);
    sumarAltaEnCamino('ng1', { altaId: 'a2', etiqueta: 'Caja 2', serial: 'S2' }, t + 1000);
    expect(altasEnCamino('ng1').map((a) => a.altaId)).toEqual(['a1', 'a2']);
    cambiarAltaEnCamino('ng1', 'a1', { vencida: true });
    quitarAltaEnCamino('ng1', 'a2');
    expect(altasEnCamino('ng1')).toEqual([{ altaId: 'a1', etiqueta: 'Caja 1', serial: 'S1', cuando: t, vencida: true }]);
    expect(altasEnCamino('ng2')).toEqual([]);
  });
  it('reads the single record of an older program', () => {
    localStorage.clear();
    localStorage.setItem('vantel.alta-en-camino.ng1', JSON.stringify({ altaId: 'a0', etiqueta: 'x', serial: 'S0', cuando: Date.now() - 1000 }));
    expect(altasEnCamino('ng1').map((a) => a.altaId)).toEqual(['a0']);
  });
});
