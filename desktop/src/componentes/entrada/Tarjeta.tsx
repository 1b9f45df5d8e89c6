// The one layout of the sign-in screens: the brand above a card with a title, a subtitle, an
// optional notice and the form, and a footer line under the card.
import type { ComponentChildren } from 'preact';

import type { Aviso as AvisoDePuerta } from '../../sesion/puerta';
import { Aviso } from '../comun/Banda';
import { Isotipo } from '../comun/Isotipo';
import { T } from './textos';

export interface PropsDeTarjeta {
  titulo: ComponentChildren;
  subtitulo?: ComponentChildren;
  aviso?: AvisoDePuerta | null;
  children?: ComponentChildren;
  pie?: ComponentChildren;
  ancha?: boolean;
}

export function Tarjeta({ titulo, subtitulo, aviso, children, pie, ancha }: PropsDeTarjeta) {
  return (
    <div class="entrada-pantalla">
      <div class="entrada-pantalla__marca">
        <Isotipo tamano={28} />
        <span>{T.marca}</span>
      </div>
      <section class={`tarjeta${ancha ? ' tarjeta--ancha' : ''}`} aria-labelledby="tarjeta-titulo">
        <h1 class="tarjeta__titulo" id="tarjeta-titulo">
          {titulo}
        </h1>
        {subtitulo && <p class="tarjeta__subtitulo">{subtitulo}</p>}
        {aviso && <Aviso tono={aviso.tono}>{aviso.texto}</Aviso>}
        {children}
      </section>
      {pie && <div class="entrada-pantalla__pie">{pie}</div>}
    </div>
  );
}
