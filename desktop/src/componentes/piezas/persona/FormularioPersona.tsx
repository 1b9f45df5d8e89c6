// The person-and-receipt form: who will use the phone, the group, the consents ticked on the
// signed delivery receipt, and the receipt's printing. Embedded in the assistant's dialogs and
// in the assignment dialog of the devices panel; it hands its state, its first validation
// message and the enrollment data back through `alCambiar`.
import { useEffect, useMemo, useRef, useState } from 'preact/hooks';

import { apiGet, apiPost, consulta } from '../../../cliente/api';
import { items } from '../../../cliente/leer';
import { usarAccion, usarCarga, usarDemorado } from '../../../concurrencia';
import { hoyDelNegocio } from '../../../formato/fechas';
import { claveDeIdempotencia } from '../../../idempotencia';
import { imprimirDocumento } from '../../../imprimir';
import { Boton, Casilla, CampoDeTexto, Enlace, LineaDeError, Seleccion } from '../../comun';
import { usarPrograma } from '../../marco/contexto';
import { documentoConstancia, fechaImpresa, lineaDelEquipo, personaDeLaConstancia, type TelefonoDeLaConstancia } from '../../../modelo/persona/constancia';
import {
  CONSENTIMIENTOS_DE_LA_PERSONA,
  datosDelAlta,
  detalleDeCoincidencia,
  ESPERA_BUSQUEDA_MS,
  ESTADO_INICIAL,
  exigidosDelPerfil,
  grupoRepetido,
  hayPersona,
  leerEmpleado,
  LIMITE_BUSQUEDA,
  marcar,
  MAX_DOCUMENTO,
  MAX_NOMBRE,
  MAX_NOMBRE_GRUPO,
  muestraGrupo,
  puedeBuscar,
  validar,
  type DatosAlta,
  type EmpleadoBreve,
  type EstadoPersona,
} from '../../../modelo/persona/formulario';
import { leerGrupo, leerGrupos, type Grupo } from '../../../modelo/personas';
import { FORMULARIO } from '../../../modelo/persona/textos';
import './persona.css';

const GRUPO_NUEVO = '__nuevo__';

export interface ResultadoDelFormulario {
  estado: EstadoPersona;
  // The first validation message, or null when valid.
  error: string | null;
  // The enrollment data, when valid.
  datos: DatosAlta | null;
}

export interface PropsDelFormulario {
  // Whether the phone may go in without a person (the assistant: yes; assigning a device: no).
  permitirSinAsignar: boolean;
  // A person chosen beforehand (assigning from a person's page): no "Cambiar".
  personaFija?: EmpleadoBreve | null;
  // The state to start from (a dialog reopened with what was filled in).
  inicial?: EstadoPersona;
  // The phone, for the receipt's device line.
  telefono?: TelefonoDeLaConstancia | null;
  // How the receipt names the device, when not from the phone (e.g. "<model>, serie <serial>").
  equipoImpreso?: string;
  alCambiar: (r: ResultadoDelFormulario) => void;
}

interface Busqueda {
  q: string;
  items: EmpleadoBreve[];
}

