import { describe, expect, it } from 'vitest';

import { type DetalleEquipo, detalleDesde } from '../../../modelo/equipo';
import {
  CacheDePlanos,
  type Dependencias,
  type Pedido,
  type Plano,
  PedidoDeUbicacion,
  diametroDelCirculo,
  distancia,
  estadoPedidoPerdido,
  imagenSegura,
  masNueva,
  planoDesde,
  posicionDesde,
  transcurrido,
  validarMotivo,
} from './logica';

describe('distancias y tiempos', () => {
  it.each([
    [999, '999 metros'],
    [12.4, '12 metros'],
    [1000, '1,0 km'],
    [9949, '9,9 km'],
    [12_400, '12 km'],
  ])('%d m', (m, texto) => expect(distancia(m)).toBe(texto));

  it.each([
    [1000, '1 segundo'],
    [59_999, '59 segundos'],
    [60_000, '1 minuto'],
    [185_000, '3 minutos'],
  ])('%d ms', (ms, texto) => expect(transcurrido(ms)).toBe(texto));
});

describe('posiciones y planos del servidor', () => {
  it.each([
    [{ ubicacion: { lat: -34.6, lon: -58.4, precisionM: 30, tomadaEn: '2026-12-20T10:00:00Z' } }, true, 30],
    [{ ubicacion: { lat: -34.6, lon: -58.4, tomadaEn: '2026-12-20T10:00:00Z' } }, true, 5000],
    [{ ubicacion: { lat: '-34.6', lon: -58.4, tomadaEn: '2026-12-20T10:00:00Z' } }, false, 0],
    [{ ubicacion: { lat: -34.6, lon: -58.4, tomadaEn: 'ayer' } }, false, 0],
    [{ ubicacion: null }, false, 0],
  ])('%j', (r, vale, precision) => {
    const p = posicionDesde(r);
    expect(p !== null).toBe(vale);
    if (p) expect(p.precisionM).toBe(precision);
  });

  it('una posición más vieja no reemplaza a la mostrada', () => {
    const a = { lat: 1, lon: 1, precisionM: 1, tomadaEn: '2026-12-20T10:00:00Z' };
    const b = { ...a, tomadaEn: '2026-12-20T09:00:00Z' };
    expect(masNueva(a, b)).toBe(a);
    expect(masNueva(b, a)).toBe(a);
    expect(masNueva(null, b)).toBe(b);
    expect(masNueva(a, null)).toBe(a);
  });

  it.each([
    ['data: PNG', 'data:image/png;base64,iVBORw0KGgo=', true],
    ['data: HTML', 'data:text/html;base64,PGI+', false],
    ['data: SVG', 'data:image/svg+xml;base64,PHN2Zz4=', false],
    ['ruta propia', '/api/devices/x/mapa.png', true],
    ['barra invertida', '/\\malo.example/x.png', false],
    ['protocolo relativo', '//malo.example/x.png', false],
    ['mismo origen', 'https://panel.example/m.png', true],
    ['otro origen', 'https://tiles.example/m.png', false],
    ['javascript', 'javascript:alert(1)', false],
  ])('imagen %s', (_caso, imagen, vale) => {
    expect(imagenSegura(imagen, 'https://panel.example', true) !== null).toBe(vale);
  });

  it('dentro del programa solo valen las direcciones data:', () => {
    expect(imagenSegura('/api/x.png', null)).toBeNull();
    expect(imagenSegura('https://panel.example/m.png', null)).toBeNull();
    expect(imagenSegura('data:image/png;base64,AA==', null)).not.toBeNull();
  });

  it('el círculo de precisión es el diámetro sobre el ancho', () => {
    const p = planoDesde({ imagen: 'data:image/png;base64,AA==', ancho: 400, alto: 300, radioPx: 50 }, 'https://x')!;
    expect(diametroDelCirculo(p)).toBe(25);
    expect(planoDesde({ ancho: 0, alto: 1 }, 'https://x')).toBeNull();
  });
});

describe('la caché de planos', () => {
  const plano = (tomadaEn: string): Plano => ({ imagen: null, ancho: 1, alto: 1, zoom: null, radioPx: 0, lat: 0, lon: 0, precisionM: 1, tomadaEn });

  it('se reusa mientras la posición no cambió', () => {
    const c = new CacheDePlanos(3);
    c.guardar('a', plano('t1'));
    expect(c.leer('a', 't1')).not.toBeNull();
    expect(c.leer('a', 't2')).toBeNull();
  });

  it('pasado el tope se va el guardado más viejo; leer no cambia el orden; guardar otra vez sí', () => {
    const c = new CacheDePlanos(3);
    for (const id of ['a', 'b', 'c']) c.guardar(id, plano('t'));
    c.leer('a', 't');
    c.guardar('d', plano('t'));
    expect(c.ids()).toEqual(['b', 'c', 'd']);
    c.guardar('b', plano('t2'));
    c.guardar('e', plano('t'));
    expect(c.ids()).toEqual(['d', 'b', 'e']);
    c.olvidar();
    expect(c.ids()).toEqual([]);
  });
});

