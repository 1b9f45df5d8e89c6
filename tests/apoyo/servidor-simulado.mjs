// The stand-in backend (tools/servidor-simulado) as every page test starts it, in the browser and
// in the real window: on a free loopback port, ready once it has said its address (its first line
// on standard output), stopped with its process group whatever way the test ends. Its standard
// error is kept for the failure that needs it, copied to the secrets sweep while one runs
// (tests/apoyo/secretos.mjs) and to the test's own with VANTEL_DEPURAR.
import { spawn } from 'node:child_process';
import { appendFileSync, existsSync, mkdirSync } from 'node:fs';
import { once } from 'node:events';
import path from 'node:path';
import readline from 'node:readline';
import { fileURLToPath } from 'node:url';

import { archivoParaElBarrido } from './secretos.mjs';

const RAIZ = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

// The demo accounts of `--sembrar demo` (every password is CLAVE_DEMO), by role.
export const CLAVE_DEMO = 'vantel-demo';
export const CUENTAS_DEMO = Object.freeze({
  DUENO: 'dueno@vantel-demo.test',
  ADMIN: 'admin@vantel-demo.test',
  RRHH: 'rrhh@vantel-demo.test',
  SUPERVISOR: 'supervisor@vantel-demo.test',
  AUDITOR: 'auditor@vantel-demo.test',
  EMPLEADO: 'empleado@vantel-demo.test',
  SOPORTE_DOLVAR: 'soporte@vantel-demo.test',
  DOS_EMPRESAS: 'dos-empresas@vantel-demo.test',
  DOS_PASOS: 'dos-pasos@vantel-demo.test',
  PENDIENTE: 'pendiente@vantel-demo.test',
  SUSPENDIDA: 'suspendida@vantel-demo.test',
});

// A stand-in that never says its address is broken, not slow: this bounds the wait for it.
const LIMITE_DEL_ARRANQUE_MS = 60_000;
const LIMITE_DEL_CIERRE_MS = 5000;

export function binarioDelSimulado() {
  if (process.env.VANTEL_SERVIDOR_SIMULADO) return process.env.VANTEL_SERVIDOR_SIMULADO;
  return path.join(process.env.VANTEL_BUILD ?? path.join(RAIZ, 'build'), 'tools/servidor-simulado/servidor-simulado');
}

// The ones still running when the test process ends (a test that failed before its `after`, an
// exception, a time-out): their groups go with it. The end of their standard input would stop
// them too, but only once this process is gone, and a group may hold more than the stand-in.
const vivos = new Set();
process.on('exit', () => {
  for (const hijo of vivos) matarGrupo(hijo, 'SIGKILL');
});

function matarGrupo(hijo, senal) {
  try {
    process.kill(-hijo.pid, senal);
  } catch {
    // Already ended.
  }
}

// Starts one stand-in and resolves once it listens.
//   datos: its data folder (made when missing); sembrar: 'demo' | 'vacio';
//   segundoFactorOpcional: skip the forced second-factor set-up (the sign-in tests turn it off);
//   pagina: the built page, for the browser mode; argumentos: more switches; binario: another
//   build of it than binarioDelSimulado()'s.
// Gives {url, datos, cuentas (the demo accounts, {} unless seeded with them), clave, errores(),
// simulado(ruta, cuerpo), cerrar()}.
export async function arrancarSimulado({ datos, sembrar = 'demo', segundoFactorOpcional = true, pagina = null, argumentos = [], binario = binarioDelSimulado() }) {
  if (!existsSync(binario)) throw new Error(`falta el servidor simulado en ${binario} (cmake --build --preset dev)`);
  mkdirSync(datos, { recursive: true });
  const args = ['--datos', datos, '--puerto', '0', '--sembrar', sembrar];
  if (pagina) args.push('--pagina', pagina);
  if (segundoFactorOpcional) args.push('--segundo-factor-opcional');
  args.push(...argumentos);

  // Its own process group, so that stopping it stops whatever it started.
  const hijo = spawn(binario, args, { stdio: ['pipe', 'pipe', 'pipe'], detached: true });
  vivos.add(hijo);
  // A stand-in that died by itself refuses the end of its input: that is no fault of the test's.
  hijo.stdin.on('error', () => {});
  // Ended, and its standard streams read to the end.
  const terminado = once(hijo, 'close').catch(() => {});
  terminado.then(() => vivos.delete(hijo));

  const errores = [];
  const barrido = archivoParaElBarrido('servidor-simulado.stderr');
  hijo.stderr.on('data', (d) => {
    errores.push(String(d));
    if (errores.length > 200) errores.shift();
    if (barrido) appendFileSync(barrido, d, { mode: 0o600 });
    if (process.env.VANTEL_DEPURAR) process.stderr.write(d);
  });

  let url;
  try {
    url = await direccion(hijo);
  } catch (e) {
    matarGrupo(hijo, 'SIGKILL');
    await terminado;
    throw new Error(`el servidor simulado no arrancó: ${e.message}\n${errores.join('')}`);
  }
  // A test that never closes it must not hold its process open; `cerrar` waits on it again.
  for (const h of [hijo, hijo.stdin, hijo.stdout, hijo.stderr]) h.unref();

  let cierre = null;
  const simulado = {
    url,
    datos,
    cuentas: sembrar === 'demo' ? CUENTAS_DEMO : {},
    clave: CLAVE_DEMO,
    errores: () => errores.join(''),

    // A stand-in switch: POST /simulado/<ruta> (demora, reloj, version-minima, agente/...).
    async simulado(ruta, cuerpo) {
      const r = await fetch(`${url}/simulado/${ruta}`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(cuerpo) });
      if (!r.ok) throw new Error(`/simulado/${ruta}: ${r.status} ${await r.text()}`);
      return r.json().catch(() => null);
    },

    // The end of its standard input stops it cleanly; one that does not stop in time is killed.
    cerrar() {
      cierre ??= (async () => {
        hijo.ref();
        hijo.stdin.end();
        const reloj = setTimeout(() => matarGrupo(hijo, 'SIGKILL'), LIMITE_DEL_CIERRE_MS);
        await terminado;
        clearTimeout(reloj);
      })();
      return cierre;
    },
  };
  return simulado;
}

// Its first line on standard output, {"url": ...}; an end before it is a failed start.
async function direccion(hijo) {
  const lineas = readline.createInterface({ input: hijo.stdout });
  let reloj;
  try {
    const linea = await Promise.race([
      (async () => {
        for await (const l of lineas) return l;
        throw new Error('terminó sin decir su dirección');
      })(),
      once(hijo, 'error').then(([e]) => {
        throw e;
      }),
      new Promise((_, rechazar) => {
        reloj = setTimeout(() => rechazar(new Error(`no dijo su dirección en ${LIMITE_DEL_ARRANQUE_MS / 1000} s`)), LIMITE_DEL_ARRANQUE_MS);
      }),
    ]);
    const url = JSON.parse(linea).url;
    if (typeof url !== 'string' || !url.startsWith('http://127.0.0.1:')) throw new Error(`primera línea inesperada: ${linea}`);
    return url;
  } finally {
    clearTimeout(reloj);
    lineas.close();
    // Nothing else comes on standard output; read on so that nothing could ever block it.
    hijo.stdout.resume();
  }
}
