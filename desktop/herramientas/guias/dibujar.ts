// Draws one described screen in one skin's theme: 1080 × 2400, and the boxes of its rings.
import { type Caja, Lienzo, anchoTexto, partir } from './svg.ts';
import type { Paleta, Tema } from './temas.ts';
import type { Bloque, Boton, Fila, Glifo, Pantalla } from './tipos.ts';

export const ANCHO = 1080;
export const ALTO = 2400;
const BARRA_ESTADO = 110;
const PIE = 2290; // where the welcome screens' buttons sit, above the navigation handle

export interface Dibujo {
  svg: string;
  objetivos: Caja[];
  etiquetas: string[];
}

class Contexto {
  readonly l = new Lienzo(ANCHO, ALTO);
  readonly objetivos: Caja[] = [];
  readonly etiquetas: string[] = [];
  constructor(
    readonly t: Tema,
    readonly p: Paleta,
  ) {}
  objetivo(caja: Caja, etiqueta: string) {
    if (caja.x < 0 || caja.y < 0 || caja.x + caja.ancho > ANCHO || caja.y + caja.alto > ALTO) {
      throw new Error(`el objetivo «${etiqueta}» queda fuera de la pantalla`);
    }
    this.objetivos.push(caja);
    this.etiquetas.push(etiqueta);
    this.l.marca(caja, etiqueta);
  }
}

// ------------------------------------------------------------------------------------- pieces

const GLIFOS: Record<Glifo, string> = {
  wifi: 'M-16 -4a24 24 0 0 1 32 0M-9 4a13 13 0 0 1 18 0M0 12h0',
  red: 'M-12 14v-6M-4 14v-12M4 14v-18M12 14v-24',
  bluetooth: 'M-7 -8l14 14-7 7v-28l7 7-14 14',
  pantalla: 'M-9 -15h18v30h-18zM-3 10h6',
  bateria: 'M-8 -12h16v26h-16zM-3 -16h6M-4 6h8',
  apps: 'M-12 -12h8v8h-8zM4 -12h8v8h-8zM-12 4h8v8h-8zM4 4h8v8h-8z',
  seguridad: 'M0 -16l13 5v8c0 10-6 16-13 19-7-3-13-9-13-19v-8z',
  cuentas: 'M0 -4a7 7 0 1 0 0-14 7 7 0 1 0 0 14M-13 15c2-8 8-12 13-12s11 4 13 12',
  sistema: 'M-14 -10h28v18h-28zM-6 14h12',
  acerca: 'M0 -16a16 16 0 1 0 0 32 16 16 0 1 0 0-32M0 -2v10M0 -8h0',
  desarrollo: 'M-6 -10l-10 10 10 10M6 -10l10 10-10 10',
  sonido: 'M-12 -5h6l8-8v26l-8-8h-6zM8 -6a9 9 0 0 1 0 12',
  notificaciones: 'M-10 8v-8a10 10 0 0 1 20 0v8l3 4h-26zM-3 15h6',
  ubicacion: 'M0 16c-8-9-12-15-12-21a12 12 0 0 1 24 0c0 6-4 12-12 21zM0 -5h0',
  almacenamiento: 'M-14 -6h28v14h-28zM-14 -6l5-8h18l5 8M7 1h0',
  fondo: 'M-14 -12h28v24h-28zM-14 6l8-8 7 7 5-4 8 7',
  privacidad: 'M-9 -2v-5a9 9 0 0 1 18 0v5M-12 -2h24v16h-24z',
  ajustes: 'M0 -7a7 7 0 1 0 0 14 7 7 0 1 0 0-14M0 -16v5M0 11v5M-16 0h5M11 0h5M-11 -11l4 4M7 7l4 4M11 -11l-4 4M-7 7l-4 4',
  actualizar: 'M12 -4a13 13 0 1 0 1 9M13 -14v10h-10',
  usb: 'M0 16v-30M-6 -8l6-8 6 8M0 8l-9-7v-5M0 2l9-6v-4',
  sim: 'M-10 -16h13l7 7v25h-20zM-5 0h10v9h-10z',
  candado: 'M-9 -2v-5a9 9 0 0 1 18 0v5M-12 -2h24v16h-24z',
  mas: 'M-9 0h0M0 0h0M9 0h0',
};

function glifo(c: Contexto, cx: number, cy: number, g: Glifo, color: string, escala = 1) {
  c.l.trazo(GLIFOS[g], color, 3.6, { transform: `translate(${Math.round(cx)} ${Math.round(cy)}) scale(${escala})` });
}

