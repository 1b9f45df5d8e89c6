// An id unique in the whole page, kept for the component's life. Preact's useId repeats ids
// between separate render roots (a dialog drawn through a portal gets the same ids as the screen
// under it), and a repeated id ties a label to another screen's field.
import { useState } from 'preact/hooks';

let contador = 0;

export function usarIdUnico(prefijo = 'v'): string {
  const [id] = useState(() => `${prefijo}-${++contador}`);
  return id;
}
