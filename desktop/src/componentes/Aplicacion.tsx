// The page's frame: the title bar above and the current screen below. Screens grow from here.
import { usarRitmoVigilante } from '../ritmo';
import { BarraDeTitulo } from './BarraDeTitulo';
import { Isotipo } from './Isotipo';

export function Aplicacion() {
  usarRitmoVigilante();
  return (
    <div class="marco">
      <BarraDeTitulo />
      <main class="pantalla portada">
        <Isotipo tamano={72} titulo="Vantel" />
        <h1 class="portada__nombre">Vantel</h1>
      </main>
    </div>
  );
}
