// People: the staff list, a person's page and its dialogs, the groups, the approval-gated export
// and the CSV import, against a fresh stand-in, as an operator uses them.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { abrirBanco } from './banco.mjs';
import { esperarHasta } from './flota-apoyo.mjs';

let banco;
before(async () => {
  banco = await abrirBanco();
});
after(() => banco?.cerrar());

const nomina = (p) => p.getByRole('table');

async function abrirPersona(p, nombre) {
  await banco.abrir(p, 'personas');
  await p.getByRole('searchbox', { name: 'Buscar una persona por nombre, documento o código' }).fill(nombre);
  await p.getByRole('button', { name: nombre, exact: true }).click();
  await p.locator('main[data-pantalla="empleado"]').waitFor();
  await p.getByRole('heading', { name: nombre }).waitFor();
}

// The people whose document starts with `prefijo`, read page by page through the backend.
async function personasConDocumento(p, prefijo) {
  const ids = [];
  let cursor = '';
  for (;;) {
    const r = await p.request.get(`/api/empleados?q=${encodeURIComponent(prefijo)}&estado=todos&limite=200${cursor ? `&cursor=${cursor}` : ''}`, { headers: { 'X-Vantel': '1' } });
    const j = await r.json();
    ids.push(...j.items.filter((e) => (e.documento ?? '').startsWith(prefijo)).map((e) => e.id));
    if (!j.siguiente) return ids;
    cursor = j.siguiente;
  }
}

const csv = (n, prefijo, { sep = ',', grupo = '' } = {}) =>
  ['nombre', 'documento', 'grupo'].join(sep) + '\n' + Array.from({ length: n }, (_, i) => [`Persona ${prefijo} ${i + 1}`, `${prefijo}-${i + 1}`, grupo].join(sep)).join('\n') + '\n';

async function cargarArchivo(p, nombre, contenido) {
  await p.locator('input[type="file"]').setInputFiles({ name: nombre, mimeType: 'text/csv', buffer: Buffer.isBuffer(contenido) ? contenido : Buffer.from(contenido, 'utf8') });
}

async function abrirImportar(p) {
  await banco.abrir(p, 'personas');
  await p.getByRole('button', { name: 'Importar', exact: true }).click();
  await p.locator('main[data-pantalla="importar-empleados"]').waitFor();
}

