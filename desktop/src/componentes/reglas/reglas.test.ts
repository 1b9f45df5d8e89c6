import { describe, expect, it } from 'vitest';

import { leerAprobacion, pedidoDeExportacion, repartir, textoEstado, textoMotivo, textoQue, type Aprobacion } from '../../modelo/aprobaciones';
import {
  agregarApp,
  cambiarModo,
  estadoEquipos,
  etiquetaCategoria,
  mismaPolitica,
  paqueteOfrecible,
  politicaNueva,
  resumenBloqueo,
  textoGuardada,
  validarPolitica,
  type Politica,
} from '../../modelo/politica';

const pol = (x: Partial<Politica> = {}): Politica => ({ ...politicaNueva(), ...x });

describe('listas de la política', () => {
  it('agregar a trabajo lo saca de bloqueo y de aprobadas', () => {
    const p = agregarApp(pol({ bloquear: ['com.a.b', 'com.c.d'], permitidas: ['com.a.b'], soloPreinstaladas: true }), 'trabajo', 'com.a.b');
    expect([p.bloquear, p.trabajo, p.permitidas]).toEqual([['com.c.d'], ['com.a.b'], []]);
  });

  it('el modo preinstaladas empieza y borra la lista de aprobadas', () => {
    expect(cambiarModo(pol(), true).permitidas).toEqual([]);
    expect(cambiarModo(pol({ soloPreinstaladas: true, permitidas: ['com.a.b'] }), false).permitidas).toBeNull();
  });

  it.each<[string, Partial<Politica>, string | null]>([
    ['bien', { bloquear: ['com.facebook.katana', 'org.juego_1.app'] }, null],
    ['más de 500', { trabajo: Array.from({ length: 501 }, (_, i) => `com.app.n${i}`) }, 'La lista de trabajo admite hasta 500 apps.'],
    ['nombres raros', { bloquear: ['Facebook', 'com.ok.app', 'com', '1com.x', 'com..x'] }, 'En la lista de bloqueo hay nombres de app que no se reconocen: Facebook, com, 1com.x.'],
    ['protegidas', { soloPreinstaladas: true, permitidas: ['com.android.vending', 'work.dolvar.vantel'] }, 'La lista de apps aprobadas no puede llevar com.android.vending, work.dolvar.vantel: son las que mantienen el teléfono administrado y actualizado.'],
  ])('%s', (_, x, mensaje) => expect(validarPolitica(pol(x))).toBe(mensaje));

  it('no ofrece agregar un paquete protegido, ya elegido o mal escrito', () => {
    const p = pol({ bloquear: ['com.tiktok.app'] });
    expect(paqueteOfrecible(p, 'bloquear', 'com.android.vending', [])).toBe(false);
    expect(paqueteOfrecible(p, 'bloquear', 'com.tiktok.app', [])).toBe(false);
    expect(paqueteOfrecible(p, 'bloquear', 'tiktok', [])).toBe(false);
    expect(paqueteOfrecible(p, 'bloquear', 'com.empresa.app', ['com.empresa.app'])).toBe(false);
    expect(paqueteOfrecible(p, 'bloquear', ' com.empresa.app ', [])).toBe(true);
  });

  it('compara sin importar el orden', () => {
    expect(mismaPolitica(pol({ bloquear: ['a.b', 'c.d'] }), pol({ bloquear: ['c.d', 'a.b'] }))).toBe(true);
    expect(mismaPolitica(pol({ bloquear: ['a.b'] }), pol({ bloquear: ['a.b'], bloquearEn: 'SIEMPRE' }))).toBe(false);
    expect(mismaPolitica(pol({ propia: false }), pol())).toBe(false);
  });
});

