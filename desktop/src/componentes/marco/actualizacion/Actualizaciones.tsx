// The program update offer on screen: the band above the program's screens, the dialog over
// every screen (the mandatory one cannot be closed), and the check schedule.
import { useEffect } from 'preact/hooks';

import { vigilarErrores } from '../../../cliente/errores';
import { abrirEnlace } from '../../../enlaces';
import { Banda, Boton, Dialogo, LineaDeError } from '../../comun';
import type { PropsDePantalla } from '../tipos';
import { porcentaje } from './actualizacion';
import {
  abrirDialogo,
  bandaVisible,
  buscarActualizacion,
  cerrarDialogo,
  dialogoVisible,
  fijarAltaEnCurso,
  instalarActualizacion,
  omitir,
  usarActualizacion,
} from './estadoDeActualizacion';
import { lineaDeEstado, TEXTOS_DE_ACTUALIZACION as T } from './textos';

export const PRIMERA_BUSQUEDA_MS = 5_000;
export const CADA_BUSQUEDA_MS = 6 * 3_600_000;

// The schedule: 5 s after the program screen mounts, then every 6 hours; at once when the
// backend refuses this version, wherever the operator is.
export function ProgramadorDeActualizaciones({ enElPrograma }: { enElPrograma: boolean }) {
  useEffect(
    () =>
      vigilarErrores((e) => {
        if (e.tipo === 'actualizar') void buscarActualizacion();
      }),
    [],
  );
  useEffect(() => {
    if (!enElPrograma) return;
    let cada: ReturnType<typeof setInterval> | undefined;
    const primera = setTimeout(() => {
      void buscarActualizacion();
      cada = setInterval(() => void buscarActualizacion(), CADA_BUSQUEDA_MS);
    }, PRIMERA_BUSQUEDA_MS);
    return () => {
      clearTimeout(primera);
      if (cada) clearInterval(cada);
    };
  }, [enElPrograma]);
  return null;
}

// The band on the program screen; it also tells the store whether an enrollment is running, so
// that a mandatory update waits for it.
export function BandaActualizacion({ destino }: PropsDePantalla) {
  const e = usarActualizacion();
  useEffect(() => {
    fijarAltaEnCurso(destino.en === 'instalando');
  }, [destino.en]);
  useEffect(() => () => fijarAltaEnCurso(false), []);
  if (!bandaVisible(e) || !e.oferta) return null;
  const oferta = e.oferta;
  const notas = oferta.novedades[0]?.notas || T.bandaSinNotas;
  return (
    <Banda
      nombre="actualizacion-disponible"
      titulo={T.bandaTitulo(oferta.version)}
      texto={notas + (oferta.comoSeInstala ? T.bandaColaDelSistema : T.bandaCola)}
      acciones={
        <>
          <Boton clase="texto" onClick={() => omitir(oferta.version)}>
            {T.masTarde}
          </Boton>
          <Boton clase="primario" onClick={abrirDialogo}>
            {T.actualizar}
          </Boton>
        </>
      }
    />
  );
}

export function DialogoDeActualizacion({ urlDescarga }: { urlDescarga: string }) {
  const e = usarActualizacion();
  if (!dialogoVisible(e) || !e.oferta) return null;
  const { oferta, fase, progreso, error } = e;
  const obligatoria = oferta.obligatoria;
  // Installed by the system's package manager: the dialog says how the new version is installed
  // and offers its download, never an installation that cannot work.
  const delSistema = oferta.comoSeInstala;
  const trabajando = fase !== 'inactiva';
  const p = progreso ? porcentaje(progreso) : null;
  return (
    <Dialogo
      clase="dialogo-actualizacion"
      titulo={obligatoria ? T.tituloObligatoria : T.tituloOpcional(oferta.version)}
      subtitulo={obligatoria ? T.subtituloObligatoria(oferta.version) : undefined}
      alCerrar={cerrarDialogo}
      ocupado={trabajando || obligatoria}
      {...(trabajando
        ? {}
        : {
            // A mandatory offer has no way out but the new version.
            cancelar: obligatoria ? undefined : T.ahoraNo,
            otros: !delSistema && error && <Boton onClick={() => abrirEnlace(urlDescarga)}>{T.descargarDesdeLaPagina}</Boton>,
            primario: delSistema
              ? { texto: T.descargarDesdeLaPagina, alPulsar: () => abrirEnlace(urlDescarga), ocupado: false, conIntro: false }
              : { texto: error ? T.volverAIntentar : T.actualizarAhora, alPulsar: () => void instalarActualizacion(), ocupado: false },
          })}
    >
      {delSistema ? (
        delSistema.split(/\n\s*\n/).map((parrafo, i) => <p key={i}>{parrafo}</p>)
      ) : (
        <p>{obligatoria ? T.textoObligatoria : T.textoOpcional}</p>
      )}
      {oferta.novedades.length > 0 && (
        <ul class="novedades">
          {oferta.novedades.slice(0, 5).map((n) => (
            <li key={n.version}>
              <strong>{n.version}</strong> {n.notas}
            </li>
          ))}
        </ul>
      )}
      {trabajando && (
        <div class="progreso-actualizacion">
          <div
            class={`barra-progreso${p === null || fase === 'instalando' ? ' barra-progreso--sin-fin' : ''}`}
            role="progressbar"
            aria-label={fase === 'instalando' ? T.lectorInstalando : T.lectorDescargando}
            aria-valuemin={0}
            aria-valuemax={100}
            aria-valuenow={p === null || fase === 'instalando' ? undefined : p}
          >
            <div class="barra-progreso__relleno" style={p === null || fase === 'instalando' ? undefined : { width: `${p}%` }} />
          </div>
          <p class="progreso-actualizacion__linea" aria-live="polite">
            {lineaDeEstado(fase, progreso)}
          </p>
        </div>
      )}
      <LineaDeError>{error}</LineaDeError>
    </Dialogo>
  );
}