function icono(c: Contexto, cx: number, cy: number, g: Glifo, i: number) {
  const { t, p } = c;
  const color = t.colores[i % t.colores.length];
  const r = 40;
  if (t.icono === 'tono') {
    c.l.circulo(cx, cy, r, p === t.oscuro ? '#24303f' : '#e8eefb');
    glifo(c, cx, cy, g, p === t.oscuro ? p.acento : color, 1.25);
  } else if (t.icono === 'circulo') {
    c.l.circulo(cx, cy, r, color);
    glifo(c, cx, cy, g, '#ffffff', 1.25);
  } else {
    c.l.rect(cx - r, cy - r, 2 * r, 2 * r, color, 24);
    glifo(c, cx, cy, g, '#ffffff', 1.25);
  }
}

function interruptor(c: Contexto, xDerecha: number, cy: number, on: boolean) {
  const { t, p } = c;
  if (t.interruptor === 'material') {
    const w = 132;
    const h = 76;
    const x = xDerecha - w;
    c.l.rect(x, cy - h / 2, w, h, on ? p.acento : p.superficie, h / 2, on ? {} : { stroke: p.tinta2, 'stroke-width': 5 });
    c.l.circulo(on ? x + w - h / 2 : x + h / 2, cy, on ? 29 : 20, on ? p.sobreAcento : p.tinta2);
  } else if (t.interruptor === 'oneui') {
    const w = 120;
    const h = 60;
    const x = xDerecha - w;
    c.l.rect(x, cy - h / 2, w, h, on ? p.acento : p.apagado, h / 2);
    c.l.circulo(on ? x + w - h / 2 : x + h / 2, cy, 22, '#ffffff');
  } else {
    const w = 116;
    const h = 66;
    const x = xDerecha - w;
    c.l.rect(x, cy - h / 2, w, h, on ? p.acento : p.apagado, h / 2);
    c.l.circulo(on ? x + w - h / 2 : x + h / 2, cy, 27, '#ffffff');
  }
}

function radio(c: Contexto, cx: number, cy: number, elegido: boolean) {
  const { p } = c;
  c.l.circulo(cx, cy, 24, 'none', { stroke: elegido ? p.acento : p.tinta2, 'stroke-width': 5 });
  if (elegido) c.l.circulo(cx, cy, 13, p.acento);
}

function casilla(c: Contexto, x: number, cy: number, marcada: boolean) {
  const { p } = c;
  if (marcada) {
    c.l.rect(x, cy - 26, 52, 52, p.acento, 10);
    c.l.trazo(`M${x + 13} ${cy}l9 10 18-20`, p.sobreAcento, 6);
  } else c.l.rect(x + 3, cy - 23, 46, 46, 'none', 9, { stroke: p.tinta2, 'stroke-width': 5 });
}

function barraDeEstado(c: Contexto, fondo?: string) {
  const { l, p } = c;
  if (fondo) l.rect(0, 0, ANCHO, BARRA_ESTADO, fondo);
  const tinta = fondo === 'transparente' ? '#ffffff' : p.tinta;
  l.texto(70, 78, '10:24', 40, tinta, { peso: 600 });
  // Wi-Fi, signal and battery, right to left.
  l.rect(ANCHO - 118, 48, 52, 30, 'none', 7, { stroke: tinta, 'stroke-width': 4 });
  l.rect(ANCHO - 112, 54, 32, 18, tinta, 3);
  l.rect(ANCHO - 64, 56, 5, 14, tinta, 2);
  l.forma(`M${ANCHO - 186} 80h40v-40z`, tinta);
  l.forma(`M${ANCHO - 232} 60a34 34 0 0 1 44 0l-22 24z`, tinta);
}

function asaDeNavegacion(c: Contexto, color?: string) {
  c.l.rect(ANCHO / 2 - 110, ALTO - 40, 220, 12, color ?? c.p.tinta, 6, { opacity: 0.55 });
}

function flechaAtras(c: Contexto, x: number, cy: number) {
  c.l.trazo(`M${x + 28} ${cy - 26}l-26 26 26 26M${x + 4} ${cy}h44`, c.p.tinta, 6);
}

// ------------------------------------------------------------------------------------- lists

