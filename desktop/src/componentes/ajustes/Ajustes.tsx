// The settings screen: breadcrumb and back button, the left menu of the sections this session
// may open, the user and "Cerrar sesión" under it, and the chosen section. Escape goes back.
import type { ComponentType } from 'preact';
import { useEffect } from 'preact/hooks';

import './ajustes.css';
import { Boton } from '../comun';
import { usarPrograma } from '../marco/contexto';
import { type NombreDeSeccionDeAjustes, SECCIONES_DE_AJUSTES, seccionDeAjustes, seccionesDeAjustesPermitidas } from '../marco/navegacion';
import { PantallaPendiente } from '../marco/PantallaPendiente';
import type { PropsDePantalla } from '../marco/tipos';
import { Empresa } from './Empresa';
import { EstePrograma } from './EstePrograma';
import { Marca } from './Marca';
import { MiCuenta } from './MiCuenta';
import { Usuarios } from './Usuarios';
import { TEXTOS_DE_AJUSTES as T } from './textos';

const CUERPOS: Partial<Record<NombreDeSeccionDeAjustes, ComponentType<PropsDePantalla>>> = {
  negocio: Empresa,
  marca: Marca,
  usuarios: Usuarios,
  'mi-cuenta': MiCuenta,
  programa: EstePrograma,
};

// Escape is the dialogs' and menus' own while one is open.
function hayDialogoOMenu(): boolean {
  return !!document.querySelector('.velo, [role="menu"]');
}

export function Ajustes({ destino }: PropsDePantalla) {
  const p = usarPrograma();
  const seccion = seccionDeAjustes(p.sesion, destino.seccion);
  const permitidas = seccionesDeAjustesPermitidas(p.sesion);
  const nombre = SECCIONES_DE_AJUSTES.find((s) => s.nombre === seccion)?.texto ?? T.ajustes;

  useEffect(() => {
    const alTeclado = (e: KeyboardEvent) => {
      if (e.key !== 'Escape' || e.defaultPrevented || hayDialogoOMenu()) return;
      e.preventDefault();
      p.volver();
    };
    window.addEventListener('keydown', alTeclado);
    return () => window.removeEventListener('keydown', alTeclado);
  }, [p.volver]);

  const Cuerpo = CUERPOS[seccion] ?? PantallaPendiente;
  const usuario = p.sesion?.usuario;
  return (
    <div class="ajustes">
      <div class="ajustes__cabeza">
        <Boton clase="texto" onClick={p.volver}>
          ← {T.volver}
        </Boton>
        <nav aria-label={T.migas}>
          <ol class="migas">
            <li>{T.vantel}</li>
            <li>{T.ajustes}</li>
            <li aria-current="page">{nombre}</li>
          </ol>
        </nav>
      </div>
      <div class="ajustes__cuerpo">
        <aside class="ajustes__lado">
          <nav aria-label={T.menu}>
            <ul class="ajustes__menu">
              {permitidas.map((s) => (
                <li key={s.nombre}>
                  <button
                    type="button"
                    class="ajustes__item"
                    aria-current={s.nombre === seccion ? 'page' : undefined}
                    onClick={() => p.anotar({ seccion: s.nombre })}
                  >
                    {s.texto}
                  </button>
                </li>
              ))}
            </ul>
          </nav>
          {usuario && (
            <div class="ajustes__usuario">
              <div class="ajustes__nombre" title={usuario.correo}>
                {usuario.nombre || usuario.correo}
              </div>
              <Boton clase="texto" onClick={p.cerrarSesion}>
                {T.cerrarSesion}
              </Boton>
            </div>
          )}
        </aside>
        <section class="ajustes__seccion" data-seccion={seccion} aria-label={nombre}>
          <Cuerpo key={seccion} destino={destino} />
        </section>
      </div>
    </div>
  );
}
