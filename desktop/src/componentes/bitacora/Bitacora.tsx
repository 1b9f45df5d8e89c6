// "Bitácora": the business's append-only audit log, with its filters, paging by "Ver más
// viejos", filtering by clicking a person or device, and the approval-gated export.
import { useEffect, useRef, useState } from 'preact/hooks';

import { apiGet, consulta } from '../../cliente/api';
import { campos, items, numero, objeto, texto, textoO } from '../../cliente/leer';
import { descargar } from '../../cliente/descargas';
import { mensajeParaFormulario, type ErrorApi } from '../../cliente/errores';
import { Secuencia, usarAccion, usarCarga } from '../../concurrencia';
import { sumarDias } from '../../formato/duraciones';
import { fechaCorta, fechaYHora, horaMinutos, hoyDelNegocio, zonaDelNegocio } from '../../formato/fechas';
import { Boton, Cargando, CampoDeFecha, EstadoError, EstadoVacio, Enlace, LineaDeError, Seleccion } from '../comun';
import { usarPrograma } from '../marco/contexto';
import type { PropsDePantalla } from '../marco/tipos';
import './bitacora.css';
import { PedirExportacion } from './PedirExportacion';
import {
  errorDeFechas,
  estadoDeExportacion,
  EVENTOS,
  filtroDeExportacionDeBitacora,
  leerAprobacion,
  nombreDeExportacionDeBitacora,
  notaDeExportacion,
  resumenDeBitacora,
  textoDelPeriodo,
  type FiltroDePersona,
} from '../../modelo/bitacora';

export const TEXTOS_BITACORA = {
  titulo: 'Bitácora',
  desde: 'Desde',
  hasta: 'Hasta',
  que: 'Qué',
  soloDe: (n: string) => `Solo lo de ${n}`,
  soloEquipo: (n: string) => `Solo el equipo ${n}`,
  quitar: 'Quitar',
  cuando: 'Cuándo',
  quien: 'Quién',
  queCol: 'Qué',
  sobreQuien: 'Sobre quién',
  motivo: 'Motivo',
  vantel: 'Vantel',
  sinNombre: 'Sin nombre',
  verSoloDe: (n: string) => `Ver solo lo de ${n}`,
  nadie: 'Nadie en particular',
  automatico: 'Automático',
  sinMotivo: 'Sin motivo',
  verMas: 'Ver más viejos',
  trayendo: 'Trayendo…',
  vacioTitulo: 'No hay nada en estas fechas',
  vacioTexto: 'Probá con otras fechas o quitá los filtros.',
  errorTitulo: 'No se pudo traer la bitácora',
  errorTexto: 'Lo que pasa en la empresa se sigue anotando igual: esto es solo para mirarlo.',
  descargar: 'Descargar la exportación',
  bajando: 'Bajando…',
  quedoEn: (r: string) => `Quedó en ${r}.`,
  revisaDescargas: 'Listo, revisá tus descargas.',
  aprobada: (f: string) => `Aprobada. Se puede bajar una vez, hasta el ${f}.`,
  pendiente: (h: string) => `Exportación pedida: espera la aprobación de otra persona hasta las ${h}.`,
  revisar: 'Revisar',
  pedir: 'Pedir exportación',
  dosFechas: 'Elegí las dos fechas para pedir la exportación.',
  queExporta: (desde: string, hasta: string) => (desde && hasta ? `la bitácora del ${textoDelPeriodo(desde, hasta)}` : 'la bitácora completa'),
  puedeHaberseUsado:
    'La descarga se cortó. Si la aprobación ya se usó, hace falta pedir otra; si no, podés volver a intentar.',
};

interface Entrada {
  id: number;
  cuando: string;
  texto: string;
  actor: { tipo: string; id: string; nombre: string };
  empleado: { id: string; nombre: string } | null;
  equipo: { id: string; etiqueta: string } | null;
  motivo: string;
}

const ACTORES = new Set(['usuario', 'sistema', 'plataforma', 'agente']);