function lista(c: Contexto, d: Extract<Pantalla, { tipo: 'lista' }>) {
  const { l, t, p } = c;
  const fondo = t.tarjetas ? p.fondo : p.superficie;
  barraDeEstado(c);
  let y: number;
  const m = t.margen;
  if (d.desplazada || t.cabecera === 'compacta') {
    let x = m + 10;
    if (d.atras) {
      flechaAtras(c, m, 250);
      x = m + 100;
    }
    // A long title shrinks to fit the bar, as the skins do.
    const cabe = ANCHO - m - x - 20;
    let tam = d.desplazada ? 60 : t.tamTitulo * 0.8;
    while (anchoTexto(d.titulo, tam, 600) > cabe && tam > 40) tam -= 2;
    l.texto(x, 250 + tam * 0.35, d.titulo, Math.round(tam), p.tinta, { peso: 600 });
    y = 360;
  } else {
    if (d.atras) flechaAtras(c, m, 200);
    const lineas = partir(d.titulo, t.tamTitulo, ANCHO - 2 * m - 40, 500);
    const base = t.tarjetas ? 560 : 430;
    lineas.forEach((ln, i) =>
      l.texto(t.tarjetas ? ANCHO / 2 : m + 16, base - (lineas.length - 1 - i) * t.tamTitulo * 1.1, ln, t.tamTitulo, p.tinta, {
        peso: 500,
        ancla: t.tarjetas ? 'middle' : 'start',
      }),
    );
    y = base + 110;
  }
  if (d.buscador && t.buscador) {
    l.rect(m, y, ANCHO - 2 * m, 124, t.tarjetas ? p.superficie : p.fondo === '#000000' ? p.superficie : '#e9eef6', 62);
    l.circulo(m + 78, y + 58, 18, 'none', { stroke: p.tinta2, 'stroke-width': 5 });
    l.trazo(`M${m + 92} ${y + 72}l16 16`, p.tinta2, 5);
    l.texto(m + 130, y + 76, d.titulo === 'Configuración' ? 'Buscar configuración' : 'Buscar en Ajustes', 42, p.tinta2);
    y += 170;
  }
  // A list scrolled to its end shows its last rows: the first ones have gone up out of sight.
  let filas = d.filas;
  if (d.desplazada) {
    const cabe = ALTO - 140 - y;
    const alto = (fs: Fila[]) => fs.reduce((a, f) => a + altoDeFila(c, f) + (f.seccion ? 90 : 0) + (f.corte ? 30 : 0), 0);
    while (filas.length > 1 && alto(filas) > cabe) filas = filas.slice(1);
    if (filas !== d.filas) filas = [{ ...filas[0], seccion: undefined, corte: false }, ...filas.slice(1)];
  }
  // Cards: consecutive rows until a section or a break.
  const grupos: Fila[][] = [];
  for (const f of filas) {
    if (!grupos.length || f.seccion || f.corte || f.destacada || grupos[grupos.length - 1][0]?.destacada) grupos.push([]);
    grupos[grupos.length - 1].push(f);
  }
  let i = 0;
  for (const g of grupos) {
    if (g[0].seccion) {
      y += 26;
      l.texto(m + (t.tarjetas ? 40 : 16), y + 34, g[0].seccion, 36, p.acento, { peso: 600 });
      y += 64;
    }
    const altos = g.map((f) => altoDeFila(c, f));
    const total = altos.reduce((a, b) => a + b, 0);
    if (y + Math.min(total, altos[0]) > ALTO - 80) break;
    if (t.tarjetas) l.rect(m, y, ANCHO - 2 * m, Math.min(total, ALTO - 80 - y), p.superficie, t.radioTarjeta);
    g.forEach((f, k) => {
      const h = altos[k];
      if (y + h > ALTO - 80) {
        y = ALTO;
        return;
      }
      fila(c, f, y, h, i++);
      if (t.tarjetas && k < g.length - 1 && !f.destacada) l.rect(m + (f.glifo ? 170 : 48), y + h - 2, ANCHO - 2 * m - (f.glifo ? 210 : 96), 2, p.linea);
      y += h;
    });
    y += t.tarjetas ? 30 : 8;
  }
  asaDeNavegacion(c);
  return fondo;
}

function altoDeFila(c: Contexto, f: Fila): number {
  const { t } = c;
  const ancho = anchoTextoDeFila(c, f);
  const lineas = partir(f.texto, t.tamFila, ancho, 500).length;
  const subs = f.sub ? partir(f.sub, t.tamSub, ancho).length : 0;
  const base = f.destacada ? t.altoFila + 60 : t.altoFila;
  return Math.max(base, 60 + lineas * t.tamFila * 1.25 + subs * t.tamSub * 1.3);
}

function anchoTextoDeFila(c: Contexto, f: Fila): number {
  const { t } = c;
  const m = t.margen;
  let ancho = ANCHO - 2 * m - (t.tarjetas ? 80 : 32);
  if (f.glifo || f.radio !== undefined) ancho -= 130;
  if (f.interruptor !== undefined) ancho -= 170;
  if (f.valor) ancho -= anchoTexto(f.valor, t.tamSub) + 30;
  return ancho;
}

