// In a browser there is no cable: where the program would start an enrollment, the page invites
// the operator to download the Windows program instead.
import { direccionDeDescarga, abrirEnlace } from '../../enlaces';
import { Boton, EstadoVacio } from '../comun';
import { usarPrograma } from '../marco/contexto';

export const TEXTOS_INVITACION = {
  titulo: 'Los teléfonos se dan de alta con el programa para Windows',
  texto:
    'Desde el navegador se ve y se maneja la flota, pero conectar un teléfono por cable necesita el programa de Vantel instalado en una computadora con Windows.',
  boton: 'Descargar el programa',
};

export function InvitacionADescargar() {
  const { urlDescarga } = usarPrograma();
  const t = TEXTOS_INVITACION;
  return <EstadoVacio titulo={t.titulo} texto={t.texto} accion={<Boton clase="primario" onClick={() => abrirEnlace(direccionDeDescarga(urlDescarga))}>{t.boton}</Boton>} />;
}
