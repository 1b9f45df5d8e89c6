// The bands over the device list (and the guide) that belong to the cable and the enrollment:
// the cable diagnostic, the outdated agent with the agent-update strip, the connection lost, and
// the enrollments still on their way.
import { Fragment } from 'preact';
import { useEffect, useMemo, useRef, useState } from 'preact/hooks';

import { apiGet, ruta } from '../../cliente/api';
import { invocarConTexto } from '../../cliente/comandos';
import { campos, texto, textoO } from '../../cliente/leer';
import { mensajeParaFormulario } from '../../cliente/errores';
import { usarAccion } from '../../concurrencia';
import { registrar } from '../../diario';
import { usarRegistros } from '../../modelo/consultasDeAlta';
import { leerTelefonos, nombreDelTelefono, type Registro, type TelefonoCable } from '../../modelo/telefonos';
import { Banda, Boton } from '../comun';
import { usarPrograma } from '../marco/contexto';
import { type Area, ORDEN_DE_BANDAS, type PropsDePantalla } from '../marco/tipos';
import { altasEnCamino, cambiarAltaEnCamino, type EnCamino, quitarAltaEnCamino } from '../../modelo/enCamino';
import { BANDAS as T } from './textos';

// How long a finished agent update stays on screen.
export const QUITAR_LISTA_MS = 8_000;

function BandaCable({ destino }: PropsDePantalla) {
  const { diagnosticoDeCable } = usarPrograma();
  const reintentar = usarAccion(() => invocarConTexto('reintentar_adb'));
  const abrir = usarAccion(() => invocarConTexto('abrir_bitacora'));
  if (destino.en !== 'tablero' || !diagnosticoDeCable) return null;
  const d = diagnosticoDeCable;
  return (
    <Banda
      nombre="cable"
      tono="atencion"
      titulo={d.titulo}
      texto={[d.texto, d.queHacer].filter(Boolean).join('\n\n')}
      acciones={
        <>
          <Boton
            ocupado={reintentar.ocupado}
            textoOcupado={T.reintentando}
            onClick={async () => {
              const r = await reintentar.ejecutar();
              if (!r.ok && r.error) registrar('warn', 'cable.reintento_fallido', { motivo: r.error.mensaje });
            }}
          >
            {T.reintentar}
          </Boton>
          <Boton onClick={() => abrir.ejecutar()}>{T.diagnostico}</Boton>
        </>
      }
    />
  );
}

interface EventoDeAgente {
  serial: string;
  estado: 'actualizando' | 'lista' | 'fallo';
  mensaje: string;
}

function leerEvento(v: unknown): EventoDeAgente | null {
  const e = campos(v);
  const serial = texto(e.serial);
  if (!serial || !['actualizando', 'lista', 'fallo'].includes(e.estado as string)) return null;
  return { serial, estado: e.estado as EventoDeAgente['estado'], mensaje: textoO(e.mensaje) };
}

// The phone the outdated-agent band offers to update: the first one ready, configured, not
// duplicated and with an agent older than the shipped one, unless it answered that it holds no
// registration (that phone is the enrollment's to resume, not an update's).
function telefonoConAgenteViejo(telefonos: readonly TelefonoCable[], registros: ReadonlyMap<string, Registro>): TelefonoCable | undefined {
  return telefonos.find(
    (t) =>
      t.situacion === 'listo' &&
      t.yaConfigurado &&
      !t.duplicado &&
      t.versionAgente !== null &&
      t.versionAgenteIncluida !== null &&
      t.versionAgente < t.versionAgenteIncluida &&
      registros.get(t.serial)?.estado !== 'sin-registro',
  );
}

function BandaAgente({ destino }: PropsDePantalla) {
  const { telefonos, actualizacionDeAgente, limpiarActualizacionDeAgente, puede, enPrograma } = usarPrograma();
  const cable = useMemo(() => leerTelefonos(telefonos), [telefonos]);
  const registros = usarRegistros(cable, enPrograma);
  const evento = leerEvento(actualizacionDeAgente);
  const [fallo, ponerFallo] = useState<string | null>(null);
  const actualizar = usarAccion((serial: string) => invocarConTexto('actualizar_agente_por_cable', { serial }));
  // A finished update is taken away after 8 seconds.
  useEffect(() => {
    if (evento?.estado !== 'lista') return;
    const t = setTimeout(limpiarActualizacionDeAgente, QUITAR_LISTA_MS);
    return () => clearTimeout(t);
  }, [evento?.estado, evento?.serial]);
  if (destino.en !== 'tablero') return null;
  const viejo = telefonoConAgenteViejo(cable, registros);
  const nombreViejo = viejo ? nombreDelTelefono(viejo) : '';
  const delMismo = evento && viejo && evento.serial === viejo.serial ? evento : null;
  const tiras: preact.JSX.Element[] = [];
  if (viejo) {
    let titulo = nombreViejo ? T.agenteViejo(nombreViejo) : T.agenteViejo(T.telefonoConectado);
    let texto: string = fallo ?? T.agenteTexto;
    if (delMismo?.estado === 'actualizando' || (actualizar.ocupado && !delMismo)) {
      titulo = T.actualizandoPorCable;
      texto = T.actualizandoTexto(nombreViejo || T.telefonoConectado);
    } else if (delMismo?.estado === 'lista') {
      titulo = T.agenteActualizado;
      texto = delMismo.mensaje;
    } else if (delMismo?.estado === 'fallo') texto = delMismo.mensaje || T.falloAgente;
    const ocupado = actualizar.ocupado || delMismo?.estado === 'actualizando';
    tiras.push(
      <Banda
        key="viejo"
        nombre="agente-viejo"
        tono="atencion"
        titulo={titulo}
        texto={texto + (puede('equipos.alta') ? '' : T.sinPermisoAgente)}
        acciones={
          puede('equipos.alta') && delMismo?.estado !== 'lista' ? (
            <Boton
              clase="primario"
              ocupado={ocupado}
              onClick={async () => {
                ponerFallo(null);
                const r = await actualizar.ejecutar(viejo.serial);
                if (!r.ok && r.error) ponerFallo(mensajeParaFormulario(r.error, T.falloAgente));
              }}
            >
              {T.actualizarPorCable}
            </Boton>
          ) : undefined
        }
      />,
    );
  }
  if (evento && !delMismo) {
    const titulo = evento.estado === 'actualizando' ? T.actualizandoAgente : evento.estado === 'lista' ? T.agenteActualizado : T.noSeActualizo;
    tiras.push(<Banda key="tira" nombre="agente-actualizacion" tono={evento.estado === 'fallo' ? 'atencion' : 'informativa'} titulo={titulo} texto={evento.mensaje} />);
  }
  return tiras.length ? <Fragment>{tiras}</Fragment> : null;
}

