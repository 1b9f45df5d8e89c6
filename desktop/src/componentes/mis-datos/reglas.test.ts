import { describe, expect, it } from 'vitest';

import { duracion, etiquetaDeDia, sumarDias, diaDeLaSemana, diaConMes } from '../../formato/duraciones';
import { fraseDeAusencia, fraseDeConsentimiento, frasesDeHorario, leerMisDatos, nombreDelTelefono, plazoMasCorto, puedeRetirar, seccionesDeLaCopia, usoPorCategoria, type Ventana } from './reglas';
import { nombreDeCategoria } from '../../modelo/categorias';

const semana = (...v: [number, string, string][]): Ventana[] => v.map(([dia, desde, hasta]) => ({ dia, desde, hasta }));
const lunesAViernes = (desde: string, hasta: string) => semana(...[1, 2, 3, 4, 5].map((d) => [d, desde, hasta] as [number, string, string]));

describe('schedule sentences', () => {
  it.each([
    ['Monday to Friday', lunesAViernes('08:00', '17:00'), ['De lunes a viernes, de 08:00 a 17:00.']],
    ['Saturday alone', semana([6, '08:00', '12:00']), ['El sábado, de 08:00 a 12:00.']],
    ['two days', semana([1, '08:00', '12:00'], [2, '08:00', '12:00']), ['El lunes y el martes, de 08:00 a 12:00.']],
    [
      'split shift and a different Friday',
      semana([1, '08:00', '12:00'], [1, '14:00', '18:00'], [2, '14:00', '18:00'], [2, '08:00', '12:00'], [5, '08:00', '13:00']),
      ['El lunes y el martes, de 08:00 a 12:00 y de 14:00 a 18:00.', 'El viernes, de 08:00 a 13:00.'],
    ],
    [
      'night shift across midnight',
      semana([5, '22:00', '06:00'], [6, '22:00', '06:00'], [7, '22:00', '06:00']),
      ['De viernes a domingo, de 22:00 a 06:00 del día siguiente.'],
    ],
    ['a gap breaks a run', semana([1, '08:00', '17:00'], [3, '08:00', '17:00']), ['El lunes, de 08:00 a 17:00.', 'El miércoles, de 08:00 a 17:00.']],
    ['none', [], []],
  ])('%s', (_n, v, esperado) => {
    expect(frasesDeHorario(v)).toEqual(esperado);
  });

  it('drops invalid windows when read', () => {
    const d = leerMisDatos({ horario: { semana: [{ dia: 8, desde: '08:00', hasta: '10:00' }, { dia: 1, desde: '8', hasta: '10:00' }, { dia: 2, desde: '09:00', hasta: '10:00' }] } });
    expect(d.horario?.semana).toEqual([{ dia: 2, desde: '09:00', hasta: '10:00' }]);
  });

  it('absences of one day and of several', () => {
    expect(fraseDeAusencia({ desde: '2026-12-25', hasta: '2026-12-25', tipo: 'FERIADO' })).toBe('Feriado, 25/12/2026');
    expect(fraseDeAusencia({ desde: '2027-01-05', hasta: '2027-01-09', tipo: 'RARO' })).toBe('Día sin registro, del 05/01/2027 al 09/01/2027');
  });
});

describe('durations and days', () => {
  it.each([
    [0, 'menos de 1 min'],
    [29, 'menos de 1 min'],
    [30, '1 min'],
    [59 * 60, '59 min'],
    [3600, '1 h'],
    [3600 + 5 * 60, '1 h 5 min'],
    [2 * 3600 + 59 * 60 + 40, '3 h'],
  ])('%i s reads %s', (s, t) => expect(duracion(s)).toBe(t));

  it('calendar words', () => {
    expect(diaConMes('2026-10-03')).toBe('3 oct 2026');
    expect(etiquetaDeDia('2026-12-20')).toBe('dom 20 dic');
    expect(diaDeLaSemana('2026-12-21')).toBe(1);
    expect(sumarDias('2026-12-28', 7)).toBe('2027-01-04');
    expect(sumarDias('2024-03-01', -1)).toBe('2024-02-29');
  });
});

