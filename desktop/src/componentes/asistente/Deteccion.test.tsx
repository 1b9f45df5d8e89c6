import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { CLAVES } from '../../almacen';
import { instalarPuente, sesionDePrueba } from '../../pruebas/puente-simulado';
import { normalizarSesion } from '../../sesion/normalizar';
import { ContextoPrograma, type ContextoDelPrograma } from '../marco/contexto';
import { ganchos } from '../marco/ganchos';
import type { Destino } from '../marco/tipos';
import { olvidarRegistros } from '../../modelo/consultasDeAlta';
import { DeteccionDeTelefonos, pedirAlta } from './Deteccion';
// The area plugs into the fleet's hooks, as it does when it loads in the program.
import './index';

let raiz: HTMLElement;
let ir: ReturnType<typeof vi.fn>;
const NEGOCIO = 'negocio000001';

const telefono = (serial: string, c: Record<string, unknown> = {}) => ({
  serial,
  estado: 'device',
  fabricante: 'motorola',
  modelo: 'moto g54 5G',
  versionAndroid: '14',
  situacion: 'listo',
  problema: '',
  queHacer: '',
  yaConfigurado: false,
  otroAdministrador: '',
  duplicado: false,
  bateria: 80,
  ...c,
});

function contexto(telefonos: unknown[], destino: Destino, extra: Partial<ContextoDelPrograma> = {}): ContextoDelPrograma {
  const sesion = normalizarSesion(sesionDePrueba({ negocio: { id: NEGOCIO, puedeDarDeAlta: true, estado: 'ACTIVO', hoy: '2026-12-20' } }));
  return { sesion, puede: () => true, enPrograma: true, telefonos, destino, ir, equipos: { items: [] }, conexion: 'conectado', ...extra } as unknown as ContextoDelPrograma;
}

async function dibujar(telefonos: unknown[], destino: Destino = { en: 'tablero' }, extra: Partial<ContextoDelPrograma> = {}) {
  await act(async () => {
    render(
      <ContextoPrograma.Provider value={contexto(telefonos, destino, extra)}>
        <DeteccionDeTelefonos destino={destino} />
      </ContextoPrograma.Provider>,
      raiz,
    );
  });
  for (let i = 0; i < 3; i++) {
    await act(async () => {
      await vi.advanceTimersByTimeAsync(50);
    });
  }
}

const dialogo = () => document.querySelector('[role="dialog"], [role="alertdialog"]');
const botones = () => [...document.querySelectorAll('.dialogo__acciones button')].map((b) => b.textContent?.trim());

async function clic(texto: string) {
  const b = [...document.querySelectorAll('.velo button')].find((x) => x.textContent?.trim() === texto) as HTMLButtonElement;
  expect(b, texto).toBeTruthy();
  await act(async () => b.click());
}

