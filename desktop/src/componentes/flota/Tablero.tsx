// Screen `tablero`: the business's managed phones, from the program's refresh loop, with the
// filters, the search, the per-row notes and the command dialogs.
import { useCallback, useEffect, useMemo, useRef, useState } from 'preact/hooks';

import { apiGet } from '../../cliente/api';
import { guardarEnDescargas } from '../../cliente/descargas';
import { usarAccion, usarCarga } from '../../concurrencia';
import { hoyDelNegocio } from '../../formato/fechas';
import { PERMISOS } from '../../sesion/tipos';
import { Banda, Boton, Dialogo, Seleccion } from '../comun';
import { usarPrograma } from '../marco/contexto';
import type { PropsDePantalla } from '../marco/tipos';
import { leerGrupos } from '../../modelo/personas';
import { SelectorDeGrupo } from '../piezas/SelectorDeGrupo';
import { DialogoDeFlota, type DialogoAbierto, type Hecho, type TipoDeDialogo } from './dialogos';
import { DialogoEnGrupo } from './dialogos/EnGrupo';
import { ganchos } from '../marco/ganchos';
import { type Contexto, type Filtro, type Promesa, type Seleccion as SeleccionDeLista, aplicarPromesas, bandaDeAgente, filtrosSinCuentas, lineaDeCabecera, notaSegunCuentas, primerasFilas, vacioDe, vistaDe } from './lista';
import { type Equipo, LectorDeEquipos, type LecturaDeEquipos, type Referencia, algunoProtegido, buscableDe, conCambios } from '../../modelo/equipo';
import { type AccionDeFila, Rejilla, filasDelPrimerCuadro } from './Rejilla';
import { type Columna, type Orden, type OrdenEnGrupo, type Salida, COLUMNAS, alternar, csvDeEquipos, cuentaEnVista, nombreDelCsv, ordenHabilitada, ordenar, repartoDe, seleccionEnVista, siguienteOrden, todosONinguno } from './tabla';
import { D, T } from './textos';
import { InvitacionADescargar } from './invitacion';
import { Vacio } from './Vacios';
import './flota.css';

// After an order that changes a device, the list is asked again this much later.
export const RECARGA_TRAS_ORDEN_MS = 2500;
const RELOJ_MS = 30_000;