function leerEntrada(v: unknown): Entrada | null {
  const e = campos(v);
  const id = numero(e.id);
  if (id === null) return null;
  const actor = campos(e.actor);
  const emp = objeto(e.empleado);
  const eq = objeto(e.equipo);
  return {
    id,
    cuando: textoO(e.cuando),
    texto: textoO(e.texto),
    actor: { tipo: ACTORES.has(textoO(actor.tipo)) ? textoO(actor.tipo) : 'sistema', id: textoO(actor.id), nombre: textoO(actor.nombre) },
    empleado: emp && textoO(emp.id) ? { id: textoO(emp.id), nombre: textoO(emp.nombre) } : null,
    equipo: eq && textoO(eq.id) ? { id: textoO(eq.id), etiqueta: textoO(eq.etiqueta) } : null,
    motivo: textoO(e.motivo),
  };
}

function leerPagina(r: unknown): { entradas: Entrada[]; siguiente: string | null } {
  return {
    entradas: items<unknown>(r)
      .map(leerEntrada)
      .filter((e): e is Entrada => e !== null),
    siguiente: texto(campos(r).siguiente),
  };
}

export function Bitacora(_: PropsDePantalla) {
  const T = TEXTOS_BITACORA;
  const { sesion, puede } = usarPrograma();
  const zona = zonaDelNegocio(sesion?.negocio ?? null);
  const hoy = hoyDelNegocio(sesion?.negocio ?? null);
  const [desde, ponerDesde] = useState(sumarDias(hoy, -29));
  const [hasta, ponerHasta] = useState(hoy);
  const [evento, ponerEvento] = useState('');
  const [persona, ponerPersona] = useState<FiltroDePersona | null>(null);
  const errorFecha = errorDeFechas(desde, hasta, hoy);

  const filtroConsulta = {
    desde,
    hasta,
    evento,
    usuario: persona?.tipo === 'usuario' ? persona.id : '',
    empleado: persona?.tipo === 'empleado' ? persona.id : '',
    equipo: persona?.tipo === 'equipo' ? persona.id : '',
  };
  const clave = JSON.stringify(filtroConsulta);
  const pagina = usarCarga(async () => leerPagina(await apiGet(`/api/bitacora${consulta(filtroConsulta)}`)), [clave], {
    activa: !errorFecha,
  });
  const retencion = usarCarga(
    async () => {
      try {
        return numero(campos(await apiGet('/api/negocio/retencion')).bitacoraDias);
      } catch {
        return null;
      }
    },
    [],
  );

  // Older pages appended to the first; a filter change starts again from the first page.
  const [masViejas, ponerMasViejas] = useState<{ clave: string; entradas: Entrada[]; siguiente: string | null } | null>(null);
  const secuencia = useRef(new Secuencia());
  useEffect(() => () => secuencia.current.anular(), []);
  const [errorMas, ponerErrorMas] = useState<ErrorApi | null>(null);
  const traerMas = usarAccion((cursor: string) => apiGet(`/api/bitacora${consulta({ ...filtroConsulta, cursor })}`));
  const propias = masViejas?.clave === clave ? masViejas : null;
  const entradas = [...(pagina.datos?.entradas ?? []), ...(propias?.entradas ?? [])];
  const siguiente = propias ? propias.siguiente : (pagina.datos?.siguiente ?? null);
  const verMas = async () => {
    if (!siguiente) return;
    const n = secuencia.current.siguiente();
    ponerErrorMas(null);
    const r = await traerMas.ejecutar(siguiente);
    if (!secuencia.current.esUltima(n)) return;
    if (!r.ok) {
      ponerErrorMas(traerMas.error);
      return;
    }
    const p = leerPagina(r.valor);
    // Ids only go down: anything already shown is not repeated.
    const vistas = new Set(entradas.map((e) => e.id));
    ponerMasViejas({ clave, entradas: [...(propias?.entradas ?? []), ...p.entradas.filter((e) => !vistas.has(e.id))], siguiente: p.siguiente });
  };

  const filtrar = (f: FiltroDePersona) => ponerPersona(f);

  return (
    <div class="pantalla bitacora">
      <header class="bt-encabezado">
        <h1 class="titulo-pantalla">{T.titulo}</h1>
        <p class="bt-resumen">{resumenDeBitacora(retencion.datos ?? null)}</p>
      </header>
      <div class="bt-filtros" role="group" aria-label="Filtros">
        <CampoDeFecha etiqueta={T.desde} error={errorFecha && errorFecha !== 'Revisá la fecha de fin.' ? errorFecha : null} valor={desde} max={hasta || hoy} alCambiar={ponerDesde} />
        <CampoDeFecha etiqueta={T.hasta} error={errorFecha === 'Revisá la fecha de fin.' ? errorFecha : null} valor={hasta} max={hoy} alCambiar={ponerHasta} />
        <Seleccion etiqueta={T.que} valor={evento} alCambiar={ponerEvento} opciones={EVENTOS} />
        {persona && (
          <span class="bt-chip">
            {persona.tipo === 'equipo' ? T.soloEquipo(persona.nombre) : T.soloDe(persona.nombre)}
            <Enlace onClick={() => ponerPersona(null)}>{T.quitar}</Enlace>
          </span>
        )}
      </div>
      {puede('exportar.masivo') && (
        <ExportarBitacora desde={desde} hasta={hasta} evento={evento} persona={persona} errorFecha={errorFecha} zona={zona} />
      )}
      {!errorFecha && pagina.cargando && !pagina.datos && <Cargando />}
      {!errorFecha && pagina.error && !pagina.datos && (
        <div class="bt-error">
          <EstadoError error={pagina.error} titulo={T.errorTitulo} alReintentar={pagina.recargar} />
          <p>{T.errorTexto}</p>
        </div>
      )}
      {!errorFecha && pagina.datos && entradas.length === 0 && <EstadoVacio titulo={T.vacioTitulo} texto={T.vacioTexto} />}
      {!errorFecha && entradas.length > 0 && (
        <>
          <table class="bt-tabla">
            <thead>
              <tr>
                <th scope="col">{T.cuando}</th>
                <th scope="col">{T.quien}</th>
                <th scope="col">{T.queCol}</th>
                <th scope="col">{T.sobreQuien}</th>
                <th scope="col">{T.motivo}</th>
              </tr>
            </thead>
            <tbody>
              {entradas.map((e) => (
                <Fila key={e.id} e={e} zona={zona} alFiltrar={filtrar} />
              ))}
            </tbody>
          </table>
          {siguiente && (
            <div class="bt-mas">
              <Boton ocupado={traerMas.ocupado} textoOcupado={T.trayendo} onClick={verMas}>
                {T.verMas}
              </Boton>
              {errorMas && <LineaDeError>{errorMas.mensaje}</LineaDeError>}
            </div>
          )}
        </>
      )}
    </div>
  );
}