export function FormularioPersona({ permitirSinAsignar, personaFija, inicial, telefono, equipoImpreso, alCambiar }: PropsDelFormulario) {
  const { sesion } = usarPrograma();
  const [estado, setEstado] = useState<EstadoPersona>(() =>
    personaFija ? { ...(inicial ?? ESTADO_INICIAL), persona: { tipo: 'existente', empleado: personaFija } } : (inicial ?? ESTADO_INICIAL),
  );
  const [texto, setTexto] = useState('');
  const [grupos, setGrupos] = useState<Grupo[] | null>(null);
  const [creandoGrupo, setCreandoGrupo] = useState(false);
  const [nombreGrupo, setNombreGrupo] = useState('');
  const [errorGrupo, setErrorGrupo] = useState<string | null>(null);
  const claveGrupo = useRef(claveDeIdempotencia());

  // Groups and the legal profile together; without groups the group choice is hidden.
  const base = usarCarga(
    () =>
      Promise.all([
        apiGet('/api/grupos?activos=1').then((r) => leerGrupos(r).filter((g) => g.activo), () => null),
        apiGet('/api/negocio/legal').catch(() => null),
      ]),
    [],
  );
  useEffect(() => {
    if (base.datos) setGrupos(base.datos[0]);
  }, [base.datos]);
  const exigidos = useMemo(() => exigidosDelPerfil(base.datos?.[1] ?? null), [base.datos]);

  // The staff search: 300 ms after typing stops, two characters at least; only the newest answer counts.
  const buscado = usarDemorado(texto.trim(), ESPERA_BUSQUEDA_MS);
  const busqueda = usarCarga<Busqueda>(
    async () => {
      const q = buscado;
      const r = await apiGet(`/api/empleados${consulta({ q, estado: 'activos', limite: LIMITE_BUSQUEDA })}`);
      return { q, items: items(r).map(leerEmpleado).filter((e): e is EmpleadoBreve => e !== null) };
    },
    [buscado],
    { activa: puedeBuscar(buscado) },
  );
  const vigente = puedeBuscar(texto) && puedeBuscar(buscado) && texto.trim() === buscado;

  const error = validar(estado, exigidos);
  const fecha = hoyDelNegocio(sesion?.negocio ?? null);
  useEffect(() => {
    alCambiar({ estado, error, datos: error ? null : datosDelAlta(estado, fecha) });
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [estado, error, fecha]);

  const elegir = (empleado: EmpleadoBreve) => {
    setEstado((e) => ({ ...e, persona: { tipo: 'existente', empleado }, grupoId: empleado.grupo ? '' : e.grupoId }));
    setTexto('');
  };
  const nueva = () => {
    setEstado((e) => ({ ...e, persona: { tipo: 'nueva', nombre: texto.trim().slice(0, MAX_NOMBRE), documento: '', idempotencia: claveDeIdempotencia() } }));
    setTexto('');
  };
  const volverABuscar = () => {
    // Without a person only the receipt itself can stay ticked.
    setEstado((e) => ({
      ...e,
      persona: { tipo: 'ninguna' },
      consentimientos: { ...e.consentimientos, usoApps: false, ubicacion: false, alojamientoFuera: false },
    }));
  };

  const crearGrupo = usarAccion((nombre: string) =>
    apiPost('/api/grupos', { nombre, tipo: 'DEPARTAMENTO', idempotencia: claveGrupo.current }),
  );
  const alCrearGrupo = async () => {
    const nombre = nombreGrupo.trim();
    if (nombre.length < 2) return;
    if (grupoRepetido(nombre, grupos ?? [])) {
      setErrorGrupo(FORMULARIO.grupoRepetido);
      return;
    }
    setErrorGrupo(null);
    const r = await crearGrupo.ejecutar(nombre);
    if (!r.ok) return;
    const nuevo = leerGrupo(r.valor);
    claveGrupo.current = claveDeIdempotencia();
    if (nuevo) {
      setGrupos((l) => [...(l ?? []), nuevo]);
      setEstado((e) => ({ ...e, grupoId: nuevo.id }));
    }
    setCreandoGrupo(false);
    setNombreGrupo('');
  };

  const imprimir = () => {
    const negocio = sesion?.negocio;
    imprimirDocumento(
      documentoConstancia({
        negocio: negocio ?? { nombre: '' },
        ...personaDeLaConstancia(estado),
        equipo: equipoImpreso ?? lineaDelEquipo(telefono),
        fecha: fechaImpresa(fecha),
      }),
    );
  };

  const p = estado.persona;
  const conPersona = hayPersona(p);
  const c = estado.consentimientos;
  const verGrupo = grupos !== null && muestraGrupo(p, permitirSinAsignar);

  return (
    <div class="formulario-persona">
      {p.tipo === 'ninguna' && (
        <div class="formulario-persona__busqueda">
          <CampoDeTexto
            etiqueta={FORMULARIO.quien}
            valor={texto}
            alCambiar={setTexto}
            placeholder={FORMULARIO.buscar}
            maxLength={MAX_NOMBRE}
            autocomplete="off"
            type="search"
          />
          {vigente && (
            <div class="formulario-persona__resultados" aria-live="polite">
              <ResultadosDeBusqueda respuesta={busqueda.datos?.q === buscado ? busqueda.datos : null} fallo={!!busqueda.error} alElegir={elegir} />
            </div>
          )}
          <p class="formulario-persona__nota">
            <Enlace onClick={nueva}>{FORMULARIO.agregarNueva}</Enlace>
            {permitirSinAsignar && FORMULARIO.dejarSinAsignar}
          </p>
        </div>
      )}

      {p.tipo === 'existente' && (
        <div class="formulario-persona__elegida">
          <span class="formulario-persona__rotulo">{FORMULARIO.quien}</span>
          <div>
            <strong>{p.empleado.nombre}</strong>
            {p.empleado.grupo && ` · ${p.empleado.grupo.nombre}`}
            {!personaFija && (
              <>
                {' '}
                <Enlace onClick={volverABuscar}>{FORMULARIO.cambiar}</Enlace>
              </>
            )}
          </div>
        </div>
      )}

      {p.tipo === 'nueva' && (
        <fieldset class="formulario-persona__nueva">
          <legend>{FORMULARIO.personaNueva}</legend>
          <CampoDeTexto
            etiqueta={FORMULARIO.nombre}
            valor={p.nombre}
            maxLength={MAX_NOMBRE}
            autocomplete="off"
            alCambiar={(nombre) => setEstado((e) => (e.persona.tipo === 'nueva' ? { ...e, persona: { ...e.persona, nombre } } : e))}
          />
          <CampoDeTexto
            etiqueta={FORMULARIO.documento}
            valor={p.documento}
            maxLength={MAX_DOCUMENTO}
            autocomplete="off"
            alCambiar={(documento) => setEstado((e) => (e.persona.tipo === 'nueva' ? { ...e, persona: { ...e.persona, documento } } : e))}
          />
          <p class="formulario-persona__nota">
            {FORMULARIO.nuevaNota.split(FORMULARIO.buscala)[0]}
            <Enlace onClick={volverABuscar}>{FORMULARIO.buscala}</Enlace>
            {FORMULARIO.nuevaNota.split(FORMULARIO.buscala)[1]}
          </p>
        </fieldset>
      )}

      {verGrupo && (
        <div class="formulario-persona__grupo">
          <Seleccion
            etiqueta={FORMULARIO.grupo}
            valor={creandoGrupo ? GRUPO_NUEVO : estado.grupoId}
            alCambiar={(v) => {
              if (v === GRUPO_NUEVO) {
                setCreandoGrupo(true);
                return;
              }
              setCreandoGrupo(false);
              setErrorGrupo(null);
              setEstado((e) => ({ ...e, grupoId: v }));
            }}
            opciones={[
              { valor: '', texto: FORMULARIO.sinGrupo },
              ...(grupos ?? []).map((g) => ({ valor: g.id, texto: g.nombre })),
              { valor: GRUPO_NUEVO, texto: FORMULARIO.crearGrupoOpcion },
            ]}
            ayuda={
              p.tipo === 'existente'
                ? FORMULARIO.grupoSinPersona(p.empleado.nombre)
                : p.tipo === 'nueva'
                  ? FORMULARIO.grupoPersonaNueva
                  : undefined
            }
          />
          {creandoGrupo && (
            <div class="formulario-persona__grupo-nuevo">
              <CampoDeTexto
                etiqueta={FORMULARIO.nombreGrupo}
                valor={nombreGrupo}
                placeholder={FORMULARIO.nombreGrupoEjemplo}
                maxLength={MAX_NOMBRE_GRUPO}
                autocomplete="off"
                error={errorGrupo}
                alCambiar={(v) => {
                  setNombreGrupo(v);
                  setErrorGrupo(null);
                }}
                onKeyDown={(e) => {
                  if (e.key === 'Enter') {
                    e.preventDefault();
                    e.stopPropagation();
                    alCrearGrupo();
                  }
                }}
              />
              <Boton ocupado={crearGrupo.ocupado} textoOcupado={FORMULARIO.creando} disabled={nombreGrupo.trim().length < 2} onClick={alCrearGrupo}>
                {FORMULARIO.crear}
              </Boton>
              <LineaDeError>{crearGrupo.error?.mensaje}</LineaDeError>
            </div>
          )}
        </div>
      )}

      <fieldset class="formulario-persona__consentimientos">
        <legend>{FORMULARIO.consentimientos}</legend>
        <Casilla marcada={c.administracion} alCambiar={(v) => setEstado((e) => ({ ...e, consentimientos: marcar(e.consentimientos, 'administracion', v) }))}>
          {FORMULARIO.firmo}
        </Casilla>
        {conPersona ? (
          CONSENTIMIENTOS_DE_LA_PERSONA.map((clave) => (
            <Casilla
              key={clave}
              marcada={c[clave]}
              disabled={!c.administracion}
              alCambiar={(v) => setEstado((e) => ({ ...e, consentimientos: marcar(e.consentimientos, clave, v) }))}
            >
              {FORMULARIO[clave]}
              {exigidos.has(clave) && FORMULARIO.loExige}
            </Casilla>
          ))
        ) : (
          <p class="formulario-persona__nota">{permitirSinAsignar ? FORMULARIO.sinPersona : FORMULARIO.elegiPersona}</p>
        )}
        <p class="formulario-persona__nota">
          <Enlace onClick={imprimir}>{FORMULARIO.imprimir}</Enlace>
        </p>
      </fieldset>
    </div>
  );
}

function ResultadosDeBusqueda({ respuesta, fallo, alElegir }: { respuesta: Busqueda | null; fallo: boolean; alElegir: (e: EmpleadoBreve) => void }) {
  if (!respuesta) return <p class="formulario-persona__nota">{fallo ? FORMULARIO.falloBusqueda : FORMULARIO.buscando}</p>;
  if (respuesta.items.length === 0) return <p class="formulario-persona__nota">{FORMULARIO.nadie}</p>;
  return (
    <ul class="formulario-persona__lista" aria-label={FORMULARIO.coincidencias}>
      {respuesta.items.map((e) => {
        const detalle = detalleDeCoincidencia(e, FORMULARIO.yaTieneEquipo);
        return (
          <li key={e.id}>
            <button type="button" class="formulario-persona__opcion" onClick={() => alElegir(e)}>
              <span class="formulario-persona__nombre">{e.nombre}</span>
              {detalle && <span class="formulario-persona__detalle">{detalle}</span>}
            </button>
          </li>
        );
      })}
    </ul>
  );
}
