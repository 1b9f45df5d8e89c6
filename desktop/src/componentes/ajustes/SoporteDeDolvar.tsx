// The support staff's temporary access, inside "Usuarios": granted for some hours with a reason,
// removed at once. After either, the session is asked again so that the frame's band follows.
import { useState } from 'preact/hooks';

import { apiDelete, apiPost } from '../../cliente/api';
import { mensajeParaFormulario } from '../../cliente/errores';
import { usarAccion } from '../../concurrencia';
import { fechaYHora } from '../../formato/fechas';
import { pedirYo } from '../../sesion/llamadas';
import { Boton, Campo, LineaDeError, Seleccion } from '../comun';
import { usarPrograma } from '../marco/contexto';
import { TEXTOS_DE_USUARIOS as T } from './textosUsuarios';

export const HORAS_DE_SOPORTE = [1, 4, 24, 72];

export function SoporteDeDolvar() {
  const p = usarPrograma();
  const [horas, setHoras] = useState(24);
  const [motivo, setMotivo] = useState('');
  const [intentado, setIntentado] = useState(false);
  // When the reply and the refreshed session both lack the end time: now plus the hours chosen.
  const [supuesto, setSupuesto] = useState<string | null>(null);
  const refrescar = async () => {
    try {
      p.reemplazarSesion(await pedirYo());
    } catch {
      // The band follows on the gate's next ask.
    }
  };
  const dar = usarAccion(async () => {
    const r = (await apiPost<{ soporteHasta?: unknown; negocio?: { soporteHasta?: unknown } }>('/api/negocio/soporte', { horas, motivo: motivo.trim() })) ?? {};
    const hasta = typeof r.soporteHasta === 'string' ? r.soporteHasta : typeof r.negocio?.soporteHasta === 'string' ? r.negocio.soporteHasta : null;
    setSupuesto(hasta ?? new Date(Date.now() + horas * 3_600_000).toISOString());
    await refrescar();
  });
  const quitar = usarAccion(async () => {
    await apiDelete('/api/negocio/soporte');
    setSupuesto(null);
    await refrescar();
  });
  const hasta = p.sesion?.negocio.soporteHasta ?? p.sesion?.soporteHasta ?? supuesto;
  const vigente = !!hasta && Date.parse(hasta) > Date.now();
  const errorHoras = horas < 1 || horas > 72 ? T.horasFuera : null;
  const errorMotivo = !motivo.trim() ? T.faltaMotivo : null;

  const enviar = async () => {
    setIntentado(true);
    if (errorHoras || errorMotivo) return;
    const r = await dar.ejecutar();
    if (r.ok) {
      setMotivo('');
      setIntentado(false);
    }
  };

  return (
    <div class="bloque-ajustes" data-bloque="soporte">
      <h2 class="bloque-ajustes__titulo">{T.soporteTitulo}</h2>
      <p class="bloque-ajustes__texto">{T.soporteTexto}</p>
      {vigente ? (
        <>
          <p class="estado-verificacion">{T.soporteHasta(fechaYHora(hasta))}</p>
          <div class="fila-botones">
            <Boton clase="atencion" ocupado={quitar.ocupado} textoOcupado={T.quitando} onClick={() => void quitar.ejecutar()}>
              {T.quitarAcceso}
            </Boton>
          </div>
          <LineaDeError>{quitar.error ? mensajeParaFormulario(quitar.error, T.soporteFallo) : null}</LineaDeError>
        </>
      ) : (
        <>
          <Seleccion
            etiqueta={T.porCuanto}
            valor={String(horas)}
            error={intentado ? errorHoras : null}
            opciones={HORAS_DE_SOPORTE.map((h) => ({ valor: String(h), texto: T.horas(h) }))}
            alCambiar={(v) => setHoras(Number(v))}
          />
          <Campo etiqueta={T.paraQue} ayuda={T.paraQueAyuda} error={intentado ? errorMotivo : null}>
            {({ id, describedBy, invalido }) => (
              <textarea
                id={id}
                class="entrada entrada--area"
                rows={2}
                maxLength={300}
                value={motivo}
                aria-describedby={describedBy}
                aria-invalid={invalido || undefined}
                onInput={(e) => setMotivo(e.currentTarget.value)}
              />
            )}
          </Campo>
          <div class="fila-botones">
            <Boton clase="primario" ocupado={dar.ocupado} textoOcupado={T.dandoAcceso} onClick={() => void enviar()}>
              {T.darAcceso(horas)}
            </Boton>
          </div>
          <LineaDeError>{dar.error ? mensajeParaFormulario(dar.error, T.soporteFallo) : null}</LineaDeError>
        </>
      )}
    </div>
  );
}