beforeEach(() => {
  vi.useFakeTimers();
  // The phone picture's drawings are not served here.
  vi.stubGlobal('fetch', () => new Promise(() => {}));
  localStorage.clear();
  olvidarRegistros();
  ir = vi.fn();
  raiz = document.createElement('div');
  document.body.appendChild(raiz);
  instalarPuente({ consultar_alta: { estado: 'registrado' } }, { 'GET /api/grupos': { items: [] }, 'GET /api/negocio/legal': {} });
});
afterEach(() => {
  render(null, raiz);
  raiz.remove();
  document.body.replaceChildren();
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe('el diálogo de detección', () => {
  it('se abre solo sobre el tablero para un teléfono sin configurar, y «Ahora no» lo descarta mientras siga enchufado', async () => {
    await dibujar([telefono('A1')], { en: 'personas' });
    expect(dialogo()).toBeNull();
    await dibujar([telefono('A1')]);
    expect(dialogo()?.textContent).toContain('Teléfono detectado');
    expect(dialogo()?.textContent).toContain('Android 14 · Serie A1');
    expect(botones()).toEqual(['Ahora no', 'Comenzar configuración']);
    await clic('Ahora no');
    await dibujar([telefono('A1')]);
    expect(dialogo()).toBeNull();
    // Unplugged and plugged back: offered again.
    await dibujar([]);
    await dibujar([telefono('A1')]);
    expect(dialogo()).not.toBeNull();
  });

  it('no se abre para el teléfono de la guía que quedó a medias', async () => {
    localStorage.setItem(CLAVES.altaPendiente(NEGOCIO), JSON.stringify({ telefono: telefono('A1'), etiqueta: 'x', paso: 3, cuando: Date.now() }));
    await dibujar([telefono('A1')]);
    expect(dialogo()).toBeNull();
  });

  it('un teléfono configurado se consulta una vez; sin registro se ofrece retomar con la etiqueta que estaba en camino', async () => {
    const p = instalarPuente({ consultar_alta: { estado: 'sin-registro', motivo: null } }, { 'GET /api/grupos': { items: [] }, 'GET /api/negocio/legal': {} });
    localStorage.setItem(CLAVES.altaEnCamino(NEGOCIO), JSON.stringify({ altaId: 'al1', etiqueta: 'Caja 3', serial: 'C1', cuando: Date.now() }));
    const lista = [telefono('C1', { yaConfigurado: true })];
    await dibujar(lista);
    await dibujar(lista);
    expect(p.llamadas('consultar_alta')).toEqual([{ serial: 'C1' }]);
    expect(dialogo()?.textContent).toContain('Teléfono sin registrar');
    expect((document.querySelector('.velo input') as HTMLInputElement).value).toBe('Caja 3');
    expect(botones()).toContain('Retomar el alta');
  });

  it('dos teléfonos con el mismo número de serie dejan solo «Entendido»', async () => {
    await dibujar([telefono('D1', { duplicado: true }), telefono('D1', { duplicado: true })]);
    expect(dialogo()?.textContent).toContain('Hay dos teléfonos con el mismo número de serie');
    expect(botones()).toEqual(['Entendido']);
  });

  it('un teléfono nuevo sin depuración muestra la nota, la lista de marcas y «Ver cómo preparar el teléfono»', async () => {
    await dibujar([telefono('N1', { estado: 'unauthorized', situacion: 'sin-permiso', fabricante: '', modelo: '', versionAndroid: '', problema: 'El teléfono está conectado, pero todavía no nos dio permiso.', queHacer: 'Mirá la pantalla.' })]);
    const t = dialogo()?.textContent ?? '';
    expect(t).toContain('Equipo sin identificar');
    expect(t).toContain('El teléfono está conectado, pero todavía no nos dio permiso.');
    expect(t).toContain('todavía no tiene encendida la Depuración USB');
    expect(t).toContain('¿De qué marca es?');
    expect(t).toContain('Xiaomi · Redmi · POCO');
    expect(botones()).toContain('Ver cómo preparar el teléfono');
  });

  it('un teléfono que ya está en la lista lo reemplaza; empezar abre la guía y guarda el registro a medias', async () => {
    const equipos = { items: [{ id: 'eq1', serial: 'r1 ', etiqueta: 'Ventas 07', model: 'moto g54 5G' }] };
    await dibujar([telefono('R1')], { en: 'tablero' }, { equipos } as Partial<ContextoDelPrograma>);
    expect(dialogo()?.textContent).toContain('Este teléfono ya está en tu lista como «Ventas 07»');
    const empezar = [...document.querySelectorAll('.velo button')].find((b) => b.textContent === 'Volver a configurarlo') as HTMLButtonElement;
    expect(empezar.disabled).toBe(true);
    expect(empezar.title).toBe('Marcá que firmó la constancia de entrega.');
    const etiqueta = document.querySelector('.velo input') as HTMLInputElement;
    await act(async () => {
      etiqueta.value = 'Ventas 07 bis';
      etiqueta.dispatchEvent(new Event('input', { bubbles: true }));
    });
    const casilla = [...document.querySelectorAll('.velo label')].find((l) => l.textContent?.startsWith('Firmó')) as HTMLLabelElement;
    await act(async () => {
      const c = document.getElementById(casilla.htmlFor) as HTMLInputElement;
      c.checked = true;
      c.dispatchEvent(new Event('change', { bubbles: true }));
    });
    await clic('Volver a configurarlo');
    expect(ir).toHaveBeenCalledWith(expect.objectContaining({ en: 'asistente', etiqueta: 'Ventas 07 bis', alta: expect.objectContaining({ reemplazaDeviceId: 'eq1' }) }));
    const guardado = JSON.parse(localStorage.getItem(CLAVES.altaPendiente(NEGOCIO))!);
    expect(guardado).toMatchObject({ etiqueta: 'Ventas 07 bis', paso: 0, telefono: { serial: 'R1' } });
  });

  it('lo escrito vuelve al cancelar la guía, y se va con el teléfono o al empezar el alta', async () => {
    const escribirEtiqueta = async (v: string) => {
      const e = document.querySelector('.velo input') as HTMLInputElement;
      await act(async () => {
        e.value = v;
        e.dispatchEvent(new Event('input', { bubbles: true }));
      });
    };
    const recibo = () => {
      const l = [...document.querySelectorAll('.velo label')].find((x) => x.textContent?.startsWith('Firmó')) as HTMLLabelElement;
      return document.getElementById(l.htmlFor) as HTMLInputElement;
    };
    const etiqueta = () => (document.querySelector('.velo input') as HTMLInputElement).value;
    // The guide was cancelled: its half-way record is gone and the list shows again.
    const cancelarLaGuia = async (lista: unknown[]) => {
      await dibujar(lista, { en: 'asistente' });
      localStorage.removeItem(CLAVES.altaPendiente(NEGOCIO));
      await dibujar(lista);
    };
    const lista = [telefono('A1')];
    await dibujar(lista);
    await escribirEtiqueta('Caja 9');
    await act(async () => {
      recibo().checked = true;
      recibo().dispatchEvent(new Event('change', { bubbles: true }));
    });
    await clic('Comenzar configuración');
    expect(ir).toHaveBeenCalledWith(expect.objectContaining({ en: 'asistente', etiqueta: 'Caja 9' }));
    await cancelarLaGuia(lista);
    expect(dialogo()?.textContent).toContain('Teléfono detectado');
    expect(etiqueta()).toBe('Caja 9');
    expect(recibo().checked).toBe(true);
    expect(botones()).toEqual(['Ahora no', 'Comenzar configuración']);
    expect((document.querySelectorAll('.velo .dialogo__acciones button')[1] as HTMLButtonElement).disabled).toBe(false);

    // Unplugged: what was typed for it goes too.
    await dibujar([]);
    await dibujar(lista);
    expect(etiqueta()).toBe('');
    expect(recibo().checked).toBe(false);

    // Its enrollment started: a later offer of the same phone starts empty.
    await escribirEtiqueta('Caja 10');
    await clic('Ahora no');
    await dibujar(lista, { en: 'instalando', telefono: telefono('A1') } as unknown as Destino);
    await act(async () => pedirAlta());
    await dibujar(lista);
    expect(etiqueta()).toBe('');
  });

  it('el botón de agregar sin teléfonos ofrece empezar la guía sin él', async () => {
    await dibujar([]);
    await act(async () => pedirAlta());
    expect(dialogo()?.textContent).toContain('Conectá un teléfono, o empezá la guía sin él');
    expect(botones()).toEqual(['Ahora no', 'Empezar la guía']);
  });

  it('el botón de agregar pulsado antes de que la banda esté en la página no se pierde', async () => {
    pedirAlta();
    await dibujar([]);
    expect(dialogo()?.textContent).toContain('Conectá un teléfono, o empezá la guía sin él');
  });

  it('el diálogo de bloqueo de la lista lo frena mientras está abierto, por los ganchos de la flota', async () => {
    await act(async () => ganchos.dialogoDeBloqueo?.(true));
    await dibujar([telefono('AA1')]);
    expect(dialogo()).toBeNull();
    await act(async () => ganchos.dialogoDeBloqueo?.(false));
    expect(dialogo()?.textContent).toContain('Teléfono detectado');
  });

  it('«Agregar equipo» de la lista llega por los ganchos de la flota', async () => {
    await dibujar([]);
    await act(async () => ganchos.agregarEquipo?.(() => {}, { en: 'tablero' }));
    expect(dialogo()?.textContent).toContain('Conectá un teléfono, o empezá la guía sin él');
  });
});
