// The usage charts, drawn as SVG: "Por jornada" (one stacked bar per day: work, block list,
// other apps) and "Por categoría" (one bar per category). Each chart also carries a table for
// screen readers with the same figures.
import { duracion, etiquetaDeDia } from '../../../formato/duraciones';
import { nombreDeCategoria } from '../../../modelo/categorias';
import { largoRelativo, type DiaDeUso } from '../../../modelo/bitacora';

export const TEXTOS_GRAFICOS = {
  trabajo: 'Trabajo',
  bloqueo: 'Lista de bloqueo',
  otras: 'Otras apps',
  sinJornada: 'Sin jornada',
  dia: 'Día',
  total: 'Total',
  categoria: 'Categoría',
  tiempo: 'Tiempo',
};

const ALTO_FILA = 26;
const ANCHO_ETIQUETA = 96;
const ANCHO_VALOR = 92;
const ANCHO = 640;
const PISTA = ANCHO - ANCHO_ETIQUETA - ANCHO_VALOR;

const COLORES = { trabajo: 'var(--acento)', bloqueadas: 'var(--ambar)', otras: 'var(--apagado)' } as const;

export function Leyenda() {
  const T = TEXTOS_GRAFICOS;
  return (
    <ul class="us-leyenda" aria-hidden="true">
      <li>
        <span class="us-punto" style={{ background: COLORES.trabajo }} />
        {T.trabajo}
      </li>
      <li>
        <span class="us-punto" style={{ background: COLORES.bloqueadas }} />
        {T.bloqueo}
      </li>
      <li>
        <span class="us-punto" style={{ background: COLORES.otras }} />
        {T.otras}
      </li>
    </ul>
  );
}

export function PorJornada({ dias, titulo }: { dias: readonly DiaDeUso[]; titulo: string }) {
  const T = TEXTOS_GRAFICOS;
  const total = (d: DiaDeUso) => d.trabajo + d.bloqueadas + d.otras;
  const mayor = Math.max(0, ...dias.map(total));
  const alto = Math.max(1, dias.length) * ALTO_FILA;
  return (
    <figure class="us-grafico">
      <svg viewBox={`0 0 ${ANCHO} ${alto}`} width="100%" role="img" aria-label={titulo} preserveAspectRatio="xMinYMin meet">
        <title>{titulo}</title>
        {dias.map((d, i) => {
          const y = i * ALTO_FILA;
          const t = total(d);
          const largo = (largoRelativo(t, mayor) / 100) * PISTA;
          let x = ANCHO_ETIQUETA;
          const tramos = (['trabajo', 'bloqueadas', 'otras'] as const).map((k) => {
            const w = t > 0 ? (d[k] / t) * largo : 0;
            const r = <rect key={k} x={x} y={y + 6} width={w} height={ALTO_FILA - 12} rx={2} fill={COLORES[k]} />;
            x += w;
            return r;
          });
          return (
            <g key={d.dia}>
              <text x={0} y={y + ALTO_FILA / 2 + 4} class="us-etiqueta">
                {etiquetaDeDia(d.dia)}
              </text>
              <rect x={ANCHO_ETIQUETA} y={y + 6} width={PISTA} height={ALTO_FILA - 12} rx={2} class="us-pista" />
              {tramos}
              <text x={ANCHO - 4} y={y + ALTO_FILA / 2 + 4} text-anchor="end" class="us-valor">
                {t > 0 ? duracion(t) : T.sinJornada}
              </text>
            </g>
          );
        })}
      </svg>
      <table class="solo-lectores">
        <caption>{titulo}</caption>
        <thead>
          <tr>
            <th scope="col">{T.dia}</th>
            <th scope="col">{T.trabajo}</th>
            <th scope="col">{T.bloqueo}</th>
            <th scope="col">{T.otras}</th>
            <th scope="col">{T.total}</th>
          </tr>
        </thead>
        <tbody>
          {dias.map((d) => (
            <tr key={d.dia}>
              <th scope="row">{etiquetaDeDia(d.dia)}</th>
              <td>{duracion(d.trabajo)}</td>
              <td>{duracion(d.bloqueadas)}</td>
              <td>{duracion(d.otras)}</td>
              <td>{total(d) > 0 ? duracion(total(d)) : T.sinJornada}</td>
            </tr>
          ))}
        </tbody>
      </table>
    </figure>
  );
}

export function PorCategoria({ categorias, titulo }: { categorias: readonly { categoria: string; segundos: number }[]; titulo: string }) {
  const T = TEXTOS_GRAFICOS;
  const filas = categorias.filter((c) => c.segundos > 0).sort((a, b) => b.segundos - a.segundos);
  const mayor = filas[0]?.segundos ?? 0;
  const alto = Math.max(1, filas.length) * ALTO_FILA;
  const ancho = ANCHO + 60;
  return (
    <figure class="us-grafico">
      <svg viewBox={`0 0 ${ancho} ${alto}`} width="100%" role="img" aria-label={titulo} preserveAspectRatio="xMinYMin meet">
        <title>{titulo}</title>
        {filas.map((c, i) => {
          const y = i * ALTO_FILA;
          const w = (largoRelativo(c.segundos, mayor) / 100) * PISTA;
          return (
            <g key={c.categoria}>
              <text x={0} y={y + ALTO_FILA / 2 + 4} class="us-etiqueta">
                {nombreDeCategoria(c.categoria)}
              </text>
              <rect x={ANCHO_ETIQUETA + 60} y={y + 6} width={PISTA} height={ALTO_FILA - 12} rx={2} class="us-pista" />
              <rect x={ANCHO_ETIQUETA + 60} y={y + 6} width={w} height={ALTO_FILA - 12} rx={2} fill={c.categoria === 'trabajo' ? COLORES.trabajo : 'var(--tinta-2)'} />
              <text x={ancho - 4} y={y + ALTO_FILA / 2 + 4} text-anchor="end" class="us-valor">
                {duracion(c.segundos)}
              </text>
            </g>
          );
        })}
      </svg>
      <table class="solo-lectores">
        <caption>{titulo}</caption>
        <thead>
          <tr>
            <th scope="col">{T.categoria}</th>
            <th scope="col">{T.tiempo}</th>
          </tr>
        </thead>
        <tbody>
          {filas.map((c) => (
            <tr key={c.categoria}>
              <th scope="row">{nombreDeCategoria(c.categoria)}</th>
              <td>{duracion(c.segundos)}</td>
            </tr>
          ))}
        </tbody>
      </table>
    </figure>
  );
}
