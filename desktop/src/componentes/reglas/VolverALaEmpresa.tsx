import { apiDelete } from '../../cliente/api';
import { usarAccion } from '../../concurrencia';
import { Dialogo, LineaDeError } from '../comun';

// A group's own schedule or policy is dropped in one step, and the group follows the business's
// again: both editors ask the same way, with their own words.
export function VolverALaEmpresa({
  direccion,
  titulo,
  texto,
  boton,
  textoOcupado,
  cancelar,
  alCerrar,
  alVolver,
}: {
  direccion: string;
  titulo: string;
  texto: string;
  boton: string;
  textoOcupado: string;
  cancelar: string;
  alCerrar: () => void;
  alVolver: () => void;
}) {
  const borrar = usarAccion(() => apiDelete(direccion));
  return (
    <Dialogo
      titulo={titulo}
      alerta
      alCerrar={alCerrar}
      ocupado={borrar.ocupado}
      cancelar={cancelar}
      primario={{
        texto: boton,
        textoOcupado,
        alPulsar: async () => {
          const r = await borrar.ejecutar();
          if (r.ok) {
            alCerrar();
            alVolver();
          }
        },
        conIntro: false,
      }}
    >
      <p>{texto}</p>
      <LineaDeError>{borrar.error?.mensaje}</LineaDeError>
    </Dialogo>
  );
}
