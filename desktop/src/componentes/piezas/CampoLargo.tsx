// A multi-line text field with its label, help and error. The label wraps the field, so the
// two stay tied even where generated ids repeat (dialogs drawn in a portal).
import type { ComponentChildren } from 'preact';
import { useRef } from 'preact/hooks';

let siguiente = 0;

export interface PropsCampoLargo {
  etiqueta: ComponentChildren;
  valor: string;
  alCambiar: (v: string) => void;
  ayuda?: ComponentChildren;
  error?: string | null;
  maximo?: number;
  filas?: number;
  pista?: string;
}

export function CampoLargo({ etiqueta, valor, alCambiar, ayuda, error, maximo = 300, filas = 3, pista }: PropsCampoLargo) {
  const id = useRef(`campo-largo-${++siguiente}`).current;
  const describe = [ayuda ? `${id}-ayuda` : '', error ? `${id}-error` : ''].filter(Boolean).join(' ') || undefined;
  return (
    <div class={`campo${error ? ' campo--error' : ''}`}>
      <label class="campo campo--sin-margen">
        <span class="campo__etiqueta">{etiqueta}</span>
        <textarea
          class="entrada entrada--area"
          rows={filas}
          maxLength={maximo}
          placeholder={pista}
          value={valor}
          aria-describedby={describe}
          aria-invalid={error ? true : undefined}
          onInput={(e) => alCambiar(e.currentTarget.value)}
        />
      </label>
      {ayuda && (
        <div class="campo__ayuda" id={`${id}-ayuda`}>
          {ayuda}
        </div>
      )}
      {error && (
        <div class="campo__error" id={`${id}-error`}>
          {error}
        </div>
      )}
    </div>
  );
}
