import { describe, expect, it } from 'vitest';

import {
  copiarLunes,
  leerHorario,
  mismoHorario,
  resumenHorario,
  SEMANA_HABITUAL,
  textoTotalSemanal,
  tramoDePersona,
  tramoSiguiente,
  validarHorario,
  type Ventana,
} from './horario';

const v = (dia: number, desde: string, hasta: string): Ventana => ({ dia, desde, hasta });

describe('resumen del horario', () => {
  it.each<[string, Ventana[], string]>([
    ['vacío', [], 'Sin días de trabajo'],
    ['lunes a viernes iguales', SEMANA_HABITUAL, 'Lunes a viernes, 08:00 a 17:00'],
    ['dos tramos por día, en desorden', [v(2, '14:00', '18:00'), v(1, '08:00', '12:00'), v(1, '14:00', '18:00'), v(2, '08:00', '12:00')], 'Lunes a martes, 08:00 a 12:00 y 14:00 a 18:00'],
    ['un solo día', [v(6, '09:00', '13:00')], 'Sábado 09:00 a 13:00'],
    ['días salteados', [v(1, '08:00', '17:00'), v(3, '08:00', '17:00')], 'Lunes 08:00 a 17:00 · Miércoles 08:00 a 17:00'],
    ['un día distinto', [...SEMANA_HABITUAL, v(6, '08:00', '12:00')], 'Lunes 08:00 a 17:00 · Martes 08:00 a 17:00 · Miércoles 08:00 a 17:00 · Jueves 08:00 a 17:00 · Viernes 08:00 a 17:00 · Sábado 08:00 a 12:00'],
    ['turno de noche toda la semana', [1, 2, 3, 4, 5, 6, 7].map((d) => v(d, '22:00', '06:00')), 'Lunes a domingo, 22:00 a 06:00'],
  ])('%s', (_, semana, texto) => expect(resumenHorario(semana)).toBe(texto));
});

describe('total semanal', () => {
  it.each<[string, Ventana[], string]>([
    ['sin tramos', [], 'Sin horas cargadas'],
    ['lunes a viernes de 8 a 17', SEMANA_HABITUAL, '45 h por semana'],
    ['noche de 22 a 6 cuenta 8 horas', [v(3, '22:00', '06:00')], '8 h por semana'],
    ['el domingo a la noche sigue el lunes', [v(7, '20:00', '04:30')], '8 h 30 min por semana'],
    ['minutos sueltos', [v(1, '08:15', '09:00')], '0 h 45 min por semana'],
    ['dos tramos que se pisan no cuentan dos veces', [v(1, '08:00', '12:00'), v(1, '10:00', '14:00')], '6 h por semana'],
    ['una noche que se mete en la mañana siguiente', [v(1, '22:00', '06:00'), v(2, '05:00', '09:00')], '11 h por semana'],
    ['tramos que se tocan', [v(1, '08:00', '12:00'), v(1, '12:00', '16:00')], '8 h por semana'],
  ])('%s', (_, semana, texto) => expect(textoTotalSemanal(semana)).toBe(texto));
});

describe('validación del horario', () => {
  const ok = { desde: '2026-10-01', hasta: '2026-10-03', tipo: 'VACACIONES' as const };
  it.each<[string, Ventana[], unknown[], string | null]>([
    ['bien', SEMANA_HABITUAL, [ok], null],
    ['día 8', [v(8, '08:00', '17:00')], [], 'Hay una ventana con un día que no existe.'],
    ['hora mal escrita', [v(1, '8:00', '17:00')], [], 'Revisá las horas: van como 08:00 o 17:30.'],
    ['hora 24:00', [v(1, '08:00', '24:00')], [], 'Revisá las horas: van como 08:00 o 17:30.'],
    ['misma hora', [v(1, '08:00', '08:00')], [], 'Una ventana empieza y termina a la misma hora.'],
    ['cuatro tramos', [v(1, '01:00', '02:00'), v(1, '03:00', '04:00'), v(1, '05:00', '06:00'), v(1, '07:00', '08:00')], [], 'Cada día admite hasta 3 tramos de horario.'],
    ['fecha imposible', [], [{ ...ok, hasta: '2026-02-30' }], 'Revisá las fechas de los días sin registro.'],
    ['rango al revés', [], [{ ...ok, desde: '2026-10-05' }], 'Un rango de días sin registro termina antes de empezar.'],
    ['se pisan el mismo día', [v(2, '08:00', '12:00'), v(2, '11:00', '13:00')], [], 'Dos tramos se pisan el martes: cada hora va en un solo tramo.'],
    ['la noche del domingo pisa el lunes', [v(7, '22:00', '07:00'), v(1, '06:00', '10:00')], [], 'Dos tramos se pisan el lunes: cada hora va en un solo tramo.'],
  ])('%s', (_, semana, ausencias, mensaje) => {
    expect(validarHorario({ semana, ausencias: ausencias as never })).toBe(mensaje);
  });
});

