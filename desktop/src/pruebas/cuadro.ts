// For Vitest: the frame after a paint, held back as on a loaded machine. What the hooks leave for
// after the paint (useEffect) waits until `pasar()`; what runs as the page is changed
// (useLayoutEffect) has already run.
import { options } from 'preact';

export function retenerCuadro() {
  const antes = options.requestAnimationFrame;
  const esperando: (() => void)[] = [];
  options.requestAnimationFrame = (f) => {
    esperando.push(f);
  };
  return {
    pasar() {
      options.requestAnimationFrame = antes;
      for (const f of esperando.splice(0)) f();
    },
  };
}