function Fila({ e, zona, alFiltrar }: { e: Entrada; zona: string | undefined; alFiltrar: (f: FiltroDePersona) => void }) {
  const T = TEXTOS_BITACORA;
  const esSistema = e.actor.tipo === 'sistema';
  const nombre = esSistema ? T.vantel : e.actor.nombre || T.sinNombre;
  return (
    <tr>
      <td class="bt-cuando">
        {fechaCorta(e.cuando, zona)} {horaMinutos(e.cuando, zona)}
      </td>
      <td>
        {e.actor.tipo === 'usuario' && e.actor.id ? (
          <Enlace aria-label={T.verSoloDe(nombre)} title={T.verSoloDe(nombre)} onClick={() => alFiltrar({ tipo: 'usuario', id: e.actor.id, nombre })}>
            {nombre}
          </Enlace>
        ) : (
          nombre
        )}
      </td>
      <td>{e.texto}</td>
      <td class="bt-sobre">
        {!e.empleado && !e.equipo && T.nadie}
        {e.empleado && (
          <Enlace onClick={() => alFiltrar({ tipo: 'empleado', id: e.empleado!.id, nombre: e.empleado!.nombre || T.sinNombre })}>
            {e.empleado.nombre || T.sinNombre}
          </Enlace>
        )}
        {e.equipo && (
          <Enlace onClick={() => alFiltrar({ tipo: 'equipo', id: e.equipo!.id, nombre: e.equipo!.etiqueta || T.sinNombre })}>
            {e.equipo.etiqueta || T.sinNombre}
          </Enlace>
        )}
      </td>
      <td>{e.motivo || (esSistema ? T.automatico : T.sinMotivo)}</td>
    </tr>
  );
}

