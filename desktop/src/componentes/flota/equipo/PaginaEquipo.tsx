// Screen `equipo`: one managed phone, its inventory, its actions and six tabs.
import { Fragment } from 'preact';
import { useEffect, useMemo, useRef, useState } from 'preact/hooks';

import { usarAccion, usarCarga } from '../../../concurrencia';
import { fechaCorta, fechaYHora, tiempoRelativo } from '../../../formato/fechas';
import { Banda, Boton, Cargando, EstadoError, LineaDeError } from '../../comun';
import { usarPrograma } from '../../marco/contexto';
import type { PropsDePantalla } from '../../marco/tipos';
import { PERMISOS } from '../../../sesion/tipos';
import { DialogoDeFlota, type DialogoAbierto, type Hecho, type TipoDeDialogo } from '../dialogos';
import { botonesDe, menuDe, textoDeFrenada } from '../lista';
import { type DetalleEquipo, type Equipo, equipoDeLaLista, estaPerdido } from '../../../modelo/equipo';
import { esRechazo, leerDetalle, mandarOrden } from '../ordenes';
import { Menu } from '../../comun/Menu';
import { ChipDeEstado, ChipsExtra } from '../piezas';
import { RECARGA_TRAS_ORDEN_MS } from '../Tablero';
import { T } from '../textos';
import { SEGUNDOS_DE_SONIDO } from '../ubicacion/PantallaUbicacion';
import { almacenamiento, asignable, segundosDeContacto, sistema, versionDelAgente } from './logica';
import { PestanasDelEquipo } from './Pestanas';
import { TE } from './textos';
import '../flota.css';
import { sinMarcaRepetida } from '../../../formato/telefono';

