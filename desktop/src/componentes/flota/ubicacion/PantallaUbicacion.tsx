// Screen `ubicacion`: the last position of one phone on a map, asking for a new one with a
// reason, making it ring, and lost mode (asked for through an approval, ended from here).
import { useEffect, useMemo, useRef, useState } from 'preact/hooks';

import { apiGet, apiPost, ruta } from '../../../cliente/api';
import { comoErrorApi, leerFalloDelNucleo } from '../../../cliente/errores';
import { usarAccion, usarCarga } from '../../../concurrencia';
import { horaMinutos, tiempoRelativo } from '../../../formato/fechas';
import { claveDeIdempotencia } from '../../../idempotencia';
import { enPrograma, invocar } from '../../../cliente/comandos';
import { Boton, Cargando, EstadoError, LineaDeError } from '../../comun';
import { usarPrograma } from '../../marco/contexto';
import type { PropsDePantalla } from '../../marco/tipos';
import { DialogoDeclararPerdido, type Motivo, SelectorDeMotivo, errorDeMotivo, textoDeMotivo } from '../dialogos/Aprobacion';
import { type Equipo, equipoDeLaLista, ubicabilidad } from '../../../modelo/equipo';
import { esRechazo, leerDetalle, mandarOrden } from '../ordenes';
import { ChipDeEstado } from '../piezas';
import { HistorialDePedidos } from './Historial';
import { type Pedido, PEDIDO_QUIETO, PedidoDeUbicacion, type Posicion, coordenada, distancia, estadoPedidoPerdido, masNueva, posicionDesde, transcurrido, PASO_A_LENTA_MS } from './logica';
import { PlanoDeUbicacion } from './Plano';
import { TU } from './textos';
import '../flota.css';
import { sinMarcaRepetida } from '../../../formato/telefono';

export const SEGUNDOS_DE_SONIDO = 30;
const COPIADO_MS = 1800;

// A web map search for a position (the browser, or when the program could not open one).
export const busquedaEnMapa = (lat: number, lon: number) => `https://www.google.com/maps/search/?api=1&query=${lat.toFixed(6)},${lon.toFixed(6)}`;

