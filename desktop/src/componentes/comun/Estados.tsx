// What a screen shows instead of its content: loading, nothing yet, or a failed load.
import type { ComponentChildren } from 'preact';

import type { ErrorApi } from '../../cliente/errores';
import { Boton } from './Boton';

export const TEXTOS_DE_ESTADO = {
  cargando: 'Cargando…',
  reintentar: 'Volver a intentar',
  reintentando: 'Probando…',
};

export function Cargando({ texto = TEXTOS_DE_ESTADO.cargando }: { texto?: string }) {
  return (
    <div class="estado estado--cargando" role="status">
      <span class="girador" aria-hidden="true" />
      <span>{texto}</span>
    </div>
  );
}

export function EstadoVacio({ titulo, texto, accion }: { titulo: ComponentChildren; texto?: ComponentChildren; accion?: ComponentChildren }) {
  return (
    <div class="estado estado--vacio">
      <div class="estado__titulo">{titulo}</div>
      {texto && <div class="estado__texto">{texto}</div>}
      {accion && <div class="estado__accion">{accion}</div>}
    </div>
  );
}

// A load that failed: the error's message where the content would be, and a retry.
// `textoReintentar`: the retry button's caption where a screen words it its own way.
export function EstadoError({
  error,
  titulo,
  alReintentar,
  ocupado,
  textoReintentar = TEXTOS_DE_ESTADO.reintentar,
}: {
  error: ErrorApi;
  titulo?: ComponentChildren;
  alReintentar?: () => void;
  ocupado?: boolean;
  textoReintentar?: string;
}) {
  return (
    <div class="estado estado--error" role="alert">
      {titulo && <div class="estado__titulo">{titulo}</div>}
      <div class="estado__texto">{error.mensaje}</div>
      {alReintentar && (
        <div class="estado__accion">
          <Boton onClick={alReintentar} ocupado={ocupado} textoOcupado={TEXTOS_DE_ESTADO.reintentando}>
            {textoReintentar}
          </Boton>
        </div>
      )}
    </div>
  );
}
