import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { ATRIBUTO_IMPRESION } from '../../../imprimir';
import { instalarPuente, sesionDePrueba } from '../../../pruebas/puente-simulado';
import { normalizarSesion } from '../../../sesion/normalizar';
import { ContextoPrograma, type ContextoDelPrograma } from '../../marco/contexto';
import { FormularioPersona, type ResultadoDelFormulario } from './FormularioPersona';

let raiz: HTMLElement;
let ultimo: ResultadoDelFormulario | null;

const GRUPOS = { items: [{ id: 'g1', nombre: 'Ventas' }, { id: 'g2', nombre: 'Bodega' }] };
const LEGAL = { efectivo: { consentimientosReq: ['ADMINISTRACION', 'UBICACION'] } };
const empleado = (id: string, nombre: string, extra: object = {}) => ({ id, nombre, documento: '0801', grupo: null, equipo: null, ...extra });

function contexto(): ContextoDelPrograma {
  const sesion = normalizarSesion(sesionDePrueba({ negocio: { razonSocial: 'Ferretería <El Sol> S.A.', hoy: '2026-12-20' } }));
  return { sesion, puede: () => true, enPrograma: true } as unknown as ContextoDelPrograma;
}

async function montar(props: Partial<Parameters<typeof FormularioPersona>[0]> = {}) {
  await act(async () => {
    render(
      <ContextoPrograma.Provider value={contexto()}>
        <FormularioPersona permitirSinAsignar alCambiar={(r) => (ultimo = r)} {...props} />
      </ContextoPrograma.Provider>,
      raiz,
    );
  });
  await esperar(50);
}

// Moves the clock, then lets the replies' promise chains run out.
async function esperar(ms: number) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
  // Each act ends by running the effects it caused (a load starting), so the replies need more.
  for (let i = 0; i < 3; i++) {
    await act(async () => {
      await vi.advanceTimersByTimeAsync(0);
    });
  }
}