function fila(c: Contexto, f: Fila, y: number, h: number, i: number) {
  const { l, t, p } = c;
  const m = t.margen;
  const izquierda = m + (t.tarjetas ? 40 : 16);
  const derecha = ANCHO - m - (t.tarjetas ? 40 : 16);
  let x = izquierda;
  const cy = y + h / 2;
  if (f.glifo) {
    icono(c, x + 40, cy, f.glifo, i);
    x += 130;
  } else if (f.radio !== undefined) {
    radio(c, x + 28, cy, f.radio);
    x += 130;
  }
  const ancho = anchoTextoDeFila(c, f);
  const lineas = partir(f.texto, t.tamFila * (f.destacada ? 1.05 : 1), ancho, 500);
  const subs = f.sub ? partir(f.sub, t.tamSub, ancho) : [];
  const altoTexto = lineas.length * t.tamFila * 1.25 + subs.length * t.tamSub * 1.3;
  let yt = cy - altoTexto / 2 + t.tamFila * 0.95;
  for (const ln of lineas) {
    l.texto(x, yt, ln, Math.round(t.tamFila * (f.destacada ? 1.05 : 1)), p.tinta, { peso: 500 });
    yt += t.tamFila * 1.25;
  }
  yt += t.tamSub * 0.05;
  for (const s of subs) {
    l.texto(x, yt, s, t.tamSub, p.tinta2);
    yt += t.tamSub * 1.3;
  }
  if (f.valor) l.texto(derecha, cy + t.tamSub * 0.35, f.valor, t.tamSub, p.tinta2, { ancla: 'end' });
  if (f.interruptor !== undefined) interruptor(c, derecha, cy, f.interruptor);
  if (f.objetivo) c.objetivo({ x: m, y, ancho: ANCHO - 2 * m, alto: h }, f.texto);
}

// ------------------------------------------------------------------------------------- welcome screens

const GLIFO_ASISTENTE: Record<string, Glifo> = { google: 'cuentas', marca: 'cuentas' };

function asistente(c: Contexto, d: Extract<Pantalla, { tipo: 'asistente' }>) {
  const { l, t, p } = c;
  barraDeEstado(c);
  const m = Math.max(t.margen, 72);
  const centrado = t.cabecera === 'centrada' || t.boton === 'ancho';
  const xTexto = centrado ? ANCHO / 2 : m;
  const ancla = centrado ? 'middle' : 'start';
  let y = 260;
  if (d.glifo === 'google') {
    // Google's four-colour mark, drawn as four arcs.
    const r = 46;
    const cx = centrado ? ANCHO / 2 : m + r;
    const arcos: [string, string][] = [
      ['#4285f4', `M${cx + r} ${y + r}a${r} ${r} 0 0 1-${r} ${r}`],
      ['#34a853', `M${cx} ${y + 2 * r}a${r} ${r} 0 0 1-${r}-${r}`],
      ['#fbbc05', `M${cx - r} ${y + r}a${r} ${r} 0 0 1 ${r * 0.3} -${r * 0.71}`],
      ['#ea4335', `M${cx - r * 0.7} ${y + r * 0.29}a${r} ${r} 0 0 1 ${r * 1.4} 0`],
    ];
    for (const [color, d2] of arcos) l.trazo(d2, color, 16, { 'stroke-linecap': 'butt' });
    l.rect(cx, y + r - 8, r, 16, '#4285f4');
    y += 2 * r + 70;
  } else if (d.glifo === 'marca' && d.marca) {
    l.texto(xTexto, y + 70, d.marca, 72, p.acento, { peso: 800, ancla });
    y += 140;
  } else if (d.glifo) {
    const g = GLIFO_ASISTENTE[d.glifo] ?? (d.glifo as Glifo);
    const cx = centrado ? ANCHO / 2 : m + 50;
    l.circulo(cx, y + 50, 62, p.fondo === '#000000' ? p.superficie : '#e8eefb');
    glifo(c, cx, y + 50, g, p.acento, 1.9);
    y += 170;
  }
  y += 60;
  y += l.parrafo(xTexto, y, d.titulo, 76, p.tinta, (ANCHO - 2 * m) * 0.94, { peso: 500, ancla, interlineado: 1.18 });
  if (d.texto) {
    y += 24;
    y += l.parrafo(xTexto, y + 10, d.texto, 40, p.tinta2, (ANCHO - 2 * m) * 0.94, { ancla, interlineado: 1.4 });
  }
  y += 50;
  for (const b of d.cuerpo) y = bloque(c, b, y, m) + 36;
  botonesDelPie(c, d.izquierda, d.derecha);
  if (d.menu) menuInferior(c, d.menu.opciones);
  asaDeNavegacion(c);
}

