// Date fields that show and take dd/mm/aaaa. A native date input draws its date in the machine's
// locale (month first on an English system), so the field is a text of our own; the calendar
// button opens the engine's own picker where it has one.
import type { ComponentChildren, JSX } from 'preact';
import { useEffect, useRef, useState } from 'preact/hooks';

import { fechaCorta, fechaEscrita, mascaraDeFecha } from '../../formato/fechas';
import { Campo } from './Campos';

export const TEXTOS_DE_FECHA = {
  marcador: 'dd/mm/aaaa',
  malEscrita: 'Escribí la fecha como dd/mm/aaaa.',
  calendario: 'Elegir en el calendario',
};

const hayCalendario = () => typeof HTMLInputElement !== 'undefined' && typeof (HTMLInputElement.prototype as { showPicker?: unknown }).showPicker === 'function';

export interface PropsDeEntradaDeFecha {
  // YYYY-MM-DD, or '' for none.
  valor: string;
  // A whole, real day as YYYY-MM-DD, or '' once the field is emptied or left with a date that
  // is not one; nothing while the operator is still typing.
  alCambiar: (valor: string) => void;
  min?: string;
  max?: string;
  id?: string;
  describedBy?: string;
  invalido?: boolean;
  // The accessible name when no label points at the field.
  etiquetaAccesible?: string;
  disabled?: boolean;
  // Told when what is written is not a date (on leaving the field), and when it is again.
  alMalEscrita?: (mal: boolean) => void;
}

export function EntradaDeFecha({ valor, alCambiar, min, max, id, describedBy, invalido, etiquetaAccesible, disabled, alMalEscrita }: PropsDeEntradaDeFecha) {
  const [texto, setTexto] = useState(() => fechaCorta(valor));
  const [mal, setMal] = useState(false);
  // The last date this field handed out: a new `valor` from outside replaces the text, the
  // echo of what the operator typed does not.
  const dado = useRef(valor);
  const calendario = useRef<HTMLInputElement>(null);
  useEffect(() => {
    if (valor !== dado.current) {
      dado.current = valor;
      setTexto(fechaCorta(valor));
      setMal(false);
    }
  }, [valor]);

  const marcarMal = (m: boolean) => {
    setMal(m);
    alMalEscrita?.(m);
  };
  const dar = (v: string) => {
    dado.current = v;
    if (v !== valor) alCambiar(v);
  };
  const alEscribir: JSX.GenericEventHandler<HTMLInputElement> = (e) => {
    const el = e.currentTarget;
    const borrando = (e as unknown as InputEvent).inputType?.startsWith('delete');
    const nuevo = borrando ? el.value : mascaraDeFecha(el.value);
    if (nuevo !== el.value) el.value = nuevo;
    setTexto(nuevo);
    const dia = fechaEscrita(nuevo);
    if (dia !== null) {
      if (mal) marcarMal(false);
      dar(dia);
    }
  };
  const alSalir = () => {
    const dia = fechaEscrita(texto);
    if (dia === null) {
      marcarMal(true);
      dar('');
    } else if (dia) setTexto(fechaCorta(dia));
  };

  return (
    <span class="entrada-fecha">
      <input
        id={id}
        class="entrada entrada-fecha__texto"
        type="text"
        inputMode="numeric"
        autoComplete="off"
        maxLength={10}
        placeholder={TEXTOS_DE_FECHA.marcador}
        value={texto}
        disabled={disabled}
        aria-label={etiquetaAccesible}
        aria-describedby={describedBy}
        aria-invalid={invalido || mal || undefined}
        onInput={alEscribir}
        onBlur={alSalir}
      />
      {hayCalendario() && !disabled && (
        <>
          <button
            type="button"
            class="entrada-fecha__boton"
            title={TEXTOS_DE_FECHA.calendario}
            aria-label={TEXTOS_DE_FECHA.calendario}
            onClick={() => {
              try {
                calendario.current?.showPicker();
              } catch {
                // No picker here: the text field is still there to type in.
              }
            }}
          >
            <svg viewBox="0 0 16 16" width="16" height="16" aria-hidden="true">
              <rect x="2" y="3" width="12" height="11" rx="1.5" fill="none" stroke="currentColor" stroke-width="1.4" />
              <path d="M2 6.5h12M5 1.5v3M11 1.5v3" stroke="currentColor" stroke-width="1.4" />
            </svg>
          </button>
          <input
            ref={calendario}
            class="entrada-fecha__calendario"
            type="date"
            tabIndex={-1}
            aria-hidden="true"
            value={fechaEscrita(texto) || valor}
            min={min}
            max={max}
            onInput={(e) => {
              const v = e.currentTarget.value;
              setTexto(fechaCorta(v));
              if (mal) marcarMal(false);
              dar(v);
            }}
          />
        </>
      )}
    </span>
  );
}

export interface PropsDeCampoDeFecha extends Omit<PropsDeEntradaDeFecha, 'id' | 'describedBy' | 'invalido' | 'etiquetaAccesible' | 'alMalEscrita'> {
  etiqueta: ComponentChildren;
  ayuda?: ComponentChildren;
  error?: string | null;
}

// A labelled date field; a date that is not one says so under it.
export function CampoDeFecha({ etiqueta, ayuda, error, ...resto }: PropsDeCampoDeFecha) {
  const [mal, setMal] = useState(false);
  return (
    <Campo etiqueta={etiqueta} ayuda={ayuda} error={error || (mal ? TEXTOS_DE_FECHA.malEscrita : null)}>
      {({ id, describedBy, invalido }) => <EntradaDeFecha {...resto} id={id} describedBy={describedBy} invalido={invalido} alMalEscrita={setMal} />}
    </Campo>
  );
}
