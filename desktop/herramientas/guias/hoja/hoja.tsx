// A contact sheet of the guides for review: every step of one layer in its phone, or the phones
// the rules pick for a few known models, or all the frames. Served by the development server
// (see hoja-de-contactos.prueba.mjs); never part of the built page.
import '../../../src/estilos/fuentes.css';
import '../../../src/estilos/tokens.css';
import '../../../src/estilos/base.css';

import { render } from 'preact';
import { useState } from 'preact/hooks';

import {
  CAPAS,
  DibujoTelefono,
  MARCOS,
  capaDeFabricante,
  leyendaDelTelefono,
  marcoDeModelo,
  pasosDeCapa,
  precargarCapa,
} from '../../../src/componentes/piezas/guias/index.ts';

const consulta = new URLSearchParams(location.search);

// The phones the rules must recognise, drawn as the detection dialog draws them.
const CASOS: [string, string, string | null][] = [
  ['motorola', 'moto g24', null],
  ['samsung', 'SM-A155M', '14'],
  ['samsung', 'SM-A155M', '15'],
  ['Xiaomi', 'Redmi 13C', '14'],
  ['', '', null],
];

interface Celda {
  clave: string;
  marco: string;
  capa: string;
  pantalla: string;
  repeticiones?: number;
  titulo: string;
  leyenda: string;
}

function celdas(): Celda[] {
  const capa = consulta.get('capa');
  if (capa) {
    const marco = consulta.get('marco') ?? 'generico-agujero';
    return pasosDeCapa(capa).map((p, i) => ({
      clave: `${i}`,
      marco,
      capa,
      pantalla: p.pantalla,
      repeticiones: p.repeticiones,
      titulo: `${i + 1}. ${p.titulo}`,
      leyenda: p.pantalla,
    }));
  }
  if (consulta.has('marcos')) {
    return MARCOS.map((m) => ({ clave: m.id, marco: m.id, capa: 'android', pantalla: '01-ajustes', titulo: m.nombre, leyenda: m.id }));
  }
  return CASOS.map(([fabricante, modelo, version]) => {
    const capa = capaDeFabricante(fabricante, version);
    const marco = marcoDeModelo(fabricante, modelo);
    return {
      clave: `${fabricante}-${modelo}-${version}`,
      marco,
      capa,
      pantalla: '01-ajustes',
      titulo: `${leyendaDelTelefono(fabricante, modelo)}${version ? ` · Android ${version}` : ''}: ${capa}, ${marco}`,
      leyenda: leyendaDelTelefono(fabricante, modelo),
    };
  });
}

function Hoja() {
  const capa = consulta.get('capa');
  const nombre = capa ? CAPAS.find((c) => c.capa === capa)?.nombre ?? capa : consulta.has('marcos') ? 'Marcos' : 'Casos';
  return (
    <main style={{ padding: '16px', background: 'var(--fondo)' }}>
      <h1 style={{ margin: '0 0 12px', fontSize: '18px' }}>{nombre}</h1>
      <div style={{ display: 'grid', gridTemplateColumns: 'repeat(auto-fill, 220px)', gap: '16px 12px' }}>
        {celdas().map((c) => (
          <section key={c.clave} class="hoja__celda" style={{ display: 'flex', flexDirection: 'column', gap: '6px' }}>
            <div style={{ height: '440px' }}>
              <DibujoTelefono marco={c.marco} capa={c.capa} pantalla={c.pantalla} repeticiones={c.repeticiones} leyenda={c.leyenda} />
            </div>
            <p style={{ margin: 0, fontSize: '11px', lineHeight: 1.35, color: 'var(--tinta-2)' }}>{c.titulo}</p>
          </section>
        ))}
      </div>
    </main>
  );
}

// Benchmark mode (bench/guias.mjs): one phone, and a call that switches it to a step and answers
// how long the new picture took to be on screen.
declare global {
  interface Window {
    __banco?: { pasos: number; cambiar: (i: number) => Promise<number> };
  }
}

function Banco({ capa }: { capa: string }) {
  const pasos = pasosDeCapa(capa);
  const [i, poner] = useState(0);
  window.__banco = {
    pasos: pasos.length,
    cambiar: (n) =>
      new Promise((listo) => {
        const desde = performance.now();
        poner(n);
        const archivo = `/${pasos[n].pantalla}.svg`;
        // On screen: the new drawing is in the window and a frame has been painted with it.
        const mirar = () => {
          const f = document.querySelector<HTMLElement>('figure.telefono');
          const dibujo = f?.querySelector('.telefono__dibujo svg');
          if (dibujo && f!.dataset.pantalla && archivo.endsWith(`/${f!.dataset.pantalla.split('/')[1]}.svg`)) {
            requestAnimationFrame(() => setTimeout(() => listo(performance.now() - desde), 0));
          } else requestAnimationFrame(mirar);
        };
        requestAnimationFrame(mirar);
      }),
  };
  const p = pasos[i];
  return (
    <div style={{ height: '640px', padding: '20px' }}>
      <DibujoTelefono marco={marcoDeModelo('motorola', 'moto g54')} capa={capa} pantalla={p.pantalla} repeticiones={p.repeticiones} leyenda="Teléfono nuevo" />
    </div>
  );
}

document.body.style.overflow = 'auto';
const banco = consulta.get('banco');
if (banco) {
  const precargar = consulta.get('precarga') !== 'no';
  const listo = precargar ? precargarCapa(banco, pasosDeCapa(banco).map((p) => p.pantalla)) : Promise.resolve();
  listo.finally(() => render(<Banco capa={banco} />, document.getElementById('raiz')!));
}
const raiz = document.getElementById('raiz')!;
const capa = consulta.get('capa');
if (!banco) (capa ? precargarCapa(capa, pasosDeCapa(capa).map((p) => p.pantalla)) : Promise.resolve()).finally(() => render(<Hoja />, raiz));
