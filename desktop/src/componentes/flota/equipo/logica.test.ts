import { describe, expect, it } from 'vitest';

import { detalleDesde, equipoDesde } from '../../../modelo/equipo';
import { almacenamiento, esperandoAlTelefono, gruposDeApps, intentosDesde, inventarioDesde, lineaDeOtras, lineaDePolitica, segundosDeContacto, semana, sistema, versionDelAgente } from './logica';

const eq = (extra: Record<string, unknown>) => equipoDesde({ id: 'abcdefghijkl', ...extra })!;

describe('el inventario del equipo', () => {
  it.each([
    [{ libreMb: 5120, totalMb: 65536 }, '5,0 GB libres de 64 GB'],
    [{ libreMb: 12800, totalMb: 131072 }, '13 GB libres de 128 GB'],
    [{ libreMb: 500, totalMb: 0 }, null],
    [{ libreMb: 500 }, null],
  ])('almacenamiento %j', (a, texto) => {
    expect(almacenamiento(eq({ almacenamiento: a }))).toBe(texto);
  });

  it('sistema, versión del agente y prueba de contacto', () => {
    expect(sistema(eq({ androidVersion: '14', parcheSeguridad: '2026-11-01' }))).toBe('Android 14 · parche 2026-11-01');
    expect(sistema(eq({}))).toBeNull();
    expect(versionDelAgente(eq({ agentVersion: 42, agentVersionName: '2.4.0' }))).toBe('2.4.0');
    expect(versionDelAgente(eq({ agentVersion: 42 }))).toBe('compilación 42');
    expect([segundosDeContacto(120), segundosDeContacto(2600)]).toEqual([1, 3]);
  });

  it('la semana termina en el día de la empresa', () => {
    expect(semana('2026-03-02')).toEqual({ desde: '2026-02-24', hasta: '2026-03-02' });
  });
});

describe('las apps', () => {
  const inv = inventarioDesde({
    vistaAt: '2026-12-20T10:00:00Z',
    apps: [
      { paquete: 'com.pedidos', nombre: 'Pedidos', lista: 'trabajo', version: '3.1' },
      { paquete: 'com.juego', lista: 'bloqueo', oculta: true },
      { paquete: 'com.raro', lista: 'otra' },
      { nombre: 'sin paquete', lista: 'trabajo' },
    ],
    otras: { total: 40, sistema: 30, ocultas: 1, porCategoria: { redes_sociales: 3, 'juegos-casuales': 5, '': 3, malo: 'x' } },
  });

  it('descarta lo que no se puede mostrar y agrupa por lista con su cuenta', () => {
    expect(gruposDeApps(inv).map((g) => g.titulo)).toEqual(['De trabajo (1)', 'Bloqueadas (1)']);
  });

  it('las otras: fábrica, ocultas y categorías por cantidad y nombre', () => {
    expect(lineaDeOtras(inv.otras!)).toBe('30 de fábrica y 1 oculta por la política');
    expect(lineaDeOtras({ ...inv.otras!, ocultas: 0 })).toBe('30 de fábrica');
    expect(inv.otras!.porCategoria).toEqual([
      ['Juegos casuales', 5],
      ['Redes sociales', 3],
      ['Sin categoría', 3],
    ]);
  });

  it('los intentos sin fecha se descartan; lo que no es instalar es abrir', () => {
    const t = '2026-03-02T10:00:00Z';
    const i = intentosDesde({ items: [{ paquete: 'a', tipo: 'INSTALAR', ocurridoAt: t }, { paquete: 'b', tipo: 'X', ocurridoAt: t }, { paquete: 'c' }, { paquete: 'd', ocurridoAt: 'ayer' }] });
    expect(i.map((x) => x.tipo)).toEqual(['INSTALAR', 'ABRIR']);
  });
});

describe('política y bitácora', () => {
  it.each([
    [undefined, 'El servidor todavía no informa cómo va la política en este teléfono.'],
    [{ estado: 'aplicada', noAplicadas: [] }, 'El teléfono la confirmó: está aplicada.'],
    [{ estado: 'aplicada', noAplicadas: ['a'] }, 'El teléfono la confirmó: está aplicada. Salvo 1 app que esta marca de teléfono no deja bloquear.'],
    [{ estado: 'aplicada', noAplicadas: ['a', 'b'] }, 'El teléfono la confirmó: está aplicada. Salvo 2 apps que esta marca de teléfono no deja bloquear.'],
    [{ estado: 'en-camino' }, 'Va en camino: el teléfono la aplica en cuanto se conecte.'],
    [{ estado: 'sin-politica' }, 'Ni su grupo ni la empresa tienen una política de apps: no se bloquea nada.'],
  ])('política %j', (politica, texto) => {
    expect(lineaDePolitica(eq({ politica }))).toBe(texto);
  });

  it('las órdenes que esperan, sin repetir y con "otra orden"', () => {
    const d = detalleDesde({ device: { id: 'abcdefghijkl' }, pendingCommands: [{ id: '1', type: 'LOCK' }, { id: '2', type: 'LOCK' }, { id: '3', type: 'NUEVA' }] })!;
    expect(esperandoAlTelefono(d)).toBe('Esperando al teléfono: Bloquear, otra orden.');
    expect(esperandoAlTelefono({ pendingCommands: [] })).toBeNull();
  });
});
