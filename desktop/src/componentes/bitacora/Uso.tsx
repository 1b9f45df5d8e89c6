// "Uso de apps": app usage during working hours, averaged per person for a group and period,
// never below the privacy floor; the individual detail needs a written reason and is recorded;
// the export needs another approver.
import { useState } from 'preact/hooks';

import { apiGet, consulta } from '../../cliente/api';
import { campos, items, objeto, texto, textoO } from '../../cliente/leer';
import { descargar } from '../../cliente/descargas';
import { mensajeParaFormulario } from '../../cliente/errores';
import { usarAccion, usarCarga, usarDemorado } from '../../concurrencia';
import { fechaYHora, horaMinutos, hoyDelNegocio, zonaDelNegocio } from '../../formato/fechas';
import { Boton, Campo, Dialogo, EstadoError, LineaDeError, Seleccion } from '../comun';
import { usarPrograma } from '../marco/contexto';
import type { PropsDePantalla } from '../marco/tipos';
import { leerGrupo, type Grupo } from '../../modelo/personas';
import { gruposDelAlcance, SelectorDeGrupo } from '../piezas/SelectorDeGrupo';
import './bitacora.css';
import '../piezas/uso/uso.css';
import { CifrasDeUso } from '../piezas/uso/CifrasDeUso';
import { PedirExportacion } from './PedirExportacion';
import { TEXTOS_USO } from '../piezas/uso/textos-uso';
import {
  diasDelPeriodo,
  estadoDeExportacion,
  leerAprobacion,
  leerResumenDeUso,
  PERIODOS,
  textoDelPeriodo,
  type Periodo,
  type ResumenDeUso,
} from '../../modelo/bitacora';


interface Detalle {
  empleado: { id: string; nombre: string };
  motivo: string;
  resumen: ResumenDeUso;
}

export function Uso(_: PropsDePantalla) {
  const T = TEXTOS_USO;
  const { sesion, puede } = usarPrograma();
  const zona = zonaDelNegocio(sesion?.negocio ?? null);
  const hoy = hoyDelNegocio(sesion?.negocio ?? null);
  const propios = gruposDelAlcance(sesion?.alcance);
  const [grupo, ponerGrupo] = useState(propios && propios.length === 1 ? propios[0].id : '');
  const [periodo, ponerPeriodo] = useState<Periodo>('esta-semana');
  const [detalle, ponerDetalle] = useState<Detalle | null>(null);
  const [eligiendo, ponerEligiendo] = useState(false);
  const { desde, hasta } = diasDelPeriodo(periodo, hoy);
  const grupos = usarCarga(async () => items<unknown>(await apiGet('/api/grupos')).map(leerGrupo).filter((g): g is Grupo => !!g), [], {
    activa: !propios,
  });
  const resumen = usarCarga(async () => leerResumenDeUso(await apiGet(`/api/uso${consulta({ desde, hasta, grupo })}`)), [desde, hasta, grupo]);

  const nombreDeGrupo = (id: string) =>
    (propios ?? []).find((g) => g.id === id)?.nombre ?? (grupos.datos ?? []).find((g) => g.id === id)?.nombre ?? '';
  const ambito = grupo ? nombreDeGrupo(grupo) || T.tusGrupos : propios ? T.tusGrupos : T.todaLaEmpresa;
  const ambitoEnFrase = ambito === T.todaLaEmpresa || ambito === T.tusGrupos ? ambito.toLowerCase() : ambito;
  const textoPeriodo = textoDelPeriodo(desde, hasta);

  if (detalle) {
    return (
      <div class="pantalla uso">
        <header class="bt-encabezado">
          <h1 class="titulo-pantalla">{T.usoDe(detalle.empleado.nombre)}</h1>
          <p class="bt-resumen">{textoPeriodo}</p>
          <Boton onClick={() => ponerDetalle(null)}>{T.volver}</Boton>
        </header>
        <p class="us-nota">{T.nota}</p>
        <p role="status" class="us-registrado">
          {T.quedo(detalle.motivo, detalle.empleado.nombre)}
        </p>
        <CifrasDeUso r={detalle.resumen} individual />
      </div>
    );
  }

  const r = resumen.datos;
  return (
    <div class="pantalla uso">
      <header class="bt-encabezado">
        <h1 class="titulo-pantalla">{T.titulo}</h1>
        <p class="bt-resumen">{T.resumen(ambito, r && !r.insuficiente ? r.empleadosConDatos : null)}</p>
      </header>
      <div class="bt-filtros">
        <SelectorDeGrupo grupos={grupos.datos ?? []} valor={grupo} alCambiar={ponerGrupo} />
        <Seleccion etiqueta={T.periodo} valor={periodo} alCambiar={(v) => ponerPeriodo(v as Periodo)} opciones={PERIODOS} />
        {puede('uso.detalle') && <Boton onClick={() => ponerEligiendo(true)}>{T.verPersona}</Boton>}
      </div>
      {puede('exportar.masivo') && (
        <ExportarUso desde={desde} hasta={hasta} grupo={grupo} que={T.queExporta(ambitoEnFrase, textoPeriodo)} zona={zona} />
      )}
      <p class="us-nota">{T.nota}</p>
      {!r && resumen.cargando && (
        <div class="us-cifras" aria-busy="true">
          {[0, 1, 2, 3].map((i) => (
            <div key={i} class="us-cifra us-cifra--cargando" />
          ))}
        </div>
      )}
      {!r && resumen.error && <EstadoError error={resumen.error} alReintentar={resumen.recargar} />}
      {r && <CifrasDeUso r={r} />}
      {eligiendo && (
        <DialogoDetalle
          desde={desde}
          hasta={hasta}
          periodo={textoPeriodo}
          grupo={grupo}
          alCerrar={() => ponerEligiendo(false)}
          alVer={(d) => {
            ponerEligiendo(false);
            ponerDetalle(d);
          }}
        />
      )}
    </div>
  );
}

