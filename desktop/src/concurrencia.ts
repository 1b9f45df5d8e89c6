// The page's concurrency rules, in one place: a load that a newer one can overtake keeps a
// sequence number and drops replies that are not the latest; a screen that unmounts drops
// replies that arrive later; an action button ignores presses while its call runs.
import { useCallback, useEffect, useRef, useState } from 'preact/hooks';

import { comoErrorApi, type ErrorApi } from './cliente/errores';

// Sequence numbers outside components (and inside them through the hooks below).
export class Secuencia {
  private ultima = 0;
  siguiente(): number {
    return ++this.ultima;
  }
  esUltima(n: number): boolean {
    return n === this.ultima;
  }
  // Makes every number handed out so far stale (on unmount).
  anular(): void {
    this.ultima++;
  }
}

// False once the component unmounted.
export function usarMontado(): () => boolean {
  const montado = useRef(true);
  useEffect(() => {
    montado.current = true;
    return () => {
      montado.current = false;
    };
  }, []);
  return useCallback(() => montado.current, []);
}

export interface Carga<T> {
  datos: T | undefined;
  error: ErrorApi | null;
  // True while the first load (or a load after a change of `deps`) runs.
  cargando: boolean;
  // Loads again now; the previous load's reply, if it comes later, is dropped.
  recargar: () => void;
  // Replaces the data by hand (after a change the screen made itself).
  poner: (datos: T) => void;
}

export interface OpcionesDeCarga {
  // Loads again every so many ms while mounted (polling). Absent: once per change of deps.
  cadaMs?: number;
  // When false nothing is loaded (e.g. a missing permission).
  activa?: boolean;
}

// Loads data for a screen: again whenever `deps` change, and on `recargar`.
export function usarCarga<T>(cargar: () => Promise<T>, deps: unknown[], opciones: OpcionesDeCarga = {}): Carga<T> {
  const [estado, poner] = useState<{ datos: T | undefined; error: ErrorApi | null; cargando: boolean }>({
    datos: undefined,
    error: null,
    cargando: opciones.activa !== false,
  });
  const secuencia = useRef(new Secuencia());
  const funcion = useRef(cargar);
  funcion.current = cargar;
  const [vuelta, setVuelta] = useState(0);
  const activa = opciones.activa !== false;

  useEffect(() => {
    if (!activa) return;
    const s = secuencia.current;
    let reloj: ReturnType<typeof setTimeout> | undefined;
    const una = () => {
      const n = s.siguiente();
      funcion
        .current()
        .then((datos) => {
          if (s.esUltima(n)) poner({ datos, error: null, cargando: false });
        })
        .catch((e) => {
          if (s.esUltima(n)) poner((a) => ({ datos: a.datos, error: comoErrorApi(e), cargando: false }));
        })
        .finally(() => {
          if (s.esUltima(n) && opciones.cadaMs) reloj = setTimeout(una, opciones.cadaMs);
        });
    };
    poner((a) => ({ ...a, cargando: a.datos === undefined }));
    una();
    return () => {
      s.anular();
      if (reloj) clearTimeout(reloj);
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [...deps, vuelta, activa]);

  const recargar = useCallback(() => setVuelta((v) => v + 1), []);
  const ponerDatos = useCallback((datos: T) => poner({ datos, error: null, cargando: false }), []);
  return { ...estado, recargar, poner: ponerDatos };
}

// What an action ended with. `error` is null when the press was ignored (a call was running)
// or the screen went away meanwhile: then there is nothing to show.
export type Resultado<T> = { ok: true; valor: T } | { ok: false; error: ErrorApi | null };

export interface Accion<A extends unknown[], T> {
  // Runs the call unless one is running. A failure is also kept in `error` for the screen to show.
  ejecutar: (...args: A) => Promise<Resultado<T>>;
  ocupado: boolean;
  error: ErrorApi | null;
  limpiarError: () => void;
}

// An action behind a button: busy while it runs, presses meanwhile ignored, late replies after
// unmount dropped.
export function usarAccion<A extends unknown[], T>(accion: (...args: A) => Promise<T>): Accion<A, T> {
  const [ocupado, setOcupado] = useState(false);
  const [error, setError] = useState<ErrorApi | null>(null);
  const corriendo = useRef(false);
  const montado = usarMontado();
  const funcion = useRef(accion);
  funcion.current = accion;

  const ejecutar = useCallback(
    async (...args: A): Promise<Resultado<T>> => {
      if (corriendo.current) return { ok: false, error: null };
      corriendo.current = true;
      setOcupado(true);
      setError(null);
      try {
        const valor = await funcion.current(...args);
        return montado() ? { ok: true, valor } : { ok: false, error: null };
      } catch (e) {
        if (!montado()) return { ok: false, error: null };
        const error = comoErrorApi(e);
        setError(error);
        return { ok: false, error };
      } finally {
        corriendo.current = false;
        if (montado()) setOcupado(false);
      }
    },
    [montado],
  );
  return { ejecutar, ocupado, error, limpiarError: useCallback(() => setError(null), []) };
}

// Waits `ms` after the last change of `valor` (search fields: 350 ms).
export function usarDemorado<T>(valor: T, ms = 350): T {
  const [demorado, setDemorado] = useState(valor);
  useEffect(() => {
    const t = setTimeout(() => setDemorado(valor), ms);
    return () => clearTimeout(t);
  }, [valor, ms]);
  return demorado;
}

// Runs `tarea` over `elementos` at most `cuantos` at a time (orders to many devices: the server
// is not flooded, and one slow answer does not hold up the rest). Each outcome is in the place
// of its element; `alAvanzar` hears how many are done.
export async function deAPocos<E, R>(elementos: readonly E[], cuantos: number, tarea: (e: E, i: number) => Promise<R>, alAvanzar?: (hechos: number) => void): Promise<R[]> {
  const salidas = new Array<R>(elementos.length);
  let siguiente = 0;
  let hechos = 0;
  const obrero = async () => {
    while (siguiente < elementos.length) {
      const i = siguiente++;
      salidas[i] = await tarea(elementos[i]!, i);
      alAvanzar?.(++hechos);
    }
  };
  await Promise.all(Array.from({ length: Math.max(1, Math.min(cuantos, elementos.length)) }, obrero));
  return salidas;
}