describe('names', () => {
  it.each([
    [{ fabricante: 'samsung', modelo: 'Galaxy A15' }, 'Samsung Galaxy A15'],
    [{ fabricante: 'motorola', modelo: 'Motorola moto g24' }, 'Motorola moto g24'],
    [{ fabricante: '', modelo: '' }, 'Teléfono de la empresa'],
    [null, 'Teléfono de la empresa'],
  ])('phone %j', (e, t) => expect(nombreDelTelefono(e)).toBe(t));

  it.each([
    ['red_social', 'Redes sociales'],
    ['otras', 'Otras apps'],
    ['comida-rapida_y_mas', 'Comida rapida y mas'],
  ])('category %s', (c, t) => expect(nombreDeCategoria(c)).toBe(t));
});

describe('consents and rights', () => {
  const c = (finalidad: string, otorgado: boolean, origen: 'CONSTANCIA' | 'STAFF' | 'EMPLEADO', revocable = true) => ({
    finalidad,
    otorgado,
    origen,
    revocable,
    version: '1',
    registradoAt: '2026-11-02',
  });
  it('sentences by state and origin', () => {
    expect(fraseDeConsentimiento(c('USO_APPS', true, 'CONSTANCIA'))).toBe('Lo diste el 02/11/2026.');
    expect(fraseDeConsentimiento(c('USO_APPS', false, 'EMPLEADO'))).toBe('Lo retiraste el 02/11/2026.');
    expect(fraseDeConsentimiento(c('UBICACION', false, 'STAFF'))).toBe('No está dado desde el 02/11/2026.');
    expect(fraseDeConsentimiento(c('ADMINISTRACION', true, 'CONSTANCIA'))).toBe(
      'Lo diste el 02/11/2026. No se retira: el teléfono es de la empresa. Si no querés usarlo, lo devolvés.',
    );
  });
  it('administration is never withdrawable, even if the reply says so', () => {
    const d = leerMisDatos({ consentimientos: [c('ADMINISTRACION', true, 'CONSTANCIA', true), c('USO_APPS', true, 'CONSTANCIA', true)] });
    expect(d.consentimientos.map(puedeRetirar)).toEqual([false, true]);
  });
  it('shortest positive period', () => {
    expect(plazoMasCorto({ ACCESO: 10, RECTIFICACION: 0, OPOSICION: 5 })).toBe(5);
    expect(plazoMasCorto({})).toBeNull();
  });
});

describe('week use', () => {
  it('sums by category and app, largest first, bars at least 3 %', () => {
    const filas = usoPorCategoria([
      { dia: '2026-12-14', categoria: 'trabajo', paquete: 'a', nombre: 'Pedidos', segundos: 36000 },
      { dia: '2026-12-15', categoria: 'trabajo', paquete: 'a', nombre: 'Pedidos', segundos: 3600 },
      { dia: '2026-12-15', categoria: 'juego', paquete: 'b', nombre: 'Juego', segundos: 60 },
      { dia: '2026-12-15', categoria: 'otras', paquete: '', nombre: '', segundos: 600 },
    ]);
    expect(filas.map((f) => [f.nombre, f.segundos, f.porcentaje])).toEqual([
      ['Apps de trabajo', 39600, 100],
      ['Otras apps', 600, 3],
      ['Juegos', 60, 3],
    ]);
    expect(filas[0].apps).toEqual([{ nombre: 'Pedidos', segundos: 39600 }]);
  });
});

describe('printable copy', () => {
  it('writes every section, with the empty sentences', () => {
    const s = seccionesDeLaCopia(leerMisDatos({ empresa: { nombre: 'Los Pinos' } }));
    expect(s.map((x) => x.titulo)).toEqual([
      'Ahora',
      'Tu equipo',
      'Horario laboral',
      'Uso de apps de la semana',
      'Pedidos de ubicación',
      'Quién consultó tus datos',
      'Tus permisos',
      'Tus solicitudes',
      'El aviso que aceptaste',
    ]);
    expect(s.flatMap((x) => x.lineas)).toEqual([
      'Tu empresa todavía no cargó un horario: no se registra nada.',
      'Sin teléfono asignado.',
      'Sin horario cargado: no se registra nada.',
      'Sin uso registrado esta semana.',
      'Nadie pidió la ubicación de tu teléfono.',
      'Nadie consultó tus datos.',
      'Sin permisos registrados.',
      'No pediste nada todavía.',
      'Tu empresa todavía no cargó el aviso.',
    ]);
  });
});