interface PersonaHallada {
  id: string;
  nombre: string;
  grupo: string;
  sinConsentimiento: boolean;
}

function leerHallada(v: unknown): PersonaHallada | null {
  const p = campos(v);
  const id = texto(p.id);
  if (!id) return null;
  const consent = objeto(p.consentimientos);
  return {
    id,
    nombre: textoO(p.nombre),
    grupo: textoO(objeto(p.grupo)?.nombre),
    sinConsentimiento: consent !== null && consent.usoApps === false,
  };
}

function DialogoDetalle({
  desde,
  hasta,
  periodo,
  grupo,
  alCerrar,
  alVer,
}: {
  desde: string;
  hasta: string;
  periodo: string;
  grupo: string;
  alCerrar: () => void;
  alVer: (d: Detalle) => void;
}) {
  const T = TEXTOS_USO;
  const [buscado, ponerBuscado] = useState('');
  const [elegida, ponerElegida] = useState<PersonaHallada | null>(null);
  const [motivo, ponerMotivo] = useState('');
  const [intentado, ponerIntentado] = useState(false);
  const q = usarDemorado(buscado.trim(), 300);
  const hallados = usarCarga(
    async () => items<unknown>(await apiGet(`/api/empleados${consulta({ q, grupo, estado: 'activos', limite: 8 })}`)).map(leerHallada).filter((p): p is PersonaHallada => !!p),
    [q, grupo],
    { activa: q.length > 0 && !elegida },
  );
  const ver = usarAccion((m: string, p: PersonaHallada) => apiGet(`/api/uso${consulta({ empleado: p.id, desde, hasta, motivo: m })}`));
  const limpio = motivo.trim();
  const errorPersona = intentado && !elegida ? T.sinPersonaElegida : null;
  const errorMotivo = !intentado ? null : limpio.length < 3 ? T.motivoCorto : limpio.length > 300 ? T.motivoLargo : null;
  const aceptar = async () => {
    ponerIntentado(true);
    if (!elegida || limpio.length < 3 || limpio.length > 300) return;
    const r = await ver.ejecutar(limpio, elegida);
    if (r.ok) alVer({ empleado: { id: elegida.id, nombre: elegida.nombre }, motivo: limpio, resumen: leerResumenDeUso(r.valor) });
  };
  return (
    <Dialogo
      titulo={T.detalleTitulo}
      subtitulo={periodo}
      ancho="grande"
      alCerrar={alCerrar}
      ocupado={ver.ocupado}
      cancelar={T.cancelar}
      primario={{ texto: T.verDetalle, alPulsar: aceptar, textoOcupado: T.abriendo }}
    >
      <Campo etiqueta={T.persona} error={errorPersona}>
        {({ id, describedBy, invalido }) => (
          <input
            id={id}
            class="entrada"
            type="search"
            value={elegida ? elegida.nombre : buscado}
            placeholder={T.buscaPersona}
            aria-describedby={describedBy}
            aria-invalid={invalido || undefined}
            onInput={(e) => {
              ponerElegida(null);
              ponerBuscado((e.target as HTMLInputElement).value);
            }}
          />
        )}
      </Campo>
      {!elegida && q && (
        <div class="us-hallados" aria-live="polite">
          {hallados.cargando && <p>{T.buscando}</p>}
          {hallados.datos && hallados.datos.length === 0 && <p>{T.nadie}</p>}
          {hallados.error && <LineaDeError>{hallados.error.mensaje}</LineaDeError>}
          {hallados.datos && hallados.datos.length > 0 && (
            <ul>
              {hallados.datos.map((p) => (
                <li key={p.id}>
                  <button type="button" class="us-hallado" onClick={() => ponerElegida(p)}>
                    <strong>{p.nombre}</strong>
                    <span>
                      {p.grupo || T.sinGrupo}
                      {p.sinConsentimiento ? T.sinConsentimiento : ''}
                    </span>
                  </button>
                </li>
              ))}
            </ul>
          )}
        </div>
      )}
      {elegida && <p class="nota-chica">{T.notaPersona(elegida.nombre)}</p>}
      <Campo etiqueta={T.motivo} ayuda={T.motivoAyuda} error={errorMotivo}>
        {({ id, describedBy, invalido }) => (
          <textarea
            id={id}
            class="entrada"
            rows={3}
            value={motivo}
            placeholder={T.motivoMarca}
            aria-describedby={describedBy}
            aria-invalid={invalido || undefined}
            onInput={(e) => ponerMotivo((e.target as HTMLTextAreaElement).value)}
          />
        )}
      </Campo>
      {ver.error && <LineaDeError>{mensajeParaFormulario(ver.error, 'No se pudo abrir el detalle.')}</LineaDeError>}
    </Dialogo>
  );
}

