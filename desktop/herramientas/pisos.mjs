// The page's floors, read from its imports. From the top: the entry (principal.tsx, the gate
// Aplicacion.tsx and the one list of areas areas.ts); the screen areas; the pieces several areas
// show (componentes/piezas/); the frame (marco/), which areas register with; the domain records
// several areas read (modelo/); shared widgets (comun/); and at the bottom the clients, session,
// formats and bridge (everything else under src/). A file imports only its own room or floors
// below; an area never imports another area. A test sits on the floor of the folder it tests,
// and may also start the whole program from the entry. Prints each wrong import and ends with
// "N passed, N failed". Nor may the files' imports (leaving out tests and type-only imports)
// run in a circle, not even inside one room.
import { existsSync, readdirSync, readFileSync, statSync } from 'node:fs';
import { dirname, join, relative, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const AREAS = new Set([
  'ajustes', 'alta', 'asistente', 'bitacora', 'entrada', 'flota', 'guias', 'mis-datos',
  'personas', 'reglas',
]);
const ENTRADA = new Set(['principal.tsx', 'componentes/Aplicacion.tsx', 'componentes/areas.ts']);

// Floor and room of a file (path relative to src/, with '/'): files of one room may see each
// other; a room sees only rooms of a lower floor.
function lugar(ruta) {
  const base = ruta.replace(/\.test\.tsx?$/, '').replace(/\.tsx?$/, '');
  if ([...ENTRADA].some((e) => e.replace(/\.tsx?$/, '') === base)) return { piso: 6, sala: 'entrada del programa' };
  const partes = ruta.split('/');
  if (partes[0] === 'componentes') {
    const carpeta = partes[1];
    if (AREAS.has(carpeta)) return { piso: 5, sala: `área ${carpeta}` };
    if (carpeta === 'piezas') return { piso: 4, sala: `piezas/${partes.length > 3 ? partes[2] : ''}` };
    if (carpeta === 'marco') return { piso: 3, sala: 'marco' };
    if (carpeta === 'comun') return { piso: 1, sala: 'comun' };
    return null;
  }
  if (partes[0] === 'modelo') return { piso: 2, sala: 'modelo' };
  return { piso: 0, sala: 'base' };
}

function fuentes(carpeta) {
  return readdirSync(carpeta).flatMap((n) => {
    const r = join(carpeta, n);
    if (statSync(r).isDirectory()) return fuentes(r);
    return /\.tsx?$/.test(n) && !n.endsWith('.d.ts') ? [r] : [];
  });
}

// The module specifiers of one file: static imports and re-exports, and import() calls.
function importaciones(texto) {
  const sin = texto.replace(/\/\*[\s\S]*?\*\//g, '').replace(/^\s*\/\/.*$/gm, '');
  const fuera = [];
  for (const m of sin.matchAll(/\b(?:import|export)\s[^'"`;]*?\bfrom\s*['"]([^'"]+)['"]/g)) fuera.push(m[1]);
  for (const m of sin.matchAll(/\bimport\s*['"]([^'"]+)['"]/g)) fuera.push(m[1]);
  for (const m of sin.matchAll(/\bimport\(\s*['"]([^'"]+)['"]\s*\)/g)) fuera.push(m[1]);
  return fuera;
}

// Every wrong import under `raiz` (the page's src/), one sentence each.
export function revisarPisos(raiz) {
  const aRuta = (abs) => relative(raiz, abs).split(sep).join('/');
  const fallas = [];
  const aristas = new Map();
  for (const archivo of fuentes(raiz)) {
    aristas.set(archivo, /\.test\.tsx?$/.test(archivo) ? [] : codigoImportado(archivo));
    const desde = aRuta(archivo);
    const aqui = lugar(desde);
    if (!aqui) {
      fallas.push(`pisos: src/${desde} está en una carpeta sin piso (desktop/herramientas/pisos.mjs)`);
      continue;
    }
    for (const espec of importaciones(readFileSync(archivo, 'utf8'))) {
      if (!espec.startsWith('.')) continue; // a package
      const absoluta = resolve(dirname(archivo), espec);
      const hacia = aRuta(absoluta);
      if (hacia.startsWith('..')) continue; // outside src/ (assets, tools)
      // A folder stands for its index.ts; the floor goes by the folder either way.
      const carpeta = existsSync(absoluta) && statSync(absoluta).isDirectory();
      const alla = lugar(carpeta ? `${hacia}/index.ts` : /\.\w+$/.test(hacia) ? hacia : `${hacia}.ts`);
      if (!alla) {
        fallas.push(`pisos: src/${desde} importa "${espec}", que no está en ningún piso`);
        continue;
      }
      if (alla.sala === aqui.sala) continue;
      const prueba = /\.test\.tsx?$/.test(desde);
      if (prueba && alla.sala === 'entrada del programa') continue;
      if (alla.piso >= aqui.piso) {
        fallas.push(`pisos: src/${desde} importa "${espec}" (${alla.sala}), que no está debajo de ${aqui.sala}`);
      }
    }
  }

  const ciclo = unCiclo(aristas);
  if (ciclo) fallas.push(`pisos: las importaciones dan la vuelta: ${ciclo.map((a) => `src/${aRuta(a)}`).join(' → ')}`);
  return fallas;
}

// The files of ours whose code a file imports (not its type-only imports).
function codigoImportado(archivo) {
  const sin = readFileSync(archivo, 'utf8').replace(/\/\*[\s\S]*?\*\//g, '').replace(/^\s*\/\/.*$/gm, '');
  const fuera = [];
  for (const m of sin.matchAll(/\b(?:import|export)\s(?!type\b)[^'"`;]*?\bfrom\s*['"](\.[^'"]+)['"]/g)) {
    const base = resolve(dirname(archivo), m[1]);
    const hallado = ['', '.ts', '.tsx', '/index.ts', '/index.tsx'].map((e) => base + e).find((r) => existsSync(r) && statSync(r).isFile());
    if (hallado) fuera.push(hallado);
  }
  return fuera;
}

// One circle of imports, first file repeated at the end, or null.
function unCiclo(aristas) {
  const estado = new Map();
  const pila = [];
  const visitar = (n) => {
    estado.set(n, 'en-curso');
    pila.push(n);
    for (const m of aristas.get(n) ?? []) {
      if (estado.get(m) === 'en-curso') return [...pila.slice(pila.indexOf(m)), m];
      if (!estado.has(m)) {
        const c = visitar(m);
        if (c) return c;
      }
    }
    pila.pop();
    estado.set(n, 'hecho');
    return null;
  };
  for (const n of aristas.keys()) {
    if (!estado.has(n)) {
      const c = visitar(n);
      if (c) return c;
    }
  }
  return null;
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const fallas = revisarPisos(resolve(dirname(fileURLToPath(import.meta.url)), '../src'));
  for (const f of fallas) console.log(f);
  console.log(fallas.length === 0 ? '1 passed, 0 failed' : `0 passed, ${fallas.length} failed`);
  process.exit(fallas.length === 0 ? 0 : 1);
}
