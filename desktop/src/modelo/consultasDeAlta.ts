// The registration checks of the configured phones on the cable (`consultar_alta`), kept once per
// serial for the whole program: the detection dialog offers an unregistered phone, and the
// outdated-agent band leaves such a phone to the enrollment instead of offering an update.
import { useEffect, useState } from 'preact/hooks';

import { invocar } from '../cliente/comandos';
import { leerRegistro, porConsultar, type Registro, type TelefonoCable } from './telefonos';

let registros: ReadonlyMap<string, Registro> = new Map();
const pedidos = new Set<string>();
const oyentes = new Set<() => void>();

function poner(siguiente: ReadonlyMap<string, Registro>): void {
  registros = siguiente;
  for (const o of oyentes) o();
}

// Asks about every configured phone not asked yet; a failed call counts as no agent.
function consultar(telefonos: readonly TelefonoCable[]): void {
  for (const serial of porConsultar(telefonos, registros, pedidos)) {
    pedidos.add(serial);
    invocar('consultar_alta', { serial })
      .then(leerRegistro, () => leerRegistro(null))
      .then((r) => {
        if (pedidos.delete(serial)) poner(new Map(registros).set(serial, r));
      });
  }
}

// A phone enrolled again is checked afresh afterwards (an answer still on its way is dropped).
export function olvidarRegistro(serial: string): void {
  pedidos.delete(serial);
  if (!registros.has(serial)) return;
  const n = new Map(registros);
  n.delete(serial);
  poner(n);
}

// Every check forgotten, as when the program starts.
export function olvidarRegistros(): void {
  pedidos.clear();
  if (registros.size) poner(new Map());
}

// The checks known so far; with `preguntar`, the phones not asked about yet are asked now.
export function usarRegistros(telefonos: readonly TelefonoCable[], preguntar: boolean): ReadonlyMap<string, Registro> {
  const [, ponerVuelta] = useState(0);
  useEffect(() => {
    const o = () => ponerVuelta((v) => v + 1);
    oyentes.add(o);
    return () => {
      oyentes.delete(o);
    };
  }, []);
  useEffect(() => {
    if (preguntar) consultar(telefonos);
  }, [telefonos, registros, preguntar]);
  return registros;
}
