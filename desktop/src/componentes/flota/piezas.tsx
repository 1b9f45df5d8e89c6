// Small pieces the fleet screens share: the state chip, the initials avatar, the device card of
// the dialogs.
import { useLayoutEffect, useRef, useState } from 'preact/hooks';

import { iniciales } from './lista';
import { type Equipo, chipDe, estaPerdido } from '../../modelo/equipo';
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
