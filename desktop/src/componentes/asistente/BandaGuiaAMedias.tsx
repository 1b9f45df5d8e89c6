// The band on the device list about a guide left half-way: continue it where it was, or drop it.
import { useState } from 'preact/hooks';

import { Banda, Boton } from '../comun';
import { usarPrograma } from '../marco/contexto';
import type { PropsDePantalla } from '../marco/tipos';
import { borrarGuiaPendiente, guiaPendiente } from '../../modelo/guiaPendiente';
import { nombreDelTelefono } from '../../modelo/telefonos';
import { PENDIENTE } from './textos';

export function BandaGuiaAMedias({ destino }: PropsDePantalla) {
  const { sesion, enPrograma, puede, ir } = usarPrograma();
  const [, setVuelta] = useState(0);
  if (!enPrograma || destino.en !== 'tablero' || !puede('equipos.alta')) return null;
  const negocioId = sesion?.negocio.id;
  const g = guiaPendiente(negocioId);
  if (!g) return null;
  const nombre = nombreDelTelefono(g.telefono);
  const texto = (g.etiqueta ? PENDIENTE.equipo(g.etiqueta) : PENDIENTE.unEquipo) + (nombre ? ` · ${nombre}` : '') + PENDIENTE.fin;
  return (
    <Banda
      nombre="guia-a-medias"
      titulo={PENDIENTE.titulo}
      texto={texto}
      acciones={
        <>
          <Boton
            clase="texto"
            onClick={() => {
              borrarGuiaPendiente(negocioId);
              setVuelta((v) => v + 1);
            }}
          >
            {PENDIENTE.descartar}
          </Boton>
          <Boton clase="primario" onClick={() => ir({ en: 'asistente', telefono: g.telefono, etiqueta: g.etiqueta, paso: g.paso, alta: g.alta })}>
            {PENDIENTE.continuar}
          </Boton>
        </>
      }
    />
  );
}
