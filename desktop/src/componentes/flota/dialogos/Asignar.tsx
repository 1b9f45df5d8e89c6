// Assigning a device to a person, with one side fixed: the device (from its page: the person is
// searched or added) or the person (from their page: one of the business's devices without a
// person is chosen). Then the person-and-receipt form, the new person (when needed), the
// person's group (when needed) and the assignment itself, whose idempotency key lives as long
// as the dialog.
import { useRef, useState } from 'preact/hooks';

import { apiGet, apiPatch, apiPost, ruta } from '../../../cliente/api';
import { usarAccion, usarCarga } from '../../../concurrencia';
import { hoyDelNegocio } from '../../../formato/fechas';
import { claveDeIdempotencia } from '../../../idempotencia';
import { FormularioPersona, type ResultadoDelFormulario, datosDelAlta } from '../../piezas/persona';
import { Cargando, Dialogo, EstadoError, LineaDeError } from '../../comun';
import { usarPrograma } from '../../marco/contexto';
import { equiposDesde, type Equipo } from '../../../modelo/equipo';
import { D } from '../textos';
import type { PropsDeAsignacion } from '../../marco/tiposDeDialogos';
import '../flota.css';
import { sinMarcaRepetida } from '../../../formato/telefono';

// A device can be given when it is still managed, nobody has it and no erase is on its way.
export function sePuedeAsignar(e: Equipo): boolean {
  return !e.liberado && !e.empleado && !e.liberacionEnCamino;
}

// Refusals after which the list of free devices may have changed (someone else took it, it was
// released meanwhile): the list is asked again.
const CAMBIO_LA_LISTA = new Set(['equipo_asignado', 'equipo_de_baja', 'no_encontrado']);

export function DialogoAsignar({ equipo: equipoFijo, persona, cerrar, alHecho }: PropsDeAsignacion) {
  const { sesion } = usarPrograma();
  const clave = useRef(claveDeIdempotencia());
  const [formulario, setFormulario] = useState<ResultadoDelFormulario | null>(null);
  // After the first try the first thing missing shows, and goes away as soon as it is fixed.
  const [intento, setIntento] = useState(false);
  const [elegidoId, setElegidoId] = useState<string | null>(null);
  // The person created on an earlier try, so a retry does not look for another one.
  const creada = useRef<string | null>(null);

  const libres = usarCarga(async () => equiposDesde(await apiGet('/api/devices')).filter(sePuedeAsignar), [], { activa: !equipoFijo });
  const equipo = equipoFijo ?? libres.datos?.find((e) => e.id === elegidoId) ?? null;
  const sinLibres = !equipoFijo && libres.datos?.length === 0;

  const asignar = usarAccion(async (e: Equipo, r: ResultadoDelFormulario) => {
    const datos = datosDelAlta(r.estado, hoyDelNegocio(sesion?.negocio ?? null));
    let empleadoId = datos.vinculo && 'empleadoId' in datos.vinculo ? datos.vinculo.empleadoId : creada.current;
    if (!empleadoId && datos.empleadoNuevo) {
      const nueva = await apiPost<{ id?: unknown }>('/api/empleados', datos.empleadoNuevo);
      if (typeof nueva?.id !== 'string') throw new Error('sin id');
      empleadoId = creada.current = nueva.id;
    }
    if (!empleadoId) return null;
    if (datos.grupoDelEmpleado) await apiPatch(ruta`/api/empleados/${empleadoId}`, { grupoId: datos.grupoDelEmpleado });
    return apiPost(ruta`/api/devices/${e.id}/asignacion`, { empleadoId, consentimiento: datos.consentimiento, idempotencia: clave.current });
  });

  const faltante = (): string | null => {
    if (!equipo) return D.asignar.sinEquipo;
    if (!formulario || formulario.estado.persona.tipo === 'ninguna') return D.asignar.sinPersona;
    return formulario.error;
  };
  const error = intento ? faltante() : null;

  const aceptar = async () => {
    setIntento(true);
    const r = formulario;
    if (faltante() || !r || !equipo) return;
    const hecho = await asignar.ejecutar(equipo, r);
    if (hecho.ok) {
      alHecho({ tipo: 'cambio', equipoId: equipo.id });
      cerrar();
    } else if (!equipoFijo && hecho.error && CAMBIO_LA_LISTA.has(hecho.error.codigo)) {
      setElegidoId(null);
      libres.recargar();
    }
  };

  return (
    <Dialogo
      titulo={persona ? D.asignar.tituloPersona(persona.nombre) : D.asignar.titulo(equipoFijo.nombre)}
      alCerrar={cerrar}
      ocupado={asignar.ocupado}
      ancho="grande"
      clase="dialogo-asignar"
      cancelar={D.cancelar}
      primario={sinLibres ? undefined : { texto: D.asignar.boton, alPulsar: aceptar, textoOcupado: D.asignar.enviando, deshabilitado: !equipoFijo && !libres.datos, conIntro: false }}
    >
      {!equipoFijo && <EquiposLibres carga={libres} elegidoId={elegidoId} alElegir={setElegidoId} />}
      {!sinLibres && (equipoFijo || libres.datos) && (
        <>
          <FormularioPersona
            permitirSinAsignar={false}
            personaFija={persona}
            equipoImpreso={equipo ? `${sinMarcaRepetida(equipo.modelo, equipo.fabricante)}, serie ${equipo.serial ?? ''}` : undefined}
            alCambiar={setFormulario}
          />
          <p class="nota-suave">{D.asignar.nota}</p>
        </>
      )}
      {error && <LineaDeError>{error}</LineaDeError>}
      {asignar.error && (
        <LineaDeError>
          <strong>{D.asignar.fallo}</strong> {asignar.error.mensaje}
        </LineaDeError>
      )}
    </Dialogo>
  );
}

// The devices without a person, each with its name, model and group, as one choice.
function EquiposLibres({
  carga,
  elegidoId,
  alElegir,
}: {
  carga: ReturnType<typeof usarCarga<Equipo[]>>;
  elegidoId: string | null;
  alElegir: (id: string) => void;
}) {
  if (!carga.datos) {
    return carga.error ? (
      <EstadoError error={carga.error} alReintentar={carga.recargar} ocupado={carga.cargando} />
    ) : (
      <Cargando texto={D.asignar.buscando} />
    );
  }
  if (carga.datos.length === 0) return <p class="nota-suave">{D.asignar.ninguno}</p>;
  return (
    <fieldset class="equipos-libres">
      <legend class="campo__etiqueta">{D.asignar.cualEquipo}</legend>
      <div class="equipos-libres__lista">
        {carga.datos.map((e) => (
          <label key={e.id} class={`tarjeta-equipo equipos-libres__opcion${e.id === elegidoId ? ' equipos-libres__opcion--elegida' : ''}`}>
            <input type="radio" name="equipo-libre" value={e.id} checked={e.id === elegidoId} onChange={() => alElegir(e.id)} />
            <span class="tarjeta-equipo__textos">
              <span class="tarjeta-equipo__nombre">{e.nombre}</span>
              <span class="tarjeta-equipo__modelo">
                {sinMarcaRepetida(e.modelo, e.fabricante)} · {e.grupo?.nombre ?? D.asignar.sinGrupo}
              </span>
            </span>
          </label>
        ))}
      </div>
    </fieldset>
  );
}