export function PantallaUbicacion({ destino }: PropsDePantalla) {
  const prog = usarPrograma();
  const equipoId = String(destino.equipo ?? destino.equipoId ?? '');
  const zona = prog.sesion?.negocio.zonaHoraria;
  const conServidor = prog.conexion === 'conectado';
  const detalle = usarCarga(() => leerDetalle(equipoId), [equipoId]);
  // The newest copy of the device wins: the detail read on opening, or the list's refresh, which
  // brings a new lost-mode end a few seconds after an approval.
  const deLaLista = useMemo(() => equipoDeLaLista(prog.equipos, equipoId), [prog.equipos, equipoId]);
  const llegadas = useRef({ lista: 0, detalle: 0, crudo: prog.equipos as unknown, datos: undefined as unknown });
  const ll = llegadas.current;
  if (ll.crudo !== prog.equipos) (ll.crudo = prog.equipos), (ll.lista = performance.now());
  if (ll.datos !== detalle.datos) (ll.datos = detalle.datos), (ll.detalle = performance.now());
  const delDetalle = detalle.datos?.equipo ?? null;
  const equipo: Equipo | null = (delDetalle && deLaLista ? (ll.lista > ll.detalle ? deLaLista : delDetalle) : (delDetalle ?? deLaLista)) ?? null;

  const [posicion, setPosicion] = useState<Posicion | null>(null);
  const ponerPosicion = (p: Posicion | null) => setPosicion((a) => masNueva(a, p));
  const disponible = detalle.datos?.ubicacionDisponible === true;
  useEffect(() => {
    if (!disponible) return;
    let vivo = true;
    apiGet(ruta`/api/devices/${equipoId}/ubicacion`)
      .then((r) => vivo && ponerPosicion(posicionDesde(r)))
      // A failed read on opening is ignored: the screen shows what it has.
      .catch(() => {});
    return () => {
      vivo = false;
    };
  }, [disponible, equipoId]);

  // The request's state machine, alive while the screen is.
  const [pedido, setPedido] = useState<Pedido>(PEDIDO_QUIETO);
  const [motivo, setMotivo] = useState<Motivo>({ codigo: '', detalle: '' });
  const motivoActual = useRef(motivo);
  motivoActual.current = motivo;
  const maquina = useRef<PedidoDeUbicacion | null>(null);
  if (!maquina.current)
    maquina.current = new PedidoDeUbicacion(
      {
        mandar: async () => {
          const m = motivoActual.current;
          const r = await mandarOrden(equipoId, 'LOCATE', { reason: textoDeMotivo(m), motivoCodigo: m.codigo, idempotencia: claveDeIdempotencia() });
          if (!r.commandId) throw new Error('sin commandId');
          return { commandId: r.commandId };
        },
        leerDetalle: () => leerDetalle(equipoId),
        leerPosicion: async () => posicionDesde(await apiGet(ruta`/api/devices/${equipoId}/ubicacion`)),
        ahora: () => Date.now(),
        esperar: (ms, hecho) => {
          const t = setTimeout(hecho, ms);
          return () => clearTimeout(t);
        },
        mensajeDeRechazo: (e) => {
          const err = comoErrorApi(e);
          return esRechazo(err) ? err.mensaje : null;
        },
      },
      setPedido,
      ponerPosicion,
    );
  useEffect(() => () => maquina.current?.cerrar(), []);
  const [ahora, setAhora] = useState(() => Date.now());
  const corriendo = pedido.estado === 'enviando' || pedido.estado === 'en-camino';
  useEffect(() => {
    if (!corriendo) return;
    const t = setInterval(() => setAhora(Date.now()), 1000);
    return () => clearInterval(t);
  }, [corriendo]);

  // Escape goes back unless a dialog is open.
  useEffect(() => {
    const tecla = (e: KeyboardEvent) => {
      if (e.key === 'Escape' && !e.defaultPrevented && !document.querySelector('.velo')) prog.volver();
    };
    document.addEventListener('keydown', tecla);
    return () => document.removeEventListener('keydown', tecla);
  }, [prog.volver]);

  const [terminadoAca, setTerminadoAca] = useState(false);
  const [declarando, setDeclarando] = useState(false);
  const [pedidosPerdido, setPedidosPerdido] = useState(0);

  if (!equipo) {
    return (
      <div class="ficha">
        <Miga nombre="" volver={prog.volver} desdeEquipo={destino.volverA?.en === 'equipo'} />
        {detalle.error ? <EstadoError error={detalle.error} alReintentar={detalle.recargar} /> : <Cargando />}
      </div>
    );
  }

  const u = ubicabilidad(equipo, Date.now(), terminadoAca);
  const persona = equipo.empleado?.nombre ?? null;
  const pedir = () => {
    if (errorDeMotivo(motivo)) return;
    void maquina.current!.pedir();
  };
  const tooltip = !u.autorizado ? (equipo.empleado ? TU.ayudaSinConsentimiento : TU.ayudaSinNadie) : u.fueraDeHorario ? TU.ayudaFueraDeHorario : errorDeMotivo(motivo);
  const puedePedir = !corriendo && u.autorizado && !u.fueraDeHorario && !errorDeMotivo(motivo) && conServidor;

  return (
    <div class="ficha ubicacion">
      <Miga nombre={equipo.nombre} volver={prog.volver} desdeEquipo={destino.volverA?.en === 'equipo'} />
      <div class="ficha__columnas">
        <aside class="ubicacion__lado">
          <section class="panel" aria-label={equipo.nombre}>
            <div class="ficha__nombre">{equipo.nombre}</div>
            <div class="secundario">{sinMarcaRepetida(equipo.modelo, equipo.fabricante)}</div>
            <ChipDeEstado equipo={equipo} />
          </section>

          <section class="panel">
            {posicion ? <DatosDePosicion posicion={posicion} zona={zona} /> : (
              <>
                <h2>{TU.sinReportes}</h2>
                <p class="secundario">
                  {TU.sinReportesTexto}
                  {u.autorizado && !u.fueraDeHorario && TU.pedila}
                </p>
              </>
            )}
          </section>

          <EstadoDelPedido pedido={pedido} ahora={ahora} conPosicion={!!posicion} />

          {!u.autorizado && !terminadoAca && (
            <section class="panel">
              {equipo.empleado ? (
                <>
                  <h2>{TU.sinConsentimiento}</h2>
                  <p class="secundario">
                    {TU.sinConsentimientoTexto(equipo.empleado.nombre)}
                    {prog.puede('empleados.ver') ? TU.anotalo : TU.loAnota}
                  </p>
                  {prog.puede('empleados.ver') && (
                    <Boton onClick={() => prog.ir({ en: 'empleado', empleadoId: equipo.empleado!.id, volverA: destino })}>{TU.verConsentimientos(equipo.empleado.nombre)}</Boton>
                  )}
                </>
              ) : (
                <>
                  <h2>{TU.sinNadie}</h2>
                  <p class="secundario">{TU.sinNadieTexto}</p>
                </>
              )}
            </section>
          )}

          {u.autorizado && u.fueraDeHorario && (
            <section class="panel">
              <h2>{TU.fueraDeHorario}</h2>
              <p class="secundario">{TU.fueraDeHorarioTexto}</p>
            </section>
          )}

          <ModoPerdido
            equipo={equipo}
            zona={zona}
            perdido={u.perdido}
            ofrecerDeclarar={(u.autorizado && u.fueraDeHorario) || (!equipo.empleado && !u.perdido)}
            terminadoAca={terminadoAca}
            alTerminar={() => setTerminadoAca(true)}
            declarar={() => setDeclarando(true)}
            vuelta={pedidosPerdido}
            conServidor={conServidor}
          />

          {u.autorizado && !u.fueraDeHorario && (
            <section class="panel">
              <SelectorDeMotivo valor={motivo} alCambiar={setMotivo} mostrarError={motivo.codigo !== '' || motivo.detalle !== ''} />
            </section>
          )}

          <section class="panel">
            <div class="acciones-fila">
              <Boton clase="primario" onClick={pedir} disabled={!puedePedir} title={tooltip ?? undefined} ocupado={corriendo} textoOcupado={TU.pidiendo}>
                {corriendo && <span class="girador" aria-hidden="true" />}
                {posicion ? TU.pedirNueva : TU.pedir}
              </Boton>
              {prog.puede('equipos.ordenes') && <Sonido equipoId={equipoId} conServidor={conServidor} />}
            </div>
            <p class="secundario">{TU.nota(persona)}</p>
            <p class="secundario">{TU.tope}</p>
          </section>

          <section class="panel">
            <h2>{TU.pedidos}</h2>
            <HistorialDePedidos equipoId={equipoId} zona={zona} compacto vuelta={pedido.estado === 'en-camino' || pedido.estado === 'llego' ? 1 : 0} />
          </section>
        </aside>
        <div class="ubicacion__mapa">
          <PlanoDeUbicacion equipoId={equipoId} posicion={posicion} zona={zona} />
        </div>
      </div>
      {declarando && (
        <DialogoDeclararPerdido
          equipo={equipo}
          cerrar={() => setDeclarando(false)}
          alPedir={() => {
            setDeclarando(false);
            setPedidosPerdido((n) => n + 1);
          }}
        />
      )}
    </div>
  );
}