describe('la nómina', () => {
  test('busca, pagina de a 50 y abre la ficha con sus autorizaciones y su horario', async () => {
    const p = await banco.entrarComo('RRHH');
    await banco.abrir(p, 'personas');
    await p.getByText('50 personas o más').waitFor();
    await banco.revisar(p, 'personas-nomina');
    await p.getByRole('button', { name: 'Ver más personas' }).click();
    await p.getByText('100 personas o más').waitFor();
    const pedidos = banco.pedidos(p, { ruta: /^\/api\/empleados\?/ });
    assert.ok(pedidos.some((x) => x.ruta.includes('cursor=50')), 'la segunda página se pide con el cursor');

    await p.getByRole('searchbox', { name: 'Buscar una persona por nombre, documento o código' }).fill('zzzz nadie');
    await p.getByText('Nadie coincide con «zzzz nadie»').waitFor();
    await p.getByText('Se busca por nombre, documento o código, sin importar las tildes, entre las que se ven con el filtro de arriba.').waitFor();
    await p.getByRole('button', { name: 'Borrar la búsqueda' }).click();

    await abrirPersona(p, 'Rosa Martínez');
    await p.getByText('Tiene usuario para ver lo suyo').waitFor();
    await p.getByText('Administración del teléfono').waitFor();
    await p.getByText(/^Usa el horario de su grupo, Ventas\. Fuera de su horario/).waitFor();
    await banco.revisar(p, 'personas-ficha');
    await p.keyboard.press('Escape');
    await p.locator('main[data-pantalla="personas"]').waitFor();
    assert.deepEqual(banco.fallosDeLaPagina(p), []);
  });

  test('agregar a una persona: los errores aparecen al intentar, y la nueva abre su ficha', async () => {
    const p = await banco.entrarComo('RRHH');
    await banco.abrir(p, 'personas');
    await p.getByRole('button', { name: 'Agregar persona' }).click();
    const d = p.getByRole('dialog', { name: 'Agregar a una persona' });
    await d.getByLabel('Nombre y apellido').fill('A');
    await d.getByLabel('Correo').fill('ana@empresa');
    await d.getByLabel('Teléfono').fill('77x');
    await d.getByRole('button', { name: 'Agregar' }).click();
    await d.getByText('Escribí el nombre y el apellido.').waitFor();
    await d.getByText('Revisá el correo: le falta algo, como la arroba o el dominio.').waitFor();
    await d.getByText('Escribí solo números, espacios o guiones.').waitFor();
    await banco.revisar(p, 'personas-agregar');
    assert.equal(banco.pedidos(p, { metodo: 'POST', ruta: '/api/empleados' }).length, 0);

    await d.getByLabel('Nombre y apellido').fill('  Ámbar Quintanilla  ');
    await d.getByLabel('Documento').fill('0801-1999-55555');
    await d.getByLabel('Correo').fill('ambar@empresa.com');
    await d.getByLabel('Teléfono').fill('+504 9999-0000');
    await d.getByLabel('Grupo').selectOption({ label: 'Bodega' });
    await d.getByRole('button', { name: 'Agregar' }).click();
    await p.getByRole('heading', { name: 'Ámbar Quintanilla' }).waitFor();
    const [alta] = banco.pedidos(p, { metodo: 'POST', ruta: '/api/empleados' });
    assert.equal(alta.cuerpo.nombre, 'Ámbar Quintanilla');
    assert.ok(alta.cuerpo.idempotencia);
    assert.equal(alta.cuerpo.codigoInterno, undefined);

    // Editing sends only what changed; a cleared field goes as null. The page's full record
    // (with the e-mail the form starts from) comes after the heading: waited for first.
    await p.getByText('ambar@empresa.com').first().waitFor();
    await p.getByRole('button', { name: 'Editar datos' }).click();
    const e = p.getByRole('dialog', { name: 'Datos de Ámbar Quintanilla' });
    assert.equal(await e.getByRole('button', { name: 'Guardar cambios' }).isDisabled(), true);
    await e.getByLabel('Correo').fill('');
    await e.getByLabel('Código de empleado').fill('E-900');
    await e.getByRole('button', { name: 'Guardar cambios' }).click();
    await p.getByText('Se guardaron los datos.').waitFor();
    const cambio = banco.pedidos(p, { metodo: 'PATCH' }).at(-1);
    assert.deepEqual(cambio.cuerpo, { codigoInterno: 'E-900', correo: null });
  });

  test('la descarga de sus datos se llama datos-<nombre>-<día>, en CSV y en JSON', async () => {
    const p = await banco.entrarComo('RRHH');
    await abrirPersona(p, 'Rosa Martínez');
    for (const [item, ext] of [
      ['Bajar sus datos (CSV)', 'csv'],
      ['Bajar sus datos (JSON)', 'json'],
    ]) {
      await p.getByRole('button', { name: 'Más' }).click();
      const [descarga] = await Promise.all([p.waitForEvent('download'), p.getByRole('menuitem', { name: item }).click()]);
      assert.match(descarga.suggestedFilename(), new RegExp(`^datos-rosa-martinez-\\d{4}-\\d{2}-\\d{2}\\.${ext}$`));
      await p.getByText('Listo: quedó en tus descargas.').waitFor();
    }
  });

  test('dar de baja en dos pasos: primero la copia (el JSON dice JSON), después el motivo y el nombre', async () => {
    const p = await banco.entrarComo('RRHH');
    await abrirPersona(p, 'Ámbar Quintanilla');
    await p.getByRole('button', { name: 'Más' }).click();
    await p.getByRole('menuitem', { name: 'Dar de baja' }).click();
    const d = p.getByRole('alertdialog', { name: 'Dar de baja a Ámbar Quintanilla' });
    await d.getByText('Antes, bajá una copia de sus datos.').waitFor();
    await d.getByRole('button', { name: 'Seguir sin bajar sus datos' }).waitFor();
    await banco.revisar(p, 'personas-baja-copia');
    const [descarga] = await Promise.all([p.waitForEvent('download'), d.getByRole('button', { name: 'Bajar en JSON' }).click()]);
    assert.match(descarga.suggestedFilename(), /^datos-ambar-quintanilla-.*\.json$/);
    await d.getByText('Listo el JSON, en tus descargas.').waitFor();
    await d.getByRole('button', { name: 'Seguir con la baja' }).click();
    await d.getByText('Sin equipo asignado').waitFor();
    await d.getByText('Deja de estar activa en la nómina y no se registra nada más de ella.').waitFor();
    await banco.revisar(p, 'personas-baja-confirmar');
    await d.getByRole('button', { name: 'Dar de baja' }).click();
    await d.getByText('Contá en pocas palabras por qué: queda en la bitácora.').waitFor();
    await d.getByLabel('Motivo').fill('Terminó su contrato');
    await d.getByLabel('Para confirmar, escribí Ámbar Quintanilla').fill('ambar quintanilla');
    await d.getByRole('button', { name: 'Dar de baja' }).click();
    await p.getByText('Quedó de baja.').waitFor();
    await p.getByText('Está de baja: no se registra nada de ella.', { exact: false }).waitFor();
    const baja = banco.pedidos(p, { metodo: 'POST', ruta: /\/baja$/ }).at(-1);
    assert.deepEqual(baja.cuerpo, { motivo: 'Terminó su contrato' });
  });

  test('anotar una constancia firmada después: sin la firma no se anota nada', async () => {
    const p = await banco.entrarComo('RRHH');
    await abrirPersona(p, 'Rosa Martínez');
    await p.getByRole('button', { name: 'Anotar una constancia firmada' }).click();
    const d = p.getByRole('dialog', { name: 'Anotar una constancia firmada' });
    await d.getByRole('button', { name: 'Anotar' }).click();
    await d.getByText('Marcá que firmó la constancia y que la guardaste: sin la firma no se anota nada.').waitFor();
    await d.getByText('Firmó la constancia de entrega y la guardaste').click();
    await d.getByText('Autorizo que mis datos se guarden en servidores fuera del país, en Estados Unidos.').click();
    // Honduras requires the location consent on the receipt.
    const ubicacion = d.getByText('Autorizo que se pida la ubicación del teléfono durante mi jornada, con un motivo y un aviso en cada pedido. (lo exige tu país)');
    await ubicacion.click();
    await d.getByRole('button', { name: 'Anotar' }).click();
    await d.getByText('En tu país la constancia tiene que llevar: autorizo que se pida la ubicación del teléfono durante mi jornada, con un motivo y un aviso en cada pedido.').waitFor();
    await ubicacion.click();
    await banco.revisar(p, 'personas-constancia');
    await d.getByRole('button', { name: 'Anotar' }).click();
    await p.getByText('Se anotó la constancia. El teléfono la recibe en el próximo contacto.').waitFor();
    const put = banco.pedidos(p, { metodo: 'PUT', ruta: /\/consentimientos$/ }).at(-1);
    assert.equal(put.cuerpo.constancia.version, '2026-10-18');
    assert.equal(put.cuerpo.constancia.administracion, true);
    await p.getByText(/, en una constancia firmada después \(constancia 2026-10-18\)$/).first().waitFor();
  });

  test('el horario propio de una persona: tramos, días sin registro y su resumen', async () => {
    const p = await banco.entrarComo('RRHH');
    await abrirPersona(p, 'Rosa Martínez');
    await p.getByRole('button', { name: 'Editar', exact: true }).click();
    const d = p.getByRole('dialog', { name: 'Horario de Rosa Martínez' });
    await d.getByText('Usa el horario de su grupo, Ventas').click();
    await d.getByRole('button', { name: 'Agregar un tramo' }).click();
    await d.getByRole('button', { name: 'Agregar días sin registro' }).click();
    await banco.revisar(p, 'personas-horario');
    await d.getByRole('button', { name: 'Guardar' }).click();
    await p.getByText('Se guardó el horario. El teléfono lo recibe en el próximo contacto.').waitFor();
    await p.getByText('Horario propio: Lunes a sábado, 08:00 a 17:00. Fuera de su horario', { exact: false }).waitFor();
    const put = banco.pedidos(p, { metodo: 'PUT', ruta: /\/horario$/ }).at(-1);
    assert.equal(put.cuerpo.semana.length, 6);
    assert.equal(put.cuerpo.ausencias[0].tipo, 'VACACIONES');
  });
});