describe('textos de la política', () => {
  it.each<[Partial<Politica>, string]>([
    [{}, 'Hoy bloquea: Ninguna app bloqueada.'],
    [{ soloPreinstaladas: true, permitidas: [] }, 'Hoy bloquea: Ninguna app de las que ya traía el teléfono.'],
    [{ bloquear: ['a.b'] }, 'Hoy bloquea: 1 app suelta, en el horario laboral.'],
    [{ bloquearCategorias: ['redes_sociales', 'juegos'], bloquear: ['a.b', 'c.d'], bloquearEn: 'SIEMPRE' }, 'Hoy bloquea: Redes sociales, Juegos y 2 apps sueltas, todo el día.'],
  ])('%j', (x, texto) => expect(resumenBloqueo(pol(x))).toBe(texto));

  it.each([
    [{ total: 0, aplicada: 0, enCamino: 0, fallo: 0 }, 'Todavía no hay teléfonos con esta política.'],
    [{ total: 1, aplicada: 1, enCamino: 0, fallo: 0 }, 'Aplicada en 1 de 1 teléfono.'],
    [{ total: 9, aplicada: 5, enCamino: 3, fallo: 1 }, 'Aplicada en 5 de 9 teléfonos, 3 en camino, 1 no la pudo aplicar.'],
    [{ total: 4, aplicada: 2, enCamino: 0, fallo: 2 }, 'Aplicada en 2 de 4 teléfonos, 2 no la pudieron aplicar.'],
  ])('%j', (e, texto) => expect(estadoEquipos(e)).toBe(texto));

  it.each([
    [0, 'Guardada. Todavía no hay teléfonos a los que mandarla: la reciben los que entren a este grupo.'],
    [1, 'Se mandó a 1 teléfono. A cada persona le llega un aviso del cambio y el estado se ve arriba a medida que la aplican.'],
    [7, 'Se mandó a 7 teléfonos. A cada persona le llega un aviso del cambio y el estado se ve arriba a medida que la aplican.'],
  ])('guardada con %i', (n, texto) => expect(textoGuardada(n)).toBe(texto));

  it.each([
    ['redes-sociales', 'Redes sociales'],
    ['', 'Sin categoría'],
    ['sin_categoria', 'Sin categoría'],
  ])('categoría %j', (c, t) => expect(etiquetaCategoria(c)).toBe(t));
});

