// The guide screen, with the twelve brand guides' steps, is fetched when a guide first opens
// rather than with the page: most starts of the program never show it.
import { useEffect, useState } from 'preact/hooks';

import { Cargando } from '../comun';
import type { PropsDePantalla } from '../marco/tipos';

type Modulo = typeof import('./Guia');

let modulo: Modulo | null = null;
let pedido: Promise<Modulo> | null = null;

export function PantallaAsistenteDiferida(props: PropsDePantalla) {
  const [m, setM] = useState<Modulo | null>(modulo);
  useEffect(() => {
    if (m) return;
    let vivo = true;
    pedido ??= import('./Guia');
    pedido.then(
      (x) => {
        modulo = x;
        if (vivo) setM(x);
      },
      () => {
        pedido = null;
      },
    );
    return () => {
      vivo = false;
    };
  }, []);
  return m ? <m.PantallaAsistente {...props} /> : <Cargando />;
}
