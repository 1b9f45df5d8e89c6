import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { CLAVES } from '../../almacen';
import { instalarPuente, sesionDePrueba } from '../../pruebas/puente-simulado';
import { normalizarSesion } from '../../sesion/normalizar';
import { PASOS } from '../piezas/guias';
import { ContextoPrograma, type ContextoDelPrograma } from '../marco/contexto';
import type { Destino } from '../marco/tipos';
import { PantallaAsistente } from './Guia';
import { telefonoSinConectar } from './reglas';

const NEGOCIO = 'negocio000001';
let raiz: HTMLElement;
let ir: ReturnType<typeof vi.fn>;
let estado: Record<string, unknown>;

const moto = (serial: string, c: Record<string, unknown> = {}) => ({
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
const ALTA = { consentimiento: { version: '2026-10-18', fecha: '2026-12-20', administracion: true, usoApps: false, ubicacion: false, alojamientoFuera: false } };
const TOTAL = PASOS.myux.length;

function contexto(destino: Destino, telefonos: unknown[]): ContextoDelPrograma {
  const sesion = normalizarSesion(sesionDePrueba({ negocio: { id: NEGOCIO, hoy: '2026-12-20' } }));
  return { sesion, puede: () => true, enPrograma: true, telefonos, destino, ir, anotar: () => {}, equipos: { items: [] }, conexion: 'conectado' } as unknown as ContextoDelPrograma;
}

async function dibujar(destino: Destino, telefonos: unknown[] = []) {
  await act(async () => {
    render(
      <ContextoPrograma.Provider value={contexto(destino, telefonos)}>
        <PantallaAsistente destino={destino} />
      </ContextoPrograma.Provider>,
      raiz,
    );
  });
  await pasar(50);
}

async function pasar(ms: number) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
  for (let i = 0; i < 3; i++) {
    await act(async () => {
      await vi.advanceTimersByTimeAsync(0);
    });
  }
}

const texto = () => raiz.textContent ?? '';
async function clic(t: string) {
  const b = [...document.querySelectorAll('button')].find((x) => x.textContent?.trim() === t) as HTMLButtonElement;
  expect(b, t).toBeTruthy();
  await act(async () => b.click());
  await pasar(50);
}
async function tecla(key: string) {
  await act(async () => {
    document.body.dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true }));
  });
  await pasar(50);
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.stubGlobal('fetch', () => new Promise(() => {}));
  localStorage.clear();
  ir = vi.fn();
  estado = { visible: true, estado: 'device', autorizado: true, setupTerminado: false, modoArchivos: true, instalarViaUsb: null, depuracionSeguridad: null, cuentas: 1 };
  instalarPuente({ estado_asistente: () => estado, revisar_antes_del_alta: { oemDesbloqueado: false, bateria: 80 } }, { 'GET /api/grupos': { items: [] }, 'GET /api/negocio/legal': {} });
  raiz = document.createElement('div');
  document.body.appendChild(raiz);
});
afterEach(() => {
  render(null, raiz);
  raiz.remove();
  document.body.replaceChildren();
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe('la guía', () => {
  it('arranca en el primer paso sin cumplir, avanza sola con su aviso y guarda cada paso', async () => {
    await dibujar({ en: 'asistente', telefono: moto('M1'), etiqueta: 'Ventas 07', alta: ALTA });
    expect(texto()).toContain('Vantel / Configurar equipo');
    expect(texto()).toContain('Ventas 07 · Android 14');
    expect(texto()).toContain(`Paso 1 de ${TOTAL}`);
    expect(texto()).toContain('¿El teléfono ya está configurado y llegaste a la pantalla de inicio?');
    estado = { ...estado, setupTerminado: true };
    await pasar(2500);
    expect(texto()).toContain('Listo, lo detectamos desde el cable. Pasando al siguiente paso…');
    await pasar(1600);
    expect(texto()).toContain(`Paso ${TOTAL} de ${TOTAL}`);
    expect(texto()).toContain('El teléfono contesta, pero todavía vemos una cuenta puesta.');
    expect(JSON.parse(localStorage.getItem(CLAVES.altaPendiente(NEGOCIO))!)).toMatchObject({ paso: TOTAL - 1, etiqueta: 'Ventas 07' });
  });

  it('un paso guardado manda sobre el primer estado; las flechas mueven, y Terminar espera a que conteste', async () => {
    estado = { ...estado, autorizado: false, estado: 'unauthorized', setupTerminado: null, modoArchivos: null, cuentas: null };
    await dibujar({ en: 'asistente', telefono: moto('M1', { situacion: 'sin-permiso', problema: 'Sin permiso todavía.' }), etiqueta: '', paso: TOTAL - 2, alta: ALTA });
    expect(texto()).toContain(`Paso ${TOTAL - 1} de ${TOTAL}`);
    await tecla('ArrowRight');
    expect(texto()).toContain(`Paso ${TOTAL} de ${TOTAL}`);
    expect(texto()).toContain('Sin permiso todavía. Revisá el paso de la Depuración USB');
    const terminar = [...document.querySelectorAll('button')].find((b) => b.textContent === 'Terminar') as HTMLButtonElement;
    expect(terminar.disabled).toBe(true);
    await tecla('ArrowRight');
    expect(texto()).toContain(`Paso ${TOTAL} de ${TOTAL}`);
    await tecla('ArrowLeft');
    expect(texto()).toContain(`Paso ${TOTAL - 1} de ${TOTAL}`);
  });

  it('saltar la bienvenida de fábrica va al primer paso de ajustes', async () => {
    estado = { ...estado, autorizado: false, setupTerminado: null };
    await dibujar({ en: 'asistente', telefono: moto('M1'), etiqueta: 'x', alta: ALTA });
    await clic('Saltar esa parte');
    const primero = PASOS.myux.findIndex((p) => !p.inicial);
    expect(texto()).toContain(`Paso ${primero + 1} de ${TOTAL}`);
    expect(texto()).toContain('Agarrá el teléfono y abrí Ajustes');
  });

  it('con el teléfono provisorio no pregunta nada, y adopta el primero que aparece', async () => {
    const p = instalarPuente({ estado_asistente: () => estado }, { 'GET /api/grupos': { items: [] }, 'GET /api/negocio/legal': {} });
    const destino = { en: 'asistente' as const, telefono: telefonoSinConectar('motorola'), etiqueta: 'x', alta: ALTA };
    await dibujar(destino);
    await clic('Siguiente');
    await clic('Siguiente');
    await pasar(5000);
    expect(p.llamadas('estado_asistente')).toEqual([]);
    await dibujar(destino, [moto('M9', { fabricante: '', modelo: '', situacion: 'sin-permiso' })]);
    expect(p.llamadas('estado_asistente')[0]).toEqual({ serial: 'M9' });
    expect(texto()).toContain(`Paso 3 de ${TOTAL}`);
  });

  it('sin los datos del alta los pide antes de seguir; cancelar borra el registro a medias', async () => {
    estado = { ...estado, setupTerminado: true, cuentas: 0 };
    await dibujar({ en: 'asistente', telefono: moto('M1'), etiqueta: 'x' });
    expect(texto()).toContain(`Paso ${TOTAL} de ${TOTAL}`);
    await clic('Terminar');
    expect(document.body.textContent).toContain('Antes de configurar: quién lo usa y la constancia');
    await clic('Cancelar');
    expect(localStorage.getItem(CLAVES.altaPendiente(NEGOCIO))).not.toBeNull();
    await clic('Cancelar configuración');
    expect(localStorage.getItem(CLAVES.altaPendiente(NEGOCIO))).toBeNull();
    expect(ir).toHaveBeenCalledWith({ en: 'tablero' });
  });

  it('Terminar con los datos revisa el teléfono y sigue al alta', async () => {
    estado = { ...estado, setupTerminado: true, cuentas: 0 };
    await dibujar({ en: 'asistente', telefono: moto('M1'), etiqueta: 'Caja', alta: ALTA }, [moto('M1')]);
    await clic('Terminar');
    await pasar(100);
    expect(ir).toHaveBeenCalledWith(expect.objectContaining({ en: 'instalando', etiqueta: 'Caja', alta: ALTA, permitirVarios: false }));
  });
});
