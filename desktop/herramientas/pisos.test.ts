// The floors check on a small tree of its own: each case adds one file to an otherwise sound
// house and says whether the check must refuse it.
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';

import { revisarPisos } from './pisos.mjs';

// A sound house: entry, two areas, the frame, a piece, the domain, widgets and the bottom.
const CASA: Record<string, string> = {
  'principal.tsx': "import { Aplicacion } from './componentes/Aplicacion';",
  'componentes/Aplicacion.tsx': "import './areas';\nimport { Programa } from './marco/Programa';\nimport { Entrar } from './entrada/Entrar';",
  'componentes/areas.ts': "import { registrarAreas } from './marco/registro';\nregistrarAreas({ flota: () => import('./flota') });",
  'componentes/entrada/Entrar.tsx': "import { T } from './textos';\nimport type { ControlDeLaPuerta } from '../marco/puerta';",
  'componentes/entrada/textos.ts': 'export const T = {};',
  'componentes/flota/index.ts': "import { Tablero } from './Tablero';",
  'componentes/flota/Tablero.tsx': [
    "import { SelectorDeGrupo } from '../piezas/SelectorDeGrupo';",
    "import { ganchos } from '../marco/ganchos';",
    "import { type Equipo } from '../../modelo/equipo';",
    "import { Boton } from '../comun';",
    "import { apiGet } from '../../cliente/api';",
    "import './flota.css';",
  ].join('\n'),
  'componentes/flota/flota.css': '',
  'componentes/marco/Programa.tsx': "import { PANTALLAS } from './registro';\nimport { Boton } from '../comun';",
  'componentes/marco/registro.ts': "import type { Area } from './tipos';",
  'componentes/marco/tipos.ts': '',
  'componentes/marco/ganchos.ts': '',
  'componentes/marco/puerta.ts': "import type { Puerta } from '../../sesion/puerta';",
  'componentes/piezas/SelectorDeGrupo.tsx': "import { usarSesion } from '../marco/contexto';\nimport type { Grupo } from '../../modelo/personas';",
  'componentes/comun/index.ts': "export * from './Boton';",
  'componentes/comun/Boton.tsx': "import { usarAccion } from '../../concurrencia';",
  'modelo/equipo.ts': "import { fechaCorta } from '../formato/fechas';",
  'modelo/personas.ts': "import { leerHorario } from './horario';",
  'cliente/api.ts': "import { invocar } from './comandos';",
};

let raiz: string;
function escribir(archivos: Record<string, string>) {
  for (const [ruta, texto] of Object.entries(archivos)) {
    mkdirSync(dirname(join(raiz, ruta)), { recursive: true });
    writeFileSync(join(raiz, ruta), texto);
  }
}

beforeEach(() => {
  raiz = mkdtempSync(join(tmpdir(), 'pisos-'));
  escribir(CASA);
});
afterEach(() => rmSync(raiz, { recursive: true, force: true }));

describe('los pisos de la página', () => {
  it('una casa en orden pasa', () => {
    expect(revisarPisos(raiz)).toEqual([]);
  });

  it.each([
    ['un área importa otra', 'componentes/entrada/Otro.tsx', "import { Tablero } from '../flota/Tablero';"],
    ['un área importa la carpeta de otra', 'componentes/entrada/Otro.tsx', "import { area } from '../flota';"],
    ['un área carga otra con import()', 'componentes/entrada/Otro.tsx', "const m = () => import('../flota/Tablero');"],
    ['un área usa la hoja de estilo de otra', 'componentes/entrada/Otro.tsx', "import '../flota/flota.css';"],
    ['un área reexporta otra', 'componentes/entrada/Otro.tsx', "export { Tablero } from '../flota/Tablero';"],
    ['el marco importa un área', 'componentes/marco/Otro.tsx', "import {\n  Tablero,\n} from '../flota/Tablero';"],
    ['el marco importa la entrada', 'componentes/marco/Otro.tsx', "import type { X } from '../Aplicacion';"],
    ['el marco importa una pieza', 'componentes/marco/Otro.tsx', "import { SelectorDeGrupo } from '../piezas/SelectorDeGrupo';"],
    ['una pieza importa un área', 'componentes/piezas/Otra.tsx', "import { T } from '../entrada/textos';"],
    ['una pieza importa otra sala de piezas', 'componentes/piezas/uso/Cifras.tsx', "import { SelectorDeGrupo } from '../SelectorDeGrupo';"],
    ['el modelo importa el marco', 'modelo/otro.ts', "import { ganchos } from '../componentes/marco/ganchos';"],
    ['comun importa el modelo', 'componentes/comun/Otro.tsx', "import type { Equipo } from '../../modelo/equipo';"],
    ['la base importa comun', 'cliente/otro.ts', "import { Boton } from '../componentes/comun';"],
    ['una carpeta sin piso', 'componentes/nueva/x.ts', ''],
    ['un área importa de una carpeta sin piso', 'componentes/entrada/Otro.tsx', "import './../suelta.css';"],
  ])('%s: se rechaza', (_caso, ruta, texto) => {
    escribir({ [ruta]: texto });
    const fallas = revisarPisos(raiz);
    expect(fallas).toHaveLength(1);
    expect(fallas[0]).toContain(`src/${ruta}`);
  });

  it.each([
    ['una prueba del marco arranca el programa entero', 'componentes/marco/Programa.test.tsx', "import '../areas';\nimport { Aplicacion } from '../Aplicacion';"],
    ['un comentario que nombra otra área', 'componentes/entrada/Otro.tsx', "// import { Tablero } from '../flota/Tablero';\n/* import '../flota'; */"],
    ['un paquete', 'componentes/entrada/Otro.tsx', "import { useState } from 'preact/hooks';"],
  ])('%s: pasa', (_caso, ruta, texto) => {
    escribir({ [ruta]: texto });
    expect(revisarPisos(raiz)).toEqual([]);
  });

  it('un círculo de importaciones dentro de una sala se rechaza; uno solo de tipos, no', () => {
    escribir({ 'modelo/a.ts': "import { b } from './b';\nexport const a = 1;", 'modelo/b.ts': "import { a } from './a';\nexport const b = 2;" });
    const fallas = revisarPisos(raiz);
    expect(fallas).toHaveLength(1);
    expect(fallas[0]).toMatch(/dan la vuelta: src\/modelo\/(a|b)\.ts → src\/modelo\/(a|b)\.ts → /);
    escribir({ 'modelo/b.ts': "import type { A } from './a';\nexport const b = 2;" });
    expect(revisarPisos(raiz)).toEqual([]);
  });

  it('una prueba de un área sigue sin poder importar otra área', () => {
    escribir({ 'componentes/entrada/Entrar.test.tsx': "import { Tablero } from '../flota/Tablero';" });
    expect(revisarPisos(raiz)).toHaveLength(1);
  });
});
