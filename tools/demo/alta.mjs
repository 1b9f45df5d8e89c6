// Demo of the program's main job without a display: one simulated phone on the cable is listed
// and enrolled through the headless command surface, and every stage is printed as the operator
// would read it. Usage: node tools/demo/alta.mjs <vantel> <adb-simulado> <scenario.json>
import { spawn } from 'node:child_process';
import { copyFileSync, mkdtempSync, mkdirSync, rmSync, symlinkSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { createInterface } from 'node:readline';

const [vantel, simulado, escenario] = process.argv.slice(2).map((p) => resolve(p));
const carpeta = mkdtempSync(join(tmpdir(), 'vantel-demo-'));
const bin = join(carpeta, 'bin');
mkdirSync(bin);
symlinkSync(simulado, join(bin, 'adb'));
const telefono = join(carpeta, 'telefono.json');
copyFileSync(escenario, telefono);  // the phone's state lives beside this copy, not the fixture

const entorno = {
  ...process.env,
  PATH: `${bin}:${process.env.PATH}`,
  VANTEL_ADB_ESCENARIO: telefono,
  XDG_CONFIG_HOME: join(carpeta, 'config'),
  XDG_DATA_HOME: join(carpeta, 'datos'),
};
// A copy of the program carries no adb/ of its own, so the simulated one on PATH is used.
const programa = spawn(vantel, ['--sin-ventana', '--sin-vigilante'], { env: entorno, stdio: ['pipe', 'pipe', 'inherit'] });
const esperando = new Map();
let siguiente = 1;
createInterface({ input: programa.stdout }).on('line', (linea) => {
  const mensaje = JSON.parse(linea);
  if (mensaje.evento === 'alta-progreso') {
    console.log(`  [${mensaje.datos.etapa}] ${mensaje.datos.texto}`);
  } else if (esperando.has(mensaje.id)) {
    esperando.get(mensaje.id)(mensaje);
    esperando.delete(mensaje.id);
  }
});
const llamar = (comando, argumentos = {}) =>
  new Promise((listo) => {
    const id = siguiente++;
    esperando.set(id, listo);
    programa.stdin.write(`${JSON.stringify({ id, comando, argumentos })}\n`);
  });

let estado = 0;
try {
  const lista = await llamar('listar_telefonos');
  if (lista.fallo) throw new Error(lista.fallo);
  console.log('Teléfonos en el cable:');
  for (const t of lista.resultado) console.log(`  ${t.serial}  ${t.fabricante} ${t.modelo}, Android ${t.versionAndroid}  (${t.situacion})`);
  const listo = lista.resultado.find((t) => t.situacion === 'listo');
  if (!listo) throw new Error('no hay ningún teléfono listo en el cable');
  console.log(`\nAlta de ${listo.serial}:`);
  // A ticket of the agent's form; the real one comes from the backend for each enrollment.
  const boleto = 'Zq3v-_9Kx0PaLmNoPqRsTuVwXyZ0123456789abcdEf';
  const alta = await llamar('dar_de_alta', { serial: listo.serial, permitirVarios: false, boleto });
  if (alta.fallo) {
    console.log(`\nNo se completó:\n${alta.fallo}`);
    estado = 1;
  } else {
    console.log(`\nResultado: ${JSON.stringify(alta.resultado, null, 2)}`);
  }
} catch (error) {
  console.error(`demo: ${error.message}`);
  estado = 1;
} finally {
  programa.stdin.end();
  rmSync(carpeta, { recursive: true, force: true });
}
process.exitCode = estado;
