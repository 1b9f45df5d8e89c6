// The device list with a 5,000-device business, measured in Chromium (a benchmark, not a test):
// the first paint after the list's reply, a filter click and a search keystroke, the DOM work of
// a 20 s refresh that changes nothing (and of one that changes three rows), and the page's heap
// over 100 refreshes. Each figure is printed with its budget (50 ms for the timings; no DOM
// work beyond the changed rows; a flat heap) and the ratio to it.
//
// The first paint is taken in several fresh tabs and reported as the median, with its range:
// from the moment the list reply has been read to the first row in the document, and to the
// paint of the frame that shows it (Chromium's element timing of the row's text). The screen draws its first screenful of rows ahead of the rest of
// a big list (header and tabs as while loading), so the time until the whole list is worked out
// (the header has its counts) is printed too.
//
// Figures on the shared 15-core machine, `taskset -c 6,7`, rounds of 5 loads alternating the page
// before and after a change (VANTEL_BENCH_SOLO_PRIMER_DIBUJO=1), medians:
//   main at dd4657ae:                      first row 76 ms, painted frame 114 ms
//   first screenful drawn ahead:           first row 32–44 ms, painted frame 67–77 ms
//   and the reply's first elements ahead
//   of the whole parse (the painted frame
//   now from element timing):              first row 19–22 ms, painted frame 50–59 ms
// The machine's speed swings: in a later, slower hour the last two read 54–108 / 113–178 ms and
// 21–59 / 67–131 ms. The whole reply's parse (~22 ms for 3.4 MB) now ends after the first paint;
// the whole list (counts in the header) ~105–130 ms after the reply. Filter 15 ms, keystroke
// 12 ms (worst 29), an unchanged refresh 0 DOM changes, 3 changed rows touch 3 rows, heap
// 11.9 → 14.3 → 14.4 MB over 100 refreshes.
//
// VANTEL_BENCH_PERFIL=<folder> records one more load (Chromium trace + CPU profile) and prints
// where the first paint's time went; VANTEL_BENCH_SOLO_PRIMER_DIBUJO=1 measures only that.
//
// Usage: node bench/flota.mjs   (needs the stand-in built and the page built: desktop/dist or
// build/pagina; VANTEL_PAGINA / VANTEL_SERVIDOR_SIMULADO override where they are)
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';

import { abrirBanco } from '../desktop/navegador/banco.mjs';

const EQUIPOS = Number(process.env.VANTEL_BENCH_EQUIPOS || 5000);
const VUELTAS = 100;
const CARGAS = Number(process.env.VANTEL_BENCH_CARGAS || 5);
const PRESUPUESTO_MS = 50;
// A folder: one more load is recorded there (a Chromium trace and a CPU profile, both readable in
// DevTools) and where the first paint's time went is printed.
const PERFIL = process.env.VANTEL_BENCH_PERFIL;

// A business of `n` devices, always the same: a few per person, 40 groups, some notes.
function flota(n, cambiados = new Set()) {
  const ahora = Date.parse('2026-12-20T12:00:00Z');
  const lista = [];
  for (let i = 0; i < n; i++) {
    const g = i % 40;
    const bloqueado = i % 11 === 0;
    lista.push({
      id: `eqbench${String(i).padStart(9, '0')}`,
      serial: `R${String(100000000 + i * 7919).slice(0, 9)}`,
      imei: `35${String(1000000000000 + i * 104729).padStart(13, '0')}`,
      etiqueta: i % 3 === 0 ? `Caja ${i}` : null,
      manufacturer: ['samsung', 'motorola', 'Xiaomi', 'HONOR'][i % 4],
      model: ['SM-A155M', 'moto g54', 'Redmi 13C', 'X6b'][i % 4],
      androidVersion: '14',
      desiredState: bloqueado ? 'RESTRICTED' : 'ACTIVE',
      reportedState: bloqueado ? 'RESTRICTED' : 'ACTIVE',
      stale: i % 17 === 0,
      lastSeenAt: new Date(ahora - (i % 50) * 60_000).toISOString(),
      releasedAt: i % 97 === 0 ? '2026-11-01T00:00:00Z' : null,
      createdAt: '2026-06-01T00:00:00Z',
      empleado: i % 6 === 0 ? null : { id: `embench${String(Math.floor(i / 2)).padStart(8, '0')}`, nombre: `Persona Número ${Math.floor(i / 2)} Pérez` },
      grupo: { id: `grbench${String(g).padStart(8, '0')}`, nombre: `Sucursal ${g}` },
      batteryPct: cambiados.has(i) ? 1 + ((i * 7) % 98) : (i * 13) % 100,
      exentoDeAhorro: i % 53 !== 0,
      intentosBloqueadosHoy: i % 29 === 0 ? 2 : 0,
      politica: { estado: i % 61 === 0 ? 'fallo' : 'aplicada', noAplicadas: [] },
      consentimientos: { administracion: true, usoApps: true, ubicacion: i % 5 !== 0, alojamientoFuera: true },
      avisoConfirmado: true,
      accesoUso: true,
    });
  }
  return lista;
}