function bloque(c: Contexto, b: Bloque, y: number, m: number): number {
  const { l, p, t } = c;
  const ancho = (ANCHO - 2 * m) * 0.96;
  switch (b.tipo) {
    case 'parrafo':
      return y + l.parrafo(m, y + 36, b.texto, 36, p.tinta2, ancho, { interlineado: 1.45 });
    case 'opciones':
    case 'redes': {
      const filas = b.tipo === 'opciones' ? b.opciones : b.redes;
      for (const o of filas) {
        const lineas = partir(o.texto, 44, ancho - 150, 500).length;
        const h = Math.max(o.sub ? 170 : 140, 70 + lineas * 55 + (o.sub ? 46 : 0));
        if (b.tipo === 'opciones') {
          if ('elegida' in o && o.elegida) l.rect(m - 20, y, ancho + 40, h, p.fondo === '#000000' ? '#1c2633' : '#eaf1ff', t.radioTarjeta / 2);
          radio(c, m + 28, y + h / 2, 'elegida' in o && !!o.elegida);
        } else glifo(c, m + 30, y + h / 2 + 4, 'wifi', p.tinta, 1.6);
        let yt = y + h / 2 - (lineas * 55 + (o.sub ? 46 : 0)) / 2 + 42;
        for (const ln of partir(o.texto, 44, ancho - 150, 500)) {
          l.texto(m + 120, yt, ln, 44, p.tinta, { peso: 500 });
          yt += 55;
        }
        if (o.sub) l.texto(m + 120, yt, o.sub, 34, p.tinta2);
        if (b.tipo === 'redes') l.rect(m, y + h - 1, ancho, 2, p.linea);
        if (o.objetivo) c.objetivo({ x: m - 20, y, ancho: ancho + 40, alto: h }, o.texto);
        y += h;
      }
      return y;
    }
    case 'casillas': {
      for (const o of b.casillas) {
        const lineas = partir(o.texto, 38, ancho - 110);
        const h = Math.max(120, 40 + lineas.length * 50);
        casilla(c, m, y + h / 2, o.marcada);
        let yt = y + h / 2 - (lineas.length * 50) / 2 + 36;
        for (const ln of lineas) {
          l.texto(m + 90, yt, ln, 38, p.tinta);
          yt += 50;
        }
        if (o.objetivo) c.objetivo({ x: m - 20, y, ancho: ancho + 40, alto: h }, o.texto);
        y += h;
      }
      return y;
    }
    case 'interruptores': {
      for (const o of b.filas) {
        const lineas = partir(o.texto, 42, ancho - 190, 500);
        const subs = o.sub ? partir(o.sub, 34, ancho - 190) : [];
        const h = Math.max(130, 50 + lineas.length * 52 + subs.length * 44);
        let yt = y + h / 2 - (lineas.length * 52 + subs.length * 44) / 2 + 40;
        for (const ln of lineas) {
          l.texto(m, yt, ln, 42, p.tinta, { peso: 500 });
          yt += 52;
        }
        for (const s of subs) {
          l.texto(m, yt, s, 34, p.tinta2);
          yt += 44;
        }
        interruptor(c, ANCHO - m, y + h / 2, o.on);
        y += h;
      }
      return y;
    }
    case 'campo': {
      l.rect(m, y, ancho, 150, 'none', 18, { stroke: p.tinta2, 'stroke-width': 4 });
      l.texto(m + 40, y + 90, b.texto, 42, p.tinta2);
      if (b.objetivo) c.objetivo({ x: m, y, ancho, alto: 150 }, b.texto);
      return y + 150;
    }
    case 'enlace': {
      const lineas = partir(b.texto, 40, ancho, 600);
      lineas.forEach((ln, k) => l.texto(m, y + 50 + k * 52, ln, 40, p.acento, { peso: 600 }));
      const h = 30 + lineas.length * 52;
      if (b.objetivo) c.objetivo({ x: m - 16, y, ancho: Math.min(ancho + 32, ANCHO - m + 16), alto: h + 10 }, b.texto);
      return y + h;
    }
    case 'vistas': {
      const n = b.vistas.length;
      const w = 330;
      const hueco = (ancho - n * w) / (n + 1);
      b.vistas.forEach((v, k) => {
        const x = m + hueco + k * (w + hueco);
        l.rect(x, y, w, 560, v.oscura ? '#1d1f22' : '#fbfbfb', 40, { stroke: v.elegida ? p.acento : p.linea, 'stroke-width': v.elegida ? 8 : 4 });
        for (let r = 0; r < 4; r++) l.rect(x + 40, y + 90 + r * 110, w - 80, 56, v.oscura ? '#3a3d42' : '#e4e6ea', 20);
        radio(c, x + w / 2, y + 640, !!v.elegida);
        l.texto(x + w / 2, y + 740, v.texto, 44, p.tinta, { peso: 500, ancla: 'middle' });
        if (v.objetivo) c.objetivo({ x: x - 16, y: y - 16, ancho: w + 32, alto: 790 }, v.texto);
      });
      return y + 780;
    }
    case 'barra': {
      l.rect(m, y + 60, ancho, 16, p.apagado, 8);
      l.rect(m, y + 60, ancho * 0.4, 16, p.acento, 8);
      l.circulo(m + ancho * 0.4, y + 68, 30, p.acento);
      l.texto(m, y + 150, b.izquierda, 34, p.tinta2);
      l.texto(ANCHO - m, y + 150, b.derecha, 50, p.tinta2, { ancla: 'end' });
      return y + 170;
    }
    case 'boton': {
      l.rect(m, y, ancho, 130, p.acento, t.radioBoton);
      l.texto(ANCHO / 2, y + 80, b.texto, 44, p.sobreAcento, { peso: 600, ancla: 'middle' });
      if (b.objetivo) c.objetivo({ x: m, y, ancho, alto: 130 }, b.texto);
      return y + 130;
    }
    case 'flecha': {
      const cy = ALTO - 420;
      l.circulo(ANCHO / 2, cy, 90, p.acento);
      l.trazo(`M${ANCHO / 2 - 36} ${cy}h70M${ANCHO / 2 + 8} ${cy - 30}l30 30-30 30`, p.sobreAcento, 10);
      if (b.objetivo) c.objetivo({ x: ANCHO / 2 - 110, y: cy - 110, ancho: 220, alto: 220 }, 'flecha');
      return y;
    }
  }
}