function Miga({ nombre, volver, desdeEquipo }: { nombre: string; volver: () => void; desdeEquipo: boolean }) {
  return (
    <nav class="miga" aria-label="Ubicación en el programa">
      <Boton clase="texto" onClick={volver}>
        ← {desdeEquipo ? TU.volverEquipo : TU.volverLista}
      </Boton>
      <ol>
        <li>Vantel</li>
        <li>Flota</li>
        <li aria-current="page">{TU.miga(nombre)}</li>
      </ol>
    </nav>
  );
}

function DatosDePosicion({ posicion, zona }: { posicion: Posicion; zona?: string }) {
  const [copiado, setCopiado] = useState(false);
  const [falloAbrir, setFalloAbrir] = useState<string | null>(null);
  useEffect(() => {
    if (!copiado) return;
    const t = setTimeout(() => setCopiado(false), COPIADO_MS);
    return () => clearTimeout(t);
  }, [copiado]);
  const copiar = async () => {
    try {
      await navigator.clipboard.writeText(`${posicion.lat}, ${posicion.lon}`);
      setCopiado(true);
    } catch {
      // Without clipboard access the coordinates stay on screen to copy by hand.
    }
  };
  const abrir = async () => {
    setFalloAbrir(null);
    const web = () => {
      const w = window.open(busquedaEnMapa(posicion.lat, posicion.lon), '_blank', 'noopener,noreferrer');
      if (w) w.opener = null;
    };
    if (!enPrograma()) return web();
    try {
      await invocar('abrir_en_navegador', { lat: posicion.lat, lon: posicion.lon });
    } catch (e) {
      const f = leerFalloDelNucleo(e);
      setFalloAbrir(f.forma === 'texto' ? f.texto : null);
      web();
    }
  };
  return (
    <dl class="inventario">
      <dt>{TU.ultimoReporte}</dt>
      <dd>
        {horaMinutos(posicion.tomadaEn, zona)} · {tiempoRelativo(posicion.tomadaEn)}
      </dd>
      <dt>{TU.zona}</dt>
      <dd>{TU.zonaTexto(distancia(posicion.precisionM))}</dd>
      <dt>{TU.coordenadas}</dt>
      <dd>
        <span class="mono">
          {coordenada(posicion.lat)}, {coordenada(posicion.lon)}
        </span>{' '}
        <button type="button" class="enlace" title={TU.copiarTitulo} aria-label={TU.copiarTitulo} onClick={copiar}>
          {copiado ? TU.copiado : TU.copiar}
        </button>
      </dd>
      <dd class="inventario__fila-entera">
        <Boton onClick={abrir}>{TU.abrir}</Boton>
        {falloAbrir && <LineaDeError>{falloAbrir}</LineaDeError>}
      </dd>
    </dl>
  );
}