// Waits for the page's n-th list reply, asking from here: with the page's clock faked, its own
// waiting helpers would never fire.
async function esperarRespuesta(p, n) {
  for (let i = 0; i < 300; i++) {
    if ((await p.evaluate(() => window.__bench.respuestas.length)) > n) return;
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error('la lista no volvió a pedirse');
}

const mediana = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
function informe(nombre, valor, presupuesto, unidad = 'ms') {
  const r = presupuesto > 0 ? (valor / presupuesto).toFixed(2) : valor === 0 ? '0.00' : '∞';
  console.log(`${nombre.padEnd(58)} ${String(typeof valor === 'number' ? valor.toFixed(1) : valor).padStart(9)} ${unidad.padEnd(5)} presupuesto ${presupuesto} ${unidad} · razón ${r}`);
}

const banco = await abrirBanco();
try {
  let respuesta = JSON.stringify(flota(EQUIPOS));
  // A tab whose device list is the synthetic business; `reloj`: the page's timers are driven by
  // hand (20 s refreshes on demand), which also fakes its animation frames.
  const abrir = async (reloj, antes) => {
    const p = await banco.nuevaPagina({ abrir: false });
    // The first reply comes a second late, as over a network: the program is already on screen
    // (placeholder rows) when the list arrives.
    let primera = true;
    await p.route('**/api/devices', async (ruta) => {
      if (ruta.request().method() !== 'GET') return ruta.continue();
      if (primera) {
        primera = false;
        await new Promise((r) => setTimeout(r, 1000));
      }
      return ruta.fulfill({ status: 200, contentType: 'application/json', body: respuesta });
    });
    // Times the page itself notes: when the list reply was read, and when its first row showed.
    await p.addInitScript(() => {
      const w = window;
      w.__bench = { respuestas: [], filas: [], analizadas: [], enteras: [] };
      // When the big list reply has been parsed (the frame's part), to tell it from the screen's.
      const analizar = JSON.parse;
      JSON.parse = function (texto, ...resto) {
        const r = analizar.call(this, texto, ...resto);
        if (typeof texto === 'string' && texto.length > 100_000) w.__bench.analizadas.push(performance.now());
        return r;
      };
      const original = w.fetch.bind(w);
      w.fetch = async (...a) => {
        const r = await original(...a);
        const url = String(a[0] instanceof Request ? a[0].url : a[0]);
        if (/\/api\/devices$/.test(url)) {
          const texto = r.text.bind(r);
          r.text = async () => {
            const t = await texto();
            w.__bench.respuestas.push(performance.now());
            performance.mark('bench:respuesta');
            return t;
          };
        }
        return r;
      };
      // When the first row is in the document, and when the frame that shows it has been painted
      // (a message posted from that frame's animation callback arrives after its layout and paint).
      // And when the whole list is worked out: the header has its counts (the first screenful
      // may be drawn ahead of it).
      let visto = null;
      let entera = null;
      new MutationObserver(() => {
        if (visto !== null && entera === null) {
          const resumen = document.querySelector('.tablero__resumen');
          if (resumen && resumen.textContent !== 'Actualizando…') w.__bench.enteras.push((entera = performance.now()));
        }
        const fila = visto === null && document.querySelector('.fila[data-equipo]');
        if (fila) {
          visto = performance.now();
          performance.mark('bench:visto');
          // The paint itself, as Chromium's element timing reports it for the row's text: a task
          // queued after that frame may run behind other work the page queued (the rest of a list).
          for (const e of [fila, ...fila.querySelectorAll('*')]) if ([...e.childNodes].some((n) => n.nodeType === 3 && n.textContent.trim())) e.setAttribute('elementtiming', 'bench-fila');
          const hasta = visto;
          new PerformanceObserver((l, o) => {
            const pintura = l.getEntries().filter((x) => x.identifier === 'bench-fila' && x.renderTime >= hasta);
            if (!pintura.length) return;
            o.disconnect();
            w.__bench.filas.push({ visto, pintado: Math.min(...pintura.map((x) => x.renderTime)) });
            performance.mark('bench:pintado');
          }).observe({ type: 'element', buffered: true });
        }
      }).observe(document, { childList: true, subtree: true, characterData: true });
    });
    if (reloj) await p.clock.install();
    if (antes) await antes(p);
    await banco.entrarComo('DUENO', { pagina: p });
    await p.locator('.fila[data-equipo]').first().waitFor();
    // The first screenful may be drawn ahead of the rest of the list: what is measured next
    // starts once the list is whole (the header has its counts).
    await p.locator('.tablero__resumen').filter({ hasNotText: 'Actualizando…' }).waitFor();
    return p;
  };
  // The first paint, in several fresh tabs (the machine may be busy): medians.
  let p;
  const primeras = [];
  for (let i = 0; i < CARGAS; i++) {
    if (p) await p.close();
    p = await abrir(false);
    await p.waitForFunction(() => window.__bench.filas.length > 0 && window.__bench.enteras.length > 0);
    primeras.push(await p.evaluate(() => ({ respuesta: window.__bench.respuestas[0], analizada: window.__bench.analizadas[0], entera: window.__bench.enteras[0], ...window.__bench.filas[0] })));
  }
  const de = (f) => mediana(primeras.map(f));
  const rango = (f) => { const xs = primeras.map(f); return `(de ${Math.min(...xs).toFixed(0)} a ${Math.max(...xs).toFixed(0)} en ${CARGAS} cargas)`; };
  informe(`primer dibujo tras la respuesta leída (${EQUIPOS} equipos, mediana)`, de((x) => x.visto - x.respuesta), PRESUPUESTO_MS);
  console.log(`  ${rango((x) => x.visto - x.respuesta)}; cada carga: ${primeras.map((x) => (x.visto - x.respuesta).toFixed(0)).join(' ')} ms; pintado: ${primeras.map((x) => (x.pintado - x.respuesta).toFixed(0)).join(' ')} ms`);
  informe(`  hasta el cuadro pintado (con el diseño y la pintura)`, de((x) => x.pintado - x.respuesta), PRESUPUESTO_MS);
  // The whole reply's parse goes after the first screenful's paint when the screen draws it ahead.
  console.log(`${'  el JSON.parse de la respuesta entera termina (mediana)'.padEnd(58)} ${de((x) => x.analizada - x.respuesta).toFixed(1).padStart(9)} ms`);
  console.log(`${'  la lista entera, con las cuentas de la cabecera (mediana)'.padEnd(58)} ${de((x) => x.entera - x.respuesta).toFixed(1).padStart(9)} ms`);

  // Where the first paint's time goes, in one more load: the renderer's main-thread work between
  // the reply and the painted frame (own time per trace event) and the script's own time per
  // function (CPU profile samples in the same interval).
  if (PERFIL) {
    mkdirSync(PERFIL, { recursive: true });
    await p.close();
    let cdp;
    p = await abrir(false, async (q) => {
      await banco.navegador.startTracing(q, { categories: ['devtools.timeline', 'blink.user_timing', 'v8', 'disabled-by-default-devtools.timeline'] });
      cdp = await q.context().newCDPSession(q);
      await cdp.send('Profiler.enable');
      await cdp.send('Profiler.setSamplingInterval', { interval: 100 });
      await cdp.send('Profiler.start');
    });
    await p.waitForFunction(() => window.__bench.filas.length > 0);
    const { profile } = await cdp.send('Profiler.stop');
    const traza = JSON.parse(String(await banco.navegador.stopTracing()));
    writeFileSync(path.join(PERFIL, 'flota.cpuprofile'), JSON.stringify(profile));
    writeFileSync(path.join(PERFIL, 'flota.trace.json'), JSON.stringify(traza));
    const eventos = traza.traceEvents ?? traza;
    const marca = (nombre) => eventos.find((e) => e.name === nombre);
    const [m0, m1] = [marca('bench:respuesta'), marca('bench:pintado')];
    if (!m0 || !m1) console.log('perfil: faltan las marcas en la traza');
    else {
      const t0 = m0.ts;
      const t1 = m1.ts;
      const principal = eventos.filter((e) => e.pid === m0.pid && e.tid === m0.tid && e.ph === 'X' && e.ts + (e.dur ?? 0) >= t0 && e.ts <= t1).sort((a, b) => a.ts - b.ts || b.dur - a.dur);
      // Own time per event name: each event's time minus that of the events nested in it.
      const propio = new Map();
      const pila = [];
      for (const e of principal) {
        const ini = Math.max(e.ts, t0);
        const fin = Math.min(e.ts + (e.dur ?? 0), t1);
        while (pila.length && pila.at(-1).fin <= ini) pila.pop();
        if (pila.length) pila.at(-1).hijos += fin - ini;
        pila.push({ e, fin, hijos: 0, dur: fin - ini });
        e.__nodo = pila.at(-1);
      }
      for (const e of principal) propio.set(e.name, (propio.get(e.name) ?? 0) + e.__nodo.dur - e.__nodo.hijos);
      console.log(`perfil: de la respuesta al cuadro pintado ${((t1 - t0) / 1000).toFixed(1)} ms; hilo principal, tiempo propio por evento:`);
      for (const [n, us] of [...propio].sort((a, b) => b[1] - a[1]).slice(0, 14)) console.log(`  ${n.padEnd(40)} ${(us / 1000).toFixed(1).padStart(7)} ms`);
      // Script time per function in the same interval.
      const nodos = new Map(profile.nodes.map((n) => [n.id, n]));
      const porFuncion = new Map();
      let t = profile.startTime;
      profile.samples.forEach((id, i) => {
        t += profile.timeDeltas[i];
        if (t < t0 || t > t1) return;
        const f = nodos.get(id).callFrame;
        const clave = `${f.functionName || '(anónima)'} ${f.url.split('/').pop()}:${f.lineNumber + 1}:${f.columnNumber + 1}`;
        porFuncion.set(clave, (porFuncion.get(clave) ?? 0) + profile.timeDeltas[i]);
      });
      console.log('perfil: guion, tiempo propio por función:');
      for (const [n, us] of [...porFuncion].sort((a, b) => b[1] - a[1]).slice(0, 25)) console.log(`  ${n.slice(0, 70).padEnd(70)} ${(us / 1000).toFixed(1).padStart(7)} ms`);
      console.log(`perfil: traza y perfil en ${PERFIL}`);
    }
  }

  // VANTEL_BENCH_SOLO_PRIMER_DIBUJO=1: only the first paint (and its profile), for quick rounds.
  if (!process.env.VANTEL_BENCH_SOLO_PRIMER_DIBUJO) {
    // A filter click and a search keystroke: from the event to the next frame after the update.
    const medirEvento = (accion) =>
      p.evaluate(async (accion) => {
        const t0 = performance.now();
        if (accion.tipo === 'clic') document.getElementById(accion.id).click();
        else {
          const el = document.getElementById('flota-busqueda');
          el.value = accion.valor;
          el.dispatchEvent(new Event('input', { bubbles: true }));
        }
        await Promise.resolve();
        await new Promise((r) => requestAnimationFrame(() => r()));
        return performance.now() - t0;
      }, accion);
    const filtros = [];
    for (const id of ['flota-filtro-activo', 'flota-filtro-restringido', 'flota-filtro-sin-asignar', 'flota-filtro-todos']) for (let k = 0; k < 3; k++) filtros.push(await medirEvento({ tipo: 'clic', id }));
    informe('cambio de filtro (mediana)', mediana(filtros), PRESUPUESTO_MS);
    const teclas = [];
    for (const q of ['p', 'pe', 'per', 'pere', 'perez', 'perez 1', 'perez 12', 'caja', 'cajá 3', 'r10', '']) teclas.push(await medirEvento({ tipo: 'tecla', valor: q }));
    informe('tecla en la búsqueda (mediana)', mediana(teclas), PRESUPUESTO_MS);
    informe('tecla en la búsqueda (peor)', Math.max(...teclas), PRESUPUESTO_MS);

    // DOM work of a refresh, counted by a MutationObserver on the grid, in a tab whose clock is
    // moved by hand.
    await p.close();
    p = await abrir(true);
    const contar = async (cambiados) => {
      respuesta = JSON.stringify(flota(EQUIPOS, cambiados));
      await p.evaluate(() => {
        const w = window;
        w.__mutaciones = [];
        w.__observador?.disconnect();
        w.__observador = new MutationObserver((ms) => w.__mutaciones.push(...ms));
        w.__observador.observe(document.querySelector('.rejilla'), { childList: true, subtree: true, characterData: true, attributes: true });
      });
      const antes = await p.evaluate(() => window.__bench.respuestas.length);
      await p.clock.runFor(20_000);
      await esperarRespuesta(p, antes);
      await p.waitForTimeout(200);
      return p.evaluate(() => {
        const filas = new Set();
        for (const m of window.__mutaciones) {
          const el = m.target.nodeType === 1 ? m.target : m.target.parentElement;
          filas.add(el?.closest('[data-equipo]')?.getAttribute('data-equipo') ?? '(fuera de las filas)');
        }
        return { mutaciones: window.__mutaciones.length, filas: [...filas] };
      });
    };
    const igual = await contar(new Set());
    informe('refresco sin cambios: mutaciones del DOM en la grilla', igual.mutaciones, 0, 'cambios');
    // Three visible rows change their battery.
    const visibles = await p.evaluate(() => [...document.querySelectorAll('.fila[data-equipo]')].slice(0, 3).map((f) => Number(f.getAttribute('data-equipo').slice(7))));
    const tres = await contar(new Set(visibles));
    informe('refresco con 3 filas cambiadas: filas tocadas', tres.filas.length, 3, 'filas');

    // The heap over 100 refreshes, after a collection each time it is read (the bench's own
    // mutation log is dropped first, so it does not count).
    await p.evaluate(() => {
      window.__observador?.disconnect();
      window.__mutaciones = [];
    });
    const cdp = await p.context().newCDPSession(p);
    const heap = async () => {
      await cdp.send('HeapProfiler.collectGarbage');
      return (await cdp.send('Runtime.getHeapUsage')).usedSize / 1048576;
    };
    const muestras = [];
    for (let v = 1; v <= VUELTAS; v++) {
      respuesta = JSON.stringify(flota(EQUIPOS, new Set([v % EQUIPOS])));
      const antes = await p.evaluate(() => window.__bench.respuestas.length);
      await p.clock.runFor(20_000);
      await esperarRespuesta(p, antes);
      if (v === 10 || v === 55 || v === VUELTAS) muestras.push(await heap());
    }
    console.log(
      `${'memoria de la página tras 10, 55 y 100 refrescos'.padEnd(58)} ${muestras.map((m) => `${m.toFixed(1)} MB`).join(' → ')} (crecimiento ${(muestras[1] - muestras[0]).toFixed(1)} y ${(muestras[2] - muestras[1]).toFixed(1)} MB)`,
    );
  }
  const fallos = banco.fallosDeLaPagina(p);
  if (fallos.length) console.log('errores de la página:', fallos.map(String).join('\n'));
} finally {
  await banco.cerrar();
}