describe('el pedido de modo perdido', () => {
  const AHORA = Date.parse('2026-12-20T12:00:00Z');
  const en = (min: number) => new Date(AHORA + min * 60_000).toISOString();
  const pedido = (extra: Record<string, unknown>) => ({ tipo: 'EQUIPO_PERDIDO', equipo: { id: 'eq1' }, propia: true, createdAt: en(-10), ...extra });
  it.each([
    ['ninguno', [], { tipo: 'ninguno' }],
    ['pendiente', [pedido({ estado: 'PENDIENTE', venceAt: en(20) })], { tipo: 'pendiente', hasta: en(20) }],
    ['pendiente pasado su vencimiento', [pedido({ estado: 'PENDIENTE', venceAt: en(-1) })], { tipo: 'vencido' }],
    ['aprobado', [pedido({ estado: 'APROBADA', decididoPor: { nombre: 'Rita' }, usableHasta: en(90) })], { tipo: 'aprobado', por: 'Rita', hasta: en(90) }],
    ['aprobado ya vencido', [pedido({ estado: 'APROBADA', usableHasta: en(-1) })], { tipo: 'ninguno' }],
    ['rechazado sin nombre', [pedido({ estado: 'RECHAZADA' })], { tipo: 'rechazado', por: 'otra persona' }],
    ['vale el más nuevo', [pedido({ estado: 'RECHAZADA' }), pedido({ estado: 'VENCIDA', createdAt: en(-1) })], { tipo: 'vencido' }],
    ['de otro equipo o de exportación', [pedido({ equipo: { id: 'otro' }, estado: 'PENDIENTE', venceAt: en(5) }), pedido({ tipo: 'EXPORTACION', estado: 'PENDIENTE', venceAt: en(5) })], { tipo: 'ninguno' }],
  ])('%s', (_caso, lista, esperado) => {
    expect(estadoPedidoPerdido({ items: lista }, 'eq1', AHORA)).toEqual(esperado);
  });
});

describe('el motivo', () => {
  it.each([
    ['', '', 'sin-motivo'],
    ['OTRO', ' ab ', 'otro-corto'],
    ['OTRO', 'abc', null],
    ['EQUIPO_PERDIDO', '', null],
  ])('%j %j', (codigo, detalle, r) => expect(validarMotivo(codigo, detalle)).toBe(r));
});

// A clock and timers the test moves by hand.
function reloj() {
  let ahora = 0;
  let timers: { en: number; hecho: () => void; id: number }[] = [];
  let sig = 0;
  return {
    ahora: () => ahora,
    esperar(ms: number, hecho: () => void) {
      const id = ++sig;
      timers.push({ en: ahora + ms, hecho, id });
      return () => {
        timers = timers.filter((t) => t.id !== id);
      };
    },
    async avanzar(ms: number) {
      const fin = ahora + ms;
      for (;;) {
        timers.sort((a, b) => a.en - b.en);
        const t = timers[0];
        if (!t || t.en > fin) break;
        timers.shift();
        ahora = t.en;
        t.hecho();
        for (let i = 0; i < 5; i++) await Promise.resolve();
      }
      ahora = fin;
      for (let i = 0; i < 5; i++) await Promise.resolve();
    },
    pendientes: () => timers.length,
  };
}

function escenario(respuestas: (DetalleEquipo | Error)[], opciones: { mandar?: () => Promise<{ commandId: string }>; posicion?: boolean } = {}) {
  const r = reloj();
  const lecturas: number[] = [];
  const estados: Pedido[] = [];
  const posiciones: unknown[] = [];
  let i = 0;
  const d: Dependencias = {
    mandar: opciones.mandar ?? (async () => ({ commandId: 'c1' })),
    leerDetalle: async () => {
      lecturas.push(r.ahora());
      const x = respuestas[Math.min(i++, respuestas.length - 1)];
      if (x instanceof Error) throw x;
      return x;
    },
    leerPosicion: async () => (opciones.posicion === false ? null : { lat: 1, lon: 2, precisionM: 10, tomadaEn: '2026-12-20T10:00:00Z' }),
    ahora: r.ahora,
    esperar: r.esperar,
    mensajeDeRechazo: (e) => (e instanceof Error && e.message.startsWith('rechazo:') ? e.message.slice(8) : null),
  };
  const p = new PedidoDeUbicacion(d, (x) => estados.push(x), (x) => posiciones.push(x));
  return { p, r, lecturas, estados, posiciones };
}

const pendiente = detalleDesde({ device: { id: 'eq1' }, pendingCommands: [{ id: 'c1', type: 'LOCATE' }] })!;
const con = (event: string, error?: string) => detalleDesde({ device: { id: 'eq1' }, lastAudit: [{ commandId: 'c1', event, detail: error ? { error } : undefined }] })!;
const sinRastro = detalleDesde({ device: { id: 'eq1' } })!;

