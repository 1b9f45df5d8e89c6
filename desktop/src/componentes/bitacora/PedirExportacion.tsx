// The approval request of a mass export: another approver must say yes before the file can be
// downloaded, once, within 24 hours, with the same filter.
import { useState } from 'preact/hooks';

import { apiPost } from '../../cliente/api';
import { mensajeParaFormulario } from '../../cliente/errores';
import { usarAccion } from '../../concurrencia';
import { horaMinutos } from '../../formato/fechas';
import { Campo, Dialogo, LineaDeError } from '../comun';

export const TEXTOS_PEDIR_EXPORTACION = {
  titulo: { bitacora: 'Pedir la exportación de la bitácora', uso: 'Pedir la exportación del uso de apps' },
  subtitulo: 'Lo tiene que aprobar otra persona. Hasta entonces no pasa nada.',
  vasAPedir: 'Vas a pedir ',
  explicacion: '. Si otra persona lo aprueba, la podés descargar una sola vez durante 24 horas, con estos mismos filtros.',
  motivo: 'Para qué la necesitás',
  ayuda: 'Lo lee quien aprueba y queda en la bitácora.',
  corto: 'Contá para qué la necesitás: lo lee quien aprueba y queda en la bitácora.',
  largo: 'El motivo admite hasta 300 letras.',
  nota: 'Lo aprueba alguien con permiso de aprobar que no seas vos, en los próximos 30 minutos; si nadie lo decide, vence. Si en tu empresa hay una sola persona que administra, nadie más lo puede aprobar: hace falta sumar otra en Ajustes, Usuarios.',
  cancelar: 'Cancelar',
  pedir: 'Pedir la aprobación',
  pidiendo: 'Pidiendo…',
  pedido: (hora: string | null) =>
    hora
      ? `Pedido. Espera la aprobación de otra persona hasta las ${hora}; si nadie lo decide, vence.`
      : 'Pedido. Espera la aprobación de otra persona.',
};

const MAXIMO = 300;

export interface PropsPedirExportacion {
  tipo: 'bitacora' | 'uso';
  // What is asked for, in bold in the text: "la bitácora del 1 dic 2026 al 20 dic 2026".
  que: string;
  filtro: Record<string, string>;
  zona?: string;
  alCerrar: () => void;
  // The request went out: its confirmation sentence.
  alPedir: (confirmacion: string) => void;
}

export function PedirExportacion({ tipo, que, filtro, zona, alCerrar, alPedir }: PropsPedirExportacion) {
  const t = TEXTOS_PEDIR_EXPORTACION;
  const [motivo, ponerMotivo] = useState('');
  const [intentado, ponerIntentado] = useState(false);
  const pedir = usarAccion((cuerpo: unknown) => apiPost<{ venceAt?: unknown }>('/api/aprobaciones', cuerpo));
  const limpio = motivo.trim();
  const error = !intentado ? null : limpio.length < 3 ? t.corto : limpio.length > MAXIMO ? t.largo : null;
  const aceptar = async () => {
    ponerIntentado(true);
    if (limpio.length < 3 || limpio.length > MAXIMO) return;
    const r = await pedir.ejecutar({ tipo: 'EXPORTACION', exportacion: { tipo, filtro }, motivoTexto: limpio });
    if (!r.ok) return;
    const vence = typeof r.valor?.venceAt === 'string' ? horaMinutos(r.valor.venceAt, zona) : '';
    alPedir(t.pedido(vence || null));
  };
  return (
    <Dialogo
      titulo={t.titulo[tipo]}
      subtitulo={t.subtitulo}
      alCerrar={alCerrar}
      ocupado={pedir.ocupado}
      cancelar={t.cancelar}
      primario={{ texto: t.pedir, alPulsar: aceptar, textoOcupado: t.pidiendo }}
    >
      <p>
        {t.vasAPedir}
        <strong>{que}</strong>
        {t.explicacion}
      </p>
      <Campo etiqueta={t.motivo} ayuda={t.ayuda} error={error}>
        {({ id, describedBy, invalido }) => (
          <textarea
            id={id}
            class="entrada"
            rows={3}
            value={motivo}
            aria-describedby={describedBy}
            aria-invalid={invalido || undefined}
            onInput={(e) => ponerMotivo((e.target as HTMLTextAreaElement).value)}
          />
        )}
      </Campo>
      <p class="nota-chica">{t.nota}</p>
      {pedir.error && <LineaDeError>{mensajeParaFormulario(pedir.error, 'No se pudo pedir la aprobación.')}</LineaDeError>}
    </Dialogo>
  );
}
