// The device list as a grid: only the rows in view are drawn (a business may have thousands),
// rows keep their objects while their device is unchanged so a refresh redraws only what
// changed, arrow keys move between rows and Enter opens one.
import type { ComponentChildren } from 'preact';
import { memo } from 'preact/compat';
import { useCallback, useEffect, useRef, useState } from 'preact/hooks';

import { fechaCorta, fechaYHora, tiempoRelativo } from '../../formato/fechas';
import { type AccionMenu, type Contexto, type Nota, botonesDe, menuDe, notaGuardada } from './lista';
import { type Equipo, equipoDesde } from './modelo';
import { Menu } from '../comun/Menu';
import { Avatar, ChipDeEstado, ChipsExtra } from './piezas';
import { type Columna, type Orden, ariaSort } from './tabla';
import { T } from './textos';
import { sinMarcaRepetida } from '../../formato/telefono';

export const ALTO_FILA = 56;
// Rows drawn beyond the visible ones, above and below, so a scroll shows no gap.
const DE_MAS = 5;
// The rows a freshly opened grid shows at most (scrolled to the top, no taller than the window);
// a first screenful drawn ahead of the rest of the list draws only those, and the rows beyond
// come with the rest.
export const filasDelPrimerCuadro = () => Math.ceil((typeof innerHeight === 'number' && innerHeight > 0 ? innerHeight : 720) / ALTO_FILA);

export type AccionDeFila = AccionMenu | 'localizar' | 'bloqueo' | 'nombre' | 'abrir';

export interface PropsDeRejilla {
  equipos: Equipo[];
  // Whether the business's rescue accounts are in use (the rows' notes depend on it).
  cuentasEnUso: boolean;
  ctx: Contexto;
  zona: string | undefined;
  nuevos: ReadonlySet<string>;
  alAccion: (accion: AccionDeFila, e: Equipo) => void;
  // The first load: placeholder rows.
  cargando: boolean;
  // Only the first screenful of the rows (the rest of the list is still being worked out).
  parcial?: boolean;
  // The column the rows are sorted by, and a header press.
  orden?: Orden | null;
  alOrdenar?: (c: Columna) => void;
  // Several rows picked at once (absent: no checkbox column). `alElegir` hears the row's index
  // and whether Shift was held; `alElegirTodos` the header's box.
  seleccion?: ReadonlySet<string> | null;
  alElegir?: (indice: number, conShift: boolean) => void;
  alElegirTodos?: () => void;
}

const SIN_SELECCION: ReadonlySet<string> = new Set();

