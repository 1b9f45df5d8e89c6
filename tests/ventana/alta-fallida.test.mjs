// A run whose install is cut by the cable, in the real window: the phone drops off and comes
// back, every install attempt is cut, the run ends on the failure in the core's words, and
// "Reintentar" brings the guide back with what the operator typed; the second run, with the
// cable sound, enrolls the phone without a second person in the staff list.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { anotarEtapas, banco, esperarPantalla, listo, llenarYTerminar, terminarLaGuia } from './alta-apoyo.mjs';
import { clic, esperarTexto, textoVisible } from './cable.mjs';

const SERIAL = 'CORTE0001';
const INSTALAR = ['-s', SERIAL, 'install', '**'];
const CORTADO = { codigo: 1, errores: 'adb: failed to install agente.apk: closed\n' };

describe('una instalación cortada por el cable falla, y el reintento con los mismos datos da de alta al teléfono', () => {
  // The first attempt loses the phone for two seconds; the two after it are cut as well, so the
  // run gives up. A later run finds the cable sound.
  const b = banco('alta-fallida', {
    telefonos: [listo(SERIAL)],
    linea_de_tiempo: [{ al_comando: INSTALAR, serial: SERIAL, cambios: { estado: 'ausente' }, durante_segundos: 2, respuesta: CORTADO }],
    comandos: [{ args: INSTALAR, veces: 2, ...CORTADO }],
  });

  test('alta-fallida con el texto del corte, y «Reintentar» termina en la lista con una sola persona', async () => {
    const etapas = await anotarEtapas(b.s);
    await llenarYTerminar(b.s, 'Reparto 9', 'Ramiro Funes');
    await esperarPantalla(b.s, 'instalando', 60_000);
    await esperarPantalla(b.s, 'alta-fallida');
    await esperarTexto(b.s, 'No se pudo configurar el equipo');
    await esperarTexto(b.s, 'Se cortó la conexión con el teléfono mientras se instalaba.');
    await esperarTexto(b.s, 'El teléfono quedó como estaba: no tiene nuestra aplicación instalada ni está administrado. Podés reintentar cuando quieras.');
    const fallo = await textoVisible(b.s);
    for (const t of ['Estado actual', 'Abrir el diagnóstico', 'Volver a Equipos', 'Reintentar']) assert.ok(fallo.includes(t), t);
    const instalaciones = b.cable.llamadas().filter((l) => l.args[2] === 'install');
    assert.equal(instalaciones.length, 3, 'tres intentos de instalación, ninguno más');
    // The operator saw the cut and the attempts after it.
    const vistas = await etapas.leer();
    assert.ok(vistas.includes('Se cortó la conexión con el teléfono. Volvé a conectar el cable: seguimos solos.'), vistas.join('\n'));
    assert.ok(vistas.includes('Volviendo a instalar la aplicación en el teléfono.'), vistas.join('\n'));

    // The person was added before the phone was touched: once.
    const personas = () => b.consultar("SELECT id FROM empleados WHERE nombre = 'Ramiro Funes'");
    assert.equal(personas().length, 1);

    await clic(b.s, 'Reintentar');
    await esperarPantalla(b.s, 'asistente', 60_000);
    await esperarTexto(b.s, 'Reparto 9');
    await terminarLaGuia(b.s);
    await esperarPantalla(b.s, 'instalando', 60_000);
    await esperarPantalla(b.s, 'alta-lista');
    await esperarTexto(b.s, 'Listo. Reparto 9 ya está en tu lista');
    assert.ok((await textoVisible(b.s)).includes('Asignado a Ramiro Funes'));

    // One person, linked to both enrollments with the same signed consent, and the device
    // listed with its label and that person.
    const [persona] = personas();
    assert.equal(personas().length, 1, 'el reintento no agregó a la persona otra vez');
    const altas = b.consultar(`SELECT empleado_id, consentimiento, etiqueta, estado FROM altas WHERE serial_adb = '${SERIAL}' ORDER BY creada_at, rowid`);
    assert.equal(altas.length, 2);
    assert.deepEqual(
      altas.map((a) => [a.empleado_id, a.etiqueta]),
      [
        [persona.id, 'Reparto 9'],
        [persona.id, 'Reparto 9'],
      ],
    );
    assert.equal(altas[1].consentimiento, altas[0].consentimiento);
    assert.equal(JSON.parse(altas[1].consentimiento).ubicacion, true, 'el consentimiento firmado sigue');
    assert.equal(altas[1].estado, 'usado');
    const nuevo = (await b.pedir('/api/devices')).filter((e) => e.serial === SERIAL);
    assert.equal(nuevo.length, 1);
    assert.equal(nuevo[0].etiqueta, 'Reparto 9');
    assert.equal(nuevo[0].empleado?.id, persona.id);
  });
});