function EstadoDelPedido({ pedido, ahora, conPosicion }: { pedido: Pedido; ahora: number; conPosicion: boolean }) {
  const e = TU.estado;
  switch (pedido.estado) {
    case 'quieto':
      return null;
    case 'enviando':
      return (
        <p class="estado-pedido" role="status">
          {e.enviando}
        </p>
      );
    case 'en-camino': {
      const pasado = ahora - pedido.desde;
      const t = transcurrido(pasado);
      return (
        <p class="estado-pedido" role="status">
          {pasado >= PASO_A_LENTA_MS ? e.tarda(t) : e.esperando(t)}
        </p>
      );
    }
    case 'llego':
      return (
        <div class="estado-pedido" role="status">
          <strong>{e.listo}</strong>
          <div>{e.listoTexto}</div>
        </div>
      );
    case 'fallo':
    case 'no-salio':
      return (
        <div class="estado-pedido estado-pedido--mal" role="alert">
          <strong>{e.noSePudo}</strong>
          <div>{pedido.motivo ?? e.sinFix}</div>
        </div>
      );
    case 'vencida':
      return (
        <div class="estado-pedido estado-pedido--mal" role="alert">
          <strong>{e.sinRespuesta}</strong>
          <div>
            {e.vencida}
            {conPosicion && e.vencidaConPosicion}
            {e.vencidaCierre}
          </div>
        </div>
      );
  }
}

