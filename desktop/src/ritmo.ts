// The phone watcher's pace follows whether the operator is looking at the window: the page
// tells the core `activa` = (document visible and window focused) every time that changes.
import { useEffect } from 'preact/hooks';

import { invocar, puente } from './puente';

// Calls `avisar` once at start and then on every change of the condition; stopping says true,
// so a watcher is never left in its slow rhythm by a screen that went away.
export function vigilarRitmo(avisar: (activa: boolean) => void, doc: Document = document): () => void {
  const win = doc.defaultView ?? window;
  let ultimo: boolean | null = null;
  const decir = (activa: boolean) => {
    try {
      avisar(activa);
    } catch {
      // The pace is a hint; a failure to tell it changes nothing for the operator.
    }
  };
  const revisar = () => {
    const activa = doc.visibilityState === 'visible' && doc.hasFocus();
    if (activa === ultimo) return;
    ultimo = activa;
    decir(activa);
  };
  win.addEventListener('focus', revisar);
  win.addEventListener('blur', revisar);
  doc.addEventListener('visibilitychange', revisar);
  revisar();
  return () => {
    win.removeEventListener('focus', revisar);
    win.removeEventListener('blur', revisar);
    doc.removeEventListener('visibilitychange', revisar);
    decir(true);
  };
}

export function avisarRitmo(activa: boolean): void {
  invocar('ritmo_vigilante', { activa }).catch(() => {});
}

// While the component that uses it is mounted, and only inside the program.
export function usarRitmoVigilante(): void {
  useEffect(() => (puente() ? vigilarRitmo(avisarRitmo) : undefined), []);
}