function BandaSinConexion({ destino }: PropsDePantalla) {
  const { conexion, refrescar } = usarPrograma();
  if (conexion !== 'reintentando') return null;
  if (destino.en === 'tablero')
    return <Banda nombre="sin-conexion" tono="atencion" titulo={T.sinConexionLista} acciones={<Boton onClick={refrescar}>{T.reintentar}</Boton>} />;
  if (destino.en === 'asistente')
    return (
      <Banda
        nombre="sin-conexion"
        tono="atencion"
        titulo={
          <>
            {T.sinConexionGuia}
            <strong>{T.sinConexionGuiaFuerte}</strong>
            {T.sinConexionGuiaFin}
          </>
        }
        acciones={<Boton onClick={refrescar}>{T.reintentar}</Boton>}
      />
    );
  return null;
}

// The enrollments on their way, asked about again on every refresh of the list while the
// backend answers; a registered one leaves the record and the list refreshes.
function BandaEnCamino({ destino }: PropsDePantalla) {
  const { sesion, equipos, conexion, refrescar } = usarPrograma();
  const negocioId = sesion?.negocio.id;
  const [altas, ponerAltas] = useState<EnCamino[]>(() => altasEnCamino(negocioId));
  const preguntando = useRef(false);
  useEffect(() => {
    const actuales = altasEnCamino(negocioId);
    ponerAltas(actuales);
    if (!sesion || conexion === 'reintentando' || preguntando.current) return;
    const abiertas = actuales.filter((a) => !a.vencida && !a.rechazo);
    if (!abiertas.length) return;
    preguntando.current = true;
    let vivo = true;
    void (async () => {
      let registrada = false;
      for (const a of abiertas) {
        try {
          const r = campos(await apiGet(ruta`/api/altas/${a.altaId}`));
          const estado = textoO(r.estado);
          if (estado === 'usado') {
            quitarAltaEnCamino(negocioId, a.altaId);
            registrada = true;
          } else if (estado === 'vencido') cambiarAltaEnCamino(negocioId, a.altaId, { vencida: true });
          else if (estado === 'rechazado')
            cambiarAltaEnCamino(negocioId, a.altaId, { rechazo: textoO(r.mensaje) });
        } catch {
          // asked again on the next refresh
        }
      }
      preguntando.current = false;
      if (vivo) ponerAltas(altasEnCamino(negocioId));
      if (registrada) refrescar();
    })();
    return () => {
      vivo = false;
    };
  }, [equipos, negocioId, conexion]);
  if (destino.en !== 'tablero' || !altas.length) return null;
  return (
    <Fragment>
      {altas.map((a) => {
        const e = a.etiqueta || T.unEquipo;
        const [titulo, texto] = a.vencida
          ? [T.vencidaTitulo(e), T.vencidaTexto]
          : a.rechazo !== undefined
            ? [T.rechazadaTitulo(e), T.rechazadaTexto(a.rechazo)]
            : [T.enCaminoTitulo(e), T.enCaminoTexto];
        return (
          <Banda
            key={a.altaId}
            nombre="alta-en-camino"
            tono={a.vencida || a.rechazo !== undefined ? 'atencion' : 'informativa'}
            titulo={titulo}
            texto={texto}
            acciones={
              <Boton
                onClick={() => {
                  quitarAltaEnCamino(negocioId, a.altaId);
                  ponerAltas(altasEnCamino(negocioId));
                }}
              >
                {T.ocultar}
              </Boton>
            }
          />
        );
      })}
    </Fragment>
  );
}

export const BANDAS_DE_ALTA: Area['bandas'] = [
  { nombre: 'cable', orden: ORDEN_DE_BANDAS.diagnosticoDeCable, componente: BandaCable },
  { nombre: 'agente', orden: ORDEN_DE_BANDAS.actualizacionDeAgente, componente: BandaAgente },
  { nombre: 'sin-conexion', orden: ORDEN_DE_BANDAS.sinConexion, componente: BandaSinConexion },
  { nombre: 'alta-en-camino', orden: ORDEN_DE_BANDAS.altaEnCamino, componente: BandaEnCamino },
];
