// "Cuentas de rescate" in the real window, through the core's Google connection: the program (a
// test build whose OAuth client points at a stand-in of Google's two endpoints, started here on
// loopback) opens the sign-in page with the system opener, a stand-in first on PATH that writes
// the address down; the test then plays the browser: it goes to the authorization endpoint, which
// signs in the account the test chose and redirects back to the program's listener, and the
// program trades the code at the token endpoint. The operator cancels one attempt (its late
// result is dropped), connects the first account with the confirmation, is refused a repeated
// one, sees a refusal in the browser as the core words it, and connects the backup account.
import assert from 'node:assert/strict';
import { createHash, randomBytes } from 'node:crypto';
import http from 'node:http';
import { after, describe, test } from 'node:test';

import { abrirAjustes, clic, elemento, escritorioDePrueba, esperarTexto, marcar, textoVisible, ventanaDePrueba } from './cable.mjs';

const CLIENTE = 'vantel-ventana.apps.googleusercontent.com';
const SECRETO = 'GOCSPX-secreto-de-la-ventana';
const PRINCIPAL = { sub: '104729000000000000001', email: 'ti@lospinos.test' };
const RESPALDO = { sub: '104729000000000000002', email: 'respaldo@lospinos.test' };
const CANCELADA = { sub: '104729000000000000099', email: 'no-va@lospinos.test' };

const b64url = (t) => Buffer.from(t).toString('base64url');

// Google's authorization and token endpoints as the core uses them. `cuenta` is who signs in at
// the next authorization (null: the person says no); every token request is kept.
function arrancarGoogle() {
  const codigos = new Map();
  const google = { cuenta: null, pedidosDeToken: [], url: '' };
  const servidor = http.createServer((req, res) => {
    const u = new URL(req.url, 'http://google');
    if (req.method === 'GET' && u.pathname === '/o/oauth2/v2/auth') {
      const q = u.searchParams;
      const vuelta = new URL(q.get('redirect_uri'));
      if (google.cuenta) {
        const codigo = `4/0A${randomBytes(12).toString('hex')}`;
        codigos.set(codigo, { cuenta: google.cuenta, desafio: q.get('code_challenge'), vuelta: q.get('redirect_uri') });
        vuelta.searchParams.set('code', codigo);
      } else {
        vuelta.searchParams.set('error', 'access_denied');
      }
      vuelta.searchParams.set('state', q.get('state'));
      res.writeHead(302, { Location: vuelta.href }).end();
      return;
    }
    if (req.method === 'POST' && u.pathname === '/token') {
      let cuerpo = '';
      req.on('data', (d) => (cuerpo += d));
      req.on('end', () => {
        const f = new URLSearchParams(cuerpo);
        google.pedidosDeToken.push({ tipo: req.headers['content-type'], form: Object.fromEntries(f) });
        const c = codigos.get(f.get('code'));
        codigos.delete(f.get('code'));
        const verificado = c && createHash('sha256').update(f.get('code_verifier') ?? '').digest('base64url') === c.desafio;
        const valido = verificado && f.get('client_id') === CLIENTE && f.get('client_secret') === SECRETO && f.get('redirect_uri') === c.vuelta && f.get('grant_type') === 'authorization_code';
        if (!valido) {
          res.writeHead(400, { 'Content-Type': 'application/json' }).end(JSON.stringify({ error: 'invalid_grant', error_description: 'Bad Request' }));
          return;
        }
        const idToken = `${b64url(JSON.stringify({ alg: 'RS256', typ: 'JWT' }))}.${b64url(JSON.stringify({ iss: 'https://accounts.google.com', aud: CLIENTE, ...c.cuenta }))}.ZmlybWE`;
        res.writeHead(200, { 'Content-Type': 'application/json' }).end(JSON.stringify({ access_token: 'ya29.acceso', expires_in: 3599, token_type: 'Bearer', id_token: idToken }));
      });
      return;
    }
    res.writeHead(404).end();
  });
  return new Promise((listo) =>
    servidor.listen(0, '127.0.0.1', () => {
      google.url = `http://127.0.0.1:${servidor.address().port}`;
      google.cerrar = () => new Promise((r) => servidor.close(r));
      listo(google);
    }),
  );
}

let google;
let s;
let escritorio;

// The addresses handed to the system opener so far.
const direcciones = () => escritorio.llamadas().map(([, direccion]) => direccion);

// The browser the opener would have started: the sign-in page, Google's redirect, then the
// program's listener, whose page it returns.
async function navegar(direccion) {
  const google = await fetch(direccion, { redirect: 'manual' });
  assert.equal(google.status, 302);
  const r = await fetch(google.headers.get('location'));
  return { estado: r.status, pagina: await r.text() };
}

// Presses "Conectar" and waits for the address the program opened.
async function conectar() {
  const antes = direcciones().length;
  await clic(s, 'Conectar');
  await s.esperar(() => direcciones().length > antes, 20_000);
  await esperarTexto(s, 'Esperando el navegador…');
  return direcciones().at(-1);
}

const ajustesDelServidor = async () => {
  const r = await s.invocar('peticion_api', { metodo: 'GET', ruta: '/api/negocio/ajustes' });
  return JSON.parse(r.resultado.cuerpo);
};

