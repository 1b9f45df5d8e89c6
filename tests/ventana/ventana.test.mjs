// The real program window under a virtual display, driven through WebKitWebDriver: the page
// from the program's own scheme, the bridge, the content-security policy and the refusals.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import http from 'node:http';
import { mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { binario, descendientes, dormir, Sesion } from './webdriver.mjs';

// Generous: on a loaded machine a web view can take tens of seconds to come up.
async function esperarQue(condicion, ms = 60_000) {
  const fin = Date.now() + ms;
  while (!condicion()) {
    if (Date.now() > fin) throw new Error('se agotó la espera');
    await dormir(100);
  }
}

const POLITICA =
  "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; " +
  "font-src 'self'; object-src 'none'; base-uri 'self'; form-action 'none'; frame-ancestors 'none'; " +
  "connect-src 'self' https://api.dolvar.work";

// The user's folders of every program started here are temporary ones.
const carpeta = mkdtempSync(path.join(os.tmpdir(), 'vantel-ventana-'));
for (const [variable, sub] of [
  ['XDG_CONFIG_HOME', 'config'],
  ['XDG_DATA_HOME', 'datos'],
  ['XDG_DOWNLOAD_DIR', 'descargas'],
  ['XDG_CACHE_HOME', 'cache'],
]) {
  process.env[variable] = path.join(carpeta, sub);
}
// A web process of a window that just closed may still be writing its caches: retry a little.
after(() => rmSync(carpeta, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 }));

// A loopback server that counts what reaches it: nothing from the page may.
function servidorTestigo() {
  const pedidos = [];
  const servidor = http.createServer((pedido, respuesta) => {
    pedidos.push(pedido.url);
    respuesta.setHeader('Access-Control-Allow-Origin', '*');
    respuesta.end('<!doctype html><title>afuera</title><script>window.__afuera = 1</script>');
  });
  return new Promise((resolver) =>
    servidor.listen(0, '127.0.0.1', () =>
      resolver({ url: `http://127.0.0.1:${servidor.address().port}/`, pedidos, cerrar: () => servidor.close() }),
    ),
  );
}