describe('agregar un tramo', () => {
  it.each<[string, Ventana[], Ventana | null]>([
    ['día vacío', [], v(1, '08:00', '17:00')],
    ['después de 08:00 a 12:00', [v(1, '08:00', '12:00')], v(1, '12:00', '13:00')],
    ['después de 16:00 a 23:30 llega hasta 23:59', [v(1, '16:00', '23:30')], v(1, '23:30', '23:59')],
    ['después de uno que cruza la medianoche', [v(1, '22:00', '06:00')], v(1, '08:00', '17:00')],
    ['después de uno que termina 23:59 no queda lugar', [v(1, '18:00', '23:59')], null],
    ['con tres tramos ya no se agrega', [v(1, '01:00', '02:00'), v(1, '03:00', '04:00'), v(1, '05:00', '06:00')], null],
  ])('%s', (_, semana, nuevo) => expect(tramoSiguiente(semana, 1)).toEqual(nuevo));

  it('en la ficha agrega el día siguiente al último, hasta el domingo', () => {
    expect(tramoDePersona([])).toEqual(v(1, '08:00', '17:00'));
    expect(tramoDePersona(SEMANA_HABITUAL)).toEqual(v(6, '08:00', '17:00'));
    expect(tramoDePersona([v(7, '08:00', '12:00')])).toEqual(v(7, '08:00', '17:00'));
  });

  it('copiar el lunes reemplaza de martes a viernes y deja el fin de semana', () => {
    const semana = [v(1, '07:00', '11:00'), v(1, '12:00', '15:00'), v(3, '09:00', '10:00'), v(6, '08:00', '12:00')];
    expect(resumenHorario(copiarLunes(semana))).toBe(
      'Lunes 07:00 a 11:00 y 12:00 a 15:00 · Martes 07:00 a 11:00 y 12:00 a 15:00 · Miércoles 07:00 a 11:00 y 12:00 a 15:00 · Jueves 07:00 a 11:00 y 12:00 a 15:00 · Viernes 07:00 a 11:00 y 12:00 a 15:00 · Sábado 08:00 a 12:00',
    );
  });
});

describe('lectura del horario del servidor', () => {
  it('deja afuera lo que no se puede mostrar y lo describe', () => {
    const { horario, descartados } = leerHorario({
      semana: [v(1, '08:00', '17:00'), { dia: 9, desde: '08:00', hasta: '10:00' }, v(2, '8', '10:00'), v(3, '01:00', '02:00'), v(3, '03:00', '04:00'), v(3, '05:00', '06:00'), v(3, '07:00', '08:00')],
      ausencias: [{ desde: '2026-01-02', hasta: '2026-01-01', tipo: 'VACACIONES' }, { desde: '2026-03-01', hasta: '2026-03-01', tipo: 'OTRA' }],
    });
    expect(horario.semana).toHaveLength(4);
    expect(descartados).toEqual(['día 9 08:00 a 10:00', 'Martes 8 a 10:00', 'Miércoles 07:00 a 08:00']);
    expect(horario.ausencias).toEqual([{ desde: '2026-03-01', hasta: '2026-03-01', tipo: 'SIN_REGISTRO' }]);
  });

  it('compara sin importar el orden', () => {
    const a = { semana: [v(2, '08:00', '12:00'), v(1, '08:00', '12:00')], ausencias: [] };
    const b = { semana: [v(1, '08:00', '12:00'), v(2, '08:00', '12:00')], ausencias: [] };
    expect(mismoHorario(a, b)).toBe(true);
    expect(mismoHorario(a, { ...b, semana: [v(1, '08:00', '12:00')] })).toBe(false);
  });
});