export function PaginaEquipo({ destino }: PropsDePantalla) {
  const prog = usarPrograma();
  const equipoId = String(destino.equipoId ?? '');
  const zona = prog.sesion?.negocio.zonaHoraria;
  const conServidor = prog.conexion === 'conectado';
  const detalle = usarCarga(() => leerDetalle(equipoId), [equipoId]);
  // While it loads (or when it fails), the device as the list had it.
  const deLaLista = useMemo(() => (destino.equipo as Equipo | undefined) ?? equipoDeLaLista(prog.equipos, equipoId), [destino.equipo, prog.equipos, equipoId]);
  const equipo = detalle.datos?.equipo ?? deLaLista;

  const [dialogo, setDialogo] = useState<DialogoAbierto | null>(null);
  const relojes = useRef<ReturnType<typeof setTimeout>[]>([]);
  useEffect(() => () => relojes.current.forEach(clearTimeout), []);
  const recargarTodo = () => {
    detalle.recargar();
    prog.refrescar();
  };
  const alHecho = (h: Hecho) => {
    if (h.tipo === 'bloqueo' && detalle.datos) {
      const e = detalle.datos.equipo;
      const estado = e.estado === 'sin-senal' ? e.estado : h.estadoDeseado;
      detalle.poner({ ...detalle.datos, equipo: { ...e, estadoDeseado: h.estadoDeseado, estado, enTransito: h.estadoDeseado !== e.estadoReportado } });
    }
    if (h.tipo === 'nombre' || h.tipo === 'cambio') recargarTodo();
    else relojes.current.push(setTimeout(recargarTodo, RECARGA_TRAS_ORDEN_MS));
  };

  // Escape goes back unless a dialog or a menu is open.
  useEffect(() => {
    const tecla = (e: KeyboardEvent) => {
      if (e.key === 'Escape' && !e.defaultPrevented && !document.querySelector('.velo, [data-menu-abierto]')) prog.volver();
    };
    document.addEventListener('keydown', tecla);
    return () => document.removeEventListener('keydown', tecla);
  }, [prog.volver]);

  const volverAca = () => ({ ...destino, en: 'equipo' as const });
  const permisos = useMemo(() => new Set<string>(PERMISOS.filter((p) => prog.puede(p))), [prog.sesion]);
  const ahora = Date.now();

  if (!equipo) {
    return (
      <div class="ficha">
        <Miga nombre="" volver={prog.volver} />
        {detalle.error ? (
          <EstadoError error={detalle.error} titulo={TE.falloCarga} alReintentar={detalle.recargar} />
        ) : (
          <Cargando texto={TE.trayendo} />
        )}
      </div>
    );
  }

  const ctx = { permisos, conServidor, puedeBloquear: prog.sesion ? prog.sesion.negocio.puedeBloquear : true, ahora };
  const abrir = (tipo: TipoDeDialogo) => setDialogo({ tipo, equipo });
  const frenada = textoDeFrenada(equipo);
  const menu = menuDe(equipo, ctx).filter((m) => m.accion !== 'ver');
  const vivo = !equipo.liberado && !equipo.liberacionEnCamino;
  const b = botonesDe(equipo, ctx);

  return (
    <div class="ficha pagina-equipo">
      <Miga nombre={equipo.nombre} volver={prog.volver} />
      {frenada && <Banda nombre="agente-frenado" tono="atencion" titulo={frenada.titulo} texto={frenada.texto} />}
      {detalle.error && <EstadoError error={detalle.error} titulo={TE.falloCarga} alReintentar={detalle.recargar} />}
      {!detalle.datos && !detalle.error && <Cargando texto={TE.trayendo} />}
      <div class="ficha__columnas">
        <aside>
          <section class="panel" aria-labelledby="equipo-nombre">
            <h1 class="ficha__nombre" id="equipo-nombre">
              {equipo.nombre}
              {permisos.has('equipos.renombrar') && (
                <button type="button" class="boton-lapiz" aria-label={T.fila.renombrar} title={conServidor ? T.fila.renombrar : T.fila.renombrarSinServidor} disabled={!conServidor} onClick={() => abrir('nombre')}>
                  <span aria-hidden="true">✎</span>
                </button>
              )}
            </h1>
            <div class="secundario">{sinMarcaRepetida(equipo.modelo, equipo.fabricante)}</div>
            <div>
              <ChipDeEstado equipo={equipo} />
              <ChipsExtra equipo={equipo} ahora={ahora} />
            </div>
            <h2 class="dialogo__subtitulo-seccion">{TE.quien}</h2>
            <QuienLoUsa equipo={equipo} alPersona={(id) => prog.ir({ en: 'empleado', empleadoId: id, volverA: volverAca() })} puedeVer={prog.puede('empleados.ver')} />
            {asignable(equipo) && prog.puede('empleados.gestionar') && (
              <Boton onClick={() => abrir('asignar')} disabled={!conServidor}>
                {TE.asignar}
              </Boton>
            )}
            <Inventario equipo={equipo} detalle={detalle.datos ?? null} zona={zona} ahora={ahora} />
          </section>

          <section class="panel" aria-label={T.columnas.acciones}>
            {vivo ? (
              <div class="acciones-fila">
                {prog.puede('equipos.ubicar') && (
                  <Boton onClick={() => prog.ir({ en: 'ubicacion', equipo: equipo.id, equipoId: equipo.id, volverA: volverAca() })} disabled={!conServidor} title={b.localizar.ayuda ?? undefined}>
                    {TE.acciones.localizar}
                  </Boton>
                )}
                {prog.puede('equipos.ordenes') && (
                  <Boton onClick={() => abrir('bloqueo')} disabled={!b.bloqueo.habilitado}>
                    {b.bloqueo.bloquear ? T.fila.bloquear : T.fila.desbloquear}
                  </Boton>
                )}
                {prog.puede('equipos.ordenes') && <SonidoDelEquipo equipoId={equipo.id} conServidor={conServidor} />}
                {prog.puede('equipos.ordenes') && (
                  <Boton onClick={() => abrir('aviso')} disabled={!conServidor}>
                    {T.menu.aviso}
                  </Boton>
                )}
                {menu.length > 0 && (
                  <Menu
                    etiqueta={TE.acciones.masTitulo(equipo.nombre)}
                    etiquetaDelBoton={TE.acciones.masTitulo(equipo.nombre)}
                    claseDelBoton="boton boton--secundario"
                    alinear="inicio"
                    disabled={!conServidor}
                    entradas={menu.map((m) => ({
                      clave: m.accion,
                      texto: m.texto,
                      alElegir: () =>
                        m.accion === 'consentimientos'
                          ? equipo.empleado && prog.ir({ en: 'empleado', empleadoId: equipo.empleado.id, volverA: volverAca() })
                          : abrir(m.accion === 'desvincular' ? 'baja' : (m.accion as TipoDeDialogo)),
                    }))}
                  >
                    {TE.acciones.mas}
                  </Menu>
                )}
              </div>
            ) : equipo.liberado ? (
              <p>{TE.liberado(equipo.liberadoEl ? fechaCorta(equipo.liberadoEl, zona) : null, equipo.borradoNoCumplido)}</p>
            ) : (
              <p class="secundario">{T.fila.esperando}</p>
            )}
          </section>
        </aside>
        <PestanasDelEquipo equipo={equipo} detalle={detalle.datos ?? null} zona={zona} abrirUbicacion={() => prog.ir({ en: 'ubicacion', equipo: equipo.id, equipoId: equipo.id, volverA: volverAca() })} recargarDetalle={detalle.recargar} />
      </div>
      <DialogoDeFlota abierto={dialogo} cerrar={() => setDialogo(null)} alHecho={alHecho} />
    </div>
  );
}

function Miga({ nombre, volver }: { nombre: string; volver: () => void }) {
  return (
    <nav class="miga" aria-label="Ubicación en el programa">
      <Boton clase="texto" onClick={volver}>
        ← {TE.volver}
      </Boton>
      <ol>
        {TE.miga.map((m) => (
          <li key={m}>{m}</li>
        ))}
        {nombre && <li aria-current="page">{nombre}</li>}
      </ol>
    </nav>
  );
}

