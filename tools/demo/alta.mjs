// Demo of the program's main job without a display: signs in to the stand-in backend, lists the
// simulated phone on the cable, asks the backend for its one-use ticket, enrolls it through the
// headless command surface printing every stage as the operator would read it, waits for the
// phone to register itself, and shows it in the business's device list.
// Usage: node tools/demo/alta.mjs <vantel> <adb-simulado> <scenario.json> <backend url> [correo] [clave]
import { spawn } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { setTimeout as esperar } from 'node:timers/promises';

const [vantel, simulado, escenario] = process.argv.slice(2, 5).map((p) => resolve(p));
const [backend, correo = 'dueno@vantel-demo.test', clave = 'vantel-demo'] = process.argv.slice(5);
if (!backend) {
  console.error('uso: node tools/demo/alta.mjs <vantel> <adb-simulado> <escenario.json> <url del backend> [correo] [clave]');
  process.exit(2);
}
const carpeta = mkdtempSync(join(tmpdir(), 'vantel-demo-'));
const bin = join(carpeta, 'bin');
mkdirSync(bin);
symlinkSync(simulado, join(bin, 'adb'));
const telefono = join(carpeta, 'telefono.json');
copyFileSync(escenario, telefono);  // the phone's state lives beside this copy, not the fixture
// The program's own configuration, pointed at the stand-in backend.
mkdirSync(join(carpeta, 'config', 'work.dolvar.vantel'), { recursive: true });
writeFileSync(join(carpeta, 'config', 'work.dolvar.vantel', 'configuracion.json'), `${JSON.stringify({ urlBackend: backend }, null, 2)}\n`);

