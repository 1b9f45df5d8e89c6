// Form fields: label, control, help and error under it, tied together for screen readers.
import type { ComponentChildren, JSX, Ref } from 'preact';
import { useId } from 'preact/hooks';

export interface PropsDeCampo {
  etiqueta: ComponentChildren;
  ayuda?: ComponentChildren;
  // Shown under the control and announced; null/empty: none.
  error?: string | null;
  children: (ids: { id: string; describedBy: string | undefined; invalido: boolean }) => ComponentChildren;
  extraClase?: string;
}

export function Campo({ etiqueta, ayuda, error, children, extraClase }: PropsDeCampo) {
  const id = useId();
  const idAyuda = `${id}-ayuda`;
  const idError = `${id}-error`;
  const describedBy = [ayuda ? idAyuda : '', error ? idError : ''].filter(Boolean).join(' ') || undefined;
  return (
    <div class={`campo${error ? ' campo--error' : ''}${extraClase ? ` ${extraClase}` : ''}`}>
      <label class="campo__etiqueta" for={id}>
        {etiqueta}
      </label>
      {children({ id, describedBy, invalido: !!error })}
      {ayuda && (
        <div class="campo__ayuda" id={idAyuda}>
          {ayuda}
        </div>
      )}
      {error && (
        <div class="campo__error" id={idError}>
          {error}
        </div>
      )}
    </div>
  );
}

type AtributosDeEntrada = Omit<JSX.InputHTMLAttributes<HTMLInputElement>, 'value' | 'onInput' | 'class' | 'id'>;

export interface PropsDeCampoDeTexto extends AtributosDeEntrada {
  etiqueta: ComponentChildren;
  valor: string;
  alCambiar: (valor: string) => void;
  ayuda?: ComponentChildren;
  error?: string | null;
  mono?: boolean;
  // Cleans what is typed before it is kept (digits only, upper case...).
  filtro?: (valor: string) => string;
  entradaRef?: Ref<HTMLInputElement>;
}

export function CampoDeTexto({ etiqueta, valor, alCambiar, ayuda, error, mono, filtro, entradaRef, ...resto }: PropsDeCampoDeTexto) {
  return (
    <Campo etiqueta={etiqueta} ayuda={ayuda} error={error}>
      {({ id, describedBy, invalido }) => (
        <input
          {...resto}
          ref={entradaRef}
          id={id}
          class={`entrada${mono ? ' entrada--mono' : ''}`}
          value={valor}
          aria-describedby={describedBy}
          aria-invalid={invalido || undefined}
          onInput={(e) => {
            const el = e.currentTarget;
            const limpio = filtro ? filtro(el.value) : el.value;
            if (limpio !== el.value) el.value = limpio;
            alCambiar(limpio);
          }}
        />
      )}
    </Campo>
  );
}

export interface Opcion {
  valor: string;
  texto: string;
  deshabilitada?: boolean;
}

export interface PropsDeSeleccion extends Omit<JSX.SelectHTMLAttributes<HTMLSelectElement>, 'value' | 'onChange' | 'class' | 'id'> {
  etiqueta: ComponentChildren;
  valor: string;
  alCambiar: (valor: string) => void;
  opciones: Opcion[];
  ayuda?: ComponentChildren;
  error?: string | null;
}

export function Seleccion({ etiqueta, valor, alCambiar, opciones, ayuda, error, ...resto }: PropsDeSeleccion) {
  return (
    <Campo etiqueta={etiqueta} ayuda={ayuda} error={error}>
      {({ id, describedBy, invalido }) => (
        <select
          {...resto}
          id={id}
          class="entrada entrada--seleccion"
          value={valor}
          aria-describedby={describedBy}
          aria-invalid={invalido || undefined}
          onChange={(e) => alCambiar(e.currentTarget.value)}
        >
          {opciones.map((o) => (
            <option key={o.valor} value={o.valor} disabled={o.deshabilitada}>
              {o.texto}
            </option>
          ))}
        </select>
      )}
    </Campo>
  );
}

export interface PropsDeCasilla {
  marcada: boolean;
  alCambiar: (marcada: boolean) => void;
  children: ComponentChildren;
  error?: string | null;
  disabled?: boolean;
}

export function Casilla({ marcada, alCambiar, children, error, disabled }: PropsDeCasilla) {
  const id = useId();
  return (
    <div class={`casilla${error ? ' casilla--error' : ''}`}>
      <input
        id={id}
        type="checkbox"
        checked={marcada}
        disabled={disabled}
        aria-invalid={error ? true : undefined}
        aria-describedby={error ? `${id}-error` : undefined}
        onChange={(e) => alCambiar(e.currentTarget.checked)}
      />
      <label for={id}>{children}</label>
      {error && (
        <div class="campo__error" id={`${id}-error`}>
          {error}
        </div>
      )}
    </div>
  );
}

// Filters for `CampoDeTexto`.
export const soloDigitos = (max: number) => (v: string) => v.replace(/\D/g, '').slice(0, max);

// The error line of a card or form: announced when it appears.
export function LineaDeError({ children }: { children?: ComponentChildren }) {
  if (children === null || children === undefined || children === '' || children === false) return null;
  return (
    <div class="linea-error" role="alert">
      {children}
    </div>
  );
}
