import { describe, expect, it } from 'vitest';

import { documentoConstancia, fechaImpresa, lineaDelEquipo } from './constancia';
import {
  consentimientoValido,
  datosDelAlta,
  ESTADO_INICIAL,
  exigidosDelPerfil,
  grupoRepetido,
  marcar,
  muestraGrupo,
  NINGUNO,
  puedeBuscar,
  validar,
  type EmpleadoBreve,
  type EstadoPersona,
} from './formulario';

const ana: EmpleadoBreve = { id: 'emp000000001', nombre: 'Ana Pérez', documento: '0801', grupo: null, tieneEquipo: false };
const luis: EmpleadoBreve = { ...ana, id: 'emp000000002', nombre: 'Luis', grupo: { id: 'g1', nombre: 'Ventas' } };
const todos = { administracion: true, usoApps: true, ubicacion: true, alojamientoFuera: true };

describe('las casillas de la constancia', () => {
  it('destildar la constancia destilda las demás, y sin ella no se tildan', () => {
    let c = marcar(marcar(marcar(NINGUNO, 'administracion', true), 'usoApps', true), 'ubicacion', true);
    expect(c).toEqual({ administracion: true, usoApps: true, ubicacion: true, alojamientoFuera: false });
    c = marcar(c, 'administracion', false);
    expect(c).toEqual(NINGUNO);
    expect(marcar(c, 'alojamientoFuera', true)).toEqual(NINGUNO);
  });

  it('lee del perfil legal solo las exigidas además de la constancia', () => {
    const legal = { efectivo: { consentimientosReq: ['ADMINISTRACION', 'UBICACION', 'OTRA', 'ALOJAMIENTO_FUERA'] } };
    expect([...exigidosDelPerfil(legal)]).toEqual(['ubicacion', 'alojamientoFuera']);
    expect(exigidosDelPerfil(null).size).toBe(0);
    expect(exigidosDelPerfil({ efectivo: { consentimientosReq: 'USO_APPS' } }).size).toBe(0);
  });
});

describe('la validación, primera regla que falla', () => {
  const exigidos = exigidosDelPerfil({ efectivo: { consentimientosReq: ['USO_APPS', 'ALOJAMIENTO_FUERA'] } });
  const casos: [string, EstadoPersona, string | null][] = [
    ['nueva sin nombre, antes que la constancia', { ...ESTADO_INICIAL, persona: { tipo: 'nueva', nombre: ' A ', documento: '', idempotencia: 'k' } }, 'Escribí el nombre de la persona nueva.'],
    ['sin la constancia', { ...ESTADO_INICIAL, persona: { tipo: 'existente', empleado: ana } }, 'Marcá que firmó la constancia de entrega.'],
    ['sin persona, solo el recibido basta aunque el país exija más', { ...ESTADO_INICIAL, consentimientos: { ...NINGUNO, administracion: true } }, null],
    [
      'con persona, faltan las exigidas',
      { ...ESTADO_INICIAL, persona: { tipo: 'existente', empleado: ana }, consentimientos: { ...NINGUNO, administracion: true, ubicacion: true } },
      'En tu país la constancia tiene que llevar marcado: autorizo el registro del uso de apps, solo durante mi jornada; autorizo que mis datos se guarden en servidores fuera del país, en estados unidos.',
    ],
    ['con persona y todo marcado', { ...ESTADO_INICIAL, persona: { tipo: 'existente', empleado: ana }, consentimientos: todos }, null],
  ];
  it.each(casos)('%s', (_nombre, estado, esperado) => {
    expect(validar(estado, exigidos)).toBe(esperado);
  });
});