describe('la ventana del programa', () => {
  let s;
  let testigo;
  before(async () => {
    testigo = await servidorTestigo();
    s = await Sesion.abrir();
  });
  after(async () => {
    await s?.cerrar();
    testigo?.cerrar();
  });

  test('muestra la página desde su propio esquema, con el isotipo y el nombre en Manrope', async () => {
    assert.equal(await s.orden('GET', '/url'), 'vantel://app/index.html');
    assert.equal(await s.orden('GET', '/title'), 'Vantel');
    const pagina = await s.ejecutarAsync(`
      await document.fonts.ready;
      const h1 = document.querySelector('#raiz .barra-titulo__nombre');
      listo({
        idioma: document.documentElement.lang,
        nombre: h1.textContent,
        fuente: getComputedStyle(h1).fontFamily,
        manropeCargada: [...document.fonts].some((f) => f.family.replace(/"/g, '') === 'Manrope' && f.status === 'loaded'),
        isotipo: !!document.querySelector('svg.isotipo rect[rx="6"]'),
        icono: document.querySelector('link[rel="icon"]').getAttribute('href'),
      });`);
    assert.deepEqual(pagina, {
      idioma: 'es',
      nombre: 'Vantel',
      fuente: pagina.fuente,
      manropeCargada: true,
      isotipo: true,
      icono: '/marca/isotipo.svg',
    });
    assert.match(pagina.fuente, /^"?Manrope"?,/);
  });

  test('abre en 1100 × 720 y no se achica por debajo de 900 × 600', async () => {
    const inicial = await s.orden('GET', '/window/rect');
    assert.deepEqual([inicial.width, inicial.height], [1100, 720]);
    const chica = await s.orden('POST', '/window/rect', { width: 500, height: 300 });
    assert.ok(chica.width >= 900 && chica.height >= 600, JSON.stringify(chica));
    await s.orden('POST', '/window/rect', { width: 1100, height: 720 });
  });

  test('cada archivo llega con la política de contenido; lo que no existe es un 404', async () => {
    const r = await s.ejecutarAsync(`
      const js = document.querySelector('script[type="module"]').getAttribute('src');
      const pedir = async (ruta) => {
        const r = await fetch(ruta);
        return { estado: r.status, politica: r.headers.get('content-security-policy'), tipo: r.headers.get('content-type') };
      };
      listo({ html: await pedir('/index.html'), js: await pedir(js), fuente: await pedir('/fuentes/manrope-latin-wght-normal.woff2'),
              falta: await pedir('/no-existe.js'), seguro: window.isSecureContext, origen: location.origin });`);
    assert.deepEqual(r.html, { estado: 200, politica: POLITICA, tipo: 'text/html; charset=utf-8' });
    assert.deepEqual(r.js, { estado: 200, politica: POLITICA, tipo: 'text/javascript; charset=utf-8' });
    assert.deepEqual(r.fuente, { estado: 200, politica: POLITICA, tipo: 'font/woff2' });
    assert.equal(r.falta.estado, 404);
    assert.equal(r.falta.politica, POLITICA);
    assert.equal(r.seguro, true);
    assert.equal(r.origen, 'vantel://app');
  });

  describe('el puente contesta los comandos', () => {
    const casos = [
      ['ritmo_vigilante activa true', 'ritmo_vigilante', { activa: true }, { resultado: null }],
      ['ritmo_vigilante activa false', 'ritmo_vigilante', { activa: false }, { resultado: null }],
      ['sin argumentos', 'ritmo_vigilante', undefined, /`activa`.*`ritmo_vigilante`/],
      ['activa que no es booleano', 'ritmo_vigilante', { activa: 'sí' }, /`activa`.*`ritmo_vigilante`/],
      ['un comando que no existe', 'no_existe', {}, { fallo: 'el comando `no_existe` no existe' }],
    ];
    for (const [nombre, comando, argumentos, esperado] of casos) {
      test(nombre, async () => {
        const r = await s.invocar(comando, argumentos);
        if (esperado instanceof RegExp) {
          assert.equal(typeof r.fallo, 'string', JSON.stringify(r));
          assert.match(r.fallo, esperado);
        } else {
          assert.deepEqual(r, esperado);
        }
      });
    }

    test('las respuestas de las tareas vuelven a la página, muchas a la vez y cada una a su llamada', async () => {
      // `ruta_bitacora` runs on a worker, `ritmo_vigilante` in place: their answers cross threads.
      const r = await s.ejecutarAsync(`
        const llamadas = [];
        for (let i = 0; i < 40; i++) {
          llamadas.push(i % 2 ? window.__vantel.invoke('ruta_bitacora', {}) : window.__vantel.invoke('ritmo_vigilante', { activa: i % 4 === 0 }));
        }
        llamadas.push(window.__vantel.invoke('no_existe').then(() => 'resuelta', (f) => f));
        listo(await Promise.all(llamadas));`);
      assert.equal(r.length, 41);
      for (let i = 0; i < 40; i++) {
        if (i % 2) assert.match(r[i], /vantel-cable\.log$/);
        else assert.equal(r[i], null);
      }
      assert.equal(r[40], 'el comando `no_existe` no existe');
    });

    test('los eventos que emite una tarea llegan enteros a quienes escuchan', async () => {
      // Exporting without a saved session tells the page its session is over, from a worker.
      const r = await s.ejecutarAsync(`
        const recibidos = [];
        const v = window.__vantel;
        const bajas = [
          v.listen('sesion-vencida', (d) => recibidos.push(['a', d])),
          v.listen('sesion-vencida', () => { recibidos.push(['b']); throw new Error('un oyente roto no corta a los demás'); }),
          v.listen('sesion-vencida', () => recibidos.push(['c'])),
          v.listen('otro-evento', () => recibidos.push(['otro'])),
        ];
        bajas[2]();
        const fallo = await v.invoke('exportar_a_descargas', { ruta: '/api/empleados', nombre: 'empleados.csv' }).then(() => null, (f) => f);
        // One emission reaches every listener at once: once the first two have it, so has any other.
        for (const fin = Date.now() + 10000; recibidos.length < 2 && Date.now() < fin; ) await new Promise((r) => setTimeout(r, 20));
        bajas.forEach((baja) => baja());
        listo({ recibidos, fallo });`);
      assert.match(r.fallo, /sin_sesion/);
      assert.deepEqual(r.recibidos, [['a', null], ['b']]);
    });

    test('el objeto del puente no se puede reemplazar desde la página', async () => {
      const r = await s.ejecutar(`
        try { window.__vantel = { invoke: () => 'falso' }; } catch {}
        try { window.__vantel.invoke = () => 'falso'; } catch {}
        return [typeof window.__vantel.listen, window.__vantel.invoke('ritmo_vigilante', { activa: true }) instanceof Promise];`);
      assert.deepEqual(r, ['function', true]);
    });
  });

  describe('la política de contenido rechaza', () => {
    const casos = [
      [
        'un script en línea',
        `const rechazo = new Promise((r) => document.addEventListener('securitypolicyviolation', r, { once: true }));
         const s = document.createElement('script'); s.textContent = 'window.__enLinea = 1'; document.head.appendChild(s);
         await Promise.race([rechazo, new Promise((r) => setTimeout(r, 10000))]); return window.__enLinea === undefined;`,
        'script-src',
      ],
      [
        'eval',
        `try { eval('1'); return false; } catch (e) { return e instanceof EvalError; }`,
        'script-src',
      ],
      [
        'un atributo onclick',
        `const b = document.createElement('button'); b.setAttribute('onclick', 'window.__clic = 1'); document.body.appendChild(b);
         b.click(); b.remove(); return window.__clic === undefined;`,
        'script-src',
      ],
      [
        'una conexión a otro origen',
        `try { await fetch(arguments[0]); return false; } catch { return true; }`,
        'connect-src',
      ],
      [
        'una imagen de otro origen',
        `const i = new Image(); const fin = new Promise((r) => { i.onload = () => r(false); i.onerror = () => r(true); });
         i.src = arguments[0] + 'imagen.png'; return await fin;`,
        'img-src',
      ],
    ];
    for (const [nombre, cuerpo, directiva] of casos) {
      test(nombre, async () => {
        const antes = testigo.pedidos.length;
        const r = await s.ejecutarAsync(
          `const violaciones = [];
           const anotar = (e) => violaciones.push(e.effectiveDirective || e.violatedDirective);
           document.addEventListener('securitypolicyviolation', anotar);
           const rechazado = await (async () => { ${cuerpo} })();
           // The violation's report is dispatched a little after the refusal itself.
           for (const fin = Date.now() + 10000; !violaciones.some((v) => v.startsWith(arguments[1])) && Date.now() < fin; ) await new Promise((r) => setTimeout(r, 20));
           document.removeEventListener('securitypolicyviolation', anotar);
           listo({ rechazado, violaciones });`,
          testigo.url,
          directiva,
        );
        assert.equal(r.rechazado, true, JSON.stringify(r));
        assert.ok(r.violaciones.some((v) => v.startsWith(directiva)), JSON.stringify(r));
        assert.equal(testigo.pedidos.length, antes, 'nada debe llegar al servidor de afuera');
      });
    }
  });

  describe('la ventana no sale de la página', () => {
    const casos = [
      ['ir a otra dirección', `location.href = arguments[0];`],
      ['un enlace a otro sitio', `const a = document.createElement('a'); a.href = arguments[0]; document.body.appendChild(a); a.click(); a.remove();`],
      ['un enlace a una ventana nueva', `const a = document.createElement('a'); a.href = arguments[0]; a.target = '_blank'; document.body.appendChild(a); a.click(); a.remove();`],
      ['window.open', `return window.open(arguments[0]) === null;`],
      ['un marco con otra dirección', `const f = document.createElement('iframe'); f.src = arguments[0]; document.body.appendChild(f);`],
    ];
    for (const [nombre, cuerpo] of casos) {
      test(nombre, async () => {
        const antes = testigo.pedidos.length;
        await s.ejecutar(`${cuerpo}; return true;`, testigo.url);
        await dormir(500);
        assert.equal(await s.orden('GET', '/url'), 'vantel://app/index.html');
        assert.equal((await s.orden('GET', '/window/handles')).length, 1);
        assert.equal(await s.ejecutar('return !!window.__vantel && !window.__afuera;'), true);
        assert.equal(testigo.pedidos.length, antes, 'nada debe llegar al servidor de afuera');
        await s.ejecutar(`document.querySelectorAll('iframe').forEach((f) => f.remove()); return true;`);
      });
    }
  });
});