const b = ventanaDePrueba('rescate', {
  escenario: { telefonos: [] },
  programa: 'vantel-google-simulado',
  preparar: async (b) => {
    google = await arrancarGoogle();
    escritorio = escritorioDePrueba(b.carpeta, b.cable.entorno, { 'xdg-open': '' });
    return { VANTEL_GOOGLE_SIMULADO: google.url };
  },
  luego: async (b) => {
    s = b.s;
    await abrirAjustes(s, 'Cuentas de rescate', 'Cuentas de rescate de la empresa');
  },
});
after(() => google?.cerrar());

describe('conectar las cuentas de rescate con Google', () => {
  test('«Cancelar» deja sin efecto ese intento aunque el navegador vuelva después', async () => {
    await esperarTexto(s, 'Marcá la casilla de arriba');
    await marcar(s, 'Entiendo que');
    const direccion = await conectar();
    const u = new URL(direccion);
    assert.equal(`${u.origin}${u.pathname}`, `${google.url}/o/oauth2/v2/auth`);
    assert.equal(u.searchParams.get('client_id'), CLIENTE);
    assert.match(direccion, /&redirect_uri=http%3A%2F%2F127\.0\.0\.1%3A\d+&response_type=code&scope=openid%20email&code_challenge=[A-Za-z0-9_-]{43}&code_challenge_method=S256&state=[A-Za-z0-9_-]{43}&prompt=select_account$/);

    await clic(s, 'Cancelar');
    await elemento(s, `return [...document.querySelectorAll('[data-ranura="1"] button')].find((b) => b.textContent.trim() === 'Conectar') ?? null`);
    // The browser comes back after all: the core finishes that attempt, and the page drops it.
    google.cuenta = CANCELADA;
    const vuelta = await navegar(direccion);
    assert.equal(vuelta.estado, 200);
    assert.match(vuelta.pagina, /<h1 style="font-size:20px">Cuenta conectada<\/h1>/);
    await s.esperar(() => google.pedidosDeToken.length === 1, 20_000);
    const { form, tipo } = google.pedidosDeToken[0];
    assert.match(tipo, /^application\/x-www-form-urlencoded/);
    assert.equal(form.redirect_uri, new URL(direccion).searchParams.get('redirect_uri'));
    assert.match(form.redirect_uri, /^http:\/\/127\.0\.0\.1:\d+$/);
    assert.equal(form.client_secret, SECRETO);

    // The second attempt gets a listener and secrets of its own, and only it counts.
    google.cuenta = PRINCIPAL;
    const otra = await conectar();
    assert.notEqual(new URL(otra).searchParams.get('state'), u.searchParams.get('state'));
    assert.notEqual(new URL(otra).searchParams.get('redirect_uri'), u.searchParams.get('redirect_uri'));
    assert.equal((await navegar(otra)).estado, 200);
    await esperarTexto(s, 'Tenés una sola cuenta y no hay repuesto.');
    assert.match(await textoVisible(s), /(Todavía no hay ningún equipo en la calle al que mandársela|Se les? mandó a)/);
    const guardado = await ajustesDelServidor();
    assert.deepEqual(guardado.cuentasRescate.map((c) => [c.numero, c.correo]), [[PRINCIPAL.sub, PRINCIPAL.email]]);
    assert.equal(typeof guardado.confirmacion?.confirmadoEl, 'string');
    assert.ok(!(await textoVisible(s)).includes(CANCELADA.email));
    assert.equal(await s.ejecutar('return document.querySelector(\'[data-ranura="1"]\').innerText.includes(arguments[0])', PRINCIPAL.email), true);
    await esperarTexto(s, 'No se puede quitar');
  });

  test('la misma cuenta otra vez no se agrega', async () => {
    google.cuenta = PRINCIPAL;
    await navegar(await conectar());
    await esperarTexto(s, `Esa cuenta (${PRINCIPAL.email}) ya está puesta. La segunda tiene que ser una cuenta distinta: si son la misma, no hay repuesto.`);
    assert.equal((await ajustesDelServidor()).cuentasRescate.length, 1);
  });

  test('si en el navegador dicen que no, se ve el motivo que da el programa', async () => {
    google.cuenta = null;
    const vuelta = await navegar(await conectar());
    assert.match(vuelta.pagina, /No se conecto la cuenta/);
    await esperarTexto(s, 'Se cancelo el inicio de sesion en el navegador.');
    assert.equal((await ajustesDelServidor()).cuentasRescate.length, 1);
  });

  test('la cuenta de respaldo completa las dos, con la aceptación registrada', async () => {
    google.cuenta = RESPALDO;
    await navegar(await conectar());
    await esperarTexto(s, 'Las dos cuentas están puestas, que es lo que recomendamos. Queda registrado que se aceptó el ');
    const guardado = await ajustesDelServidor();
    assert.deepEqual(guardado.cuentasRescate.map((c) => c.numero), [PRINCIPAL.sub, RESPALDO.sub]);
    // At the maximum there is no empty slot left to connect.
    assert.equal(await s.ejecutar('return [...document.querySelectorAll("button")].some((b) => b.textContent.trim() === "Conectar")'), false);
  });
});
