import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, expect, it, vi } from 'vitest';

import { instalarPuente } from '../../pruebas/puente-simulado';
import { ContextoPrograma, type ContextoDelPrograma } from '../marco/contexto';
import { AntesDelAlta } from './AntesDelAlta';
import { leerTelefono } from '../../modelo/telefonos';

let raiz: HTMLElement;
const moto = (serial: string, bateria: number | null = 80) =>
  leerTelefono({ serial, estado: 'device', situacion: 'listo', fabricante: 'motorola', modelo: 'moto g54 5G', bateria })!;

async function dibujar(telefonos: unknown[], conexion: string, alSeguir: (v: boolean) => void, alCancelar = () => {}) {
  const contexto = { telefonos, conexion } as unknown as ContextoDelPrograma;
  await act(async () => {
    render(
      <ContextoPrograma.Provider value={contexto}>
        <AntesDelAlta telefono={moto('A1')} alSeguir={alSeguir} alCancelar={alCancelar} />
      </ContextoPrograma.Provider>,
      raiz,
    );
  });
  await asentar();
}

// Lets the effects run and the check's reply land.
async function asentar() {
  for (let i = 0; i < 5; i++) {
    await act(async () => {
      await new Promise((r) => setTimeout(r, 20));
    });
  }
}

async function clic(texto: string) {
  const b = [...document.querySelectorAll('button')].find((x) => x.textContent === texto) as HTMLButtonElement;
  expect(b, texto).toBeTruthy();
  await act(async () => b.click());
  await asentar();
}

beforeEach(() => {
  raiz = document.createElement('div');
  document.body.appendChild(raiz);
});
afterEach(() => {
  render(null, raiz);
  raiz.remove();
  document.body.replaceChildren();
});

it('con dos teléfonos listos pide confirmar, y seguir pasa permitirVarios', async () => {
  const p = instalarPuente({ revisar_antes_del_alta: { oemDesbloqueado: false, bateria: 15 } });
  const alSeguir = vi.fn();
  await dibujar([moto('A1'), moto('B2')], 'conectado', alSeguir);
  expect(document.body.textContent).toContain('Hay 2 teléfonos enchufados y listos al mismo tiempo.');
  expect(document.body.textContent).toContain('Serie A1');
  expect(p.llamadas('revisar_antes_del_alta')).toEqual([]);
  await clic('Sí, configurar este');
  expect(p.llamadas('revisar_antes_del_alta')).toEqual([{ serial: 'A1' }]);
  expect(alSeguir).toHaveBeenCalledWith(true);
});

it('una revisión fallida usa OEM apagado y la batería de la lista; sin conexión es un problema que se arregla después', async () => {
  instalarPuente({
    revisar_antes_del_alta: () => {
      throw 'sin-conexion';
    },
  });
  const alSeguir = vi.fn();
  await dibujar([moto('A1', 9)], 'reintentando', alSeguir);
  const t = document.body.textContent ?? '';
  expect(t).toContain('Antes de configurar: hay 2 cosas que revisar');
  expect(t).toContain('No hay conexión con el servidor');
  expect(t).toContain('El teléfono tiene 9 % de batería');
  expect(t).not.toContain('Desbloqueo de OEM');
  expect(document.querySelector('[role="alertdialog"]')).toBeNull();
  await clic('Configurar igual');
  expect(alSeguir).toHaveBeenCalledWith(false);
});

it('«Ya lo arreglé, revisar» pregunta otra vez y sigue cuando no queda nada', async () => {
  let respuesta = { oemDesbloqueado: true, bateria: 80 };
  const p = instalarPuente({ revisar_antes_del_alta: () => respuesta });
  const alSeguir = vi.fn();
  await dibujar([moto('A1')], 'conectado', alSeguir);
  expect(document.body.textContent).toContain('Antes de configurar este equipo');
  expect(document.querySelector('[role="alertdialog"]')).not.toBeNull();
  expect(document.body.textContent).toContain('Y esto NO se arregla a distancia');
  respuesta = { oemDesbloqueado: false, bateria: 80 };
  await clic('Ya lo arreglé, revisar');
  expect(p.llamadas('revisar_antes_del_alta')).toHaveLength(2);
  expect(alSeguir).toHaveBeenCalledWith(false);
});