describe('aprobaciones', () => {
  const ahora = Date.parse('2026-10-18T15:00:00Z');
  const f = { fecha: (i: string) => i.slice(0, 10), fechaHora: (i: string) => i.slice(0, 16).replace('T', ' '), hora: (i: string) => i.slice(11, 16) };
  const ap = (x: Record<string, unknown>) => leerAprobacion({ id: 'a1', tipo: 'EXPORTACION', estado: 'PENDIENTE', createdAt: '2026-10-18T14:50:00Z', venceAt: '2026-10-18T15:20:00Z', ...x }) as Aprobacion;

  it('un pedido pendiente vencido pasa a decididas sin esperar al servidor', () => {
    const lista = [ap({ id: 'p1', venceAt: '2026-10-18T14:59:00Z' }), ap({ id: 'p2' }), ap({ id: 'p3', venceAt: '2026-10-18T15:05:00Z' }), ap({ id: 'm1', propia: true })];
    const t = repartir(lista, ahora);
    expect(t.paraDecidir.map((a) => a.id)).toEqual(['p3', 'p2']);
    expect(t.decididas.map((a) => a.id)).toEqual(['p1']);
    expect(t.mias.map((a) => a.id)).toEqual(['m1']);
    expect(textoEstado(t.decididas[0], ahora, f)).toBe('Venció sin que nadie lo decidiera');
  });

  it.each<[Record<string, unknown>, string]>([
    [{}, 'Espera una decisión hasta las 15:20 (en 20 min)'],
    [{ venceAt: '2026-10-18T15:00:30Z' }, 'Espera una decisión hasta las 15:00 (en menos de 1 min)'],
    [{ venceAt: '2026-10-18T16:30:00Z' }, 'Espera una decisión hasta las 16:30 (en 1 h 30 min)'],
    [{ estado: 'APROBADA', decididoPor: { nombre: 'Rita' }, usableHasta: '2026-10-19T15:00:00Z' }, 'Aprobado por Rita: se puede descargar hasta el 2026-10-19 15:00'],
    [{ estado: 'APROBADA', usableHasta: '2026-10-19T15:00:00Z', usadaAt: '2026-10-18T14:55:00Z' }, 'Aprobado. Ya no se puede descargar'],
    [{ tipo: 'EQUIPO_PERDIDO', estado: 'APROBADA', decididoPor: { nombre: 'Rita' }, usableHasta: '2026-10-18T16:50:00Z' }, 'Aprobado por Rita: perdido hasta las 16:50'],
    [{ tipo: 'EQUIPO_PERDIDO', estado: 'APROBADA', usableHasta: '2026-10-18T12:00:00Z' }, 'Aprobado. El modo perdido terminó el 2026-10-18 12:00'],
    [{ estado: 'RECHAZADA', decididoPor: { nombre: 'Rita' } }, 'No lo aprobó Rita'],
    [{ estado: 'RECHAZADA' }, 'No se aprobó'],
  ])('estado %j', (x, texto) => expect(textoEstado(ap(x), ahora, f)).toBe(texto));

  it.each<[Record<string, unknown>, string]>([
    [{ tipo: 'EQUIPO_PERDIDO', equipo: { id: 'd1', etiqueta: 'Caja 3' } }, 'Declarar perdido Caja 3'],
    [{ tipo: 'EQUIPO_PERDIDO' }, 'Declarar perdido un equipo'],
    [{ exportacion: { tipo: 'empleados', filtro: {} } }, 'Exportar la nómina completa'],
    [{ exportacion: { tipo: 'empleados', filtro: { grupo: 'g1' } } }, 'Exportar la nómina del grupo Ventas'],
    [{ exportacion: { tipo: 'uso', filtro: { grupo: 'gX', desde: '2026-10-01', hasta: '2026-10-15' } } }, 'Exportar el uso de apps del 2026-10-01 al 2026-10-15, de un grupo'],
    [{ exportacion: { tipo: 'bitacora', filtro: { desde: '2026-10-01', empleado: 'e1' } } }, 'Exportar la bitácora desde el 2026-10-01, de una persona'],
    [{ exportacion: { tipo: 'otra' } }, 'Una exportación'],
  ])('qué %j', (x, texto) => expect(textoQue(ap(x), f, (id) => (id === 'g1' ? 'Ventas' : null))).toBe(texto));

  it.each<[Record<string, unknown>, string]>([
    [{ motivoCodigo: 'EQUIPO_PERDIDO', motivoTexto: 'Se lo olvidó en el bus' }, 'Equipo perdido o robado: Se lo olvidó en el bus'],
    [{ motivoCodigo: 'EQUIPO_PERDIDO', motivoTexto: 'Equipo perdido o robado' }, 'Equipo perdido o robado'],
    [{ motivoTexto: 'Conciliar pagos' }, 'Conciliar pagos'],
    [{}, 'Sin motivo escrito'],
  ])('motivo %j', (x, texto) => expect(textoMotivo(ap(x))).toBe(texto));

  it('la exportación usable es mía, aprobada, sin usar, vigente y con el mismo filtro', () => {
    const base = { propia: true, estado: 'APROBADA', usableHasta: '2026-10-19T00:00:00Z', exportacion: { tipo: 'empleados', filtro: { grupo: 'g1' } } };
    const lista = [ap({ ...base, id: 'otro-filtro', exportacion: { tipo: 'empleados', filtro: {} } }), ap({ ...base, id: 'usada', usadaAt: '2026-10-18T14:00:00Z' }), ap({ ...base, id: 'buena' })];
    expect(pedidoDeExportacion(lista, 'empleados', { grupo: 'g1' }, ahora).usable?.id).toBe('buena');
    expect(pedidoDeExportacion(lista, 'empleados', {}, ahora).usable?.id).toBe('otro-filtro');
    expect(pedidoDeExportacion(lista, 'empleados', { grupo: 'g2' }, ahora)).toEqual({ usable: null, pendiente: null });
    expect(pedidoDeExportacion([ap({ ...base, propia: false })], 'empleados', { grupo: 'g1' }, ahora).usable).toBeNull();
  });
});
