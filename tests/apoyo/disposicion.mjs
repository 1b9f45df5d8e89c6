// What the operator sees, checked on every capture the browser and window suites take: nothing
// scrolls sideways, every menu item and dialog button is inside the window and on top where it
// is drawn, a table's columns line up across its rows and its controls stay inside their cells,
// and text cut with an ellipsis can be read whole (a tooltip or accessible name that holds it).
// `revisarDisposicion` runs inside the page (Playwright's evaluate, WebDriver's execute): it is
// self-contained and returns the faults as sentences, empty when all is well.

// The window sizes every capture is also checked at: the window's minimum, a laptop, a desktop.
export const TAMANOS = [
  { ancho: 900, alto: 600 },
  { ancho: 1280, alto: 800 },
  { ancho: 1600, alto: 1000 },
];

export function revisarDisposicion() {
  const faltas = [];
  const ancho = document.documentElement.clientWidth;
  const alto = document.documentElement.clientHeight;
  const nombre = (el) => {
    const texto = (el.getAttribute('aria-label') || el.textContent || '').replace(/\s+/g, ' ').trim().slice(0, 60);
    const clase = typeof el.className === 'string' && el.className ? `.${el.className.trim().split(/\s+/).join('.')}` : '';
    return `${el.tagName.toLowerCase()}${clase}${texto ? ` «${texto}»` : ''}`;
  };
  const visible = (el) => {
    if (el.closest('[aria-hidden="true"], [inert], [hidden]')) return false;
    const r = el.getBoundingClientRect();
    if (r.width < 1 || r.height < 1) return false;
    const e = getComputedStyle(el);
    return e.visibility !== 'hidden' && e.display !== 'none' && Number(e.opacity) > 0;
  };
  const px = (n) => Math.round(n);

  // 1. Nothing scrolls sideways: the page, nor any box of it (a dialog, a panel, a list).
  const pagina = document.scrollingElement || document.documentElement;
  if (pagina.scrollWidth > ancho + 1) faltas.push(`la página se desplaza a lo ancho: ${pagina.scrollWidth} px de contenido en ${ancho}`);
  const todos = [...document.body.querySelectorAll('*')];
  const estilos = new Map();
  const estilo = (el) => {
    let e = estilos.get(el);
    if (!e) estilos.set(el, (e = getComputedStyle(el)));
    return e;
  };
  for (const el of todos) {
    const e = estilo(el);
    if ((e.overflowX === 'auto' || e.overflowX === 'scroll') && el.scrollWidth > el.clientWidth + 1 && visible(el) && !el.closest('[data-a-lo-ancho]')) {
      faltas.push(`${nombre(el).slice(0, 80)} se desplaza a lo ancho: ${el.scrollWidth} px de contenido en ${el.clientWidth}`);
    }
  }

  // 2. Menu items and dialog buttons: inside the window, and on top where they are drawn.
  const tapado = (el) => {
    const r = el.getBoundingClientRect();
    const x = r.left + r.width / 2;
    const y = r.top + r.height / 2;
    const arriba = document.elementFromPoint(x, y);
    if (!arriba || arriba === el || el.contains(arriba)) return null;
    // Under a bar that sticks to its scrolling box's edge it is one scroll away.
    for (let q = arriba; q && q !== document.body; q = q.parentElement) if (estilo(q).position === 'sticky' && !q.contains(el)) return null;
    return arriba;
  };
  // Not wholly in its scrolling box's view it is one scroll away, not out of reach.
  const fueraDeSuCaja = (el) => {
    const r = el.getBoundingClientRect();
    for (let p = el.parentElement; p && p !== document.body; p = p.parentElement) {
      const e = estilo(p);
      if ((e.overflowY === 'auto' || e.overflowY === 'scroll') && p.scrollHeight > p.clientHeight + 1) {
        const c = p.getBoundingClientRect();
        if (r.top < c.top - 1 || r.bottom > c.bottom + 1) return true;
      }
    }
    return false;
  };
  const alcanzables = document.querySelectorAll('[role="menu"] [role^="menuitem"], [role="dialog"] button, [role="alertdialog"] button');
  for (const el of alcanzables) {
    if (!visible(el) || fueraDeSuCaja(el)) continue;
    const r = el.getBoundingClientRect();
    if (r.left < -1 || r.right > ancho + 1 || r.top < -1 || r.bottom > alto + 1) {
      faltas.push(`${nombre(el)} queda fuera de la ventana (x ${px(r.left)}…${px(r.right)}, y ${px(r.top)}…${px(r.bottom)} en ${ancho}×${alto})`);
      continue;
    }
    const otro = tapado(el);
    if (otro) faltas.push(`${nombre(el)} queda debajo de ${nombre(otro).slice(0, 80)}`);
  }

  // Pictures are whole: none runs off the window's edges (a phone cut at the right edge).
  for (const el of document.querySelectorAll('img, svg, canvas, video, figure')) {
    if (el.closest('svg') !== el && el.tagName.toLowerCase() === 'svg' && el.parentElement?.closest('svg')) continue;
    if (!visible(el)) continue;
    const r = el.getBoundingClientRect();
    if (r.left < -1 || r.right > ancho + 1) faltas.push(`${nombre(el).slice(0, 60)} se corta en el borde de la ventana (x ${px(r.left)}…${px(r.right)} en ${ancho})`);
  }

  // 3. Tables and grids: every row's cells start where the first row's do, and their controls
  // stay inside them.
  for (const tabla of document.querySelectorAll('table, [role="grid"], [role="table"]')) {
    if (!visible(tabla)) continue;
    const filas = [...tabla.querySelectorAll('tr, [role="row"]')].filter((f) => f.closest('table, [role="grid"], [role="table"]') === tabla && visible(f));
    const celdasDe = (f) => [...f.children].filter((c) => /^(TD|TH)$/.test(c.tagName) || /^(gridcell|columnheader|rowheader|cell)$/.test(c.getAttribute('role') || ''));
    const conTodas = filas.map((f) => ({ f, c: celdasDe(f) })).filter((x) => x.c.length > 0 && !x.c.some((c) => Number(c.getAttribute('colspan') || 1) > 1));
    const modelo = conTodas[0];
    for (const { f, c } of conTodas.slice(1)) {
      if (c.length !== modelo.c.length) continue;
      for (let i = 0; i < c.length; i++) {
        const a = modelo.c[i].getBoundingClientRect();
        const b = c[i].getBoundingClientRect();
        if (Math.abs(a.left - b.left) > 1 || Math.abs(a.width - b.width) > 1) {
          faltas.push(`en ${nombre(tabla).slice(0, 50)}, la columna ${i + 1} de ${nombre(f).slice(0, 70)} no se alinea con la primera fila (x ${px(b.left)} y ${px(b.width)} px de ancho contra ${px(a.left)} y ${px(a.width)})`);
          break;
        }
      }
    }
    for (const { c } of conTodas) {
      for (const celda of c) {
        const rc = celda.getBoundingClientRect();
        for (const control of celda.querySelectorAll('button, a, input, select')) {
          if (!visible(control)) continue;
          const r = control.getBoundingClientRect();
          if (r.left < rc.left - 1 || r.right > rc.right + 1) faltas.push(`${nombre(control)} se sale de su celda (x ${px(r.left)}…${px(r.right)} en ${px(rc.left)}…${px(rc.right)})`);
        }
      }
    }
  }

  // 4. Text cut with an ellipsis: its tooltip or accessible name (its own or its holder's) says it whole.
  for (const el of todos) {
    const e = estilo(el);
    const cortado = (e.textOverflow === 'ellipsis' && el.scrollWidth > el.clientWidth + 1) || (e.webkitLineClamp && e.webkitLineClamp !== 'none' && el.scrollHeight > el.clientHeight + 1);
    if (!cortado || !visible(el)) continue;
    const texto = (el.textContent || '').replace(/\s+/g, ' ').trim();
    if (!texto) continue;
    const dice = (x) => x && x.replace(/\s+/g, ' ').includes(texto);
    let legible = dice(el.getAttribute('aria-label'));
    for (let p = el; p && !legible && p !== document.body; p = p.parentElement) legible = dice(p.getAttribute('title')) || (p !== el && dice(p.getAttribute('aria-label')));
    if (!legible) faltas.push(`«${texto.slice(0, 60)}» se corta con puntos suspensivos y no se puede leer entero (sin title ni nombre accesible que lo diga)`);
  }
  return faltas;
}

// The faults as the test's error.
export function errorDeDisposicion(captura, tamano, faltas) {
  return new Error(`disposición de ${captura} en ${tamano}:\n${faltas.map((f) => `- ${f}`).join('\n')}`);
}

// The same check for WebDriver's execute/sync.
export const GUION_DE_DISPOSICION = `return (${revisarDisposicion.toString()})();`;