// "Hacer sonar" / "Parar el sonido". The sound counts as stopped only once the stop order was
// accepted: until then the phone may still be ringing.
function Sonido({ equipoId, conServidor }: { equipoId: string; conServidor: boolean }) {
  const [sonando, setSonando] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const sonar = usarAccion(() => mandarOrden(equipoId, 'BEEP', { payload: { segundos: SEGUNDOS_DE_SONIDO } }));
  const parar = usarAccion(() => mandarOrden(equipoId, 'BEEP_STOP'));
  useEffect(() => {
    if (!sonando) return;
    const t = setTimeout(() => setSonando(false), SEGUNDOS_DE_SONIDO * 1000);
    return () => clearTimeout(t);
  }, [sonando]);
  const alSonar = async () => {
    setError(null);
    const r = await sonar.ejecutar();
    if (r.ok) setSonando(true);
    else if (r.error) setError(esRechazo(r.error) ? r.error.mensaje : TU.falloSonar);
  };
  const alParar = async () => {
    setError(null);
    const r = await parar.ejecutar();
    if (r.ok) setSonando(false);
    else if (r.error) setError(esRechazo(r.error) ? r.error.mensaje : TU.falloParar);
  };
  return (
    <>
      {sonando ? (
        <Boton onClick={alParar} ocupado={parar.ocupado} textoOcupado={TU.parando} disabled={!conServidor}>
          {TU.pararSonido}
        </Boton>
      ) : (
        <Boton onClick={alSonar} ocupado={sonar.ocupado} disabled={!conServidor}>
          {TU.hacerSonar}
        </Boton>
      )}
      {sonando && (
        <p class="secundario" role="status">
          {TU.sonando}
        </p>
      )}
      {error && <LineaDeError>{error}</LineaDeError>}
    </>
  );
}

function ModoPerdido({
  equipo,
  zona,
  perdido,
  ofrecerDeclarar,
  terminadoAca,
  alTerminar,
  declarar,
  vuelta,
  conServidor,
}: {
  equipo: Equipo;
  zona?: string;
  perdido: boolean;
  ofrecerDeclarar: boolean;
  terminadoAca: boolean;
  alTerminar: () => void;
  declarar: () => void;
  vuelta: number;
  conServidor: boolean;
}) {
  const p = TU.perdido;
  const persona = equipo.empleado?.nombre ?? null;
  const terminar = usarAccion(() => apiPost(ruta`/api/devices/${equipo.id}/perdido/terminar`, {}));
  const mios = usarCarga(async () => estadoPedidoPerdido(await apiGet('/api/aprobaciones?mias=1'), equipo.id), [equipo.id, vuelta], { activa: !perdido && !terminadoAca });

  if (terminadoAca)
    return (
      <section class="panel" role="status">
        <h2>{p.terminado}</h2>
        <p class="secundario">{equipo.empleado ? p.terminadoTexto : p.terminadoSinNadie}</p>
      </section>
    );
  if (perdido)
    return (
      <section class="panel">
        <h2>{p.hasta(horaMinutos(equipo.perdidoHasta, zona))}</h2>
        <p class="secundario">{p.texto(persona)}</p>
        <Boton
          onClick={async () => {
            if ((await terminar.ejecutar()).ok) alTerminar();
          }}
          ocupado={terminar.ocupado}
          textoOcupado={p.terminando}
          disabled={!conServidor}
        >
          {p.terminar}
        </Boton>
        {terminar.error && <LineaDeError>{terminar.error.mensaje}</LineaDeError>}
      </section>
    );
  const estado = mios.datos ?? { tipo: 'ninguno' as const };
  if (!ofrecerDeclarar && estado.tipo !== 'pendiente' && estado.tipo !== 'aprobado') return null;
  if (mios.cargando) return null;
  if (estado.tipo === 'pendiente')
    return (
      <section class="panel">
        <h2>{p.esperando}</h2>
        <p class="secundario">{p.esperandoTexto(horaMinutos(estado.hasta, zona))}</p>
        <Boton onClick={mios.recargar}>{p.verSiAprobaron}</Boton>
      </section>
    );
  if (estado.tipo === 'aprobado')
    return (
      <section class="panel" role="status">
        <h2>{p.aprobado(estado.por)}</h2>
        <p class="secundario">{p.aprobadoTexto(estado.hasta ? horaMinutos(estado.hasta, zona) : null)}</p>
      </section>
    );
  return (
    <section class="panel">
      {estado.tipo === 'rechazado' && <p class="secundario">{p.rechazado(estado.por)}</p>}
      {estado.tipo === 'vencido' && <p class="secundario">{p.vencido}</p>}
      <Boton onClick={declarar} disabled={!conServidor}>
        {p.declarar}
      </Boton>
    </section>
  );
}
