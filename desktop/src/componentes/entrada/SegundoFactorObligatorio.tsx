// The forced set-up of the second factor, before the program opens.
import { usarAccion } from '../../concurrencia';
import { pedirYo } from '../../sesion/llamadas';
import { ETIQUETAS_DE_ROL, type Sesion } from '../../sesion/tipos';
import { Boton, Enlace, LineaDeError } from '../comun';
import { FlujoSegundoFactor } from '../piezas/segundo-factor/FlujoSegundoFactor';
import { Tarjeta } from './Tarjeta';
import { T } from './textos';

export function SegundoFactorObligatorio({ sesion, alSesion, alSalir }: { sesion: Sesion; alSesion: (s: Sesion) => void; alSalir: () => void }) {
  const t = T.obligatorio;
  const terminar = usarAccion(pedirYo);
  const fin = async () => {
    const r = await terminar.ejecutar();
    if (r.ok) alSesion(r.valor);
  };
  return (
    <Tarjeta
      ancha
      titulo={t.titulo}
      subtitulo={t.subtitulo(ETIQUETAS_DE_ROL[sesion.usuario.rol].toLowerCase(), sesion.negocio.nombre)}
      pie={<Enlace onClick={alSalir}>{t.otraCuenta}</Enlace>}
    >
      <FlujoSegundoFactor correo={sesion.usuario.correo} negocio={sesion.negocio.nombre} textoFinal={t.final} terminando={terminar.ocupado} alTerminar={fin} />
      {terminar.error && (
        <div class="formulario__fila">
          <LineaDeError>{terminar.error.mensaje}</LineaDeError>
          <Boton onClick={fin}>{t.reintentar}</Boton>
        </div>
      )}
    </Tarjeta>
  );
}
