// The save bar that ends each editable section: the result note, a blocking note, the save
// button (enabled only with changes and nothing blocking) and "Descartar" while there are changes.
import { Boton, LineaDeError } from '../comun';
import { TEXTOS_DE_GUARDAR as T } from './textos';

export interface PropsDeBarraDeGuardar {
  cambiado: boolean;
  // Why it cannot be saved yet; null: nothing blocks.
  bloqueo?: string | null;
  resultado?: string | null;
  error?: string | null;
  ocupado: boolean;
  alGuardar: () => void;
  alDescartar: () => void;
  textoGuardar?: string;
}

export function BarraDeGuardar({ cambiado, bloqueo, resultado, error, ocupado, alGuardar, alDescartar, textoGuardar = T.guardar }: PropsDeBarraDeGuardar) {
  return (
    <div class="barra-guardar">
      <div class="barra-guardar__notas">
        {resultado && !error && (
          <p class="barra-guardar__resultado" role="status">
            {resultado}
          </p>
        )}
        <LineaDeError>{error}</LineaDeError>
        {cambiado && bloqueo && <p class="barra-guardar__bloqueo">{bloqueo}</p>}
      </div>
      <div class="barra-guardar__botones">
        {cambiado && (
          <Boton onClick={alDescartar} disabled={ocupado}>
            {T.descartar}
          </Boton>
        )}
        <Boton clase="primario" ocupado={ocupado} textoOcupado={T.guardando} disabled={!cambiado || !!bloqueo} onClick={alGuardar}>
          {textoGuardar}
        </Boton>
      </div>
    </div>
  );
}