describe('quien supervisa', () => {
  test('ve solo sus grupos y no agrega ni importa', async () => {
    const p = await banco.entrarComo('SUPERVISOR');
    await banco.abrir(p, 'personas');
    const grupo = p.getByLabel('Tus grupos');
    await grupo.waitFor();
    assert.deepEqual(await grupo.locator('option').allInnerTexts(), ['Todos los tuyos', 'Reparto', 'Ventas']);
    assert.equal(await p.getByRole('button', { name: 'Agregar persona' }).count(), 0);
    assert.equal(await p.getByRole('button', { name: 'Importar', exact: true }).count(), 0);
    await banco.revisar(p, 'personas-supervisor');
  });
});

describe('exportar la nómina', () => {
  test('se pide la aprobación, otra persona la aprueba y se baja una sola vez', async () => {
    const p = await banco.entrarComo('RRHH');
    await banco.abrir(p, 'personas');
    await p.getByLabel('Grupo').selectOption({ label: 'Cobros' });
    await p.getByRole('button', { name: 'Exportar' }).click();
    const d = p.getByRole('dialog', { name: 'Exportar la nómina' });
    await d.getByText('La nómina del grupo Cobros').waitFor();
    await d.getByRole('button', { name: 'Pedir la aprobación' }).click();
    await d.getByText('Contá para qué la necesitás: lo lee quien la aprueba.').waitFor();
    await d.getByLabel('Para qué la necesitás').fill('Conciliar la planilla de pagos de octubre');
    await banco.revisar(p, 'personas-exportar-pedir');
    await d.getByRole('button', { name: 'Pedir la aprobación' }).click();
    await d.getByText(/^Tu pedido espera que otra persona de la empresa lo apruebe/).waitFor();
    assert.equal(banco.pedidos(p, { metodo: 'POST', ruta: '/api/aprobaciones' }).length, 1);
    const pedido = banco.pedidos(p, { metodo: 'POST', ruta: '/api/aprobaciones' }).at(-1);
    assert.equal(pedido.cuerpo.exportacion.tipo, 'empleados');
    assert.ok(pedido.cuerpo.exportacion.filtro.grupo);
    await d.getByRole('button', { name: 'Cerrar' }).click();

    const dueno = await banco.entrarComo('DUENO');
    await banco.abrir(dueno, 'aprobaciones');
    const item = dueno.locator('li.pedido').filter({ hasText: 'Exportar la nómina del grupo Cobros' });
    await item.getByRole('button', { name: 'Aprobar', exact: true }).click();
    const a = dueno.getByRole('alertdialog', { name: '¿Aprobar «Exportar la nómina del grupo Cobros»?' });
    await a.getByText(/va a poder descargar esa exportación una sola vez, durante 24 horas/).waitFor();
    await a.getByRole('button', { name: 'Aprobar', exact: true }).click();
    await a.waitFor({ state: 'detached' });

    await p.getByRole('button', { name: 'Exportar' }).click();
    await d.getByText(/^Ya te la aprobaron\. Podés bajarla una vez, hasta el /).waitFor();
    const [descarga] = await Promise.all([p.waitForEvent('download'), d.getByRole('button', { name: 'Bajar el archivo' }).click()]);
    assert.match(descarga.suggestedFilename(), /^nomina-cobros-\d{4}-\d{2}-\d{2}\.csv$/);
    await d.getByText('Listo: quedó en tus descargas. La aprobación ya se usó; para bajarla otra vez hay que pedir otra.').waitFor();
    const contenido = await (await import('node:fs/promises')).readFile(await descarga.path(), 'utf8');
    assert.match(contenido, /^\uFEFFnombre,documento,codigo_interno,grupo,correo,telefono,equipo\r\n/);
    await d.getByRole('button', { name: 'Cerrar' }).click();
    await p.getByRole('button', { name: 'Exportar' }).click();
    await d.getByRole('button', { name: 'Pedir la aprobación' }).waitFor();
  });
});

