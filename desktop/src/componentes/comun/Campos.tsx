// Form fields: label, control, help and error under it, tied together for screen readers.
import type { ComponentChildren, JSX, Ref } from 'preact';
import { useEffect, useLayoutEffect, useRef } from 'preact/hooks';

import { usarIdUnico } from './id';

export interface PropsDeCampo {
  etiqueta: ComponentChildren;
  ayuda?: ComponentChildren;
  // Shown under the control and announced; null/empty: none.
  error?: string | null;
  children: (ids: { id: string; describedBy: string | undefined; invalido: boolean }) => ComponentChildren;
  extraClase?: string;
}

export function Campo({ etiqueta, ayuda, error, children, extraClase }: PropsDeCampo) {
  const id = usarIdUnico('campo');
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

// Browsers honour `autofocus` only on the first screen of a page: a screen drawn later takes the
// focus here, once, when it appears. That runs after the first paint, which a loaded machine or a
// window still opening can hold back for seconds: an operator who has already clicked or typed
// since the field appeared keeps the focus where they put it, or their keys would land here.
// The field never carries the `autofocus` attribute: the web engine acts on it late too (on the
// window's next activation), and moved the focus there from the field being typed in.
function usarEnfoqueInicial<T extends HTMLElement>(autoFocus: unknown, externo?: Ref<T>) {
  const ref = useRef<T | null>(null);
  const actuo = useRef(false);
  const dejarDeMirar = useRef<() => void>(() => {});
  // At the commit, before any input the page has not handled yet.
  useLayoutEffect(() => {
    if (!autoFocus) return;
    const alActuar = () => {
      actuo.current = true;
    };
    document.addEventListener('pointerdown', alActuar, true);
    document.addEventListener('keydown', alActuar, true);
    dejarDeMirar.current = () => {
      document.removeEventListener('pointerdown', alActuar, true);
      document.removeEventListener('keydown', alActuar, true);
    };
    return () => dejarDeMirar.current();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
  useEffect(() => {
    dejarDeMirar.current();
    if (autoFocus && !actuo.current) ref.current?.focus();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
  return (el: T | null) => {
    ref.current = el;
    if (typeof externo === 'function') externo(el);
    else if (externo) (externo as { current: T | null }).current = el;
  };
}

export function CampoDeTexto({ etiqueta, valor, alCambiar, ayuda, error, mono, filtro, entradaRef, autoFocus, ...resto }: PropsDeCampoDeTexto) {
  const ref = usarEnfoqueInicial<HTMLInputElement>(autoFocus, entradaRef);
  return (
    <Campo etiqueta={etiqueta} ayuda={ayuda} error={error}>
      {({ id, describedBy, invalido }) => (
        <input
          {...resto}
          ref={ref}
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
  const id = usarIdUnico('campo');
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
