// "Empresa": how the business presents itself, its verification and its country.
import { useState } from 'preact/hooks';

import { apiPatch } from '../../cliente/api';
import { mensajeParaFormulario } from '../../cliente/errores';
import { usarAccion } from '../../concurrencia';
import { perfilDePais } from '../../formato/paises';
import { leerNegocio } from '../../sesion/normalizar';
import type { Negocio } from '../../sesion/tipos';
import { Aviso, Campo, CampoDeTexto } from '../comun';
import { usarPrograma } from '../marco/contexto';
import { BarraDeGuardar } from './BarraDeGuardar';
import { cambiosDeIdentidad, erroresDeIdentidad, type Identidad } from './reglas';
import { TEXTOS_DE_EMPRESA as T } from './textos';

function identidadDe(n: Negocio): Identidad {
  return { nombre: n.nombre ?? '', telefono: n.telefono ?? '', direccion: n.direccion ?? '', documentoFiscal: n.documentoFiscal ?? '' };
}

// The zone's city: America/Tegucigalpa → Tegucigalpa.
function ciudadDeLaZona(zona: string): string {
  return (zona.split('/').pop() ?? zona).replace(/_/g, ' ');
}

export function Empresa() {
  const p = usarPrograma();
  const negocio = p.sesion?.negocio;
  const [referencia, setReferencia] = useState<Identidad>(() => (negocio ? identidadDe(negocio) : identidadDe({} as Negocio)));
  const [datos, setDatos] = useState<Identidad>(referencia);
  const [resultado, setResultado] = useState<string | null>(null);
  const guardar = usarAccion((cambios: Record<string, string | null>) => apiPatch<unknown>('/api/negocio', cambios));
  if (!negocio || !p.sesion) return null;
  const sesion = p.sesion;

  const editable = p.puede('negocio.editar');
  const pais = perfilDePais(negocio.pais);
  const errores = erroresDeIdentidad(datos);
  const cambios = cambiosDeIdentidad(referencia, datos);
  const cambiado = Object.keys(cambios).length > 0;
  const poner = (k: keyof Identidad) => (v: string) => {
    setDatos((d) => ({ ...d, [k]: v }));
    setResultado(null);
    guardar.limpiarError();
  };

  const alGuardar = async () => {
    const r = await guardar.ejecutar(cambios);
    if (!r.ok) return;
    const v = r.valor as { negocio?: unknown } | null;
    const nuevo = leerNegocio(v && typeof v === "object" && v.negocio ? v.negocio : v);
    const id = identidadDe(nuevo);
    setReferencia(id);
    setDatos(id);
    setResultado(T.guardado);
    p.reemplazarSesion({ ...sesion, negocio: nuevo });
  };

  const verificacion =
    negocio.verificacion === 'VERIFICADA'
      ? T.verificada
      : negocio.verificacion === 'RECHAZADA'
        ? T.rechazada(negocio.verificacionMotivo ?? '', pais.documentoFiscal)
        : T.enRevision;

  return (
    <div class="seccion-ajustes">
      <h1 class="titulo-pantalla">{T.titulo}</h1>
      <p class="seccion-ajustes__texto">{T.texto}</p>
      {!editable && <Aviso tono="informativa">{T.soloLectura}</Aviso>}

      <div class="bloque-ajustes">
        <h2 class="bloque-ajustes__titulo">{T.comoSePresenta}</h2>
        <CampoDeTexto etiqueta={T.nombre} valor={datos.nombre} alCambiar={poner('nombre')} error={errores.nombre} readOnly={!editable} maxLength={120} />
        <CampoDeTexto
          etiqueta={T.telefono}
          ayuda={T.telefonoAyuda}
          valor={datos.telefono}
          alCambiar={poner('telefono')}
          error={errores.telefono}
          readOnly={!editable}
          maxLength={60}
        />
        <CampoDeTexto
          etiqueta={pais.documentoFiscal}
          ayuda={T.documentoAyuda}
          valor={datos.documentoFiscal}
          alCambiar={poner('documentoFiscal')}
          error={errores.documentoFiscal}
          readOnly={!editable}
          maxLength={80}
        />
        <Campo etiqueta={T.direccion} error={errores.direccion}>
          {({ id, describedBy, invalido }) => (
            <textarea
              id={id}
              class="entrada entrada--area"
              rows={2}
              value={datos.direccion}
              readOnly={!editable}
              maxLength={400}
              aria-describedby={describedBy}
              aria-invalid={invalido || undefined}
              onInput={(e) => poner('direccion')(e.currentTarget.value)}
            />
          )}
        </Campo>
      </div>

      <div class="bloque-ajustes" data-bloque="verificacion">
        <h2 class="bloque-ajustes__titulo">{T.verificacionTitulo}</h2>
        <p class="bloque-ajustes__texto">{T.verificacionTexto}</p>
        <p class={`estado-verificacion estado-verificacion--${negocio.verificacion.toLowerCase()}`}>{verificacion}</p>
        <dl class="datos">
          <dt>{T.razonSocial}</dt>
          <dd>{negocio.razonSocial || T.sinCargar}</dd>
          <dt>{pais.documentoFiscal}</dt>
          <dd>{negocio.documentoFiscal || T.sinCargar}</dd>
        </dl>
      </div>

      <div class="bloque-ajustes" data-bloque="pais">
        <h2 class="bloque-ajustes__titulo">{T.paisTitulo}</h2>
        <p class="bloque-ajustes__texto">{T.paisTexto}</p>
        <dl class="datos">
          <dt>{T.pais}</dt>
          <dd>{pais.nombre}</dd>
          <dt>{T.horaDeReferencia}</dt>
          <dd>{ciudadDeLaZona(negocio.zonaHoraria || pais.zonaHoraria)}</dd>
        </dl>
      </div>

      {editable && (
        <BarraDeGuardar
          cambiado={cambiado}
          bloqueo={Object.values(errores)[0] ?? null}
          resultado={resultado}
          error={guardar.error ? mensajeParaFormulario(guardar.error, T.falloGuardar) : null}
          ocupado={guardar.ocupado}
          alGuardar={() => void alGuardar()}
          alDescartar={() => {
            setDatos(referencia);
            setResultado(null);
            guardar.limpiarError();
          }}
        />
      )}
    </div>
  );
}