// The window's own controls need a window manager to act on the window, as on a desktop.
describe('con un gestor de ventanas', () => {
  let gestor;
  let s;
  let ventanaX;
  const xdotool = (...args) =>
    execFileSync('xdotool', args.map(String), { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }).trim();
  const geometria = () => {
    const g = Object.fromEntries(
      xdotool('getwindowgeometry', '--shell', ventanaX)
        .split('\n')
        .map((l) => l.split('='))
        .map(([k, v]) => [k, Number(v)]),
    );
    return { x: g.X, y: g.Y, ancho: g.WIDTH, alto: g.HEIGHT };
  };
  // Presses at (x, y), moves the pointer by (dx, dy) in steps, and lets go, at the pace of a hand
  // (the press has to be taken as the start of a drag before the pointer moves); then waits until
  // the window manager has given the window the geometry `hasta` expects (the test's checks say
  // what it got otherwise).
  const arrastrarDesde = async (x, y, dx, dy, hasta) => {
    xdotool('mousemove', x, y, 'mousedown', 1);
    await dormir(300);
    for (let i = 1; i <= 4; i++) {
      xdotool('mousemove', x + (dx * i) / 4, y + (dy * i) / 4);
      await dormir(100);
    }
    xdotool('mouseup', 1);
    await s.esperar(() => hasta(geometria()), 10_000).catch(() => {});
  };
  const cerca = (a, b) => Math.abs(a - b) <= 8;
  // The window manager is up once the root window names its check window and that window is there.
  const gestorListo = () => {
    try {
      const id = execFileSync('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }).match(/0x[0-9a-f]+/)?.[0];
      return !!id && /Openbox/.test(execFileSync('xprop', ['-id', id, '_NET_WM_NAME'], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }));
    } catch {
      return false;
    }
  };

  before(async () => {
    // What openbox says is kept for the failure's text: a manager that never comes up says why.
    let dicho = '';
    let salida = null;
    gestor = spawn('openbox', ['--sm-disable'], { stdio: ['ignore', 'ignore', 'pipe'] });
    gestor.stderr.on('data', (d) => (dicho = (dicho + d).slice(-2000)));
    gestor.on('exit', (codigo, senal) => (salida = senal ?? codigo));
    await esperarQue(() => salida !== null || gestorListo()).catch(() => {});
    if (!gestorListo()) throw new Error(`el gestor de ventanas no quedó listo (${salida === null ? 'sigue andando' : `salió con ${salida}`}): ${dicho}`);
    s = await Sesion.abrir();
    const programa = s.programa();
    ventanaX = await s.esperar(() => {
      try {
        return xdotool('search', '--onlyvisible', '--pid', programa.pid, '--name', '^Vantel$').split('\n')[0];
      } catch {
        return null;
      }
    });
  });
  after(async () => {
    await s?.cerrar();
    gestor?.kill();
  });

  test('la barra de título mueve la ventana', async () => {
    const antes = geometria();
    await arrastrarDesde(antes.x + 400, antes.y + 20, 60, 40, (g) => cerca(g.x, antes.x + 60) && cerca(g.y, antes.y + 40));
    const despues = geometria();
    assert.ok(cerca(despues.x, antes.x + 60) && cerca(despues.y, antes.y + 40), JSON.stringify({ antes, despues }));
    assert.deepEqual([despues.ancho, despues.alto], [antes.ancho, antes.alto]);
  });

  test('el borde de la ventana la agranda y la achica, nunca por debajo de 900 × 600', async () => {
    const antes = geometria();
    const achicada = (g) => cerca(g.ancho, antes.ancho - 40) && cerca(g.alto, antes.alto - 30);
    await arrastrarDesde(antes.x + antes.ancho - 2, antes.y + antes.alto - 2, -40, -30, achicada);
    const chica = geometria();
    assert.ok(achicada(chica), JSON.stringify({ antes, chica }));
    await arrastrarDesde(chica.x + 1, chica.y + chica.alto / 2, 500, 0, (g) => g.ancho === 900);
    const minima = geometria();
    assert.equal(minima.ancho, 900, JSON.stringify(minima));
    assert.equal(await s.ejecutar('return document.querySelector(".barra-titulo__nombre").textContent'), 'Vantel');
  });

  test('Maximizar la agranda a toda la pantalla y otra vez la restaura', async () => {
    const antes = geometria();
    const boton = () => s.ejecutar('document.querySelector(\'button[title="Maximizar"]\').click(); return true;');
    const maximizada = () => s.ejecutarAsync('listo(await window.__vantel.ventana.maximizada())');
    assert.equal(await maximizada(), false);
    await boton();
    await s.esperar(async () => (await maximizada()) === true);
    const grande = geometria();
    assert.deepEqual([grande.ancho, grande.alto], [1280, 800]);
    await boton();
    await s.esperar(async () => (await maximizada()) === false);
    await s.esperar(() => geometria().ancho === antes.ancho);
    assert.deepEqual(geometria(), antes);
  });

  test('el menú del botón derecho solo ofrece editar y copiar', async () => {
    const ventanasVisibles = () => xdotool('search', '--onlyvisible', '--pid', s.programa().pid, '.*').split('\n').length;
    const { x, y, alto } = geometria();
    const base = ventanasVisibles();
    // On the background the whole menu would be back, forward, stop and reload: none at all.
    await s.ejecutar(`window.__clicsDerechos = 0;
      document.addEventListener('contextmenu', () => { window.__clicsDerechos++; }, true);
      return true;`);
    xdotool('mousemove', x + 200, y + alto - 100, 'click', 3);
    // The page has had the click, and so has asked the program for its menu; a call through the
    // bridge made after that is answered after the program dealt with the menu: one that opened
    // is on screen by then.
    await s.esperar(() => s.ejecutar('return window.__clicsDerechos === 1'));
    await s.invocar('ritmo_vigilante', { activa: true });
    assert.equal(ventanasVisibles(), base);
    xdotool('key', 'Escape');
    // On selected text: copy.
    await s.ejecutar(`const r = document.createRange(); r.selectNodeContents(document.querySelector('h1'));
      getSelection().removeAllRanges(); getSelection().addRange(r); return true;`);
    const h1 = await s.ejecutar(`const r = document.querySelector('h1').getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2];`);
    xdotool('mousemove', x + 4 + Math.round(h1[0]), y + 4 + Math.round(h1[1]), 'click', 3);
    await s.esperar(() => ventanasVisibles() > base);
    xdotool('key', 'Escape');
    await s.esperar(() => ventanasVisibles() === base);
  });

  test('Minimizar la oculta y la página pasa a no visible', async () => {
    assert.equal(await s.ejecutar('return document.visibilityState'), 'visible');
    await s.ejecutar('document.querySelector(\'button[title="Minimizar"]\').click(); return true;');
    await s.esperar(async () => (await s.ejecutar('return document.visibilityState')) === 'hidden');
    xdotool('windowactivate', '--sync', ventanaX);
    await s.esperar(async () => (await s.ejecutar('return document.visibilityState')) === 'visible');
  });
});

