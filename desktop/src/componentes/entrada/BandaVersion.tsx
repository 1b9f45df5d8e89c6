// The refused-version band on the screens before the program (inside it, the frame's band).
import { abrirEnlace } from '../../enlaces';
import { usarObligatoriaALaVista } from '../marco/actualizacion/estadoDeActualizacion';
import { Banda, Boton } from '../comun';
import { TEXTOS_DE_BANDAS } from '../marco/bandas';

export function BandaVersionNuevaFuera({ url }: { url: string }) {
  if (usarObligatoriaALaVista()) return null;
  return (
    <Banda
      nombre="version-nueva"
      tono="atencion"
      titulo={TEXTOS_DE_BANDAS.versionTitulo}
      texto={TEXTOS_DE_BANDAS.versionTexto}
      acciones={
        <Boton clase="primario" onClick={() => abrirEnlace(url)}>
          {TEXTOS_DE_BANDAS.versionBoton}
        </Boton>
      }
    />
  );
}
