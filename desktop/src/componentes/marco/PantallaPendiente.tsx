// The slot of a screen whose area has not drawn it yet: says which screen it is.
import type { PropsDePantalla } from './tipos';

export function PantallaPendiente({ destino }: PropsDePantalla) {
  return (
    <div class="pantalla-pendiente" data-pantalla={destino.en}>
      <h1 class="titulo-pantalla">{destino.en}</h1>
    </div>
  );
}