describe('cerrar', () => {
  test('el botón Cerrar de la barra cierra la ventana y termina el programa', async () => {
    const s = await Sesion.abrir();
    try {
      const programa = s.programa();
      assert.ok(programa, 'el programa debería estar corriendo');
      // Clicked after the script returns: the window goes away with the command's answer otherwise.
      await s.ejecutar(`setTimeout(() => document.querySelector('button[title="Cerrar"]').click(), 100); return true;`);
      await s.esperar(() => !s.programa(), 10_000);
    } finally {
      await s.cerrar();
    }
  });
});

describe('si el proceso de la página se cae', () => {
  test('la ventana vuelve a cargar la página', async () => {
    const hijo = spawn(binario, ['--sin-vigilante'], {
      env: { ...process.env, VANTEL_TRAZA_ARRANQUE: '1' },
      stdio: ['ignore', 'ignore', 'pipe'],
    });
    let error = '';
    hijo.stderr.on('data', (d) => (error += d));
    const cargas = () => error.split('vantel: traza pagina-cargada').length - 1;
    const procesoDeLaPagina = () => descendientes(hijo.pid).find((p) => p.nombre.startsWith('WebKitWebProces'));
    try {
      await esperarQue(() => cargas() === 1 && procesoDeLaPagina());
      const caido = procesoDeLaPagina();
      process.kill(caido.pid, 'SIGKILL');
      await esperarQue(() => cargas() === 2);
      assert.notEqual(procesoDeLaPagina()?.pid, caido.pid);
      assert.equal(hijo.exitCode, null, 'el programa sigue abierto');
    } finally {
      hijo.kill('SIGKILL');
      await new Promise((r) => (hijo.exitCode !== null || hijo.signalCode !== null ? r() : hijo.on('exit', r)));
    }
  });
});