describe('grupos', () => {
  test('crear, nombre repetido sin importar tildes, y un grupo con gente no se desactiva', async () => {
    const p = await banco.entrarComo('ADMIN');
    await banco.abrir(p, 'personas');
    await p.getByRole('tab', { name: 'Grupos' }).click();
    await p.getByText('12 grupos').waitFor();
    await banco.revisar(p, 'personas-grupos');
    await p.getByRole('button', { name: 'Crear grupo' }).click();
    const d = p.getByRole('dialog', { name: 'Crear un grupo' });
    await d.getByLabel('Nombre').fill('  administracion ');
    await d.getByRole('button', { name: 'Crear el grupo' }).click();
    await d.getByText('Ya hay un grupo con ese nombre.').waitFor();
    await d.getByLabel('Nombre').fill('Turno fin de semana');
    await d.getByText('Turno', { exact: true }).click();
    await banco.revisar(p, 'personas-grupo-nuevo');
    await d.getByRole('button', { name: 'Crear el grupo' }).click();
    await d.waitFor({ state: 'detached' });
    await p.getByText('13 grupos').waitFor();
    const fila = p.getByRole('row').filter({ hasText: 'Turno fin de semana' });
    await fila.getByText('Turno', { exact: true }).waitFor();

    const ventas = p.getByRole('row').filter({ hasText: /^Ventas/ });
    await ventas.getByRole('button', { name: 'Qué hacer con Ventas' }).click();
    assert.equal(await p.getByRole('menuitem', { name: 'Desactivar' }).isDisabled(), true);
    await p.getByText('Tiene personas o equipos: pasalos a otro grupo antes de desactivarlo.').first().waitFor();
    // The list's request goes out after the tab shows: waited for, not looked up at once.
    const delGrupo = p.waitForRequest((r) => /\/api\/empleados\?.*grupo=grdemo0000000001/.test(r.url()));
    await p.getByRole('menuitem', { name: 'Ver sus personas' }).click();
    await p.getByRole('tab', { name: 'Empleados', selected: true }).waitFor();
    await delGrupo;
    assert.ok(banco.pedidos(p, { ruta: /^\/api\/empleados\?.*grupo=grdemo0000000001/ }).length > 0);

    await p.getByRole('tab', { name: 'Grupos' }).click();
    const nuevo = p.getByRole('row').filter({ hasText: 'Turno fin de semana' });
    await nuevo.getByRole('button', { name: 'Qué hacer con Turno fin de semana' }).click();
    await p.getByRole('menuitem', { name: 'Ver sus personas' }).click();
    await p.getByText('Este grupo todavía no tiene personas').waitFor();
    await p.getByRole('button', { name: 'Ver todos los grupos' }).waitFor();

    await p.getByRole('tab', { name: 'Grupos' }).click();
    await nuevo.getByRole('button', { name: 'Qué hacer con Turno fin de semana' }).click();
    await p.getByRole('menuitem', { name: 'Editar' }).click();
    const ed = p.getByRole('dialog', { name: 'Editar Turno fin de semana' });
    await ed.getByText('Nadie lo supervisa todavía. Quién supervisa cada grupo se elige en Ajustes, Usuarios.').waitFor();
    await ed.getByLabel('Zona horaria').selectOption({ label: 'Costa Rica' });
    await ed.getByRole('button', { name: 'Guardar cambios' }).click();
    await ed.waitFor({ state: 'detached' });
    assert.deepEqual(banco.pedidos(p, { metodo: 'PATCH', ruta: /^\/api\/grupos\// }).at(-1).cuerpo, { zonaHoraria: 'America/Costa_Rica' });
    await nuevo.getByText('Costa Rica').waitFor();

    await nuevo.getByRole('button', { name: 'Qué hacer con Turno fin de semana' }).click();
    await p.getByRole('menuitem', { name: 'Desactivar' }).click();
    await p.getByText('12 grupos · 1 desactivado').waitFor();
    await p.getByText('Mostrar el desactivado').click();
    await p.getByText('Turno · Desactivado').waitFor();
  });
});

describe('importar la nómina', () => {
  test('un CSV de planilla en Windows-1252, con separador ; y saltos de línea entre comillas', async () => {
    const p = await banco.entrarComo('RRHH');
    await abrirImportar(p);
    await banco.revisar(p, 'personas-importar');
    const texto = 'nombre;documento;grupo;correo\r\n"José\r\nPeña";IMPW-1;Bodega;\r\n;;;\r\nMaría Ñúñez;IMPW-2;Ventas;maria@empresa.com\r\nSin Documento;;Ventas;\r\nOtro Grupo;IMPW-3;Inexistente;\r\n';
    const bytes = Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf]), Buffer.from(texto, 'latin1')]);
    await cargarArchivo(p, 'nomina.csv', bytes);
    await p.getByText('Cargado: nomina.csv').waitFor();
    assert.match(await p.getByLabel('O pegá el contenido acá abajo.').inputValue(), /^nombre;documento;grupo;correo\r?\n"José\r?\nPeña"/);
    await p.getByRole('button', { name: 'Revisar sin crear a nadie' }).click();
    await p.getByText('2 filas están listas para importar. 2 filas tienen algo para corregir.').waitFor();
    await banco.revisar(p, 'personas-importar-revision');
    const filas = await p.getByRole('table').last().getByRole('row').allInnerTexts();
    assert.match(filas[1], /^6\s+Falta el documento o el código/);
    assert.match(filas[2], /^7\s+No hay un grupo «Inexistente»/);
    await p.getByRole('button', { name: 'Importar 2 personas' }).click();
    await p.getByRole('heading', { name: 'Se agregaron 2 personas' }).waitFor();
    await p.getByText(/^Estas 2 filas no entraron\./).waitFor();
    await banco.revisar(p, 'personas-importar-listo');
    const r = await p.request.get('/api/empleados?q=IMPW&limite=10', { headers: { 'X-Vantel': '1' } });
    const nombres = (await r.json()).items.map((e) => e.nombre).sort();
    assert.deepEqual(nombres, ['José\r\nPeña', 'María Ñúñez'].sort());
  });

  test('2001 filas y más de 2 MB se rechazan antes de mandar nada', async () => {
    const p = await banco.entrarComo('RRHH');
    await abrirImportar(p);
    await cargarArchivo(p, 'muchas.csv', csv(2001, 'X'));
    await p.getByRole('button', { name: 'Revisar sin crear a nadie' }).click();
    await p.getByText('Tiene 2001 filas y el máximo es 2000. Partilo en partes.').waitFor();
    await cargarArchivo(p, 'grande.csv', 'nombre,documento\n' + 'x'.repeat(2 * 1024 * 1024 + 10));
    await p.getByText('El archivo pasa de 2 MB. Partilo en dos y cargá cada parte por separado.').waitFor();
    assert.equal(banco.pedidos(p, { ruta: /^\/api\/empleados\/importar/ }).length, 0);
  });

  test('2000 filas entran en 20 partes de 100, cada persona una sola vez, y la segunda vez no entra nadie', async () => {
    const p = await banco.entrarComo('RRHH');
    await abrirImportar(p);
    const archivo = csv(2000, 'IMP2K', { sep: ';', grupo: 'Reparto' });
    await cargarArchivo(p, 'dos-mil.csv', archivo);
    await p.getByRole('button', { name: 'Revisar sin crear a nadie' }).click();
    await p.getByText('2000 filas están listas para importar.').waitFor({ timeout: 150_000 });
    await p.getByRole('button', { name: 'Importar 2000 personas' }).click();
    await p.getByRole('progressbar').waitFor();
    await p.getByText(/^Van \d+ de 2000 filas, de a 100\.$/).waitFor();
    await p.getByRole('heading', { name: 'Se agregaron 2000 personas' }).waitFor({ timeout: 240_000 });
    const reales = banco.pedidos(p, { metodo: 'POST', ruta: /^\/api\/empleados\/importar\?desdeFila=/ });
    assert.equal(reales.length, 20);
    assert.deepEqual(reales.map((x) => x.cuerpo.desdeFila), Array.from({ length: 20 }, (_, i) => 2 + i * 100));
    const ids = await personasConDocumento(p, 'IMP2K-');
    assert.equal(ids.length, 2000);
    assert.equal(new Set(ids).size, 2000);

    await p.getByRole('button', { name: 'Ver la nómina' }).click();
    await abrirImportar(p);
    await cargarArchivo(p, 'dos-mil.csv', archivo);
    await p.getByRole('button', { name: 'Revisar sin crear a nadie' }).click();
    await p.getByText('Ninguna fila se puede importar todavía. 2000 filas tienen algo para corregir.').waitFor({ timeout: 150_000 });
    assert.equal((await personasConDocumento(p, 'IMP2K-')).length, 2000);
  });

  test('una parte que falla en el medio: se dice exactamente qué entró y no se sigue', async () => {
    const p = await banco.entrarComo('RRHH');
    await abrirImportar(p);
    await cargarArchivo(p, 'corte.csv', csv(250, 'IMPC'));
    await p.getByRole('button', { name: 'Revisar sin crear a nadie' }).click();
    await p.getByText('250 filas están listas para importar.').waitFor();
    await banco.simulado('importacion', { fallarEnLlamada: 2 });
    await p.getByRole('button', { name: 'Importar 250 personas' }).click();
    await p.getByText('La importación se cortó').waitFor();
    await p.getByText('De las primeras 100 de 250 filas se agregaron 100 personas. Las siguientes pueden haber entrado en parte: revisá antes de volver a importar.').waitFor();
    await banco.revisar(p, 'personas-importar-corte');
    await banco.simulado('importacion', { fallarEnLlamada: 0 });
    assert.equal(banco.pedidos(p, { metodo: 'POST', ruta: /^\/api\/empleados\/importar\?desdeFila=/ }).length, 2);
    assert.equal(await p.getByRole('button', { name: /^Importar \d+ personas$/ }).count(), 0, 'no se ofrece reimportar a ciegas');
    await p.getByRole('button', { name: 'Revisar qué falta' }).click();
    await p.getByText('150 filas están listas para importar. 100 filas tienen algo para corregir.').waitFor();
    assert.equal((await personasConDocumento(p, 'IMPC-')).length, 100);
  });

  test('una parte que no contesta a tiempo puede haber entrado: se avisa y no se manda otra', async () => {
    const p = await banco.nuevaPagina({ abrir: false });
    await p.clock.install();
    await banco.entrarComo('RRHH', { pagina: p });
    await abrirImportar(p);
    await cargarArchivo(p, 'lenta.csv', csv(150, 'IMPT'));
    await p.getByRole('button', { name: 'Revisar sin crear a nadie' }).click();
    await p.getByText('150 filas están listas para importar.').waitFor();
    await banco.simulado('demora', { metodo: 'POST', ruta: '/api/empleados/importar', ms: 3000 });
    const enviada = p.waitForRequest((r) => r.url().includes('/api/empleados/importar?desdeFila=2'));
    await p.getByRole('button', { name: 'Importar 150 personas' }).click();
    await enviada;
    await p.clock.fastForward('02:01');
    await p.getByText('La importación se cortó').waitFor();
    await p.getByText('La primera parte no terminó a tiempo y puede haber entrado igual. Revisá antes de volver a importar: la revisión marca lo que ya entró.').waitFor();
    await banco.simulado('demora', { metodo: 'POST', ruta: '/api/empleados/importar', ms: 0 });
    // The slow part ends at the stand-in after the page gave up on it: once its people are in, any
    // other part the page had sent would be in the log.
    await esperarHasta(async () => (await personasConDocumento(p, 'IMPT-')).length >= 100, { ms: 30000, que: 'la parte que tardó' });
    assert.equal(banco.pedidos(p, { metodo: 'POST', ruta: /^\/api\/empleados\/importar\?desdeFila=/ }).length, 1);
    assert.equal((await personasConDocumento(p, 'IMPT-')).length, 100, 'la parte que tardó entró igual');
  });
});

