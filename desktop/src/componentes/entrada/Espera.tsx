// Waiting for the saved session, and the screen for no connection at all.
import { usarAccion } from '../../concurrencia';
import { Boton } from '../comun';
import { Isotipo } from '../comun/Isotipo';
import { Tarjeta } from './Tarjeta';
import { T } from './textos';

export function Esperando() {
  return (
    <div class="entrada-pantalla entrada-pantalla--esperando" role="status" aria-label={T.esperando}>
      <div class="entrada-pantalla__marca">
        <Isotipo tamano={28} />
        <span aria-hidden="true">{T.marca}</span>
      </div>
      <span class="girador" aria-hidden="true" />
      <span class="solo-lectores">{T.esperando}</span>
    </div>
  );
}

export function SinServidor({ preguntar }: { preguntar: () => Promise<void> }) {
  const probar = usarAccion(preguntar);
  const t = T.sinServidor;
  return (
    <Tarjeta titulo={t.titulo} subtitulo={t.subtitulo}>
      <p class="tarjeta__nota">{t.nota}</p>
      <div class="tarjeta__acciones">
        <Boton clase="primario" ocupado={probar.ocupado} textoOcupado={t.botonOcupado} onClick={() => probar.ejecutar()}>
          {t.boton}
        </Boton>
      </div>
    </Tarjeta>
  );
}