describe('un solo programa por usuario', () => {
  const arrancar = (entorno = {}) => {
    const hijo = spawn(binario, ['--sin-vigilante'], {
      env: { ...process.env, ...entorno },
      stdio: ['ignore', 'ignore', 'pipe'],
    });
    hijo.error = '';
    hijo.stderr.on('data', (d) => (hijo.error += d));
    hijo.fin = new Promise((r) => hijo.on('exit', (codigo) => r(codigo)));
    return hijo;
  };

  test('un segundo arranque trae al frente la ventana abierta y termina', { skip: !process.env.DBUS_SESSION_BUS_ADDRESS && 'sin bus de sesión' }, async () => {
    const primero = arrancar({ VANTEL_TRAZA_ARRANQUE: '1' });
    try {
      await esperarQue(() => primero.error.includes('vantel: traza pagina-cargada'));
      const segundo = arrancar();
      assert.equal(await segundo.fin, 0);
      assert.ok(segundo.error.includes('ya hay una ventana de Vantel abierta; se la trajo al frente'), segundo.error);
      await esperarQue(() => primero.error.includes('vantel: traza al-frente'));
      assert.equal(primero.exitCode, null, 'la primera ventana sigue abierta');
    } finally {
      primero.kill('SIGKILL');
      await primero.fin;
    }
  });

  // The window's start begins loading the page before it knows it is the only one: a start that
  // is not ends that page, which never reaches the core, even while the error box is up.
  test('con un programa sin ventana en las mismas carpetas, la ventana no abre, dice por qué y su página no llega al núcleo', async () => {
    const sinVentana = spawn(binario, ['--sin-ventana', '--sin-vigilante'], { stdio: ['pipe', 'pipe', 'ignore'] });
    let salida = '';
    sinVentana.stdout.on('data', (d) => (salida += d));
    sinVentana.stdin.write('{"id":1,"comando":"ritmo_vigilante","argumentos":{"activa":true}}\n');
    try {
      await esperarQue(() => salida.includes('"id":1'));
      const ventana = arrancar({ VANTEL_TRAZA_ARRANQUE: '1' });
      // The text goes to standard error before the error box, which waits for the operator (GTK
      // may have written its own warnings before it).
      await esperarQue(() => ventana.error.includes('el diario.'));
      assert.ok(
        ventana.error.includes('Vantel no pudo abrir su ventana.\n\nYa hay otro Vantel abierto que usa la carpeta '),
        ventana.error,
      );
      await esperarQue(() => !descendientes(ventana.pid).some((h) => h.nombre.startsWith('WebKitWebProc')));
      assert.ok(!ventana.error.includes('vantel: traza primera-llamada'), ventana.error);
      assert.ok(!ventana.error.includes('vantel: traza pagina-cargada'), ventana.error);
      ventana.kill('SIGKILL');
      await ventana.fin;
    } finally {
      sinVentana.stdin.end();
      await new Promise((r) => (sinVentana.exitCode !== null ? r() : sinVentana.on('exit', r)));
    }
  });
});

describe('sin pantalla', () => {
  test('el programa avisa que no pudo abrir su ventana y termina con 1', async () => {
    const entorno = { ...process.env };
    delete entorno.DISPLAY;
    delete entorno.WAYLAND_DISPLAY;
    const hijo = spawn(binario, ['--sin-vigilante'], { env: entorno, stdio: ['ignore', 'pipe', 'pipe'] });
    let error = '';
    hijo.stderr.on('data', (d) => (error += d));
    const estado = await new Promise((r) => hijo.on('exit', (codigo) => r(codigo)));
    assert.equal(estado, 1);
    assert.ok(error.startsWith('Vantel no pudo abrir su ventana.\n\nGTK no pudo abrir la pantalla gráfica'), error);
    // Not a web-engine problem: no hint about installing it.
    assert.ok(!error.includes('Falta WebKitGTK'), error);
  });
});
