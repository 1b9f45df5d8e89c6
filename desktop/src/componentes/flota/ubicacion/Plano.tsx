// The map beside the location: the backend's image of the area with the accuracy circle on it,
// through the per-device map cache; without a map, a plain circle with a dot.
import { useEffect, useState } from 'preact/hooks';

import { HOST_WEB, URL_BACKEND } from '../../../ajustes';
import { apiGet, ruta } from '../../../cliente/api';
import { comoErrorApi } from '../../../cliente/errores';
import { horaMinutos } from '../../../formato/fechas';
import { enPrograma } from '../../../puente';
import { type Plano, type Posicion, coordenada, diametroDelCirculo, distancia, planoDesde, planos } from './logica';
import { TU } from './textos';

// Where the backend lives as the page sees it; inside the program images come as data addresses.
function origenDelBackend(): { origen: string | null; rutasValen: boolean } {
  if (enPrograma()) return { origen: null, rutasValen: false };
  if (location.host === HOST_WEB) return { origen: URL_BACKEND, rutasValen: false };
  return { origen: location.origin, rutasValen: true };
}

type Estado = { tipo: 'cargando' } | { tipo: 'plano'; plano: Plano } | { tipo: 'sin-plano' } | { tipo: 'error'; mensaje: string | null };

export function PlanoDeUbicacion({ equipoId, posicion, zona }: { equipoId: string; posicion: Posicion | null; zona?: string }) {
  const [estado, setEstado] = useState<Estado>({ tipo: 'cargando' });
  const [imagenRota, setImagenRota] = useState(false);
  const tomadaEn = posicion?.tomadaEn ?? null;

  useEffect(() => {
    if (!tomadaEn) return;
    setImagenRota(false);
    const guardado = planos.leer(equipoId, tomadaEn);
    if (guardado && guardado !== 'sin-plano') {
      setEstado({ tipo: 'plano', plano: guardado });
      return;
    }
    let vivo = true;
    setEstado({ tipo: 'cargando' });
    apiGet(ruta`/api/devices/${equipoId}/mapa`)
      .then((r) => {
        if (!vivo) return;
        const o = origenDelBackend();
        const plano = planoDesde(r, o.origen, o.rutasValen);
        if (!plano) {
          setEstado({ tipo: 'error', mensaje: null });
          return;
        }
        // The cache keys the map by the position it was drawn for.
        const guardar = { ...plano, tomadaEn: plano.tomadaEn ?? tomadaEn };
        planos.guardar(equipoId, guardar);
        setEstado({ tipo: 'plano', plano: guardar });
      })
      .catch((e) => {
        if (!vivo) return;
        const err = comoErrorApi(e);
        if (err.estadoHttp === 404) setEstado({ tipo: 'sin-plano' });
        else setEstado({ tipo: 'error', mensaje: err.mensaje });
      });
    return () => {
      vivo = false;
    };
  }, [equipoId, tomadaEn]);

  if (!posicion) return <p class="plano__pie">{TU.plano.sinPosicion}</p>;
  const pie = TU.plano.pie(horaMinutos(posicion.tomadaEn, zona), distancia(posicion.precisionM));
  const alt = TU.plano.alt(coordenada(posicion.lat), coordenada(posicion.lon));
  const plano = estado.tipo === 'plano' ? estado.plano : null;
  const falla = imagenRota ? TU.plano.falloImagen : estado.tipo === 'error' ? (estado.mensaje ?? TU.plano.falloCarga) : plano && !plano.imagen ? TU.plano.falloCarga : null;
  return (
    <figure class="plano-figura">
      {plano?.imagen && !imagenRota ? (
        <div class="plano">
          <img src={plano.imagen} alt={alt} width={plano.ancho} height={plano.alto} onError={() => setImagenRota(true)} />
          <span class="plano__circulo" style={{ width: `${diametroDelCirculo(plano)}%` }} aria-hidden="true" />
          <span class="plano__punto" aria-hidden="true" />
        </div>
      ) : (
        <div class="plano plano--esquema" role="img" aria-label={TU.plano.esquema} aria-busy={estado.tipo === 'cargando' || undefined}>
          <span class="plano__circulo" style={{ width: '40%' }} aria-hidden="true" />
          <span class="plano__punto" aria-hidden="true" />
        </div>
      )}
      <figcaption class="plano__pie">
        {pie}
        {falla && (
          <div role="status">
            {falla}
            {TU.plano.cierre}
          </div>
        )}
      </figcaption>
    </figure>
  );
}