function QuienLoUsa({ equipo, alPersona, puedeVer }: { equipo: Equipo; alPersona: (id: string) => void; puedeVer: boolean }) {
  const grupo = equipo.grupo ? ` · ${equipo.grupo.nombre}` : '';
  if (equipo.empleado)
    return (
      <p>
        {puedeVer ? (
          <button type="button" class="enlace" onClick={() => alPersona(equipo.empleado!.id)}>
            {equipo.empleado.nombre}
          </button>
        ) : (
          equipo.empleado.nombre
        )}
        {grupo}
      </p>
    );
  return (
    <p>
      {TE.sinAsignar}
      {grupo}.{!equipo.liberado && TE.sinRegistro}
    </p>
  );
}

function Inventario({ equipo: e, detalle, zona, ahora }: { equipo: Equipo; detalle: DetalleEquipo | null; zona?: string; ahora: number }) {
  const i = TE.inventario;
  const filas: [string, string, boolean?, boolean?][] = [];
  const so = sistema(e);
  if (so) filas.push([i.sistema, so]);
  if (e.bateria !== null) filas.push([i.bateria, T.fila.bateria(Math.round(e.bateria)), e.bateria < 15]);
  const alm = almacenamiento(e);
  if (alm) filas.push([i.almacenamiento, alm]);
  filas.push([i.conexion, e.ultimaSenal ? tiempoRelativo(e.ultimaSenal, ahora) : i.nuncaConecto]);
  if (e.contactoMs !== null) filas.push([i.contacto, i.contesto(segundosDeContacto(e.contactoMs)) + (e.contactoEl ? `, ${fechaYHora(e.contactoEl, zona)}` : '')]);
  filas.push([i.serie, e.serial ?? i.sinInformar, false, true]);
  filas.push([i.imei, e.imei ?? i.sinInformar, false, true]);
  const agente = versionDelAgente(e);
  if (agente) filas.push([i.agente, agente]);
  if (e.fechaAlta) filas.push([i.alta, fechaCorta(e.fechaAlta, zona)]);
  if (detalle?.asignacion?.desde) filas.push([i.desde, fechaCorta(detalle.asignacion.desde, zona)]);
  if (e.empleado) {
    const conf = detalle?.asignacion?.avisoConfirmadoAt;
    if (conf) filas.push([i.aviso, i.avisoEl(fechaCorta(conf, zona))]);
    else if (e.avisoConfirmado === true) filas.push([i.aviso, i.avisoSi]);
    else if (e.avisoConfirmado === false) filas.push([i.aviso, i.avisoNo, true]);
    if (e.accesoUso === true) filas.push([i.uso, e.usoHasta ? i.usoHasta(fechaCorta(e.usoHasta, zona)) : i.usoSi]);
    else if (e.accesoUso === false) filas.push([i.uso, i.usoNo, true]);
  }
  if (estaPerdido(e, ahora)) filas.push([i.perdidoHasta, fechaYHora(e.perdidoHasta, zona), true]);
  return (
    <dl class="inventario" aria-label={i.titulo}>
      {filas.map(([etiqueta, valor, marcado, mono]) => (
        <Fragment key={etiqueta}>
          <dt>{etiqueta}</dt>
          <dd class={`${marcado ? 'marcado' : ''}${mono ? ' mono' : ''}`}>{valor}</dd>
        </Fragment>
      ))}
    </dl>
  );
}

// The device page's ring button: after it went out, a note and "Parar el sonido".
function SonidoDelEquipo({ equipoId, conServidor }: { equipoId: string; conServidor: boolean }) {
  const [estado, setEstado] = useState<'quieto' | 'sonando' | 'parado'>('quieto');
  const [error, setError] = useState<string | null>(null);
  const sonar = usarAccion(() => mandarOrden(equipoId, 'BEEP', { payload: { segundos: SEGUNDOS_DE_SONIDO } }));
  const parar = usarAccion(() => mandarOrden(equipoId, 'BEEP_STOP'));
  useEffect(() => {
    if (estado !== 'sonando') return;
    const t = setTimeout(() => setEstado('quieto'), SEGUNDOS_DE_SONIDO * 1000);
    return () => clearTimeout(t);
  }, [estado]);
  return (
    <>
      {estado === 'sonando' ? (
        <Boton
          ocupado={parar.ocupado}
          disabled={!conServidor}
          onClick={async () => {
            setError(null);
            const r = await parar.ejecutar();
            if (r.ok) setEstado('parado');
            else if (r.error) setError(esRechazo(r.error) ? r.error.mensaje : TE.acciones.falloParar);
          }}
        >
          {TE.acciones.pararSonido}
        </Boton>
      ) : (
        <Boton
          ocupado={sonar.ocupado}
          disabled={!conServidor}
          onClick={async () => {
            setError(null);
            const r = await sonar.ejecutar();
            if (r.ok) setEstado('sonando');
            else if (r.error) setError(esRechazo(r.error) ? r.error.mensaje : TE.acciones.falloSonar);
          }}
        >
          {TE.acciones.hacerSonar}
        </Boton>
      )}
      {estado === 'sonando' && <p class="secundario" role="status">{TE.acciones.sonando}</p>}
      {estado === 'parado' && <p class="secundario" role="status">{TE.acciones.parado}</p>}
      {error && <LineaDeError>{error}</LineaDeError>}
    </>
  );
}
