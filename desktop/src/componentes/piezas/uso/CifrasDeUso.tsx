// The usage figures: the averages, the bars per working day and per category, and the named
// apps. The same summary serves the group screen, a person's detail and a device's week.
import { duracion } from '../../../formato/duraciones';
import { EstadoVacio } from '../../comun';
import './uso.css';
import { Leyenda, PorCategoria, PorJornada } from './Graficos';
import { estaVacio, promedioPorDia, type ResumenDeUso } from '../../../modelo/bitacora';
import { TEXTOS_USO } from './textos-uso';

// `individual`: one person's figures (no "por persona" in the averages' detail).
export function CifrasDeUso({ r, individual = false }: { r: ResumenDeUso; individual?: boolean }) {
  const T = TEXTOS_USO;
  if (r.insuficiente) return <EstadoVacio titulo={T.insuficienteTitulo} texto={T.insuficienteTexto} />;
  if (estaVacio(r)) return <EstadoVacio titulo={T.vacioTitulo} texto={T.vacioTexto} />;
  const detalle = individual ? T.porDia : T.porPersonaDia;
  const trabajo = r.apps.filter((a) => a.lista === 'trabajo').sort((a, b) => b.segundos - a.segundos);
  const bloqueo = r.apps.filter((a) => a.lista === 'bloqueo').sort((a, b) => b.segundos - a.segundos);
  return (
    <>
      <section aria-labelledby="us-promedios">
        <h2 id="us-promedios" class="us-subtitulo">
          {T.promedios}
        </h2>
        <div class="us-cifras">
          <Cifra titulo={T.appsTrabajo} valor={duracion(promedioPorDia(r.porDia, 'trabajo'))} detalle={detalle} />
          <Cifra titulo={T.listaBloqueo} valor={duracion(promedioPorDia(r.porDia, 'bloqueadas'))} detalle={detalle} />
          <Cifra titulo={T.otrasApps} valor={duracion(promedioPorDia(r.porDia, 'otras'))} detalle={detalle} />
          <Cifra
            titulo={T.intentos}
            valor={String(r.intentosBloqueados)}
            detalle={r.intentosBloqueados === 1 ? T.vez : T.veces}
            resaltada={r.intentosBloqueados > 0}
          />
        </div>
      </section>
      <section aria-labelledby="us-jornada" class="us-seccion">
        <h2 id="us-jornada" class="us-subtitulo">
          {T.porJornada}
        </h2>
        <Leyenda />
        <PorJornada dias={r.porDia} titulo={T.porJornada} />
      </section>
      <section aria-labelledby="us-categoria" class="us-seccion">
        <h2 id="us-categoria" class="us-subtitulo">
          {T.porCategoria}
        </h2>
        <PorCategoria categorias={r.porCategoria} titulo={T.porCategoria} />
      </section>
      <div class="us-listas">
        <ListaDeApps titulo={T.appsDeTrabajo} apps={trabajo} vacio={T.sinTiempoTrabajo} />
        <ListaDeApps titulo={T.appsDeBloqueo} apps={bloqueo} vacio={T.sinTiempoBloqueo} />
      </div>
      <p class="us-pie">{T.pie}</p>
    </>
  );
}

function Cifra({ titulo, valor, detalle, resaltada = false }: { titulo: string; valor: string; detalle: string; resaltada?: boolean }) {
  return (
    <div class={`us-cifra${resaltada ? ' us-cifra--resaltada' : ''}`}>
      <span class="us-cifra-titulo">{titulo}</span>
      <strong class="us-cifra-valor">{valor}</strong>
      <span class="us-cifra-detalle">{detalle}</span>
    </div>
  );
}

function ListaDeApps({ titulo, apps, vacio }: { titulo: string; apps: { paquete: string; nombre: string; segundos: number }[]; vacio: string }) {
  return (
    <section class="us-lista" aria-label={titulo}>
      <h2 class="us-subtitulo">{titulo}</h2>
      {apps.length ? (
        <ul>
          {apps.map((a) => (
            <li key={a.paquete}>
              <span>{a.nombre}</span>
              <span class="us-lista-valor">{duracion(a.segundos)}</span>
            </li>
          ))}
        </ul>
      ) : (
        <p>{vacio}</p>
      )}
    </section>
  );
}

