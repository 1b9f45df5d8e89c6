import { render } from 'preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { DibujoTelefono } from './DibujoTelefono.tsx';
import { olvidarTodo, precargarCapa } from './datos.ts';
import { MARCOS } from './marcos.ts';

const SVG = (marca: string) =>
  `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1080 2400" onload="alert(1)"><rect width="1080" height="2400" fill="#fff"/><text x="10" y="50">${marca}</text><script>alert(1)</script></svg>`;

const PANTALLAS = {
  nota: '',
  capas: [],
  pantallas: [
    { capa: 'myux', pantalla: '02-acerca', archivo: 'myux/02-acerca.svg', objetivos: [{ x: 0.1, y: 0.5, ancho: 0.8, alto: 0.05 }, { x: 0.1, y: 0.7, ancho: 0.8, alto: 0.05 }], paso: '' },
    { capa: 'android', pantalla: 'oobe-cuenta-marca', archivo: 'android/oobe-cuenta-marca.svg', objetivos: [{ x: 0.05, y: 0.9, ancho: 0.2, alto: 0.04 }], paso: '' },
    { capa: 'android', pantalla: '01-ajustes', archivo: 'android/01-ajustes.svg', objetivos: [{ x: 0.05, y: 0.8, ancho: 0.9, alto: 0.07 }], paso: '' },
  ],
};

let pedidos: string[];
let falla: (ruta: string) => boolean;

beforeEach(() => {
  olvidarTodo();
  pedidos = [];
  falla = () => false;
  vi.stubGlobal('fetch', async (url: string) => {
    pedidos.push(url);
    const ruta = url.replace('/mockups/', '');
    if (falla(ruta)) return new Response('', { status: 404 });
    if (ruta === 'marcos/marcos.json') return Response.json(MARCOS);
    if (ruta === 'pantallas/pantallas.json') return Response.json(PANTALLAS);
    if (ruta.startsWith('pantallas/') && PANTALLAS.pantallas.some((p) => `pantallas/${p.archivo}` === ruta)) return new Response(SVG(ruta));
    return new Response('', { status: 404 });
  });
});

afterEach(() => {
  vi.unstubAllGlobals();
});

const esperar = async () => {
  for (let i = 0; i < 6; i++) await new Promise((r) => setTimeout(r, 0));
};

function dibujar(props: Parameters<typeof DibujoTelefono>[0]) {
  const raiz = document.createElement('div');
  document.body.append(raiz);
  render(<DibujoTelefono {...props} />, raiz);
  return raiz;
}