function ExportarUso({ desde, hasta, grupo, que, zona }: { desde: string; hasta: string; grupo: string; que: string; zona: string | undefined }) {
  const T = TEXTOS_USO;
  const filtro: Record<string, string> = { desde, hasta };
  if (grupo) filtro.grupo = grupo;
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
    descargar(`/api/uso/exportar${consulta({ ...filtro, aprobacion })}`, `uso-${desde}-al-${hasta}.csv`),
  );
  const estado = estadoDeExportacion(aprobaciones.datos ?? [], 'uso', filtro);
  return (
    <div class="bt-exportar">
      {estado.estado === 'usable' && (
        <>
          <Boton
            clase="primario"
            ocupado={bajar.ocupado}
            textoOcupado={T.bajando}
            onClick={async () => {
              ponerAviso(null);
              const r = await bajar.ejecutar(estado.aprobacion.id);
              if (r.ok) ponerAviso(r.valor ? T.listoEn(r.valor) : T.listoNavegador);
              aprobaciones.recargar();
            }}
          >
            {T.descargar}
          </Boton>
          <span class="nota-chica">
            {T.aprobadaPor(estado.aprobacion.decididoPor?.nombre || T.otraPersona, fechaYHora(estado.aprobacion.usableHasta, zona))}
          </span>
        </>
      )}
      {estado.estado === 'pendiente' && (
        <>
          <Boton title={T.verSiAprobaron} onClick={aprobaciones.recargar}>
            {T.pedida}
          </Boton>
          <span class="nota-chica">{T.esperaHasta(horaMinutos(estado.aprobacion.venceAt, zona))}</span>
        </>
      )}
      {estado.estado === 'ninguna' && <Boton onClick={() => ponerPidiendo(true)}>{T.pedir}</Boton>}
      {aviso && <p role="status">{aviso}</p>}
      {bajar.error && (
        <LineaDeError>
          {bajar.error.tipo === 'sin-conexion' ? T.puedeHaberseUsado : mensajeParaFormulario(bajar.error, 'No se pudo bajar el archivo.')}
        </LineaDeError>
      )}
      {pidiendo && (
        <PedirExportacion
          tipo="uso"
          que={que}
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