function botonesDelPie(c: Contexto, izquierda?: Boton, derecha?: Boton) {
  const { l, t, p } = c;
  const m = Math.max(t.margen, 60);
  if (t.boton === 'ancho') {
    // One wide button; the secondary choice as text above it.
    if (derecha) {
      l.rect(m, PIE - 140, ANCHO - 2 * m, 130, p.acento, t.radioBoton);
      l.texto(ANCHO / 2, PIE - 60, derecha.texto, 46, p.sobreAcento, { peso: 600, ancla: 'middle' });
      if (derecha.objetivo) c.objetivo({ x: m, y: PIE - 140, ancho: ANCHO - 2 * m, alto: 130 }, derecha.texto);
    }
    if (izquierda) {
      const w = anchoTexto(izquierda.texto, 44, 600) + 80;
      l.texto(ANCHO / 2, PIE - 220, izquierda.texto, 44, p.acento, { peso: 600, ancla: 'middle' });
      if (izquierda.objetivo) c.objetivo({ x: ANCHO / 2 - w / 2, y: PIE - 290, ancho: w, alto: 110 }, izquierda.texto);
    }
    return;
  }
  if (izquierda) {
    const w = anchoTexto(izquierda.texto, 44, 600) + 70;
    l.texto(m + 35, PIE - 55, izquierda.texto, 44, t.boton === 'texto' ? p.tinta : p.acento, { peso: 600 });
    if (izquierda.objetivo) c.objetivo({ x: m, y: PIE - 130, ancho: w, alto: 110 }, izquierda.texto);
  }
  if (derecha) {
    const w = anchoTexto(derecha.texto, 44, 600) + (t.boton === 'texto' ? 110 : 120);
    const x = ANCHO - m - w;
    if (t.boton === 'pildora') {
      l.rect(x, PIE - 130, w, 110, p.acento, 55);
      l.texto(x + w / 2, PIE - 58, derecha.texto, 44, p.sobreAcento, { peso: 600, ancla: 'middle' });
    } else {
      l.texto(x + 30, PIE - 55, derecha.texto, 44, p.tinta, { peso: 600 });
      l.trazo(`M${x + w - 50} ${PIE - 92}l18 18-18 18`, p.tinta, 6);
    }
    if (derecha.objetivo) c.objetivo({ x, y: PIE - 130, ancho: w, alto: 110 }, derecha.texto);
  }
}

function menuInferior(c: Contexto, opciones: Boton[]) {
  const { l, p, t } = c;
  l.rect(0, 0, ANCHO, ALTO, p.velo);
  const h = 120 + opciones.length * 140;
  const y0 = ALTO - 60 - h;
  l.rect(30, y0, ANCHO - 60, h, p.superficie, t.radioTarjeta);
  opciones.forEach((o, k) => {
    const y = y0 + 60 + k * 140;
    l.texto(ANCHO / 2, y + 85, o.texto, 44, k === opciones.length - 1 ? p.acento : p.tinta, { peso: 500, ancla: 'middle' });
    if (o.objetivo) c.objetivo({ x: 60, y, ancho: ANCHO - 120, alto: 140 }, o.texto);
  });
}