// The refresh loop's replies as device lists: each reply is numbered, rows of unchanged devices
// keep their objects, and the ids that were not in the previous reply are noted (animated in).
// The screen's first list is drawn first only as far as its first screenful (`parcial`, with
// what those rows' notes need of the whole business), and read whole just after that frame is
// painted; the rows keep their objects across both. A big business's first reply may come ahead
// as its first elements alone (`adelanto`, while the rest is parsed): only a first screenful is
// drawn from them, and only when none of its notes needs the whole business.
interface Refresco {
  crudo: unknown;
  equipos: Equipo[];
  seq: number;
  nuevos: Set<string>;
  parcial?: { filas: Equipo[]; cuentasEnUso: boolean };
  lectura?: LecturaDeEquipos;
}
function usarEquiposDelRefresco(completo: unknown, adelanto: readonly unknown[] | null | undefined, sel: SeleccionDeLista, sinPromesas: boolean): Refresco {
  const previo = useRef<Refresco>({ crudo: undefined, equipos: [], seq: 0, nuevos: new Set() });
  const lector = useRef(new LectorDeEquipos());
  const esAdelanto = completo === undefined && !!adelanto && previo.current.seq === 0;
  const crudo = esAdelanto ? adelanto : completo;
  const lectura = useMemo(() => (crudo === undefined || crudo === previo.current.crudo ? null : lector.current.empezar(crudo)), [crudo]);
  const [entera, setEntera] = useState<LecturaDeEquipos | null>(null);
  const primeras = useMemo(() => {
    if (!lectura || lectura === entera || previo.current.seq !== 0 || !sinPromesas) return null;
    const filas = primerasFilas(lectura, sel, filasDelPrimerCuadro());
    return esAdelanto && filas?.some(notaSegunCuentas) ? null : filas;
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [lectura, entera, sel]);
  useEffect(() => {
    if (!primeras || !lectura || esAdelanto) return;
    // A task after the painted frame (effects run just after it; this goes behind what it queued).
    const t = setTimeout(() => setEntera(lectura), 0);
    return () => clearTimeout(t);
  }, [primeras, lectura]);
  return useMemo(() => {
    const p = previo.current;
    if (!lectura || lectura === p.lectura) return p;
    // Never taken for the list: a first screenful of it, or nothing yet.
    if (esAdelanto) return primeras ? { ...p, parcial: { filas: primeras, cuentasEnUso: false } } : p;
    // The whole reply is asked whether rescue accounts are in use only when a drawn row's note
    // depends on it.
    if (primeras) return { ...p, parcial: { filas: primeras, cuentasEnUso: primeras.some(notaSegunCuentas) && algunoProtegido(crudo) } };
    const equipos = lectura.todos();
    const antes = new Set(p.equipos.map((e) => e.id));
    const nuevos = p.seq === 0 ? new Set<string>() : new Set(equipos.filter((e) => !antes.has(e.id)).map((e) => e.id));
    previo.current = { crudo, equipos, seq: p.seq + 1, nuevos, lectura };
    return previo.current;
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [lectura, primeras]);
}

// The devices' search texts are worked out while the page is idle after a list arrives, so the
// first keystroke does not build them for the whole business (each is kept per device object).
function usarBusquedaPreparada(equipos: readonly Equipo[]) {
  useEffect(() => {
    if (typeof requestIdleCallback === 'undefined' || equipos.length === 0) return;
    let i = 0;
    let pedido = 0;
    const paso = (d: IdleDeadline) => {
      while (i < equipos.length && d.timeRemaining() > 1) buscableDe(equipos[i++]!);
      if (i < equipos.length) pedido = requestIdleCallback(paso);
    };
    pedido = requestIdleCallback(paso);
    return () => cancelIdleCallback(pedido);
  }, [equipos]);
}

export function Tablero({ destino }: PropsDePantalla) {
  const prog = usarPrograma();
  const { sesion } = prog;
  const zona = sesion?.negocio.zonaHoraria;
  const conServidor = prog.conexion === 'conectado';
  const [ahora, setAhora] = useState(() => Date.now());
  useEffect(() => {
    const t = setInterval(() => setAhora(Date.now()), RELOJ_MS);
    return () => clearInterval(t);
  }, []);

  // The operator's choice, kept in the screen's state so "volver" brings it back.
  const [sel, setSel] = useState<SeleccionDeLista>(() => ({
    grupoId: typeof destino.grupoId === 'string' ? destino.grupoId : null,
    empleadoId: typeof destino.empleadoId === 'string' ? destino.empleadoId : null,
    filtro: (typeof destino.filtro === 'string' ? destino.filtro : 'todos') as Filtro,
    busqueda: typeof destino.busqueda === 'string' ? destino.busqueda : '',
  }));
  const cambiar = (c: Partial<SeleccionDeLista>) => setSel((s) => ({ ...s, ...c }));
  // The column the rows are sorted by: kept across the refreshes, and by "volver".
  const [orden, setOrden] = useState<Orden | null>(() => ordenDesde(destino.orden));

  const [promesas, setPromesas] = useState<Map<string, Promesa>>(() => new Map());
  const [nombres, setNombres] = useState<Map<string, { desde: number; etiqueta: string | null }>>(() => new Map());
  // A first screenful drawn ahead of the rest is the list's own first rows: not with a sort.
  const refresco = usarEquiposDelRefresco(prog.equipos, prog.equiposAdelanto, sel, promesas.size === 0 && nombres.size === 0 && orden === null);
  const parcial = refresco.parcial;
  usarBusquedaPreparada(refresco.equipos);
  const relojes = useRef<ReturnType<typeof setTimeout>[]>([]);
  useEffect(() => () => relojes.current.forEach(clearTimeout), []);

  const equipos = useMemo(() => {
    let lista = aplicarPromesas(refresco.equipos, promesas, refresco.seq).equipos;
    if (nombres.size) {
      lista = lista.map((e) => {
        const n = nombres.get(e.id);
        if (!n || refresco.seq >= n.desde) return e;
        const propio = n.etiqueta;
        return conCambios(e, { nombre: propio ?? e.serial ?? e.id.slice(-6), nombrePropio: propio !== null });
      });
    }
    return lista;
  }, [refresco, promesas, nombres]);

  // Promises a reply already overtook are dropped.
  useEffect(() => {
    const vencidas = <T extends { desde: number }>(m: Map<string, T>) => [...m.values()].some((x) => refresco.seq >= x.desde);
    const quitar = <T extends { desde: number }>(m: Map<string, T>) => new Map([...m].filter(([, x]) => refresco.seq < x.desde));
    if (vencidas(promesas)) setPromesas(quitar);
    if (vencidas(nombres)) setNombres(quitar);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [refresco.seq]);

  // Asks the list again now; what was promised holds until that reply is in.
  const recargar = useCallback(() => {
    const desde = refresco.seq + 1;
    setPromesas((m) => new Map([...m].map(([id, p]) => [id, p.desde === Infinity ? { ...p, desde } : p])));
    setNombres((m) => new Map([...m].map(([id, n]) => [id, n.desde === Infinity ? { ...n, desde } : n])));
    prog.refrescar();
  }, [refresco.seq, prog.refrescar]);
  const recargarLuego = useCallback(() => {
    relojes.current.push(setTimeout(() => recargarRef.current(), RECARGA_TRAS_ORDEN_MS));
  }, []);
  const recargarRef = useRef(recargar);
  recargarRef.current = recargar;

  const alHecho = useCallback(
    (h: Hecho) => {
      if (h.tipo === 'bloqueo') {
        setPromesas((m) => new Map(m).set(h.equipoId, { desde: Infinity, estadoDeseado: h.estadoDeseado }));
        recargarLuego();
      } else if (h.tipo === 'nombre') {
        setNombres((m) => new Map(m).set(h.equipoId, { desde: Infinity, etiqueta: h.etiqueta }));
        setTimeout(() => recargarRef.current(), 0);
      } else if (h.tipo === 'orden') {
        recargarLuego();
      } else {
        setTimeout(() => recargarRef.current(), 0);
      }
    },
    [recargarLuego],
  );

  const permisos = useMemo(() => new Set<string>(PERMISOS.filter((p) => prog.puede(p))), [sesion]);
  const ctx: Contexto = useMemo(() => ({ permisos, conServidor, puedeBloquear: sesion ? sesion.negocio.puedeBloquear : true, ahora }), [permisos, conServidor, sesion, ahora]);

  const vista = useMemo(() => vistaDe(equipos, sel), [equipos, sel]);
  const filtro = vista.filtro;
  const visibles = useMemo(() => ordenar(vista.visibles, orden), [vista.visibles, orden]) as Equipo[];
  const cargando = prog.equipos === undefined && prog.conexion === 'comprobando';
  const carga = { cargando, conServidor: prog.conexion !== 'reintentando' || prog.equipos !== undefined };
  // Until the whole list is worked out, the header and the tabs stay as while loading.
  const cabecera = lineaDeCabecera(equipos, vista, { grupoId: sel.grupoId, empleadoId: vista.empleadoId }, parcial ? { ...carga, cargando: true } : carga);
  const pestanas = cargando ? filtrosSinCuentas(filtro) : parcial ? filtrosSinCuentas(sel.filtro) : vista.filtros;
  const vacio = cargando || parcial ? null : vacioDe(equipos, vista, { ...sel, filtro }, { ...carga, cargoAlgunaVez: prog.equipos !== undefined });
  const banda = useMemo(() => bandaDeAgente(equipos), [equipos]);

  // The business's groups for whole-business users (scoped users see their own in the selector).
  const empresaEntera = !!sesion && sesion.alcance.tipo === 'empresa';
  const grupos = usarCarga(async () => leerGrupos(await apiGet('/api/grupos')), [], { activa: empresaEntera });

  const [dialogo, setDialogo] = useState<DialogoAbierto | null>(null);
  const abrirDialogo = (tipo: TipoDeDialogo, equipo: Equipo) => setDialogo({ tipo, equipo });

  const volverAca = () => ({ ...destino, ...sel, orden, en: 'tablero' as const });
  const alAccion = useCallback(
    (accion: AccionDeFila, e: Equipo) => {
      switch (accion) {
        case 'abrir':
        case 'ver':
          prog.ir({ en: 'equipo', equipoId: e.id, equipo: e, volverA: volverAca() });
          return;
        case 'localizar':
          prog.ir({ en: 'ubicacion', equipo: e.id, equipoId: e.id, volverA: volverAca() });
          return;
        case 'consentimientos':
          if (e.empleado) prog.ir({ en: 'empleado', empleadoId: e.empleado.id, volverA: volverAca() });
          return;
        case 'desvincular':
          abrirDialogo('baja', e);
          return;
        default:
          abrirDialogo(accion, e);
      }
    },
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [prog.ir, destino, sel, orden],
  );

  // Several rows at once: only for whom a single row's orders are allowed.
  const puedeElegir = permisos.has('equipos.ordenes');
  const [elegidos, setElegidos] = useState<ReadonlySet<string>>(() => new Set());
  const ancla = useRef<string | null>(null);
  const visiblesRef = useRef(visibles);
  visiblesRef.current = visibles;
  const alElegir = useCallback((indice: number, conShift: boolean) => {
    const v = visiblesRef.current;
    const a = ancla.current === null ? -1 : v.findIndex((e) => e.id === ancla.current);
    setElegidos((s) => alternar(s, v, indice, a < 0 ? null : a, conShift));
    ancla.current = v[indice]?.id ?? null;
  }, []);
  const alElegirTodos = useCallback(() => setElegidos((s) => todosONinguno(s, visiblesRef.current)), []);
  const enVista = useMemo(() => seleccionEnVista(elegidos, visibles), [elegidos, visibles]);
  const [enGrupo, setEnGrupo] = useState<{ orden: OrdenEnGrupo; equipos: Equipo[] } | null>(null);
  const alTerminarEnGrupo = useCallback(
    (orden: OrdenEnGrupo, salidas: Salida[]) => {
      if (orden !== 'aviso') {
        const estadoDeseado = orden === 'bloquear' ? 'restringido' : 'activo';
        setPromesas((m) => {
          const n = new Map(m);
          for (const s of salidas) if (s.ok) n.set(s.equipo.id, { desde: Infinity, estadoDeseado });
          return n;
        });
      }
      recargarLuego();
    },
    [recargarLuego],
  );

  const ordenarPor = useCallback((c: Columna) => setOrden((o) => siguienteOrden(o, c)), []);

  // The rows in view, in their order, as a spreadsheet.
  const exportar = usarAccion(() => guardarEnDescargas(nombreDelCsv(hoyDelNegocio(sesion?.negocio ?? null)), csvDeEquipos(visibles, zona), '/api/devices', 'text/csv;charset=utf-8'));
  const [exportado, setExportado] = useState<string | null>(null);
  const alExportar = async () => {
    setExportado(null);
    const r = await exportar.ejecutar();
    if (r.ok) setExportado(r.valor ? T.tabla.quedoEn(r.valor) : T.tabla.revisaDescargas);
  };

  // "/" focuses the search unless a dialog or a menu is open or the focus is in a text field.
  const busqueda = useRef<HTMLInputElement>(null);
  useEffect(() => {
    const tecla = (ev: KeyboardEvent) => {
      if (ev.key !== '/' || ev.ctrlKey || ev.metaKey || ev.altKey) return;
      if (document.querySelector('.velo, [data-menu-abierto], [role="menu"]')) return;
      const a = document.activeElement as HTMLElement | null;
      if (a && (a.isContentEditable || /^(INPUT|TEXTAREA|SELECT)$/.test(a.tagName))) return;
      ev.preventDefault();
      busqueda.current?.focus();
    };
    document.addEventListener('keydown', tecla);
    return () => document.removeEventListener('keydown', tecla);
  }, []);

  // In the program it starts an enrollment; in a browser there is no cable, so it invites to
  // download the program.
  const [invitacion, setInvitacion] = useState(false);
  const agregar = () => {
    if (!prog.enPrograma) setInvitacion(true);
    else if (ganchos.agregarEquipo) ganchos.agregarEquipo(prog.ir, volverAca());
    else prog.ir({ en: 'asistente', volverA: volverAca() });
  };

  const SobreElTablero = ganchos.sobreElTablero;
  return (
    <div class="tablero">
      <header class="tablero__cabecera">
        <div class="tablero__titulos">
          <h1 class="tablero__titulo">{T.titulo}</h1>
          <div class="tablero__resumen" role="status">
            {cabecera}
          </div>
        </div>
        <div class="tablero__controles">
          <SelectorDeGrupo grupos={grupos.datos ?? []} valor={sel.grupoId ?? ''} alCambiar={(g) => cambiar({ grupoId: g || null })} />
          {(vista.variasPersonas || vista.empleadoId) && <SelectorDePersona personas={vista.personas} valor={vista.empleadoId} alCambiar={(p) => cambiar({ empleadoId: p })} />}
          <div class="campo tablero__busqueda">
            <label class="solo-lectores" for="flota-busqueda">
              {T.busqueda.etiqueta}
            </label>
            <input
              ref={busqueda}
              id="flota-busqueda"
              class="entrada"
              type="search"
              value={sel.busqueda}
              placeholder={T.busqueda.marcador}
              aria-keyshortcuts="/"
              autoComplete="off"
              onInput={(ev) => cambiar({ busqueda: ev.currentTarget.value })}
            />
          </div>
          {prog.puede('equipos.alta') && (
            <Boton clase="primario" onClick={agregar}>
              {T.agregar}
            </Boton>
          )}
        </div>
      </header>

      {banda && (
        <Banda
          nombre="agente-frenado"
          tono="atencion"
          titulo={banda.titulo}
          texto={banda.texto}
          acciones={<Boton onClick={() => cambiar({ filtro: 'agente-frenado' })}>{banda.boton}</Boton>}
        />
      )}

      <Pestanas filtros={pestanas} activo={parcial ? sel.filtro : filtro} alElegir={(f) => cambiar({ filtro: f })} />

      {!cargando && !parcial && !vacio && (
        <div class="tablero__barra">
          {cuentaEnVista(visibles.length, vista.total) && (
            <span class="tablero__cuenta" title={T.tabla.cuentaAyuda}>
              {cuentaEnVista(visibles.length, vista.total)}
            </span>
          )}
          {puedeElegir && enVista.length > 0 && (
            <div class="tablero__eleccion" role="group" aria-label={T.tabla.elegidos(enVista.length)}>
              <strong>{T.tabla.elegidos(enVista.length)}</strong>
              {(['bloquear', 'desbloquear', 'aviso'] as const).map((o) => {
                const r = repartoDe(o, enVista, ctx);
                return r ? (
                  <Boton key={o} extraClase="boton--chico" disabled={!ordenHabilitada(o, ctx) || r.van.length === 0} onClick={() => setEnGrupo({ orden: o, equipos: enVista })}>
                    {T.tabla[o]}
                  </Boton>
                ) : null;
              })}
              <Boton extraClase="boton--chico" onClick={() => setElegidos(new Set())}>
                {T.tabla.quitarSeleccion}
              </Boton>
            </div>
          )}
          <div class="tablero__barra-fin">
            {(exportado || exportar.error) && (
              <span class="tablero__aviso-exportar" role="status">
                {exportado ?? `${T.tabla.falloExportar} ${exportar.error!.mensaje}`}
              </span>
            )}
            <Boton extraClase="boton--chico" title={T.tabla.exportarAyuda} onClick={alExportar} ocupado={exportar.ocupado} textoOcupado={T.tabla.exportando} disabled={visibles.length === 0}>
              {T.tabla.exportar}
            </Boton>
          </div>
        </div>
      )}

      <div class="tablero__lista" role="tabpanel" id="flota-panel" aria-labelledby={`flota-filtro-${parcial ? sel.filtro : filtro}`}>
        {vacio ? (
          <Vacio
            vacio={vacio}
            conCable={prog.enPrograma}
            sinPuerto={!!prog.diagnosticoDeCable}
            borrarBusqueda={() => cambiar({ busqueda: '' })}
            verDeBaja={() => cambiar({ filtro: 'liberados' })}
            verTodos={() => cambiar({ filtro: 'todos' })}
            verTodosLosGrupos={() => cambiar({ grupoId: null, empleadoId: null })}
          />
        ) : parcial ? (
          <Rejilla
            equipos={parcial.filas}
            cuentasEnUso={parcial.cuentasEnUso}
            ctx={ctx}
            zona={zona}
            nuevos={refresco.nuevos}
            alAccion={alAccion}
            cargando={false}
            parcial
            alOrdenar={ordenarPor}
            seleccion={puedeElegir ? elegidos : null}
            alElegir={alElegir}
            alElegirTodos={alElegirTodos}
          />
        ) : (
          <Rejilla
            equipos={visibles}
            cuentasEnUso={vista.cuentasEnUso}
            ctx={ctx}
            zona={zona}
            nuevos={refresco.nuevos}
            alAccion={alAccion}
            cargando={cargando}
            orden={orden}
            alOrdenar={ordenarPor}
            seleccion={puedeElegir ? elegidos : null}
            alElegir={alElegir}
            alElegirTodos={alElegirTodos}
          />
        )}
      </div>

      <DialogoDeFlota abierto={dialogo} cerrar={() => setDialogo(null)} alHecho={alHecho} />
      {enGrupo && <DialogoEnGrupo orden={enGrupo.orden} equipos={enGrupo.equipos} ctx={ctx} cerrar={() => setEnGrupo(null)} alTerminar={(s) => alTerminarEnGrupo(enGrupo.orden, s)} />}
      {SobreElTablero && <SobreElTablero destino={destino} />}
      {invitacion && (
        <Dialogo titulo={T.agregar} alCerrar={() => setInvitacion(false)} cancelar={D.cerrar}>
          <InvitacionADescargar />
        </Dialogo>
      )}
    </div>
  );
}

// A sort brought back by "volver" (or none).
function ordenDesde(v: unknown): Orden | null {
  if (!v || typeof v !== 'object') return null;
  const o = v as Partial<Orden>;
  return COLUMNAS.includes(o.columna as Columna) && (o.sentido === 'asc' || o.sentido === 'desc') ? { columna: o.columna!, sentido: o.sentido } : null;
}

// The "Persona" select. A big business has thousands of people: their options are put in only
// when the operator goes to the select, so the list's first paint does not lay them all out.
function SelectorDePersona({ personas, valor, alCambiar }: { personas: () => Referencia[]; valor: string | null; alCambiar: (id: string | null) => void }) {
  const [completa, setCompleta] = useState(false);
  const elegida = valor && !completa ? personas().find((p) => p.id === valor) : undefined;
  const visibles = completa ? personas() : elegida ? [elegida] : [];
  const llenar = () => setCompleta(true);
  return (
    <Seleccion
      etiqueta={T.persona.etiqueta}
      title={T.persona.ayuda}
      valor={valor ?? ''}
      alCambiar={(p) => alCambiar(p || null)}
      onFocus={llenar}
      onMouseDown={llenar}
      opciones={[{ valor: '', texto: T.persona.todas }, ...visibles.map((p) => ({ valor: p.id, texto: p.nombre }))]}
    />
  );
}

function Pestanas({ filtros, activo, alElegir }: { filtros: { filtro: Filtro; cuenta: number | null }[]; activo: Filtro; alElegir: (f: Filtro) => void }) {
  const lista = useRef<HTMLDivElement>(null);
  const teclas = (e: KeyboardEvent) => {
    const i = filtros.findIndex((f) => f.filtro === activo);
    const j = e.key === 'ArrowRight' ? i + 1 : e.key === 'ArrowLeft' ? i - 1 : e.key === 'Home' ? 0 : e.key === 'End' ? filtros.length - 1 : null;
    if (j === null) return;
    e.preventDefault();
    const f = filtros[(j + filtros.length) % filtros.length]!;
    alElegir(f.filtro);
    requestAnimationFrame(() => lista.current?.querySelector<HTMLElement>(`#flota-filtro-${f.filtro}`)?.focus());
  };
  return (
    <div ref={lista} class="pestanas" role="tablist" aria-label={T.filtros.etiqueta} onKeyDown={teclas}>
      {filtros.map(({ filtro, cuenta }) => (
        <button
          key={filtro}
          id={`flota-filtro-${filtro}`}
          type="button"
          role="tab"
          class={`pestana${filtro === activo ? ' pestana--activa' : ''}`}
          aria-selected={filtro === activo}
          aria-controls="flota-panel"
          tabIndex={filtro === activo ? 0 : -1}
          onClick={() => alElegir(filtro)}
        >
          {T.filtros[filtro]}
          {cuenta !== null && (
            <>
              {' '}
              <span class="pestana__cuenta">{cuenta}</span>
            </>
          )}
        </button>
      ))}
    </div>
  );
}
