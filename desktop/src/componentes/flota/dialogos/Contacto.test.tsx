import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { instalarPuente } from '../../../pruebas/puente-simulado';
import { equipoDesde, type Equipo } from '../../../modelo/equipo';
import { DialogoContacto, tiempoDeContacto } from './Contacto';

describe('el tiempo de la prueba de contacto', () => {
  it.each([
    [850, '850 ms'],
    [999.4, '999 ms'],
    [1000, '1,0 segundos'],
    [2449, '2,4 segundos'],
    [31_000, '31,0 segundos'],
  ])('%d ms', (ms, texto) => expect(tiempoDeContacto(ms)).toBe(texto));
});

describe('el diálogo de la prueba de contacto', () => {
  let raiz: HTMLElement;
  const EQUIPO = equipoDesde({ id: 'E1', etiqueta: 'Caja 12', manufacturer: 'motorola', model: 'moto g54 5G' }) as Equipo;
  const NO_SE_PERDIO = 'La orden no se perdió';

  beforeEach(() => {
    vi.useFakeTimers();
    raiz = document.createElement('div');
    document.body.appendChild(raiz);
  });
  afterEach(() => {
    render(null, raiz);
    raiz.remove();
    document.body.replaceChildren();
    vi.useRealTimers();
  });

  // The device's detail as each read finds it: `lecturas[i]` for the i-th read, the last repeating.
  function puente(orden: () => unknown, lecturas: Array<{ pendientes?: string[]; auditoria?: Array<[string, string]>; contactoMs?: number } | 'falla'>) {
    let n = 0;
    return instalarPuente(
      {},
      {
        'POST /api/devices/E1/commands': orden,
        'GET /api/devices/E1': () => {
          const l = lecturas[Math.min(n++, lecturas.length - 1)];
          if (l === 'falla') return { estado: 503, cuerpo: '{"error":"no_disponible","mensaje":"Ahora no."}' };
          return {
            device: { id: 'E1', etiqueta: 'Caja 12', contactoMs: l.contactoMs ?? null },
            pendingCommands: (l.pendientes ?? []).map((id) => ({ id, type: 'PING' })),
            lastAudit: (l.auditoria ?? []).map(([commandId, event]) => ({ commandId, event })),
          };
        },
      },
    );
  }

  async function abrir(alHecho = vi.fn()) {
    await act(async () => {
      render(<DialogoContacto equipo={EQUIPO} cerrar={() => {}} alHecho={alHecho} />, raiz);
    });
    return alHecho;
  }
  const pasar = async (ms: number) => act(async () => void (await vi.advanceTimersByTimeAsync(ms)));
  const texto = () => document.body.textContent ?? '';

  it('contesta: espera mientras la orden está pendiente, muestra el tiempo del equipo y recarga la lista', async () => {
    const p = puente(() => ({ commandId: 'c1' }), [{ pendientes: ['c1'] }, 'falla', { auditoria: [['c1', 'AGENT_ACK'], ['c1', 'APPLIED']], contactoMs: 850 }]);
    const alHecho = await abrir();
    expect(texto()).toContain('Le estamos preguntando al teléfono si está ahí.');
    expect(p.llamadas('peticion_api')[0]).toMatchObject({ metodo: 'POST', ruta: '/api/devices/E1/commands' });
    expect(JSON.parse(String(p.llamadas('peticion_api')[0].cuerpo))).toEqual({ type: 'PING', reason: 'prueba de contacto desde la aplicación' });
    await pasar(4000);
    expect(texto()).toContain('Le estamos preguntando');
    await pasar(2000);
    expect(texto()).toContain('Contestó en 850 ms.');
    expect(texto()).toContain('El teléfono está escuchando. Una orden de bloqueo le va a llegar en el momento.');
    expect(alHecho).toHaveBeenCalledWith({ tipo: 'cambio', equipoId: 'E1' });
  });

  it.each([
    ['falló', 'FAILED'],
    ['venció', 'EXPIRED'],
    ['la reemplazó otra', 'SUPERSEDED'],
  ])('una orden que %s: no contestó, y la orden queda esperando', async (_caso, evento) => {
    puente(() => ({ commandId: 'c1' }), [{ auditoria: [['c1', evento]] }]);
    await abrir();
    await pasar(2000);
    expect(texto()).toContain('El teléfono no contestó dentro del minuto.');
    expect(texto()).toContain(NO_SE_PERDIO);
  });

  it('una orden que todavía no figura en ningún lado se sigue preguntando hasta el minuto', async () => {
    puente(() => ({ commandId: 'c1' }), [{ auditoria: [['c2', 'APPLIED']] }]);
    await abrir();
    await pasar(58_000);
    expect(texto()).toContain('Le estamos preguntando');
    await pasar(2000);
    expect(texto()).toContain('El teléfono no contestó dentro del minuto.');
  });

  it.each([
    ['el servidor la rechaza', () => ({ estado: 409, cuerpo: '{"error":"no","mensaje":"No."}' })],
    ['la respuesta no trae su número', () => ({})],
  ])('una orden que no salió lo dice, sin prometer que espera (%s); «Probar otra vez» manda otra', async (_caso, rechazo) => {
    let veces = 0;
    const p = puente(() => (veces++ === 0 ? rechazo() : { commandId: 'c2' }), [{ auditoria: [['c2', 'APPLIED']], contactoMs: 2449 }]);
    await abrir();
    await pasar(0);
    expect(texto()).toContain('No se pudo mandar la prueba. Revisá la conexión y volvé a intentar.');
    expect(texto()).not.toContain(NO_SE_PERDIO);
    const otra = [...document.querySelectorAll('button')].find((b) => b.textContent?.trim() === 'Probar otra vez') as HTMLButtonElement;
    await act(async () => otra.click());
    await pasar(2000);
    expect(texto()).toContain('Contestó en 2,4 segundos.');
    expect(p.llamadas('peticion_api').filter((a) => a.metodo === 'POST')).toHaveLength(2);
  });
});