const entorno = {
  ...process.env,
  PATH: `${bin}:${process.env.PATH}`,
  VANTEL_ADB_ESCENARIO: telefono,
  VANTEL_ADB_SERVIDOR: backend,  // the simulated agent registers its phone there
  XDG_CONFIG_HOME: join(carpeta, 'config'),
  XDG_DATA_HOME: join(carpeta, 'datos'),
};
// A copy of the program carries no adb/ of its own, so the simulated one on PATH is used.
const programa = spawn(vantel, ['--sin-ventana', '--sin-vigilante'], { env: entorno, stdio: ['pipe', 'pipe', 'inherit'] });
// One stage of the enrollment as the operator reads it on screen.
const paso = (texto) => console.log(`  · ${texto}`);
// The phone as the program names it on the cable: maker and model.
const nombre = (t) => [t.fabricante, t.modelo].filter(Boolean).join(' ') || t.serial;
const esperando = new Map();
let siguiente = 1;
createInterface({ input: programa.stdout }).on('line', (linea) => {
  const mensaje = JSON.parse(linea);
  if (mensaje.evento === 'alta-progreso') {
    paso(mensaje.datos.texto);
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
const resultado = async (comando, argumentos) => {
  const r = await llamar(comando, argumentos);
  if ('fallo' in r) throw new Error(`${comando}: ${r.fallo}`);
  return r.resultado;
};
// A backend route through the program's relay, as the page calls it.
const api = async (ruta, metodo = 'GET', cuerpo = null) => {
  const r = await resultado('peticion_api', { ruta, metodo, cuerpo: cuerpo === null ? null : JSON.stringify(cuerpo) });
  const datos = r.cuerpo ? JSON.parse(r.cuerpo) : null;
  if (r.estado < 200 || r.estado > 299) throw new Error(`${metodo} ${ruta}: ${r.estado} ${datos?.mensaje ?? ''}`);
  return datos;
};

let estado = 0;
try {
  const sesion = await resultado('iniciar_sesion', { correo, clave });
  console.log(`Entraste como ${sesion.usuario.nombre} (${sesion.usuario.correo}) en ${sesion.negocio.nombre}.`);
  const antes = await api('/api/devices');
  console.log(`${sesion.negocio.nombre} tiene ${antes.length} equipos en su lista.`);

  const lista = await resultado('listar_telefonos');
  console.log('\nTeléfonos en el cable:');
  for (const t of lista) {
    const como = t.situacion === 'listo' ? 'listo para darlo de alta.' : `${t.problema} ${t.queHacer}`.trim();
    console.log(`  ${nombre(t)}, Android ${t.versionAndroid} (serie ${t.serial}): ${como}`);
  }
  const listo = lista.find((t) => t.situacion === 'listo');
  if (!listo) throw new Error('no hay ningún teléfono listo en el cable');

  // The stages in the order the enrollment screen shows them: the page's own before and after
  // the program's.
  console.log(`\nAlta de ${nombre(listo)}:`);
  paso('Pidiendo el permiso para registrar el teléfono.');
  const alta = await api('/api/altas', 'POST', {
    consentimiento: { version: '2026-10-18', fecha: sesion.negocio.hoy, administracion: false, usoApps: false, ubicacion: false, alojamientoFuera: false },
    serialAdb: listo.serial,
  });
  const hecho = await llamar('dar_de_alta', { serial: listo.serial, permitirVarios: false, boleto: alta.boleto });
  if (hecho.fallo) throw new Error(`No se completó el alta:\n${hecho.fallo}`);
  const r = hecho.resultado;
  const avisos = [...(r.advertencias ?? [])];
  let consulta = null;
  if (r.boletoEntregado) {
    paso('Esperando que el teléfono se registre.');
    for (let i = 0; i < 30; i++) {
      consulta = await api(`/api/altas/${encodeURIComponent(alta.id)}`);
      if (consulta.estado !== 'pendiente') break;
      await esperar(1000);
    }
  } else if (r.entregaBoleto !== 'ya-registrado') {
    avisos.push('La administración quedó puesta, pero no se le pudo entregar al teléfono el permiso para registrarse, así que todavía no va a aparecer en tu lista. Volvé a conectarlo por cable: el programa lo reconoce y retoma el alta.');
  }

  // The outcome in the words of the enrollment's last screen.
  const etiqueta = nombre(listo);
  console.log();
  if (consulta?.estado === 'rechazado') {
    console.log(`${etiqueta} quedó administrado, pero no se registró`);
    console.log(consulta.mensaje || 'El servidor no aceptó el registro del teléfono. La administración quedó puesta: cuando se resuelva, volvé a conectarlo por cable y el programa retoma el alta.');
    estado = 1;
  } else if (!r.boletoEntregado && r.entregaBoleto !== 'ya-registrado') {
    console.log(`${etiqueta} quedó administrado, falta enlazarlo`);
    console.log('Todavía no se enlazó con tu empresa, así que no va a aparecer en tu lista. Con el cable puesto tocá «Configurar otro equipo», o desconectalo y volvé a conectarlo: el programa lo reconoce y retoma el alta sin borrar nada.');
    estado = 1;
  } else if (consulta && consulta.estado !== 'usado') {
    console.log(`Listo. ${etiqueta} quedó administrado`);
    console.log('El teléfono todavía no apareció en tu lista: se registra solo en cuanto tenga internet, y ahí aparece. No hace falta volver a conectarlo.');
    estado = 1;
  } else {
    console.log(`Listo. ${etiqueta} ya está en tu lista`);
    console.log('El equipo quedó configurado y activo. Podés bloquearlo o desbloquearlo cuando quieras, desde la lista de equipos.');
  }
  if (r.exentoDeAhorro === false) avisos.push('A este equipo le falta salir del ahorro de energía de Android. Así, cuando pase horas guardado sin usarse, una orden de bloqueo puede tardar horas en llegar en vez de segundos, y eso no se ve en la lista: el teléfono igual reporta cada vez que alguien lo usa.');
  if (r.accesoUso === false) avisos.push('No se pudo habilitar el registro de uso de apps en este teléfono. El equipo queda administrado igual, pero no va a informar en qué apps se usa hasta que se habilite.');
  if (avisos.length) {
    console.log('\nPara que lo sepas:');
    for (const a of avisos) console.log(`  ${a}`);
  }

  if (consulta?.estado === 'usado') {
    const flota = await api('/api/devices');
    const equipo = flota.find((e) => e.id === consulta.deviceId);
    if (!equipo) throw new Error('el teléfono registrado no aparece en la lista de equipos');
    console.log(`\nEn la lista de equipos de ${sesion.negocio.nombre} (${flota.length}; antes ${antes.length}):`);
    console.log(`  ${equipo.manufacturer} ${equipo.model}, Android ${equipo.androidVersion} (serie ${equipo.serial})`);
  }
  await resultado('cerrar_sesion');
} catch (error) {
  console.error(`demo: ${error.message}`);
  estado = 1;
} finally {
  programa.stdin.end();
  await new Promise((listo) => (programa.exitCode !== null ? listo() : programa.once('exit', listo)));
  rmSync(carpeta, { recursive: true, force: true });
}
process.exitCode = estado;