describe('el pedido de ubicación', () => {
  it('lee a los 3 s, cada 3 s, y cada 8 s pasado el minuto', async () => {
    const { p, r, lecturas } = escenario([pendiente]);
    await p.pedir();
    await r.avanzar(80_000);
    expect(lecturas.slice(0, 4)).toEqual([3000, 6000, 9000, 12000]);
    expect(lecturas.filter((t) => t >= 57_000)).toEqual([57_000, 60_000, 68_000, 76_000]);
    p.cerrar();
    expect(r.pendientes()).toBe(0);
  });

  it('aplicada con posición: llegó; sin posición: falla con su texto', async () => {
    const a = escenario([pendiente, con('APPLIED')]);
    await a.p.pedir();
    await a.r.avanzar(6000);
    expect(a.estados.map((e) => e.estado)).toEqual(['enviando', 'en-camino', 'llego']);
    expect(a.posiciones).toHaveLength(1);
    const b = escenario([con('APPLIED')], { posicion: false });
    await b.p.pedir();
    await b.r.avanzar(3000);
    expect(b.p.actual).toMatchObject({ estado: 'fallo', motivo: 'El teléfono contestó, pero no quedó una posición que se pueda mostrar. Se puede volver a pedir.' });
  });

  it.each([
    ['fallida', con('FAILED', 'fuera_de_jornada'), 'fallo', 'El teléfono la rechazó porque, según su horario, está fuera de la jornada laboral.'],
    ['vencida en el servidor', con('EXPIRED'), 'vencida', null],
    ['reemplazada', con('SUPERSEDED'), 'quieto', null],
  ])('%s', async (_caso, detalle, estado, motivo) => {
    const { p, r } = escenario([detalle]);
    await p.pedir();
    await r.avanzar(3000);
    expect(p.actual.estado).toBe(estado);
    expect(p.actual.motivo).toBe(motivo);
  });

  it('una lectura fallida o una orden sin rastro se vuelven a preguntar', async () => {
    const { p, r, lecturas } = escenario([new Error('red'), sinRastro, con('APPLIED')]);
    await p.pedir();
    await r.avanzar(9000);
    expect(lecturas).toEqual([3000, 6000, 9000]);
    expect(p.actual.estado).toBe('llego');
  });

  it('a los 20 minutos vence sin esperar al servidor, aunque una lectura quede colgada', async () => {
    const r = reloj();
    let lecturas = 0;
    const p = new PedidoDeUbicacion(
      {
        mandar: async () => ({ commandId: 'c1' }),
        leerDetalle: () => {
          lecturas++;
          return lecturas < 3 ? Promise.resolve(pendiente) : new Promise<DetalleEquipo>(() => {});
        },
        leerPosicion: async () => null,
        ahora: r.ahora,
        esperar: r.esperar,
        mensajeDeRechazo: () => null,
      },
      () => {},
      () => {},
    );
    await p.pedir();
    await r.avanzar(20 * 60_000 - 1);
    expect(p.actual.estado).toBe('en-camino');
    await r.avanzar(1);
    expect(p.actual.estado).toBe('vencida');
  });

  it('no salió: con el mensaje del rechazo o el genérico; mientras va no se puede volver a pedir', async () => {
    const a = escenario([pendiente], { mandar: async () => Promise.reject(new Error('rechazo:Ya hay un pedido en camino.')) });
    await a.p.pedir();
    expect(a.p.actual).toMatchObject({ estado: 'no-salio', motivo: 'Ya hay un pedido en camino.' });
    const b = escenario([pendiente], { mandar: async () => Promise.reject(new Error('red')) });
    await b.p.pedir();
    expect(b.p.actual.motivo).toBe('No se pudo mandar la orden. Revisá la conexión y volvé a intentar.');
    let mandadas = 0;
    const c = escenario([pendiente], { mandar: async () => ({ commandId: `c${++mandadas}` }) });
    await c.p.pedir();
    await c.p.pedir();
    expect(mandadas).toBe(1);
  });

  it('al cerrar deja de leer y no avisa más', async () => {
    const { p, r, lecturas, estados } = escenario([pendiente]);
    await p.pedir();
    p.cerrar();
    await r.avanzar(60_000);
    expect(lecturas).toEqual([]);
    expect(estados.map((e) => e.estado)).toEqual(['enviando', 'en-camino']);
  });
});

describe('la caché de la página', () => {
  it('se vacía al cerrar la sesión o cambiar de empresa', async () => {
    const { planos } = await import('./logica');
    const { olvidarLaSesion } = await import('../../../sesion/olvidos');
    planos.guardar('x', { imagen: null, ancho: 1, alto: 1, zoom: null, radioPx: 0, lat: 0, lon: 0, precisionM: 1, tomadaEn: 't' });
    olvidarLaSesion();
    expect(planos.ids()).toEqual([]);
  });
});