describe('darle un equipo desde la ficha', () => {
  const X = { 'X-Vantel': '1' };
  const leer = async (p, ruta) => (await p.request.get(ruta, { headers: X })).json();
  const equipos = async (p) => {
    const r = await leer(p, '/api/devices');
    return Array.isArray(r) ? r : r.devices;
  };
  const libres = async (p) => (await equipos(p)).filter((e) => !e.empleado && !e.releasedAt && !e.borradoEnCamino);
  const nombreDe = (e) => e.etiqueta ?? e.serial ?? e.id.slice(-6);

  // A person of their own for each case, so the cases do not depend on each other.
  async function personaNueva(p, nombre) {
    const r = await p.request.post('/api/empleados', { data: { nombre, idempotencia: `prueba-${nombre}` }, headers: X });
    assert.ok(r.ok(), `alta de ${nombre}: ${r.status()}`);
    await abrirPersona(p, nombre);
    await p.getByText('No tiene ningún equipo. Se le da uno sin asignar de la flota, o uno nuevo al darlo de alta por cable.').waitFor();
    await p.getByRole('button', { name: 'Darle un equipo' }).click();
    return p.getByRole('dialog', { name: `Darle un equipo a ${nombre}` });
  }

  test('elige entre los equipos sin nadie, y el equipo queda con la persona', async () => {
    const p = await banco.entrarComo('RRHH');
    const d = await personaNueva(p, 'Bruno Ayala');
    const esperados = await libres(p);
    assert.ok(esperados.length >= 2, 'la demostración trae equipos sin asignar');
    await d.getByRole('radio').first().waitFor();
    // Only devices that are managed, without a person and with no erase on its way.
    assert.equal(await d.getByRole('radio').count(), esperados.length);
    await d.getByRole('button', { name: 'Asignar', exact: true }).click();
    await d.getByText('Elegí el equipo que le das.').waitFor();
    // One with signal, so its simulated agent can take the retire order at the end.
    const e = esperados.find((x) => !x.stale);
    assert.ok(e, 'un equipo libre con señal');
    await d.getByRole('radio', { name: new RegExp(`^${nombreDe(e)}`) }).check();
    await d.getByRole('button', { name: 'Asignar', exact: true }).click();
    await d.getByText('Marcá que firmó la constancia de entrega.').waitFor();
    await d.getByText('Firmó la constancia de entrega del teléfono', { exact: false }).click();
    await d.getByText('Aceptó la ubicación a pedido, con aviso en cada pedido', { exact: false }).click();
    // What was missing stops showing once it is fixed.
    await d.getByText('Marcá que firmó la constancia de entrega.').waitFor({ state: 'detached' });
    await banco.revisar(p, 'personas-darle-equipo');
    // In the smallest window the list of devices and the form scroll together, once, in the
    // body, and the buttons stay in view under it.
    const propio = p.viewportSize();
    await p.setViewportSize({ width: 900, height: 600 });
    try {
      await p.waitForFunction(() => {
        const c = document.querySelector('.dialogo__cuerpo');
        return c && c.scrollHeight > c.clientHeight;
      });
      const desplazables = await d.evaluate((caja) =>
        [caja, ...caja.querySelectorAll('*')]
          .filter((el) => /auto|scroll/.test(getComputedStyle(el).overflowY) && el.scrollHeight > el.clientHeight + 1)
          .map((el) => el.className),
      );
      assert.deepEqual(desplazables, ['dialogo__cuerpo']);
      const boton = await d.getByRole('button', { name: 'Asignar', exact: true }).boundingBox();
      assert.ok(boton && boton.y >= 0 && boton.y + boton.height <= 600, `el botón fuera de la ventana: ${JSON.stringify(boton)}`);
    } finally {
      await p.setViewportSize(propio);
    }
    await d.getByRole('button', { name: 'Asignar', exact: true }).click();
    await p.getByText('Se le asignó el equipo. El teléfono recibe su política y le muestra el aviso de privacidad.').waitFor();
    await d.waitFor({ state: 'detached' });
    // The page reloaded: the device shows, and the button is gone.
    // The page names it by its label, else its model.
    await p.locator('.ficha__equipo').getByRole('button', { name: e.etiqueta ?? e.model, exact: true }).waitFor();
    await p.getByText('Asignado hoy').waitFor();
    assert.equal(await p.getByRole('button', { name: 'Darle un equipo' }).count(), 0);
    const detalle = await leer(p, `/api/devices/${e.id}`);
    assert.equal(detalle.device.empleado?.nombre, 'Bruno Ayala');
    assert.equal(detalle.device.consentimientos.ubicacion, true);
    assert.equal(detalle.device.consentimientos.usoApps, false);
    const envio = banco.pedidos(p, { metodo: 'POST', ruta: `/api/devices/${e.id}/asignacion` }).at(-1);
    assert.equal(envio.cuerpo.empleadoId, detalle.device.empleado.id);
    assert.ok(envio.cuerpo.idempotencia);

    // Retired again (by someone who may retire phones), it shows among the devices the person
    // had, with why it ended.
    await banco.simulado('agente', { equipoId: e.id, demoraMs: 0 });
    const duena = await banco.entrarComo('DUENO');
    const retiro = await duena.request.post(`/api/devices/${e.id}/commands`, { data: { type: 'RETIRAR', reason: 'retirar el equipo del empleado', idempotencia: 'prueba-retiro-bruno' }, headers: X });
    assert.ok(retiro.ok(), `retiro: ${retiro.status()}`);
    await esperarHasta(async () => (await leer(p, `/api/devices/${e.id}`)).device.empleado === null, { que: 'el retiro aplicado' });
    await p.keyboard.press('Escape');
    await abrirPersona(p, 'Bruno Ayala');
    await p.getByText('Equipos que tuvo').waitFor();
    await p.getByText(/^ · Se le retiró · /).waitFor();
    assert.deepEqual(banco.fallosDeLaPagina(p), []);
  });

  test('los rechazos del servidor se muestran y no cambian nada; uno que otra persona ya tomó sale de la lista', async () => {
    const p = await banco.entrarComo('RRHH');
    const d = await personaNueva(p, 'Carla Funes');
    const [a, b] = await libres(p);
    await d.getByRole('radio').first().waitFor();
    await d.getByText('Firmó la constancia de entrega del teléfono', { exact: false }).click();
    // The demo business's country requires the location consent on the receipt.
    await d.getByText('Aceptó la ubicación a pedido, con aviso en cada pedido', { exact: false }).click();

    // Not allowed for this device (403).
    await banco.simulado('rechazar', { equipoId: a.id, que: 'asignacion', estado: 403, error: 'sin_permiso', mensaje: 'Tu usuario no tiene permiso para hacer esto. Pedíselo a un administrador de tu empresa.' });
    await d.getByRole('radio', { name: new RegExp(`^${nombreDe(a)}`) }).check();
    await d.getByRole('button', { name: 'Asignar', exact: true }).click();
    await d.getByText('Tu usuario no tiene permiso para hacer esto. Pedíselo a un administrador de tu empresa.').waitFor();
    await banco.simulado('rechazar', { equipoId: a.id, que: 'asignacion', estado: 0 });
    assert.equal((await leer(p, `/api/devices/${a.id}`)).device.empleado, null);

    // Someone else gave it away meanwhile (409): the message, and the list asked again without it.
    const otra = await (await p.request.post('/api/empleados', { data: { nombre: 'Otra Persona', idempotencia: 'prueba-otra' }, headers: X })).json();
    const dada = await p.request.post(`/api/devices/${b.id}/asignacion`, {
      data: { empleadoId: otra.id ?? otra.empleado?.id, consentimiento: { version: '2026-10-18', fecha: '2026-10-18', administracion: true, usoApps: false, ubicacion: false, alojamientoFuera: false } },
      headers: X,
    });
    assert.ok(dada.ok(), `asignación por fuera: ${dada.status()}`);
    await d.getByRole('radio', { name: new RegExp(`^${nombreDe(b)}`) }).check();
    await d.getByRole('button', { name: 'Asignar', exact: true }).click();
    await d.getByText('Este equipo ya tiene a alguien asignado. Retiráselo antes de dárselo a otra persona.').waitFor();
    await d.getByRole('radio', { name: new RegExp(`^${nombreDe(a)}`) }).waitFor();
    await esperarHasta(async () => (await d.getByRole('radio', { name: new RegExp(`^${nombreDe(b)}`) }).count()) === 0, { que: 'la lista sin el equipo tomado' });
    assert.equal((await leer(p, `/api/devices/${b.id}`)).device.empleado?.nombre, 'Otra Persona');
    await d.getByRole('button', { name: 'Cancelar' }).click();
    await p.getByText('No tiene ningún equipo.', { exact: false }).waitFor();
  });

  test('sin equipos libres: lo dice, y no hay nada que asignar', async () => {
    const p = await banco.entrarComo('RRHH');
    // Every free device leaves the fleet (released), so none qualifies.
    const ahora = new Date().toISOString().replace(/\.\d+Z$/, 'Z');
    for (const e of await libres(p)) await banco.simulado('equipo', { equipoId: e.id, campos: { releasedAt: ahora } });
    const d = await personaNueva(p, 'Diego Rivas');
    await d
      .getByText('No hay ningún equipo sin asignar. Un equipo queda libre al retirárselo a otra persona; uno nuevo se da de alta por cable desde Flota, y ahí mismo se elige a quién va.')
      .waitFor();
    assert.equal(await d.getByRole('button', { name: 'Asignar', exact: true }).count(), 0);
    assert.equal(await d.getByRole('radio').count(), 0);
    await banco.revisar(p, 'personas-darle-equipo-ninguno');
    await p.keyboard.press('Escape');
    await d.waitFor({ state: 'detached' });
    await p.locator('main[data-pantalla="empleado"]').waitFor();
  });
});

