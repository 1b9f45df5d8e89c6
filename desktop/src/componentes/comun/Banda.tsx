// A strip above the screens: title, text and optional buttons.
import type { ComponentChildren } from 'preact';

export interface PropsDeBanda {
  titulo: ComponentChildren;
  texto?: ComponentChildren;
  tono?: 'informativa' | 'atencion';
  acciones?: ComponentChildren;
  // For tests: which band this is.
  nombre?: string;
}

export function Banda({ titulo, texto, tono = 'informativa', acciones, nombre }: PropsDeBanda) {
  return (
    <section class={`banda banda--${tono}`} data-banda={nombre} aria-label={typeof titulo === 'string' ? titulo : undefined}>
      <div class="banda__textos">
        <div class="banda__titulo">{titulo}</div>
        {texto && <div class="banda__texto">{texto}</div>}
      </div>
      {acciones && <div class="banda__acciones">{acciones}</div>}
    </section>
  );
}

// A notice inside a card (sign-in's expired-session notice, for instance).
export function Aviso({ tono, children }: { tono: 'informativa' | 'atencion'; children: ComponentChildren }) {
  return (
    <div class={`aviso aviso--${tono}`} role={tono === 'atencion' ? 'alert' : 'status'}>
      {children}
    </div>
  );
}