async function escribir(etiqueta: string, texto: string) {
  const campo = [...raiz.querySelectorAll('input')].find((i) => i.labels?.[0]?.textContent === etiqueta) as HTMLInputElement;
  await act(async () => {
    campo.value = texto;
    campo.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

async function clic(texto: string) {
  const b = [...raiz.querySelectorAll('button')].find((x) => x.textContent?.trim() === texto)!;
  expect(b, texto).toBeTruthy();
  await act(async () => b.click());
  await esperar(50);
}

function casilla(texto: string): HTMLInputElement {
  const l = [...raiz.querySelectorAll('label')].find((x) => x.textContent?.startsWith(texto))!;
  return raiz.querySelector(`#${CSS.escape(l.htmlFor)}`) as HTMLInputElement;
}

async function tildar(texto: string, valor = true) {
  const c = casilla(texto);
  await act(async () => {
    c.checked = valor;
    c.dispatchEvent(new Event('change', { bubbles: true }));
  });
}

beforeEach(() => {
  vi.useFakeTimers();
  ultimo = null;
  raiz = document.createElement('div');
  document.body.appendChild(raiz);
});
afterEach(() => {
  render(null, raiz);
  raiz.remove();
  document.body.replaceChildren();
  vi.useRealTimers();
});

describe('la búsqueda en la nómina', () => {
  it('una letra no pregunta; dos preguntan a los 300 ms con estado y límite', async () => {
    const p = instalarPuente({}, { 'GET /api/grupos': GRUPOS, 'GET /api/negocio/legal': LEGAL, 'GET /api/empleados': { items: [] } });
    await montar();
    const busquedas = () => p.llamadas('peticion_api').filter((a) => String(a.ruta).startsWith('/api/empleados'));
    await escribir('¿Quién va a usar este teléfono?', 'r');
    await esperar(1000);
    expect(busquedas()).toHaveLength(0);
    await escribir('¿Quién va a usar este teléfono?', 'ro');
    await esperar(299);
    expect(busquedas()).toHaveLength(0);
    await esperar(1);
    expect(busquedas().map((a) => a.ruta)).toEqual(['/api/empleados?q=ro&estado=activos&limite=6']);
    await esperar(50);
    expect(raiz.textContent).toContain('Nadie de la nómina coincide con eso.');
  });

  it('solo cuenta la respuesta más nueva, aunque la vieja llegue después', async () => {
    const pendientes = new Map<string, (v: unknown) => void>();
    instalarPuente(
      {},
      {
        'GET /api/grupos': GRUPOS,
        'GET /api/negocio/legal': LEGAL,
        'GET /api/empleados': (a: Record<string, unknown>) => new Promise((r) => pendientes.set(String(a.ruta), r)),
      },
    );
    await montar();
    await escribir('¿Quién va a usar este teléfono?', 'ro');
    await esperar(350);
    await escribir('¿Quién va a usar este teléfono?', 'ros');
    await esperar(350);
    await act(async () => pendientes.get('/api/empleados?q=ros&estado=activos&limite=6')!({ items: [empleado('e2', 'Rosa Martínez', { grupo: { id: 'g1', nombre: 'Ventas' }, equipo: { id: 'd1' } })] }));
    await esperar(0);
    await act(async () => pendientes.get('/api/empleados?q=ro&estado=activos&limite=6')!({ items: [empleado('e1', 'Roberto Cruz')] }));
    await esperar(0);
    expect(raiz.textContent).toContain('Rosa Martínez');
    expect(raiz.textContent).toContain('Ventas · ya tiene un equipo');
    expect(raiz.textContent).not.toContain('Roberto');
  });

  it('si la búsqueda falla lo dice, y se puede agregar como nueva con lo escrito', async () => {
    instalarPuente({}, { 'GET /api/grupos': GRUPOS, 'GET /api/negocio/legal': LEGAL, 'GET /api/empleados': { estado: 500, cuerpo: '{}' } });
    await montar();
    await escribir('¿Quién va a usar este teléfono?', 'Eva Ruiz');
    await esperar(350);
    expect(raiz.textContent).toContain('No se pudo buscar en la nómina ahora.');
    expect(raiz.textContent).toContain('Si todavía no sabés quién lo va a usar, dejalo así');
    await clic('Si no la encontrás, agregala como nueva');
    expect(raiz.textContent).toContain('La persona nueva');
    expect((raiz.querySelector('input') as HTMLInputElement).value).toBe('Eva Ruiz');
    await tildar('Firmó la constancia de entrega del teléfono');
    expect(ultimo?.error).toBe('En tu país la constancia tiene que llevar marcado: autorizo que se pida la ubicación del teléfono durante mi jornada, con un motivo y un aviso en cada pedido.');
    await tildar('Aceptó la ubicación a pedido');
    expect(ultimo?.error).toBeNull();
    expect(ultimo?.datos?.empleadoNuevo).toMatchObject({ nombre: 'Eva Ruiz' });
    expect(ultimo?.datos?.empleadoNuevo?.idempotencia).toMatch(/\S{8,}/);
  });
});

describe('las casillas y la validación', () => {
  beforeEach(() => {
    instalarPuente({}, { 'GET /api/grupos': GRUPOS, 'GET /api/negocio/legal': LEGAL, 'GET /api/empleados': { items: [empleado('e1', 'Ana Pérez')] } });
  });

  it('sin persona basta el recibido, aunque el país exija más', async () => {
    await montar();
    expect(ultimo?.error).toBe('Marcá que firmó la constancia de entrega.');
    expect(raiz.textContent).toContain('Sin una persona asignada solo hace falta el recibido.');
    await tildar('Firmó la constancia de entrega del teléfono');
    expect(ultimo?.error).toBeNull();
    expect(ultimo?.datos).toEqual({ consentimiento: { version: '2026-10-18', fecha: '2026-12-20', administracion: true, usoApps: false, ubicacion: false, alojamientoFuera: false } });
  });

  it('destildar la constancia destilda las demás y las deja deshabilitadas', async () => {
    await montar();
    await escribir('¿Quién va a usar este teléfono?', 'an');
    await esperar(350);
    await clic('Ana Pérez');
    expect(raiz.textContent).toContain('Ana Pérez no tiene grupo: al elegir uno, pasa a ese grupo junto con el teléfono.');
    expect(casilla('Aceptó la ubicación a pedido').disabled).toBe(true);
    expect(raiz.textContent).toContain('Aceptó la ubicación a pedido, con aviso en cada pedido (lo exige tu país)');
    await tildar('Firmó la constancia de entrega del teléfono');
    await tildar('Aceptó el registro del uso de apps');
    await tildar('Aceptó la ubicación a pedido');
    expect(ultimo?.datos?.consentimiento).toMatchObject({ usoApps: true, ubicacion: true });
    await tildar('Firmó la constancia de entrega del teléfono', false);
    expect(casilla('Aceptó el registro del uso de apps').checked).toBe(false);
    expect(casilla('Aceptó el registro del uso de apps').disabled).toBe(true);
    expect(ultimo?.error).toBe('Marcá que firmó la constancia de entrega.');
  });

  it('un grupo nuevo con el nombre de otro se rechaza; uno nuevo se crea y queda elegido', async () => {
    const p = instalarPuente(
      {},
      {
        'GET /api/grupos': GRUPOS,
        'GET /api/negocio/legal': LEGAL,
        'POST /api/grupos': (a: Record<string, unknown>) => ({ id: 'g9', nombre: JSON.parse(String(a.cuerpo)).nombre }),
      },
    );
    await montar();
    const select = raiz.querySelector('select') as HTMLSelectElement;
    await act(async () => {
      select.value = '__nuevo__';
      select.dispatchEvent(new Event('change', { bubbles: true }));
    });
    await escribir('Nombre del grupo nuevo', 'VENTAS');
    await clic('Crear');
    expect(raiz.textContent).toContain('Ya hay un grupo con ese nombre: elegilo de la lista.');
    expect(p.llamadas('peticion_api').filter((a) => a.metodo === 'POST')).toHaveLength(0);
    await escribir('Nombre del grupo nuevo', 'Sucursal Norte');
    await clic('Crear');
    const envio = p.llamadas('peticion_api').find((a) => a.metodo === 'POST')!;
    expect(JSON.parse(String(envio.cuerpo))).toMatchObject({ nombre: 'Sucursal Norte', tipo: 'DEPARTAMENTO' });
    expect((raiz.querySelector('select') as HTMLSelectElement).value).toBe('g9');
    await tildar('Firmó la constancia de entrega del teléfono');
    expect(ultimo?.datos?.vinculo).toEqual({ grupoId: 'g9' });
  });

  it('sin poder cargar los grupos no se muestra la elección de grupo', async () => {
    instalarPuente({}, { 'GET /api/grupos': { estado: 500, cuerpo: '' }, 'GET /api/negocio/legal': LEGAL });
    await montar();
    expect(raiz.querySelector('select')).toBeNull();
  });

  it('sin la opción de entrar sin asignar pide primero a la persona', async () => {
    await montar({ permitirSinAsignar: false });
    expect(raiz.textContent).toContain('Elegí primero a la persona: las autorizaciones de uso, ubicación y datos son suyas.');
    expect(raiz.textContent).not.toContain('dejalo así');
    expect(raiz.querySelector('select')).toBeNull();
  });
});

it('la constancia se imprime con los datos del formulario, escapados', async () => {
  instalarPuente({}, { 'GET /api/grupos': GRUPOS, 'GET /api/negocio/legal': LEGAL });
  await montar({ telefono: { fabricante: 'samsung', modelo: 'SM-A515F', serial: 'R58M1' } });
  await escribir('¿Quién va a usar este teléfono?', 'Ana <b> & Cía');
  await clic('Si no la encontrás, agregala como nueva');
  await clic('Imprimir la constancia para que la firme');
  const marco = document.querySelector(`iframe[${ATRIBUTO_IMPRESION}]`) as HTMLIFrameElement;
  expect(marco.srcdoc).toContain('<b>Ana &lt;b&gt; &amp; Cía</b>');
  expect(marco.srcdoc).toContain('<b>samsung SM-A515F, serie R58M1</b>');
  expect(marco.srcdoc).toContain('LA EMPRESA: <b>Ferretería &lt;El Sol&gt; S.A.</b>');
  expect(marco.srcdoc).toContain('<b>20/12/2026</b>');
});
