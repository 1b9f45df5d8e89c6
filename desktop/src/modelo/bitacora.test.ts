import { describe, expect, it } from 'vitest';

import {
  diasDelPeriodo,
  errorDeFechas,
  estadoDeExportacion,
  filtroDeExportacionDeBitacora,
  leerAprobacion,
  leerResumenDeUso,
  nombreDeExportacionDeBitacora,
  notaDeExportacion,
  promedioPorDia,
  resumenDeBitacora,
  textoDelPeriodo,
  type Aprobacion,
} from './bitacora';

describe('periods in the business days', () => {
  it.each([
    // Sunday 20 Dec 2026: the week began on Monday 14.
    ['esta-semana', '2026-12-20', '2026-12-14', '2026-12-20'],
    ['semana-pasada', '2026-12-20', '2026-12-07', '2026-12-13'],
    // On a Monday, last week is the previous Monday to Sunday.
    ['semana-pasada', '2026-12-21', '2026-12-14', '2026-12-20'],
    ['esta-semana', '2026-12-21', '2026-12-21', '2026-12-21'],
    // Across a month and a year boundary.
    ['esta-semana', '2027-01-01', '2026-12-28', '2027-01-01'],
    ['ultimos-30', '2026-03-01', '2026-01-31', '2026-03-01'],
    ['ultimos-30', '2024-03-01', '2024-02-01', '2024-03-01'],
  ] as const)('%s on %s', (p, hoy, desde, hasta) => {
    expect(diasDelPeriodo(p, hoy)).toEqual({ desde, hasta });
  });
  it('reads as one date or a range', () => {
    expect(textoDelPeriodo('2026-10-03', '2026-10-03')).toBe('3 oct 2026');
    expect(textoDelPeriodo('2026-12-28', '2027-01-01')).toBe('28 dic 2026 al 1 ene 2027');
  });
});

describe('log filters', () => {
  it.each([
    ['', '', null],
    ['2026-12-01', '2026-12-20', null],
    ['2026-02-30', '', 'Revisá la fecha de inicio.'],
    ['', '2026-12-21', 'Revisá la fecha de fin.'],
    ['2026-12-10', '2026-12-01', 'La fecha de inicio va antes que la de fin.'],
  ])('%s to %s', (d, h, e) => expect(errorDeFechas(d, h, '2026-12-20')).toBe(e));

  it('retention wording', () => {
    expect(resumenDeBitacora(365)).toBe('Quién hizo qué, y por qué. No se puede cambiar ni borrar; se guarda 1 año y después se borra sola.');
    expect(resumenDeBitacora(730)).toContain('se guarda 2 años');
    expect(resumenDeBitacora(90)).toContain('se guarda 90 días');
    expect(resumenDeBitacora(null)).toBe('Quién hizo qué, y por qué. No se puede cambiar ni borrar.');
  });

  it('the export carries only the dates and an employee', () => {
    const emp = { tipo: 'empleado', id: 'em1', nombre: 'Rosa' } as const;
    const usu = { tipo: 'usuario', id: 'cu1', nombre: 'Marta' } as const;
    expect(filtroDeExportacionDeBitacora('2026-12-01', '', emp)).toEqual({ desde: '2026-12-01', empleado: 'em1' });
    expect(filtroDeExportacionDeBitacora('', '', usu)).toEqual({});
    expect(notaDeExportacion('', null)).toBeNull();
    expect(notaDeExportacion('', emp)).toBeNull();
    expect(notaDeExportacion('UBICACION_VISTA', null)).toBe('La exportación lleva solo las fechas: el resto de los filtros no se aplica.');
    expect(notaDeExportacion('UBICACION_VISTA', emp)).toBe('La exportación lleva solo las fechas y la persona: el resto de los filtros no se aplica.');
    expect(notaDeExportacion('', usu)).toBe('La exportación lleva solo las fechas: el resto de los filtros no se aplica.');
    expect(nombreDeExportacionDeBitacora('', '')).toBe('bitacora.csv');
    expect(nombreDeExportacionDeBitacora('2026-12-01', '')).toBe('bitacora-2026-12-01-a-hoy.csv');
    expect(nombreDeExportacionDeBitacora('', '2026-12-01')).toBe('bitacora-inicio-a-2026-12-01.csv');
  });
});

describe('export approvals', () => {
  const ahora = Date.parse('2026-12-20T15:00:00Z');
  const a = (o: Partial<Aprobacion> & { filtro?: Record<string, string> }): Aprobacion =>
    leerAprobacion({
      id: o.id ?? 'ap1',
      tipo: 'EXPORTACION',
      estado: o.estado ?? 'APROBADA',
      propia: o.propia ?? true,
      exportacion: { tipo: 'bitacora', filtro: o.filtro ?? { desde: '2026-12-01', hasta: '2026-12-20' } },
      venceAt: o.venceAt ?? '2026-12-20T15:30:00Z',
      usableHasta: o.usableHasta ?? '2026-12-21T15:00:00Z',
      usadaAt: o.usadaAt ?? null,
      createdAt: o.createdAt ?? '2026-12-20T14:00:00Z',
    })!;
  const f = { desde: '2026-12-01', hasta: '2026-12-20' };
  it.each([
    ['approved and usable', [a({})], 'usable'],
    ['used', [a({ usadaAt: '2026-12-20T14:30:00Z' })], 'ninguna'],
    ['past its use', [a({ usableHasta: '2026-12-20T14:59:00Z' })], 'ninguna'],
    ['pending', [a({ estado: 'PENDIENTE' })], 'pendiente'],
    ['pending past its deadline', [a({ estado: 'PENDIENTE', venceAt: '2026-12-20T14:59:00Z' })], 'ninguna'],
    ['another filter', [a({ filtro: { desde: '2026-12-02', hasta: '2026-12-20' } })], 'ninguna'],
    ['not mine', [a({ propia: false })], 'ninguna'],
    ['rejected', [a({ estado: 'RECHAZADA' })], 'ninguna'],
  ])('%s', (_n, lista, estado) => expect(estadoDeExportacion(lista, 'bitacora', f, ahora).estado).toBe(estado));
});

describe('usage figures', () => {
  it('averages only over the days with use of each kind', () => {
    const dias = [
      { dia: '2026-12-14', trabajo: 3600, bloqueadas: 0, otras: 600 },
      { dia: '2026-12-15', trabajo: 0, bloqueadas: 0, otras: 0 },
      { dia: '2026-12-16', trabajo: 7200, bloqueadas: 300, otras: 0 },
    ];
    expect(promedioPorDia(dias, 'trabajo')).toBe(5400);
    expect(promedioPorDia(dias, 'bloqueadas')).toBe(300);
    expect(promedioPorDia(dias, 'otras')).toBe(600);
  });
  it('an insufficient set carries no figures, whatever the reply holds', () => {
    const r = leerResumenDeUso({ insuficiente: true, empleadosConDatos: 2, porDia: [{ dia: '2026-12-14', trabajo: 9 }], intentosBloqueados: 4 });
    expect(r.porDia).toEqual([]);
    expect(r.intentosBloqueados).toBe(0);
  });
  it('keeps only work and block-list apps', () => {
    const r = leerResumenDeUso({ apps: [{ paquete: 'a', nombre: 'A', lista: 'trabajo', segundos: 5 }, { paquete: 'b', lista: 'otras', segundos: 9 }] });
    expect(r.apps.map((x) => x.paquete)).toEqual(['a']);
  });
});
