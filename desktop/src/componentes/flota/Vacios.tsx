// What the device list shows when it has no row to show.
import { Boton, EstadoVacio } from '../comun';
import type { Vacio as TipoVacio } from './lista';
import { T } from './textos';
import { InvitacionADescargar } from './invitacion';

export interface PropsDeVacio {
  vacio: TipoVacio;
  // Inside the program (the cable works) or in a browser.
  conCable: boolean;
  // The cable diagnostic band is up: the USB port is not being watched.
  sinPuerto: boolean;
  borrarBusqueda: () => void;
  verDeBaja: () => void;
  verTodos: () => void;
  verTodosLosGrupos: () => void;
}

export function Vacio({ vacio, conCable, sinPuerto, borrarBusqueda, verDeBaja, verTodos, verTodosLosGrupos }: PropsDeVacio) {
  const v = T.vacio;
  switch (vacio.tipo) {
    case 'sin-servidor':
      return <EstadoVacio titulo={v.sinServidor.titulo} texto={v.sinServidor.texto} />;
    case 'bienvenida':
      return conCable ? <Bienvenida sinPuerto={sinPuerto} /> : <InvitacionADescargar />;
    case 'grupo':
      return <EstadoVacio titulo={v.grupo.titulo} texto={v.grupo.texto} accion={<Boton onClick={verTodosLosGrupos}>{v.grupo.boton}</Boton>} />;
    case 'busqueda':
      return (
        <EstadoVacio
          titulo={v.busqueda.titulo(vacio.consulta)}
          texto={
            <>
              <div>{v.busqueda.texto}</div>
              {vacio.deBaja > 0 && <div>{v.busqueda.deBaja(vacio.deBaja)}</div>}
            </>
          }
          accion={
            <>
              <Boton onClick={borrarBusqueda}>{v.busqueda.borrar}</Boton>
              {vacio.deBaja > 0 && <Boton onClick={verDeBaja}>{v.busqueda.verDeBaja(vacio.deBaja)}</Boton>}
            </>
          }
        />
      );
    case 'filtro': {
      const f = v.filtro[vacio.filtro];
      return <EstadoVacio titulo={f.titulo} texto={f.texto || undefined} accion={vacio.filtro === 'todos' ? undefined : <Boton onClick={verTodos}>{v.verTodos}</Boton>} />;
    }
  }
}

function Bienvenida({ sinPuerto }: { sinPuerto: boolean }) {
  const b = T.bienvenida;
  return (
    <section class="bienvenida" aria-labelledby="flota-bienvenida">
      <h2 id="flota-bienvenida" class="bienvenida__titulo">
        {b.titulo}
      </h2>
      <p>{b.texto}</p>
      <p class={`bienvenida__escucha${sinPuerto ? ' bienvenida__escucha--apagada' : ''}`} role="status">
        <span class="bienvenida__punto" aria-hidden="true" />
        {sinPuerto ? b.sinPuerto : b.escuchando}
      </p>
      <details class="bienvenida__ayuda">
        <summary>{b.ayuda}</summary>
        <ol>
          {b.causas.map((c) => (
            <li key={c.titulo}>
              <strong>{c.titulo}</strong> {c.texto}
            </li>
          ))}
        </ol>
        <p>{b.cierre}</p>
      </details>
    </section>
  );
}
