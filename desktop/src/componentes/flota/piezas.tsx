// Small pieces the fleet screens share: the state chip, the initials avatar, the device card of
// the dialogs and the row's "more" menu.
import type { ComponentChildren } from 'preact';
import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';

import { iniciales } from './lista';
import { type Equipo, chipDe, estaPerdido } from './modelo';
import { T } from './textos';
import { sinMarcaRepetida } from '../../formato/telefono';

// The chip briefly animates when the state it shows changes.
export function ChipDeEstado({ equipo }: { equipo: Pick<Equipo, 'estado' | 'enTransito' | 'liberado' | 'liberacionEnCamino'> }) {
  const chip = equipo.liberado
    ? { texto: T.fila.deBaja, ayuda: T.fila.deBaja, tono: 'apagado' }
    : equipo.liberacionEnCamino
      ? { texto: T.fila.borrando, ayuda: T.fila.borrando, tono: 'transito' }
      : chipDe(equipo);
  const previo = useRef(chip.texto);
  const [cambio, setCambio] = useState(false);
  useLayoutEffect(() => {
    if (previo.current === chip.texto) return;
    previo.current = chip.texto;
    setCambio(true);
    const t = setTimeout(() => setCambio(false), 400);
    return () => clearTimeout(t);
  }, [chip.texto]);
  return (
    <span class={`chip chip--${chip.tono}${cambio ? ' chip--cambio' : ''}`} title={chip.ayuda}>
      {chip.texto}
    </span>
  );
}

export function ChipsExtra({ equipo, ahora }: { equipo: Equipo; ahora: number }) {
  if (equipo.liberado) return null;
  return (
    <>
      {estaPerdido(equipo, ahora) && (
        <span class="chip chip--ambar" title={T.fila.perdidoAyuda}>
          {T.fila.perdido}
        </span>
      )}
      {equipo.enJornada === false && <span class="chip chip--apagado">{T.fila.fueraDeHorario}</span>}
    </>
  );
}

export function Avatar({ nombre }: { nombre: string }) {
  return (
    <span class="avatar" aria-hidden="true">
      {iniciales(nombre)}
    </span>
  );
}

// The device as the dialogs show it: name, model, state.
export function TarjetaDeEquipo({ equipo }: { equipo: Equipo }) {
  return (
    <div class="tarjeta-equipo">
      <Avatar nombre={equipo.nombre} />
      <div class="tarjeta-equipo__textos">
        <div class="tarjeta-equipo__nombre">{equipo.nombre}</div>
        <div class="tarjeta-equipo__modelo">{sinMarcaRepetida(equipo.modelo, equipo.fabricante)}</div>
      </div>
      <ChipDeEstado equipo={equipo} />
    </div>
  );
}

export interface EntradaDeMenu {
  clave: string;
  texto: string;
  alElegir: () => void;
}

// A menu button: the list opens under it; arrow keys move, Escape or a click elsewhere closes.
export function MenuDeAcciones({ etiqueta, titulo, entradas, disabled, tabIndex, children }: { etiqueta: string; titulo?: string; entradas: EntradaDeMenu[]; disabled?: boolean; tabIndex?: number; children?: ComponentChildren }) {
  const [abierto, setAbierto] = useState(false);
  const boton = useRef<HTMLButtonElement>(null);
  const lista = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!abierto) return;
    lista.current?.querySelector<HTMLElement>('[role="menuitem"]')?.focus();
    const fuera = (e: MouseEvent) => {
      if (!lista.current?.contains(e.target as Node) && !boton.current?.contains(e.target as Node)) setAbierto(false);
    };
    const cerrar = () => setAbierto(false);
    document.addEventListener('mousedown', fuera);
    window.addEventListener('resize', cerrar);
    return () => {
      document.removeEventListener('mousedown', fuera);
      window.removeEventListener('resize', cerrar);
    };
  }, [abierto]);
  const teclas = (e: KeyboardEvent) => {
    const items = [...(lista.current?.querySelectorAll<HTMLElement>('[role="menuitem"]') ?? [])];
    const i = items.indexOf(document.activeElement as HTMLElement);
    if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      e.preventDefault();
      e.stopPropagation();
      const j = e.key === 'ArrowDown' ? (i + 1) % items.length : (i - 1 + items.length) % items.length;
      items[j]?.focus();
    } else if (e.key === 'Home' || e.key === 'End') {
      e.preventDefault();
      items[e.key === 'Home' ? 0 : items.length - 1]?.focus();
    } else if (e.key === 'Escape' || e.key === 'Tab') {
      if (e.key === 'Escape') {
        e.preventDefault();
        e.stopPropagation();
      }
      setAbierto(false);
      boton.current?.focus();
    }
  };
  return (
    <div class="menu-acciones">
      <button
        ref={boton}
        type="button"
        class="boton boton--texto boton--icono"
        aria-label={etiqueta}
        title={titulo ?? etiqueta}
        aria-haspopup="menu"
        aria-expanded={abierto}
        tabIndex={tabIndex}
        disabled={disabled}
        onClick={() => setAbierto((a) => !a)}
        onKeyDown={(e) => {
          if (e.key === 'ArrowDown' && !abierto) {
            e.preventDefault();
            e.stopPropagation();
            setAbierto(true);
          }
        }}
      >
        {children ?? <span aria-hidden="true">⋯</span>}
      </button>
      {abierto && (
        <div ref={lista} class="menu-acciones__lista" role="menu" aria-label={etiqueta} data-menu-abierto onKeyDown={teclas}>
          {entradas.map((en) => (
            <button
              key={en.clave}
              type="button"
              role="menuitem"
              tabIndex={-1}
              class="menu-acciones__item"
              onClick={() => {
                setAbierto(false);
                en.alElegir();
              }}
            >
              {en.texto}
            </button>
          ))}
        </div>
      )}
    </div>
  );
}
