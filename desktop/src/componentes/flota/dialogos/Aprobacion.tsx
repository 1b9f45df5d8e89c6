// The reason picker of a location request, and the approval request that declares a device lost.
import { useState } from 'preact/hooks';

import { apiPost } from '../../../cliente/api';
import { usarAccion } from '../../../concurrencia';
import { horaMinutos } from '../../../formato/fechas';
import { Campo, Dialogo, LineaDeError, Seleccion } from '../../comun';
import { type Equipo, MOTIVOS_UBICACION, type MotivoUbicacion, etiquetaDeMotivo } from '../../../modelo/equipo';
import { D } from '../textos';
import { DETALLE_MAXIMO, validarMotivo } from '../ubicacion/logica';

export interface Motivo {
  codigo: string;
  detalle: string;
}

export const errorDeMotivo = (m: Motivo) => {
  const e = validarMotivo(m.codigo, m.detalle);
  return e === 'sin-motivo' ? D.motivo.sinMotivo : e === 'otro-corto' ? D.motivo.otroCorto : null;
};

// What the request carries as its reason text: the detail, else the reason's label.
export const textoDeMotivo = (m: Motivo) => m.detalle.trim() || etiquetaDeMotivo(m.codigo) || '';

export function SelectorDeMotivo({ valor, alCambiar, sinEntrega = false, mostrarError = false }: { valor: Motivo; alCambiar: (m: Motivo) => void; sinEntrega?: boolean; mostrarError?: boolean }) {
  const otro = valor.codigo === 'OTRO';
  const opciones = [
    { valor: '', texto: D.motivo.primera },
    ...MOTIVOS_UBICACION.filter((m) => !sinEntrega || m.codigo !== 'ENTREGA_NO_CONFIRMADA').map((m) => ({ valor: m.codigo, texto: m.etiqueta })),
  ];
  const error = mostrarError ? errorDeMotivo(valor) : null;
  return (
    <div class="selector-motivo">
      <Seleccion etiqueta={D.motivo.etiqueta} valor={valor.codigo} alCambiar={(codigo) => alCambiar({ ...valor, codigo })} opciones={opciones} error={error === D.motivo.sinMotivo ? error : null} />
      <Campo etiqueta={otro ? D.motivo.detalleOtro : D.motivo.detalle} error={error === D.motivo.otroCorto ? error : null} ayuda={D.motivo.nota}>
        {({ id, describedBy, invalido }) => (
          <input
            id={id}
            class="entrada"
            value={valor.detalle}
            maxLength={DETALLE_MAXIMO}
            placeholder={otro ? D.motivo.marcadorOtro : D.motivo.marcador}
            aria-describedby={describedBy}
            aria-invalid={invalido || undefined}
            onInput={(e) => alCambiar({ ...valor, detalle: e.currentTarget.value })}
          />
        )}
      </Campo>
    </div>
  );
}

export interface AprobacionPedida {
  id: string | null;
  estado: string | null;
  venceAt: string | null;
}

export function DialogoDeclararPerdido({ equipo, cerrar, alPedir }: { equipo: Equipo; cerrar: () => void; alPedir: (a: AprobacionPedida) => void }) {
  const [motivo, setMotivo] = useState<Motivo>({ codigo: 'EQUIPO_PERDIDO' satisfies MotivoUbicacion, detalle: '' });
  const [intentado, setIntentado] = useState(false);
  const pedir = usarAccion(() =>
    apiPost<Record<string, unknown> | undefined>('/api/aprobaciones', {
      tipo: 'EQUIPO_PERDIDO',
      deviceId: equipo.id,
      motivoCodigo: motivo.codigo,
      motivoTexto: textoDeMotivo(motivo),
    }),
  );
  const aceptar = async () => {
    setIntentado(true);
    if (errorDeMotivo(motivo)) return;
    const r = await pedir.ejecutar();
    if (!r.ok) return;
    const v = r.valor ?? {};
    const texto = (k: string) => (typeof v[k] === 'string' ? (v[k] as string) : null);
    alPedir({ id: texto('id'), estado: texto('estado'), venceAt: texto('venceAt') });
  };
  return (
    <Dialogo
      titulo={D.aprobacion.tituloPerdido(equipo.nombre)}
      subtitulo={D.aprobacion.subtitulo}
      alCerrar={cerrar}
      ocupado={pedir.ocupado}
      cancelar={D.cancelar}
      primario={{ texto: D.aprobacion.pedir, alPulsar: aceptar, textoOcupado: D.aprobacion.pidiendo }}
    >
      <p>{D.aprobacion.perdidoTexto}</p>
      <SelectorDeMotivo valor={motivo} alCambiar={setMotivo} sinEntrega mostrarError={intentado} />
      <p class="nota-suave">{D.aprobacion.nota}</p>
      {pedir.error && (
        <LineaDeError>
          <strong>{D.aprobacion.fallo}</strong> {pedir.error.mensaje}
        </LineaDeError>
      )}
    </Dialogo>
  );
}

// The requester's line after asking: until when it waits for someone to decide.
export const textoDePedido = (a: AprobacionPedida, zona?: string) => D.aprobacion.pedido(a.venceAt ? horaMinutos(a.venceAt, zona) : null);