describe('los datos del alta', () => {
  const consentimiento = (c: Partial<typeof todos>) => ({ version: '2026-10-18', fecha: '2026-12-20', ...NINGUNO, ...c });

  it('persona existente sin grupo: vínculo, nombre y el grupo al que pasa', () => {
    const e: EstadoPersona = { persona: { tipo: 'existente', empleado: ana }, grupoId: 'g9', consentimientos: { ...NINGUNO, administracion: true, usoApps: true } };
    expect(datosDelAlta(e, '2026-12-20')).toEqual({
      consentimiento: consentimiento({ administracion: true, usoApps: true }),
      vinculo: { empleadoId: ana.id },
      persona: 'Ana Pérez',
      grupoDelEmpleado: 'g9',
    });
  });

  it('persona existente con grupo: no se la mueve', () => {
    const e: EstadoPersona = { persona: { tipo: 'existente', empleado: luis }, grupoId: 'g9', consentimientos: todos };
    expect(datosDelAlta(e, '2026-12-20').grupoDelEmpleado).toBeUndefined();
  });

  it('persona nueva: nombre y documento recortados, grupo y clave de idempotencia', () => {
    const e: EstadoPersona = { persona: { tipo: 'nueva', nombre: '  Eva Ruiz ', documento: '  ', idempotencia: 'clave-1' }, grupoId: 'g2', consentimientos: todos };
    expect(datosDelAlta(e, '2026-12-20')).toEqual({
      consentimiento: consentimiento(todos),
      empleadoNuevo: { nombre: 'Eva Ruiz', grupoId: 'g2', idempotencia: 'clave-1' },
      persona: 'Eva Ruiz',
    });
  });

  it('sin persona: solo el recibido cuenta, y el grupo si se eligió', () => {
    const marcado = { persona: { tipo: 'ninguna' as const }, consentimientos: todos };
    expect(datosDelAlta({ ...marcado, grupoId: '' }, '2026-12-20')).toEqual({ consentimiento: consentimiento({ administracion: true }) });
    expect(datosDelAlta({ ...marcado, grupoId: 'g3' }, '2026-12-20').vinculo).toEqual({ grupoId: 'g3' });
  });

  it('un consentimiento guardado se usa solo con su forma completa', () => {
    expect(consentimientoValido(consentimiento({ administracion: true }))).toBe(true);
    expect(consentimientoValido({ ...consentimiento({}), fecha: 'ayer' })).toBe(false);
    expect(consentimientoValido({ version: '2026-10-18', fecha: '2026-12-20', administracion: true })).toBe(false);
    expect(consentimientoValido('x')).toBe(false);
  });
});

describe('grupo y búsqueda', () => {
  it('el grupo se muestra según la persona y si puede entrar sin asignar', () => {
    expect(muestraGrupo({ tipo: 'ninguna' }, true)).toBe(true);
    expect(muestraGrupo({ tipo: 'ninguna' }, false)).toBe(false);
    expect(muestraGrupo({ tipo: 'existente', empleado: ana }, false)).toBe(true);
    expect(muestraGrupo({ tipo: 'existente', empleado: luis }, true)).toBe(false);
  });

  it('un grupo nuevo con el nombre de otro, en otras letras, se rechaza', () => {
    expect(grupoRepetido('  VENTAS ', [{ id: 'g1', nombre: 'Ventas' }])).toBe(true);
    expect(grupoRepetido('Ventas Norte', [{ id: 'g1', nombre: 'Ventas' }])).toBe(false);
  });

  it('una letra no busca; dos sí', () => {
    expect(puedeBuscar('a')).toBe(false);
    expect(puedeBuscar(' a ')).toBe(false);
    expect(puedeBuscar('an')).toBe(true);
  });
});

describe('la constancia impresa', () => {
  const negocio = { nombre: 'Ferretería & Hijos', razonSocial: 'Ferretería <Central> S.A.', documentoFiscal: 'RTN 0801', telefono: '' };

  it('escapa cada valor y arma la línea del equipo', () => {
    const html = documentoConstancia({
      negocio,
      persona: 'Ana <b>Pérez</b> & Cía',
      documento: '0801"1990',
      equipo: lineaDelEquipo({ fabricante: 'samsung', modelo: 'SM-A515F', serial: 'R58M<1>' }),
      fecha: fechaImpresa('2026-12-20'),
    });
    expect(html).toContain('<b>Ana &lt;b&gt;Pérez&lt;/b&gt; &amp; Cía</b>');
    expect(html).toContain('<b>0801&quot;1990</b>');
    expect(html).toContain('<b>samsung SM-A515F, serie R58M&lt;1&gt;</b>');
    expect(html).toContain('LA EMPRESA: <b>Ferretería &lt;Central&gt; S.A.</b> · RTN 0801</p>');
    expect(html).toContain('Por Ferretería &amp; Hijos');
    expect(html).toContain('<b>20/12/2026</b>');
    expect(html).toContain('Versión 2026-10-18');
    expect(html).not.toContain('<b>Pérez</b>');
  });

  it('los datos que faltan quedan como línea para llenar a mano', () => {
    const html = documentoConstancia({ negocio: { nombre: 'Tu empresa' } });
    expect(html.match(/<span class="vacio"><\/span>/g)).toHaveLength(4);
    expect(html).toContain('LA EMPRESA: <b>Tu empresa</b></p>');
    expect(lineaDelEquipo({ fabricante: 'x', modelo: 'y', serial: '' })).toBe('');
  });
});
