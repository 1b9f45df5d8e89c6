// The guide's drawings and their data files, made from the screen descriptions and the skins'
// themes: everything the page serves under /mockups/.
import { CAPAS, type Capa } from '../../src/componentes/piezas/guias/capas.ts';
import { MARCOS } from '../../src/componentes/piezas/guias/marcos.ts';
import { PASOS } from '../../src/componentes/piezas/guias/pasos.ts';
import { AJUSTES } from './ajustes.ts';
import { BIENVENIDA_SAMSUNG, BIENVENIDA_XIAOMI, CUENTA_HONOR, CUENTA_HUAWEI, VOZ_GOOGLE, bienvenidaComun } from './bienvenida.ts';
import { dibujar } from './dibujar.ts';
import { marcoPixel, marcoSvg } from './marcos-dibujo.ts';
import { TEMAS } from './temas.ts';
import type { Descripcion } from './tipos.ts';

export interface Objetivo {
  x: number;
  y: number;
  ancho: number;
  alto: number;
}

export interface EntradaPantalla {
  capa: string;
  pantalla: string;
  archivo: string;
  objetivos: Objetivo[];
  paso: string;
  aviso?: string;
}

function bienvenida(capa: Capa): Record<string, Descripcion> {
  switch (capa) {
    case 'oneui6':
    case 'oneui7':
      return BIENVENIDA_SAMSUNG();
    case 'hyperos':
      return BIENVENIDA_XIAOMI();
    case 'emui':
      return { ...bienvenidaComun({ ...VOZ_GOOGLE, hola: 'Bienvenido' }), 'oobe-cuenta-marca': CUENTA_HUAWEI() };
    case 'magicos':
      return { ...bienvenidaComun({ ...VOZ_GOOGLE, hola: 'Bienvenido' }), 'oobe-cuenta-marca': CUENTA_HONOR() };
    case 'hios':
      return bienvenidaComun({ ...VOZ_GOOGLE, hola: 'Bienvenido a HiOS' });
    default:
      return bienvenidaComun(VOZ_GOOGLE);
  }
}

/** Every screen a layer draws: each one its steps show, in the order they first appear. */
export function descripcionesDeCapa(capa: Capa): Descripcion[] {
  const todas: Record<string, Descripcion> = { ...bienvenida(capa) };
  for (const a of AJUSTES[capa]) todas[a.pantalla] = a;
  // Beside the steps' screens, the home screen with the settings app ringed, for whoever needs
  // to show where Ajustes starts (the guide's own first settings step shows Ajustes itself).
  todas['00-inicio'] = {
    pantalla: '00-inicio',
    paso: 'Pantalla de inicio: el engranaje de Ajustes',
    dibujo: { tipo: 'inicio', objetivo: 'ajustes', ...(capa === 'hyperos' ? { ajustes: 'Configuración' } : {}) },
  };
  const claves = [...new Set([...PASOS[capa].map((p) => p.pantalla), '00-inicio'])];
  return claves.map((clave) => {
    const desc = todas[clave];
    if (!desc) throw new Error(`la capa ${capa} no describe la pantalla ${clave}`);
    return desc;
  });
}

const fraccion = (v: number, total: number) => Math.round((v / total) * 10000) / 10000;

/** All the generated files, by their path under /mockups/. */
export function generar(): Map<string, string | Buffer> {
  const archivos = new Map<string, string | Buffer>();
  const entradas: EntradaPantalla[] = [];
  for (const modo of ['claro', 'oscuro'] as const) {
    for (const { capa } of CAPAS) {
      const carpeta = modo === 'claro' ? capa : `${capa}-oscuro`;
      for (const desc of descripcionesDeCapa(capa)) {
        const dibujo = dibujar(desc.dibujo, TEMAS[capa], modo);
        const archivo = `${carpeta}/${desc.pantalla}.svg`;
        archivos.set(`pantallas/${archivo}`, dibujo.svg);
        entradas.push({
          capa: carpeta,
          pantalla: desc.pantalla,
          archivo,
          objetivos: dibujo.objetivos.map((o) => ({
            x: fraccion(o.x, 1080),
            y: fraccion(o.y, 2400),
            ancho: fraccion(o.ancho, 1080),
            alto: fraccion(o.alto, 2400),
          })),
          paso: desc.paso,
          ...(desc.aviso ? { aviso: desc.aviso } : {}),
        });
      }
    }
  }
  const capas = [
    ...CAPAS.map((c) => ({ capa: c.capa, nombre: c.nombre, cubre: c.cubre, modo: 'claro' })),
    ...CAPAS.map((c) => ({ capa: `${c.capa}-oscuro`, nombre: `${c.nombre} (oscuro)`, cubre: c.cubre, modo: 'oscuro' })),
  ];
  archivos.set(
    'pantallas/pantallas.json',
    JSON.stringify({
      nota: 'Dibujos generados de las pantallas de cada capa, 1080 × 2400. Los objetivos son fracciones de la pantalla.',
      capas,
      pantallas: entradas,
    }),
  );
  archivos.set(
    'pantallas/capturas/capturas.json',
    JSON.stringify({ nota: 'Reservado para fotos de teléfonos reales que reemplacen dibujos.', capturas: [] }),
  );
  for (const m of MARCOS) {
    if (m.id === 'pixel') {
      const { imagen, mascara } = marcoPixel(m);
      archivos.set(`marcos/${m.archivo}`, imagen);
      if (m.mascara) archivos.set(`marcos/${m.mascara}`, mascara);
    } else archivos.set(`marcos/${m.archivo}`, marcoSvg(m));
  }
  archivos.set('marcos/marcos.json', JSON.stringify(MARCOS));
  return archivos;
}