// ------------------------------------------------------------------------------------- home, dialogs, shade

function inicio(c: Contexto, objetivo: 'wifi' | 'ajustes' | null, nombreAjustes = 'Ajustes') {
  const { l, t } = c;
  const a = t.colores[0];
  // A plain wallpaper: inline drawings share the page's ids, so no gradients by reference.
  l.rect(0, 0, ANCHO, ALTO, '#14202f');
  l.circulo(ANCHO * 0.1, ALTO * 0.12, 900, a, { opacity: 0.85 });
  l.circulo(ANCHO * 1.05, ALTO * 0.78, 620, a, { opacity: 0.35 });
  // The status bar in white over the wallpaper.
  const p = c.p;
  const tinta = '#ffffff';
  l.texto(70, 78, '10:24', 40, tinta, { peso: 600 });
  l.rect(ANCHO - 118, 48, 52, 30, 'none', 7, { stroke: tinta, 'stroke-width': 4 });
  l.rect(ANCHO - 112, 54, 32, 18, tinta, 3);
  l.forma(`M${ANCHO - 186} 80h40v-40z`, tinta);
  l.forma(`M${ANCHO - 232} 60a34 34 0 0 1 44 0l-22 24z`, tinta);
  if (objetivo === 'wifi') c.objetivo({ x: ANCHO - 250, y: 30, ancho: 84, alto: 66 }, 'WiFi');
  l.texto(ANCHO / 2, 560, '10:24', 200, tinta, { peso: 300, ancla: 'middle' });
  l.texto(ANCHO / 2, 650, 'lunes, 14 de julio', 44, tinta, { ancla: 'middle' });
  const apps: [string, Glifo][] = [
    ['Cámara', 'pantalla'],
    ['Galería', 'fondo'],
    ['Reloj', 'actualizar'],
    [nombreAjustes, 'ajustes'],
    ['Play Store', 'apps'],
    ['Contactos', 'cuentas'],
    ['Archivos', 'almacenamiento'],
    ['Mapas', 'ubicacion'],
  ];
  apps.forEach(([nombre, g], k) => {
    const cx = 170 + (k % 4) * 247;
    const cy = 1500 + Math.floor(k / 4) * 260;
    if (t.icono === 'cuadrado') l.rect(cx - 70, cy - 70, 140, 140, '#ffffff', 40);
    else l.circulo(cx, cy, 72, '#ffffff');
    glifo(c, cx, cy, g, k === 3 ? '#5f6368' : t.colores[k % t.colores.length], 2.3);
    l.texto(cx, cy + 125, nombre, 36, tinta, { ancla: 'middle' });
    if (objetivo === 'ajustes' && k === 3) c.objetivo({ x: cx - 110, y: cy - 100, ancho: 220, alto: 250 }, nombre);
  });
  l.rect(60, 2100, ANCHO - 120, 190, 'rgba(255,255,255,0.22)', 95);
  (['sonido', 'notificaciones', 'privacidad', 'pantalla'] as Glifo[]).forEach((g, k) => {
    const cx = 205 + k * 223;
    l.circulo(cx, 2195, 66, '#ffffff');
    glifo(c, cx, 2195, g, t.colores[(k + 2) % t.colores.length], 2);
  });
  asaDeNavegacion(c, '#ffffff');
  void p;
}

