// The phone picture: a frame like the phone on the desk, the brand's screen inside it, and a
// ring on each spot to touch.
import type { ComponentChildren } from 'preact';
import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';

import { type DatosDibujos, RAIZ, cargarDatos, cargarSvg, datosCargados, elegir, svgListo } from './datos.ts';
import './guias.css';

export interface PropsDibujoTelefono {
  /** Frame id (an unknown one draws the generic punch-hole frame). */
  marco: string;
  capa: string;
  /** Screen key; a layer without it borrows stock Android's. */
  pantalla: string;
  /** Taps the step asks for: a badge on the first ring. */
  repeticiones?: number;
  /** Shown under the phone. */
  leyenda?: string;
  class?: string;
}

// Before the frame list arrives, the placeholder takes the generic frame's shape.
const PROPORCION_DE_ESPERA = 1180 / 2508;

function usarDatos(): DatosDibujos | null {
  const [datos, poner] = useState(datosCargados);
  useEffect(() => {
    if (datos) return;
    let vivo = true;
    cargarDatos().then(
      (d) => vivo && poner(d),
      () => {},
    );
    return () => {
      vivo = false;
    };
  }, [datos]);
  return datos;
}

// The screen drawing of a vector file, placed inline so it scales to the window. Mounted once per
// file (keyed by it), so a drawing already fetched is in place before the first paint.
function DibujoVectorial({ archivo, children }: { archivo: string; children?: ComponentChildren }) {
  const caja = useRef<HTMLDivElement>(null);
  const [svg, poner] = useState(() => svgListo(archivo));
  useEffect(() => {
    let vivo = true;
    cargarSvg(archivo).then((s) => vivo && poner(s));
    return () => {
      vivo = false;
    };
  }, [archivo]);
  useLayoutEffect(() => {
    const c = caja.current;
    if (!c) return;
    c.replaceChildren(...(svg ? [svg.cloneNode(true)] : []));
  }, [svg]);
  // The rings come with the drawing: over an empty window they would point at nothing.
  return (
    <>
      <div class="telefono__dibujo" ref={caja} />
      {svg ? children : null}
    </>
  );
}

export function DibujoTelefono({ marco, capa, pantalla, repeticiones, leyenda, class: clase }: PropsDibujoTelefono) {
  const datos = usarDatos();
  const pie = leyenda ? <figcaption class="telefono__leyenda">{leyenda}</figcaption> : null;
  if (!datos) {
    return (
      <figure class={`telefono ${clase ?? ''}`}>
        <div class="telefono__cuerpo telefono__cuerpo--espera" style={{ aspectRatio: String(PROPORCION_DE_ESPERA), '--proporcion': String(PROPORCION_DE_ESPERA) }} />
        {pie}
      </figure>
    );
  }
  const { marco: m, pantalla: p } = elegir(datos, marco, capa, pantalla);
  const { ancho, alto } = m.marco;
  const s = m.pantalla;
  const ventana = {
    left: `${(s.x / ancho) * 100}%`,
    top: `${(s.y / alto) * 100}%`,
    width: `${(s.ancho / ancho) * 100}%`,
    height: `${(s.alto / alto) * 100}%`,
    borderRadius: `${(s.radio / s.ancho) * 100}% / ${(s.radio / s.alto) * 100}%`,
  };
  const anillos = p?.objetivos.map((o, i) => (
    <span
      key={i}
      class="telefono__anillo"
      style={{ left: `${o.x * 100}%`, top: `${o.y * 100}%`, width: `${o.ancho * 100}%`, height: `${o.alto * 100}%` }}
    >
      {i === 0 && repeticiones ? <span class="telefono__veces">{repeticiones}×</span> : null}
    </span>
  ));
  return (
    <figure class={`telefono ${clase ?? ''}`} data-marco={m.id} data-pantalla={p ? `${p.capa}/${p.pantalla}` : ''}>
      <div class="telefono__cuerpo" style={{ aspectRatio: `${ancho} / ${alto}`, '--proporcion': String(ancho / alto) }}>
        <img class="telefono__marco" src={`${RAIZ}/marcos/${m.archivo}`} alt="" draggable={false} />
        <div class="telefono__ventana" style={ventana}>
          {p &&
            (p.archivo.endsWith('.svg') ? (
              <DibujoVectorial key={p.archivo} archivo={p.archivo}>
                {anillos}
              </DibujoVectorial>
            ) : (
              <>
                <img class="telefono__dibujo" src={`${RAIZ}/pantallas/${p.archivo}`} alt="" />
                {anillos}
              </>
            ))}
          <span class={`telefono__camara telefono__camara--${m.cutout}`} />
        </div>
      </div>
      {pie}
    </figure>
  );
}