function ExportarBitacora({
  desde,
  hasta,
  evento,
  persona,
  errorFecha,
  zona,
}: {
  desde: string;
  hasta: string;
  evento: string;
  persona: FiltroDePersona | null;
  errorFecha: string | null;
  zona: string | undefined;
}) {
  const T = TEXTOS_BITACORA;
  const filtro = filtroDeExportacionDeBitacora(desde, hasta, persona);
  const aprobaciones = usarCarga(async () => {
    try {
      return items<unknown>(await apiGet('/api/aprobaciones?mias=1'))
        .map(leerAprobacion)
        .filter((a) => a !== null);
    } catch {
      return [];
    }
  }, []);
  const [pidiendo, ponerPidiendo] = useState(false);
  const [aviso, ponerAviso] = useState<string | null>(null);
  const bajar = usarAccion((aprobacion: string) =>
    descargar(`/api/bitacora/exportar${consulta({ ...filtro, aprobacion })}`, nombreDeExportacionDeBitacora(desde, hasta)),
  );
  const estado = estadoDeExportacion(aprobaciones.datos ?? [], 'bitacora', filtro);
  const nota = notaDeExportacion(evento, persona);
  const faltanFechas = !desde || !hasta;
  return (
    <div class="bt-exportar">
      {nota && <p class="nota-chica">{nota}</p>}
      {estado.estado === 'usable' && (
        <>
          <Boton
            clase="primario"
            ocupado={bajar.ocupado}
            textoOcupado={T.bajando}
            onClick={async () => {
              ponerAviso(null);
              const r = await bajar.ejecutar(estado.aprobacion.id);
              if (r.ok) ponerAviso(r.valor ? T.quedoEn(r.valor) : T.revisaDescargas);
              aprobaciones.recargar();
            }}
          >
            {T.descargar}
          </Boton>
          <span class="nota-chica">{T.aprobada(fechaYHora(estado.aprobacion.usableHasta, zona))}</span>
        </>
      )}
      {estado.estado === 'pendiente' && (
        <>
          <span class="nota-chica">{T.pendiente(horaMinutos(estado.aprobacion.venceAt, zona))}</span>
          <Boton onClick={aprobaciones.recargar}>{T.revisar}</Boton>
        </>
      )}
      {estado.estado === 'ninguna' && (
        <Boton
          disabled={!!errorFecha || faltanFechas}
          title={faltanFechas ? T.dosFechas : undefined}
          onClick={() => ponerPidiendo(true)}
        >
          {T.pedir}
        </Boton>
      )}
      {aviso && <p role="status">{aviso}</p>}
      {bajar.error && (
        <LineaDeError>
          {bajar.error.tipo === 'sin-conexion' ? T.puedeHaberseUsado : mensajeParaFormulario(bajar.error, 'No se pudo bajar el archivo.')}
        </LineaDeError>
      )}
      {pidiendo && (
        <PedirExportacion
          tipo="bitacora"
          que={T.queExporta(desde, hasta)}
          filtro={filtro}
          zona={zona}
          alCerrar={() => ponerPidiendo(false)}
          alPedir={(t) => {
            ponerPidiendo(false);
            ponerAviso(t);
            aprobaciones.recargar();
          }}
        />
      )}
    </div>
  );
}