export function Rejilla({ equipos, cuentasEnUso, ctx, zona, nuevos, alAccion, cargando, parcial = false, orden = null, alOrdenar, seleccion = null, alElegir, alElegirTodos }: PropsDeRejilla) {
  const conSeleccion = seleccion !== null;
  const elegidos = seleccion ?? SIN_SELECCION;
  const cuerpo = useRef<HTMLDivElement>(null);
  const [vista, setVista] = useState({ arriba: 0, alto: 720 });
  const [foco, setFoco] = useState(0);
  const enfocar = useRef(false);

  // The body's height comes from a ResizeObserver, which reports after the browser's own layout:
  // reading it here would force a layout of the whole page inside the first paint's commit.
  const ponerVista = useCallback((arriba: number, alto: number) => setVista((v) => (v.arriba === arriba && v.alto === alto ? v : { arriba, alto })), []);
  useEffect(() => {
    const el = cuerpo.current;
    if (!el || typeof ResizeObserver === 'undefined') return;
    // The header keeps the body's scrollbar width free on its right, so its columns are the rows'.
    const ro = new ResizeObserver(() => {
      el.parentElement?.style.setProperty('--barra-de-la-rejilla', `${Math.max(0, el.offsetWidth - el.clientWidth)}px`);
      ponerVista(el.scrollTop, el.clientHeight || 720);
    });
    ro.observe(el);
    return () => ro.disconnect();
  }, [ponerVista]);

  const n = equipos.length;
  const indiceFoco = Math.min(foco, Math.max(0, n - 1));
  const deMas = parcial ? 0 : DE_MAS;
  const desde = Math.max(0, Math.floor(vista.arriba / ALTO_FILA) - deMas);
  const hasta = Math.min(n, Math.ceil((vista.arriba + vista.alto) / ALTO_FILA) + deMas);

  useEffect(() => {
    if (!enfocar.current) return;
    enfocar.current = false;
    cuerpo.current?.querySelector<HTMLElement>(`[data-fila="${indiceFoco}"]`)?.focus();
  });

  const mover = useCallback(
    (i: number) => {
      const j = Math.max(0, Math.min(n - 1, i));
      const el = cuerpo.current;
      if (el) {
        const top = j * ALTO_FILA;
        if (top < el.scrollTop) el.scrollTop = top;
        else if (top + ALTO_FILA > el.scrollTop + el.clientHeight) el.scrollTop = top + ALTO_FILA - el.clientHeight;
        ponerVista(el.scrollTop, el.clientHeight || 720);
      }
      enfocar.current = true;
      setFoco(j);
    },
    [n, ponerVista],
  );

  const alTeclado = (e: KeyboardEvent) => {
    const fila = (e.target as HTMLElement).closest<HTMLElement>('[data-fila]');
    if (!fila || e.target !== fila) return;
    const i = Number(fila.dataset.fila);
    const paso = Math.max(1, Math.floor((cuerpo.current?.clientHeight ?? 560) / ALTO_FILA) - 1);
    const destinos: Record<string, number> = { ArrowDown: i + 1, ArrowUp: i - 1, Home: 0, End: n - 1, PageDown: i + paso, PageUp: i - paso };
    if (e.key in destinos) {
      e.preventDefault();
      mover(destinos[e.key]!);
    } else if (e.key === 'Enter') {
      e.preventDefault();
      alAccion('abrir', equipos[i]!);
    } else if (e.key === ' ' && conSeleccion && alElegir) {
      e.preventDefault();
      alElegir(i, e.shiftKey);
    }
  };

  const filas = [];
  if (cargando) {
    for (let i = 0; i < 8; i++)
      filas.push(
        <div key={i} class="fila fila--marcador" role="row" aria-rowindex={i + 2} style={{ transform: `translateY(${i * ALTO_FILA}px)` }}>
          <div role="gridcell" class="celda celda--equipo">
            <span class="marcador marcador--ancho" />
          </div>
          <div role="gridcell" class="celda">
            <span class="marcador" />
          </div>
          <div role="gridcell" class="celda">
            <span class="marcador marcador--chico" />
          </div>
          <div role="gridcell" class="celda" />
          <div role="gridcell" class="celda" />
          <div role="gridcell" class="celda" />
        </div>,
      );
    const e = MUESTRA();
    filas.push(<Fila key="muestra" muestra equipo={e} nota={notaGuardada(e, false)} indice={0} enfocable={false} nuevo={false} ctx={ctx} zona={zona} alAccion={nada} alEnfocar={nada} conSeleccion={conSeleccion} />);
  } else {
    for (let i = desde; i < hasta; i++) {
      const e = equipos[i]!;
      filas.push(
        <Fila
          key={e.id}
          equipo={e}
          nota={notaGuardada(e, cuentasEnUso)}
          indice={i}
          enfocable={i === indiceFoco}
          nuevo={nuevos.has(e.id)}
          ctx={ctx}
          zona={zona}
          alAccion={alAccion}
          alEnfocar={setFoco}
          conSeleccion={conSeleccion}
          elegido={elegidos.has(e.id)}
          alElegir={alElegir}
        />,
      );
    }
  }

  // A sortable column's header: a button, and the sense it is sorted in for assistive technology.
  // The first one also holds the box that picks every row in view (the header is named by its
  // column all the same).
  const cabecera = (c: Columna, texto: string, clase: string, antes?: ComponentChildren) => (
    <div role="columnheader" class={`celda ${clase}`} aria-sort={alOrdenar ? ariaSort(orden, c) : undefined} aria-label={antes ? texto : undefined}>
      {antes}
      {alOrdenar ? (
        <button type="button" class="rejilla__ordenar" title={T.tabla.ordenar(texto)} onClick={() => alOrdenar(c)}>
          {texto}
          {/* The arrow comes from the style sheet, by the header's aria-sort: no text to redraw. */}
          <span class="rejilla__sentido" aria-hidden="true" />
        </button>
      ) : (
        texto
      )}
    </div>
  );
  // Only the rows in view count: one picked and then left out by a filter is not acted on.
  const todosElegidos = conSeleccion && n > 0 && !cargando && elegidos.size > 0 && equipos.every((e) => elegidos.has(e.id));
  const algunoElegido = conSeleccion && elegidos.size > 0 && !todosElegidos && equipos.some((e) => elegidos.has(e.id));
  return (
    <div
      class={`rejilla${conSeleccion ? ' rejilla--con-eleccion' : ''}`}
      role="grid"
      aria-label={T.columnas.etiqueta}
      aria-multiselectable={conSeleccion || undefined}
      aria-rowcount={parcial ? -1 : (cargando ? 8 : n) + 1}
      aria-busy={cargando || parcial || undefined}
    >
      <div class="fila fila--cabecera" role="row" aria-rowindex={1}>
        {cabecera(
          'nombre',
          T.columnas.equipo,
          'celda--equipo',
          conSeleccion && (
            <input
              type="checkbox"
              class="rejilla__casilla"
              aria-label={T.tabla.elegirTodos}
              title={T.tabla.elegirTodos}
              checked={todosElegidos}
              indeterminate={algunoElegido}
              disabled={cargando || parcial || n === 0}
              onClick={() => alElegirTodos?.()}
            />
          ),
        )}
        {cabecera('persona', T.columnas.persona, 'celda--persona')}
        {cabecera('estado', T.columnas.estado, 'celda--estado')}
        {cabecera('bateria', T.columnas.bateria, 'celda--bateria')}
        {cabecera('senal', T.columnas.senal, 'celda--senal')}
        <div role="columnheader" class="celda celda--acciones">
          <span class="solo-lectores">{T.columnas.acciones}</span>
        </div>
      </div>
      <div ref={cuerpo} class="rejilla__cuerpo" onScroll={(e) => ponerVista(e.currentTarget.scrollTop, e.currentTarget.clientHeight || 720)} onKeyDown={alTeclado}>
        <div class="rejilla__lienzo" role="rowgroup" style={{ height: `${(cargando ? 8 : n) * ALTO_FILA}px` }}>
          {filas}
        </div>
      </div>
    </div>
  );
}

