import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';

import { instalarPuente } from '../../pruebas/puente-simulado';
import { olvidarRegistros } from '../../modelo/consultasDeAlta';
import { ContextoPrograma, type ContextoDelPrograma } from '../marco/contexto';
import { BANDAS_DE_ALTA } from './bandas';

let raiz: HTMLElement;

const telefono = (serial: string, c: Record<string, unknown> = {}) => ({
  serial,
  estado: 'device',
  fabricante: 'motorola',
  modelo: 'moto g54 5G',
  versionAndroid: '14',
  situacion: 'listo',
  problema: '',
  queHacer: '',
  yaConfigurado: true,
  otroAdministrador: '',
  duplicado: false,
  bateria: 80,
  versionAgente: 100,
  versionAgenteIncluida: 120,
  ...c,
});

const banda = (nombre: string) => BANDAS_DE_ALTA!.find((b) => b.nombre === nombre)!.componente;
const BandaAgente = banda('agente');
const BandaCable = banda('cable');

async function dibujar(telefonos: unknown[], Banda = BandaAgente, extra: Partial<ContextoDelPrograma> = {}) {
  const contexto = {
    telefonos,
    actualizacionDeAgente: null,
    limpiarActualizacionDeAgente: () => {},
    puede: () => true,
    enPrograma: true,
    diagnosticoDeCable: null,
    ...extra,
  } as unknown as ContextoDelPrograma;
  await act(async () => {
    render(
      <ContextoPrograma.Provider value={contexto}>
        <Banda destino={{ en: 'tablero' }} />
      </ContextoPrograma.Provider>,
      raiz,
    );
  });
  // The registration checks answer.
  for (let i = 0; i < 3; i++) await act(async () => new Promise((r) => setTimeout(r, 0)));
}

const titulo = () => raiz.querySelector('[data-banda="agente-viejo"] .banda__titulo')?.textContent ?? null;

beforeEach(() => {
  olvidarRegistros();
  raiz = document.createElement('div');
  document.body.appendChild(raiz);
});
afterEach(() => {
  render(null, raiz);
  raiz.remove();
});

describe('la banda del agente anterior', () => {
  it.each([
    ['registrado', { estado: 'registrado' }, 'motorola moto g54 5G tiene una versión anterior del agente'],
    ['sin agente que conteste', { estado: 'sin-agente' }, 'motorola moto g54 5G tiene una versión anterior del agente'],
    ['una consulta que falla', () => Promise.reject('No pudimos preguntarle al teléfono.'), 'motorola moto g54 5G tiene una versión anterior del agente'],
    ['sin registro: es un alta por retomar, no una actualización', { estado: 'sin-registro', motivo: null }, null],
  ])('un teléfono con el agente viejo, %s', async (_caso, respuesta, esperado) => {
    const p = instalarPuente({ consultar_alta: respuesta });
    await dibujar([telefono('V1')]);
    expect(titulo()).toBe(esperado);
    expect(p.llamadas('consultar_alta')).toEqual([{ serial: 'V1' }]);
  });

  it('un teléfono sin registro se saltea y la banda es del siguiente con el agente viejo', async () => {
    instalarPuente({ consultar_alta: ({ serial }: Record<string, unknown>) => (serial === 'S1' ? { estado: 'sin-registro', motivo: 'negocio_inactivo' } : { estado: 'registrado' }) });
    await dibujar([telefono('S1'), telefono('R2', { fabricante: 'samsung', modelo: 'SM-A515F' })]);
    expect(titulo()).toBe('samsung SM-A515F tiene una versión anterior del agente');
  });

  it('la consulta es una sola por teléfono, aunque la lista del cable cambie', async () => {
    const p = instalarPuente({ consultar_alta: { estado: 'registrado' } });
    await dibujar([telefono('V1')]);
    await dibujar([telefono('V1'), telefono('V2', { versionAgente: 120 })]);
    expect(p.llamadas('consultar_alta')).toEqual([{ serial: 'V1' }, { serial: 'V2' }]);
  });
});

describe('la banda del cable', () => {
  const DIAGNOSTICO = { titulo: 'El cable dejó de responder', texto: 'Se trabó.', queHacer: 'Tocá Reintentar.' };
  const reintentar = async () => {
    const b = [...raiz.querySelectorAll('button')].find((x) => x.textContent?.trim() === 'Reintentar') as HTMLButtonElement;
    await act(async () => b.click());
    for (let i = 0; i < 3; i++) await act(async () => new Promise((r) => setTimeout(r, 0)));
  };

  it('un Reintentar que falla queda en el diario con su motivo; uno que anda, no', async () => {
    let falla = true;
    const p = instalarPuente({
      reintentar_adb: () => (falla ? Promise.reject('La herramienta que habla con los teléfonos se quedó trabada y hubo que cortarla.') : '35.0.2'),
    });
    await dibujar([], BandaCable, { diagnosticoDeCable: DIAGNOSTICO });
    expect(raiz.querySelector('[data-banda="cable"] .banda__texto')?.textContent).toBe('Se trabó.\n\nTocá Reintentar.');
    await reintentar();
    expect(p.llamadas('diario_registrar')).toEqual([
      { nivel: 'warn', evento: 'cable.reintento_fallido', datos: { motivo: 'La herramienta que habla con los teléfonos se quedó trabada y hubo que cortarla.' } },
    ]);
    falla = false;
    await reintentar();
    expect(p.llamadas('reintentar_adb')).toHaveLength(2);
    expect(p.llamadas('diario_registrar')).toHaveLength(1);
  });
});