function dialogo(c: Contexto, d: Extract<Pantalla, { tipo: 'dialogo' }>) {
  const { l, p, t } = c;
  if (d.detras === 'inicio') inicio(c, null);
  else lista(c, { tipo: 'lista', titulo: 'Opciones para desarrolladores', atras: true, filas: [{ texto: 'Usar Opciones para desarrolladores', interruptor: true }, { texto: 'Depuración por USB', sub: 'Modo de depuración cuando USB esté conectado', interruptor: true, seccion: 'Depuración' }] });
  l.rect(0, 0, ANCHO, ALTO, p.velo);
  const m = 50;
  const ancho = ANCHO - 2 * m;
  const dentro = ancho - 120;
  const lineasTitulo = partir(d.titulo, 54, dentro, 600);
  const lineasTexto = partir(d.texto, 38, dentro);
  const lineasCasilla = d.casilla ? partir(d.casilla.texto, 38, dentro - 90) : [];
  const alto = 100 + lineasTitulo.length * 66 + 40 + lineasTexto.length * 52 + (d.casilla ? 60 + lineasCasilla.length * 50 : 0) + 60 + d.botones.length * 0 + 160;
  const y0 = t.tarjetas ? ALTO - 80 - alto : (ALTO - alto) / 2;
  l.rect(m, y0, ancho, alto, p.superficie, t.radioTarjeta);
  let y = y0 + 110;
  if (d.peligro) {
    l.rect(m, y0, ancho, 24, p.peligro, 12);
  }
  for (const ln of lineasTitulo) {
    l.texto(m + 60, y, ln, 54, d.peligro ? p.peligro : p.tinta, { peso: 600 });
    y += 66;
  }
  y += 20;
  for (const ln of lineasTexto) {
    l.texto(m + 60, y, ln, 38, p.tinta2);
    y += 52;
  }
  if (d.casilla) {
    y += 20;
    const h = 40 + lineasCasilla.length * 50;
    casilla(c, m + 60, y + h / 2, false);
    let yt = y + h / 2 - (lineasCasilla.length * 50) / 2 + 36;
    for (const ln of lineasCasilla) {
      l.texto(m + 150, yt, ln, 38, p.tinta);
      yt += 50;
    }
    if (d.casilla.objetivo) c.objetivo({ x: m + 30, y: y - 10, ancho: ancho - 60, alto: h + 20 }, d.casilla.texto);
    y += h;
  }
  // Buttons on one line, right-aligned; the last one is the action.
  let x = m + ancho - 50;
  const yb = y0 + alto - 150;
  for (const b of [...d.botones].reverse()) {
    const w = anchoTexto(b.texto, 44, 600) + 80;
    x -= w;
    const accion = b === d.botones[d.botones.length - 1];
    if (t.tarjetas && accion) l.rect(x, yb, w, 110, d.peligro ? p.peligro : p.acento, 55);
    l.texto(x + w / 2, yb + 70, b.texto, 44, t.tarjetas && accion ? p.sobreAcento : d.peligro ? p.peligro : p.acento, { peso: 600, ancla: 'middle' });
    if (b.objetivo) c.objetivo({ x, y: yb, ancho: w, alto: 110 }, b.texto);
    x -= 20;
  }
}

function notificacion(c: Contexto, d: Extract<Pantalla, { tipo: 'notificacion' }>) {
  const { l, p, t } = c;
  inicio(c, null);
  l.rect(0, 0, ANCHO, ALTO, p.fondo === '#000000' ? 'rgba(0,0,0,0.8)' : 'rgba(20,24,30,0.55)');
  // Quick settings row.
  l.rect(0, 0, ANCHO, 420, p.fondo, 0);
  barraDeEstado(c);
  (['wifi', 'bluetooth', 'ubicacion', 'sonido'] as Glifo[]).forEach((g, k) => {
    const cx = 175 + k * 243;
    l.circulo(cx, 270, 80, k < 2 ? p.acento : p.superficie);
    glifo(c, cx, 270, g, k < 2 ? p.sobreAcento : p.tinta, 2);
  });
  const m = 40;
  let y = 460;
  const alto = 220 + d.opciones.length * 130 + 40;
  l.rect(m, y, ANCHO - 2 * m, alto, p.superficie, t.radioTarjeta);
  l.circulo(m + 80, y + 90, 36, p.acento);
  glifo(c, m + 80, y + 90, 'usb', p.sobreAcento, 1.1);
  l.texto(m + 140, y + 80, d.titulo, 34, p.tinta2);
  l.texto(m + 140, y + 134, d.texto, 42, p.tinta, { peso: 600 });
  y += 200;
  for (const o of d.opciones) {
    radio(c, m + 90, y + 65, !!o.elegida);
    l.texto(m + 160, y + 80, o.texto, 42, p.tinta);
    if (o.objetivo) c.objetivo({ x: m + 20, y, ancho: ANCHO - 2 * m - 40, alto: 130 }, o.texto);
    y += 130;
  }
}

/** Draws a described screen in a theme's light or dark palette. */
export function dibujar(pantalla: Pantalla, tema: Tema, modo: 'claro' | 'oscuro'): Dibujo {
  const c = new Contexto(tema, modo === 'claro' ? tema.claro : tema.oscuro);
  let fondo = c.p.superficie;
  switch (pantalla.tipo) {
    case 'lista':
      fondo = lista(c, pantalla);
      break;
    case 'asistente':
      asistente(c, pantalla);
      break;
    case 'dialogo':
      dialogo(c, pantalla);
      break;
    case 'inicio':
      inicio(c, pantalla.objetivo, pantalla.ajustes);
      break;
    case 'notificacion':
      notificacion(c, pantalla);
      break;
  }
  return { svg: c.l.svg(fondo), objetivos: c.objetivos, etiquetas: c.etiquetas };
}