// A row of a made-up device, drawn unseen beside the placeholder rows: the code, the fonts (weights,
// sizes, the fallback for the symbols) and the date formats the rows need are all ready while the
// list is on its way, not worked out in the frame that first draws it.
let muestra: Equipo | null = null;
const MUESTRA = () =>
  (muestra ??= equipoDesde({
    id: 'muestra-de-fila',
    etiqueta: 'Aa',
    serial: 'R0',
    imei: '0',
    manufacturer: 'Aa',
    model: 'Aa',
    lastSeenAt: new Date().toISOString(),
    createdAt: new Date().toISOString(),
    batteryPct: 50,
    exentoDeAhorro: false,
    empleado: { id: 'muestra', nombre: 'Aa' },
    grupo: { id: 'muestra', nombre: 'Aa' },
  })!);
const nada = () => {};

// A note's tooltip says the note itself too: a narrow column cuts it.
const conTexto = (n: Nota) => (!n.ayuda ? n.texto : n.ayuda.includes(n.texto) ? n.ayuda : `${n.texto}. ${n.ayuda}`);

interface PropsDeFila {
  equipo: Equipo;
  nota: Nota | null;
  indice: number;
  enfocable: boolean;
  nuevo: boolean;
  ctx: Contexto;
  zona: string | undefined;
  alAccion: (accion: AccionDeFila, e: Equipo) => void;
  alEnfocar: (i: number) => void;
  // The unseen row of a made-up device (see MUESTRA): out of the grid's rows, hidden and inert.
  muestra?: boolean;
  conSeleccion?: boolean;
  elegido?: boolean;
  alElegir?: (indice: number, conShift: boolean) => void;
}

