// The title bar. The window has no system frame, so this bar is where the window is dragged
// from; inside the program it carries the minimise, maximise and close buttons. With a
// session it also shows the business (a menu when the user has several), the sections, the
// approvals waiting and the settings button.
import { useContext } from 'preact/hooks';

import { ventana } from '../../puente';
import { Isotipo } from '../comun/Isotipo';
import { Menu } from '../comun/Menu';
import { ContextoPrograma } from './contexto';
import { seccionesPermitidas } from './navegacion';
import { lugarDe } from './pantallas';

export const TEXTOS_DE_LA_BARRA = {
  marca: 'Vantel',
  cambiarEmpresa: (nombre: string) => `${nombre}: cambiar de empresa`,
  tusEmpresas: 'Tus empresas',
  secciones: 'Secciones',
  aprobaciones: 'Aprobaciones',
  aprobacionesTitulo: 'Pedidos que esperan la aprobación de otra persona',
  ajustes: 'Ajustes',
  minimizar: 'Minimizar',
  maximizar: 'Maximizar',
  cerrar: 'Cerrar',
};

// Presses on these never start a window drag: they are the bar's own controls.
const CONTROLES = 'button, a, input, select, textarea, [role="menu"], [data-sin-arrastre]';

function MenuDeEmpresas() {
  const p = useContext(ContextoPrograma)!;
  const s = p.sesion!;
  const t = TEXTOS_DE_LA_BARRA;
  return (
    <Menu
      etiqueta={t.tusEmpresas}
      titulo={t.cambiarEmpresa(s.negocio.nombre)}
      claseDelBoton="barra-titulo__empresa barra-titulo__empresa--menu"
      alinear="inicio"
      eleccion
      cabecera={t.tusEmpresas}
      entradas={s.negocios.map((n) => ({ clave: n.id, texto: n.nombre, marcada: n.actual || n.id === s.negocio.id, alElegir: () => p.cambiarNegocio(n.id) }))}
    >
      {s.negocio.nombre}
      <svg width="10" height="10" viewBox="0 0 10 10" aria-hidden="true">
        <path d="M2 3.5l3 3 3-3" fill="none" stroke="currentColor" stroke-width="1.3" />
      </svg>
    </Menu>
  );
}

export function BarraDeTitulo() {
  const controles = ventana();
  const p = useContext(ContextoPrograma);
  const t = TEXTOS_DE_LA_BARRA;
  const alPresionar = (e: MouseEvent) => {
    if (!controles || e.button !== 0 || e.detail > 1) return;
    if ((e.target as Element | null)?.closest?.(CONTROLES)) return;
    controles.arrastrar();
  };
  const alDobleClic = (e: MouseEvent) => {
    if (!controles || (e.target as Element | null)?.closest?.(CONTROLES)) return;
    controles.maximizar();
  };
  const s = p?.sesion ?? null;
  const secciones = p ? seccionesPermitidas(s) : [];
  const seccionActual = p ? lugarDe(p.destino.en)?.seccion : null;
  return (
    <header class="barra-titulo" onMouseDown={alPresionar} onDblClick={alDobleClic}>
      <div class="barra-titulo__marca">
        <Isotipo />
        <span class="barra-titulo__nombre">{t.marca}</span>
        {s && (
          <>
            <span class="barra-titulo__separador" aria-hidden="true">
              ·
            </span>
            {s.negocios.length > 1 ? <MenuDeEmpresas /> : <span class="barra-titulo__empresa">{s.negocio.nombre}</span>}
          </>
        )}
      </div>
      <div class="barra-titulo__centro">
        {p && secciones.length > 1 && (
          <nav class="secciones" aria-label={t.secciones}>
            {secciones.map((sec) => (
              <button
                key={sec.nombre}
                type="button"
                class={`secciones__boton${seccionActual === sec.nombre ? ' secciones__boton--actual' : ''}`}
                aria-current={seccionActual === sec.nombre ? 'page' : undefined}
                onClick={() => p.ir({ en: sec.pantalla })}
              >
                {sec.texto}
              </button>
            ))}
          </nav>
        )}
      </div>
      {p && (
        <div class="barra-titulo__acciones">
          {p.aprobacionesPendientes > 0 && (
            <button type="button" class="boton-barra boton-barra--aprobaciones" title={t.aprobacionesTitulo} onClick={() => p.ir({ en: 'aprobaciones' })}>
              {t.aprobaciones}
              <span class="contador">{p.aprobacionesPendientes}</span>
            </button>
          )}
          <button
            type="button"
            class="boton-barra boton-barra--ajustes"
            title={t.ajustes}
            aria-label={t.ajustes}
            aria-current={p.destino.en === 'ajustes' ? 'page' : undefined}
            onClick={() => {
              if (p.destino.en !== 'ajustes') p.ir({ en: 'ajustes', volverA: p.destino });
            }}
          >
            <svg width="15" height="15" viewBox="0 0 16 16" aria-hidden="true">
              <path
                d="M8 5.2a2.8 2.8 0 1 0 0 5.6 2.8 2.8 0 0 0 0-5.6zm5.6 3.6.1-.8-.1-.8 1.4-1.1-1.4-2.4-1.7.6a5.6 5.6 0 0 0-1.4-.8L10.2 1.7H7.4L7 3.5a5.6 5.6 0 0 0-1.4.8l-1.7-.6L2.5 6.1l1.4 1.1-.1.8.1.8-1.4 1.1 1.4 2.4 1.7-.6c.4.3.9.6 1.4.8l.4 1.8h2.8l.4-1.8c.5-.2 1-.5 1.4-.8l1.7.6 1.4-2.4z"
                fill="none"
                stroke="currentColor"
                stroke-width="1.1"
              />
            </svg>
          </button>
        </div>
      )}
      {controles && (
        <div class="barra-titulo__ventana">
          <button type="button" class="boton-ventana" title={t.minimizar} aria-label={t.minimizar} onClick={() => controles.minimizar()}>
            <svg width="10" height="10" viewBox="0 0 10 10" aria-hidden="true">
              <path d="M1 5h8" stroke="currentColor" stroke-width="1.2" />
            </svg>
          </button>
          <button type="button" class="boton-ventana" title={t.maximizar} aria-label={t.maximizar} onClick={() => controles.maximizar()}>
            <svg width="10" height="10" viewBox="0 0 10 10" aria-hidden="true">
              <rect x="1.1" y="1.1" width="7.8" height="7.8" fill="none" stroke="currentColor" stroke-width="1.2" />
            </svg>
          </button>
          <button type="button" class="boton-ventana boton-ventana--cerrar" title={t.cerrar} aria-label={t.cerrar} onClick={() => controles.cerrar()}>
            <svg width="10" height="10" viewBox="0 0 10 10" aria-hidden="true">
              <path d="M1.5 1.5l7 7M8.5 1.5l-7 7" stroke="currentColor" stroke-width="1.2" />
            </svg>
          </button>
        </div>
      )}
    </header>
  );
}