describe('dibujo del teléfono', () => {
  it('mientras llegan los datos ocupa su lugar vacío; después dibuja marco, pantalla, anillos e insignia', async () => {
    const raiz = dibujar({ marco: 'motorola', capa: 'myux', pantalla: '02-acerca', repeticiones: 7, leyenda: 'motorola moto g54' });
    expect(raiz.querySelector('.telefono__cuerpo--espera')).not.toBeNull();
    expect(raiz.querySelector('img')).toBeNull();
    expect(raiz.querySelector('figcaption')?.textContent).toBe('motorola moto g54');
    await esperar();
    const figura = raiz.querySelector('figure')!;
    expect(figura.dataset.marco).toBe('motorola');
    expect(figura.dataset.pantalla).toBe('myux/02-acerca');
    expect(raiz.querySelector('img.telefono__marco')?.getAttribute('src')).toBe('/mockups/marcos/motorola.svg');
    const ventana = raiz.querySelector<HTMLElement>('.telefono__ventana')!;
    expect(ventana.style.left).toBe(`${(52 / 1184) * 100}%`);
    expect(ventana.style.top).toBe(`${(43 / 2521) * 100}%`);
    expect(ventana.style.width).toBe(`${(1080 / 1184) * 100}%`);
    expect(ventana.style.height).toBe(`${(2400 / 2521) * 100}%`);
    expect(raiz.querySelector('.telefono__cuerpo')!.getAttribute('style')).toContain('1184 / 2521');
    const anillos = raiz.querySelectorAll<HTMLElement>('.telefono__anillo');
    expect(anillos).toHaveLength(2);
    expect([anillos[1].style.left, anillos[1].style.top, anillos[1].style.width]).toEqual(['10%', '70%', '80%']);
    expect(anillos[0].querySelector('.telefono__veces')?.textContent).toBe('7×');
    expect(anillos[1].querySelector('.telefono__veces')).toBeNull();
    // The drawing is inline, and nothing in it can run.
    const svg = raiz.querySelector('.telefono__dibujo svg')!;
    expect(svg.textContent).toContain('myux/02-acerca.svg');
    expect(svg.querySelector('script')).toBeNull();
    expect(svg.hasAttribute('onload')).toBe(false);
  });

  it.each([
    ['un marco desconocido usa el genérico con agujero', { marco: 'nokia-3310', capa: 'myux', pantalla: '02-acerca' }, 'generico-agujero', 'myux/02-acerca', 2],
    ['una pantalla que la capa no tiene sale de android', { marco: 'samsung-galaxy-a-baja', capa: 'oneui7', pantalla: 'oobe-cuenta-marca' }, 'samsung-galaxy-a-baja', 'android/oobe-cuenta-marca', 1],
    ['sin la pantalla en la capa ni en android, el teléfono va con la pantalla vacía', { marco: 'generico-gota', capa: 'emui', pantalla: '99-nada' }, 'generico-gota', '', 0],
  ])('%s', async (_, props, marco, pantalla, anillos) => {
    const raiz = dibujar(props);
    await esperar();
    expect(raiz.querySelector('figure')!.dataset.marco).toBe(marco);
    expect(raiz.querySelector('figure')!.dataset.pantalla).toBe(pantalla);
    expect(raiz.querySelector('img.telefono__marco')).not.toBeNull();
    expect(raiz.querySelectorAll('.telefono__anillo')).toHaveLength(anillos);
    expect(!!raiz.querySelector('.telefono__dibujo svg')).toBe(anillos > 0);
  });

  it('si un archivo de datos no llega, queda el lugar vacío y no se dibuja ningún teléfono', async () => {
    falla = (ruta) => ruta === 'pantallas/pantallas.json';
    const raiz = dibujar({ marco: 'motorola', capa: 'myux', pantalla: '02-acerca' });
    await esperar();
    expect(raiz.querySelector('.telefono__cuerpo--espera')).not.toBeNull();
    expect(raiz.querySelector('img')).toBeNull();
  });

  it('si el dibujo no llega, el teléfono va con la ventana vacía, sin anillos que no señalan nada', async () => {
    falla = (ruta) => ruta.endsWith('.svg') && ruta.startsWith('pantallas/');
    const raiz = dibujar({ marco: 'motorola', capa: 'myux', pantalla: '02-acerca' });
    await esperar();
    expect(raiz.querySelector('img.telefono__marco')).not.toBeNull();
    expect(raiz.querySelector('.telefono__dibujo')?.childElementCount).toBe(0);
    expect(raiz.querySelectorAll('.telefono__anillo')).toHaveLength(0);
  });

  it('los datos y cada dibujo se piden una sola vez, y precargar deja el dibujo listo al cambiar de paso', async () => {
    await precargarCapa('myux', ['02-acerca', '01-ajustes']);
    const raiz = dibujar({ marco: 'motorola', capa: 'myux', pantalla: '02-acerca' });
    // Already fetched: drawn on the first render, without waiting for anything.
    expect(raiz.querySelector('.telefono__dibujo svg')).not.toBeNull();
    render(<DibujoTelefono marco="motorola" capa="myux" pantalla="01-ajustes" />, raiz);
    expect(raiz.querySelector('figure')!.dataset.pantalla).toBe('android/01-ajustes');
    expect(raiz.querySelector('.telefono__dibujo svg')?.textContent).toContain('android/01-ajustes.svg');
    dibujar({ marco: 'pixel', capa: 'myux', pantalla: '02-acerca' });
    await esperar();
    const veces = (ruta: string) => pedidos.filter((p) => p === `/mockups/${ruta}`).length;
    expect(veces('marcos/marcos.json')).toBe(1);
    expect(veces('pantallas/pantallas.json')).toBe(1);
    expect(veces('pantallas/myux/02-acerca.svg')).toBe(1);
    expect(veces('pantallas/android/01-ajustes.svg')).toBe(1);
  });
});
