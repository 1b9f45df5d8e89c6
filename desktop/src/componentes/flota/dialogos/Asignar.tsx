// Assigning a device to a person, from the device page: the person-and-receipt form, then the
// new person (when needed), the person's group (when needed) and the assignment itself, whose
// idempotency key lives as long as the dialog.
import { useRef, useState } from 'preact/hooks';

import { apiPatch, apiPost, ruta } from '../../../cliente/api';
import { usarAccion } from '../../../concurrencia';
import { hoyDelNegocio } from '../../../formato/fechas';
import { claveDeIdempotencia } from '../../../idempotencia';
import { FormularioPersona, type ResultadoDelFormulario, datosDelAlta } from '../../asistente/persona';
import { Boton, Dialogo, LineaDeError } from '../../comun';
import { usarPrograma } from '../../marco/contexto';
import { D } from '../textos';
import type { PropsDeDialogo } from './tipos';

export function DialogoAsignar({ equipo, cerrar, alHecho }: PropsDeDialogo) {
  const { sesion } = usarPrograma();
  const clave = useRef(claveDeIdempotencia());
  const [formulario, setFormulario] = useState<ResultadoDelFormulario | null>(null);
  const [error, setError] = useState<string | null>(null);
  // The person created on an earlier try, so a retry does not look for another one.
  const creada = useRef<string | null>(null);

  const asignar = usarAccion(async (r: ResultadoDelFormulario) => {
    const datos = datosDelAlta(r.estado, hoyDelNegocio(sesion?.negocio ?? null));
    let empleadoId = datos.vinculo && 'empleadoId' in datos.vinculo ? datos.vinculo.empleadoId : creada.current;
    if (!empleadoId && datos.empleadoNuevo) {
      const nueva = await apiPost<{ id?: unknown }>('/api/empleados', datos.empleadoNuevo);
      if (typeof nueva?.id !== 'string') throw new Error('sin id');
      empleadoId = creada.current = nueva.id;
    }
    if (!empleadoId) return null;
    if (datos.grupoDelEmpleado) await apiPatch(ruta`/api/empleados/${empleadoId}`, { grupoId: datos.grupoDelEmpleado });
    return apiPost(ruta`/api/devices/${equipo.id}/asignacion`, { empleadoId, consentimiento: datos.consentimiento, idempotencia: clave.current });
  });

  const aceptar = async () => {
    const r = formulario;
    const sinPersona = !r || r.estado.persona.tipo === 'ninguna';
    const motivo = sinPersona ? D.asignar.sinPersona : r.error;
    setError(motivo);
    if (motivo || !r) return;
    const hecho = await asignar.ejecutar(r);
    if (hecho.ok) {
      alHecho({ tipo: 'cambio', equipoId: equipo.id });
      cerrar();
    }
  };

  return (
    <Dialogo
      titulo={D.asignar.titulo(equipo.nombre)}
      alCerrar={cerrar}
      ocupado={asignar.ocupado}
      ancho="grande"
      acciones={
        <>
          <Boton onClick={cerrar} disabled={asignar.ocupado}>
            {D.cancelar}
          </Boton>
          <Boton clase="primario" onClick={aceptar} ocupado={asignar.ocupado} textoOcupado={D.asignar.enviando}>
            {D.asignar.boton}
          </Boton>
        </>
      }
    >
      <FormularioPersona permitirSinAsignar={false} equipoImpreso={`${equipo.modelo}, serie ${equipo.serial ?? ''}`} alCambiar={setFormulario} />
      <p class="nota-suave">{D.asignar.nota}</p>
      {error && <LineaDeError>{error}</LineaDeError>}
      {asignar.error && (
        <LineaDeError>
          <strong>{D.asignar.fallo}</strong> {asignar.error.mensaje}
        </LineaDeError>
      )}
    </Dialogo>
  );
}