const Fila = memo(function Fila({ equipo: e, nota, indice, enfocable, nuevo, ctx, zona, alAccion, alEnfocar, muestra = false, conSeleccion = false, elegido = false, alElegir }: PropsDeFila) {
  const b = botonesDe(e, ctx);
  const menu = menuDe(e, ctx);
  const puedeRenombrar = ctx.permisos.has('equipos.renombrar');
  const f = T.fila;
  // Only the row in focus lets Tab into its buttons.
  const tab = enfocable ? 0 : -1;
  const detalles = [
    f.modelo(sinMarcaRepetida(e.modelo, e.fabricante)),
    e.liberado && e.liberadoEl ? f.baja(fechaCorta(e.liberadoEl, zona)) : e.fechaAlta ? f.alta(fechaCorta(e.fechaAlta, zona)) : null,
    f.serie(e.serial ?? f.sinReportar),
    f.imei(e.imei ?? f.sinReportar),
  ].filter(Boolean);
  const aviso = e.liberado ? (e.borradoNoCumplido ? f.resetFallo : null) : e.liberacionFallo ? f.borradoFallo : null;
  return (
    <div
      class={`fila${nuevo ? ' fila--nueva' : ''}${e.liberado ? ' fila--baja' : ''}${elegido ? ' fila--elegida' : ''}${muestra ? ' fila--marcador fila--muestra' : ''}`}
      {...(muestra
        ? { 'aria-hidden': 'true', inert: true }
        : { role: 'row', 'aria-rowindex': indice + 2, 'data-fila': indice, 'data-equipo': e.id, 'aria-selected': conSeleccion ? elegido : undefined })}
      tabIndex={enfocable ? 0 : -1}
      style={{ transform: `translateY(${indice * ALTO_FILA}px)` }}
      onFocus={(ev) => ev.target === ev.currentTarget && alEnfocar(indice)}
    >
      <div role="gridcell" class="celda celda--equipo">
        {conSeleccion && (
          <input
            type="checkbox"
            class="rejilla__casilla"
            tabIndex={tab}
            aria-label={T.tabla.elegir(e.nombre)}
            checked={elegido}
            onClick={(ev) => alElegir?.(indice, ev.shiftKey)}
          />
        )}
        <Avatar nombre={e.nombre} />
        <div class="celda-equipo__textos">
          <div class="celda-equipo__nombre">
            <button type="button" class="enlace enlace--fuerte" tabIndex={tab} onClick={() => alAccion('abrir', e)}>
              {e.nombre}
            </button>
            {puedeRenombrar && (
              <button
                type="button"
                class="boton-lapiz"
                tabIndex={tab}
                aria-label={f.renombrar}
                title={ctx.conServidor ? f.renombrar : f.renombrarSinServidor}
                disabled={!ctx.conServidor}
                onClick={() => alAccion('nombre', e)}
              >
                <span aria-hidden="true">✎</span>
              </button>
            )}
          </div>
          <div class="celda-equipo__detalle" title={detalles.join(' · ')}>
            {detalles.join(' · ')}
          </div>
          {(aviso || nota) && (
            <div class={`celda-equipo__nota nota--${aviso ? 'aviso' : nota!.tono}`} title={aviso ?? conTexto(nota!)}>
              {aviso ?? nota!.texto}
            </div>
          )}
        </div>
      </div>
      <div role="gridcell" class="celda celda--persona">
        <div title={e.empleado?.nombre}>{e.empleado ? e.empleado.nombre : f.sinAsignar}</div>
        {e.grupo && (
          <div class="secundario" title={e.grupo.nombre}>
            {e.grupo.nombre}
          </div>
        )}
      </div>
      <div role="gridcell" class="celda celda--estado">
        <ChipDeEstado equipo={e} />
        <ChipsExtra equipo={e} ahora={ctx.ahora} />
      </div>
      <div role="gridcell" class={`celda celda--bateria${e.bateria !== null && e.bateria < 15 ? ' bateria--baja' : ''}`}>
        {e.bateria === null ? <span class="secundario">{f.sinDato}</span> : f.bateria(Math.round(e.bateria))}
        {e.bateria !== null && e.bateria < 15 && <span class="solo-lectores"> {f.bateriaBaja}</span>}
      </div>
      <div role="gridcell" class="celda celda--senal" title={e.ultimaSenal ? fechaYHora(e.ultimaSenal, zona) : f.nuncaReporto}>
        {tiempoRelativo(e.ultimaSenal, ctx.ahora)}
      </div>
      <div role="gridcell" class="celda celda--acciones">
        {b.leyenda ? (
          <span class="secundario">{b.leyenda}</span>
        ) : (
          <>
            {b.localizar.visible && (
              <button type="button" class="boton boton--secundario boton--chico" tabIndex={tab} disabled={!b.localizar.habilitado} title={b.localizar.ayuda ?? undefined} onClick={() => alAccion('localizar', e)}>
                {f.localizar}
              </button>
            )}
            {b.bloqueo.visible && (
              <button
                type="button"
                class={`boton boton--chico ${b.bloqueo.bloquear ? 'boton--secundario' : 'boton--primario'}`}
                tabIndex={tab}
                disabled={!b.bloqueo.habilitado}
                onClick={() => alAccion('bloqueo', e)}
              >
                {b.bloqueo.bloquear ? f.bloquear : f.desbloquear}
              </button>
            )}
          </>
        )}
        <Menu tabIndex={tab} etiqueta={f.mas(e.nombre)} disabled={!ctx.conServidor} entradas={menu.map((m) => ({ clave: m.accion, texto: m.texto, alElegir: () => alAccion(m.accion, e) }))} />
      </div>
    </div>
  );
});
