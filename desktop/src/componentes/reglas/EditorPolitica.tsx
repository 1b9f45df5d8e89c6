// The app policy editor: the mode, the three exclusive lists with their app chooser, when the
// block applies, the save bar with its version check, and the phone preview beside it.
import { useEffect, useRef, useState } from 'preact/hooks';

import { apiGet, apiPut, consulta, ruta } from '../../cliente/api';
import { ErrorApi } from '../../cliente/errores';
import { campos, objetos, texto, textoO, textos } from '../../cliente/leer';
import { usarAccion, usarCarga, usarDemorado, usarMontado } from '../../concurrencia';
import { fechaYHora, zonaDelNegocio } from '../../formato/fechas';
import { claveDeIdempotencia } from '../../idempotencia';
import { Boton, LineaDeError } from '../comun';
import { usarSesion } from '../marco/contexto';
import {
  agregarApp,
  cambiarModo,
  cuerpoPolitica,
  estadoEquipos,
  etiquetaCategoria,
  leerPolitica,
  listaDe,
  mismaPolitica,
  otraLista,
  politicaNueva,
  paqueteOfrecible,
  quitarApp,
  resumenBloqueo,
  textoGuardada,
  TEXTOS_POLITICA,
  validarPolitica,
  type Lista,
  type Politica,
} from '../../modelo/politica';
import { VistaPrevia } from './VistaPrevia';
import { VolverALaEmpresa } from './VolverALaEmpresa';

export const TEXTOS_EDITOR_POLITICA = {
  usaEmpresa: (g: string) => `${g} usa la política de toda la empresa. Lo que cambie allá le llega también a este grupo.`,
  darPropia: (g: string) => `Darle a ${g} una política propia`,
  volverEmpresa: 'Volver a la política de la empresa',
  volverTitulo: (g: string) => `¿Volver a la política de la empresa en ${g}?`,
  volverTexto: (g: string) => `Se borra la política propia del grupo y cada teléfono de ${g} recibe la de toda la empresa, con un aviso a cada persona.`,
  volverBoton: 'Volver a la de la empresa',
  mandando: 'Mandando…',
  cancelar: 'Cancelar',
  sinGuardar: 'Todavía no hay una política guardada: los teléfonos no tienen ninguna app bloqueada.',
  version: (n: number, quien: string, cuando: string) => ` Versión ${n}, de ${quien}, ${cuando}.`,
  alguien: 'alguien de la empresa',
  queApps: 'Qué apps se pueden usar',
  modo: 'Modo',
  modoBloquear: 'Bloquear algunas apps',
  modoPreinstaladas: 'Solo las que ya trae el teléfono',
  ayudaBloquear: 'Todo lo que no esté en la lista de bloqueo se puede usar.',
  ayudaPreinstaladas: 'Las apps nuevas no se pueden usar: si alguien instala una, se oculta en segundos. Play sigue actualizando las que ya estaban, y las que apruebes abajo se pueden usar.',
  listaBloqueo: 'Lista de bloqueo',
  listaBloqueoPista: 'Bloqueá una categoría entera del catálogo o apps sueltas. Las categorías se mantienen al día a medida que el catálogo crece.',
  sinCategorias: 'El catálogo todavía no trae categorías. Podés bloquear apps sueltas abajo.',
  categorias: 'Categorías',
  appsSueltas: 'Apps sueltas',
  cuando: 'Cuándo se bloquean',
  enJornada: 'Solo en el horario laboral',
  siempre: 'Siempre',
  listaTrabajo: 'Lista de trabajo',
  listaTrabajoPista: 'Las apps con las que se trabaja. En el uso se ven con su nombre; el resto se cuenta junto, sin nombres.',
  appsTrabajo: 'Apps de trabajo',
  aprobadas: 'Apps aprobadas',
  aprobadasPista: 'Además de las que ya traía cada teléfono. Si alguien las instala, se pueden usar.',
  guardar: 'Guardar y mandar a los teléfonos',
  guardando: 'Guardando…',
  descartar: 'Descartar',
  nota: (de: string) => `Cada teléfono ${de} recibe la política nueva, y a cada persona le llega un aviso del cambio.`,
  deGrupo: (g: string) => `de ${g}`,
  deEmpresa: 'de la empresa que no tenga una propia de su grupo',
  verVigente: 'Ver la versión vigente',
  sinPolitica: 'El servidor no devolvió la política guardada.',
  soloVer: 'Podés verla, pero la cambia un administrador de la empresa.',
};

export const TEXTOS_ELEGIR = {
  ninguna: 'Ninguna todavía.',
  quitar: (n: string) => `Quitar ${n}`,
  buscar: 'Buscar una app por nombre o paquete',
  buscando: 'Buscando…',
  yaEsta: ' · ya está',
  seSaca: (l: string) => ` · se saca de ${l}`,
  noEsta: 'No está en el catálogo. Si conocés el nombre del paquete (por ejemplo com.empresa.app), escribilo completo.',
  agregar: (p: string) => `Agregar ${p}`,
  fuera: 'Un paquete que no está en el catálogo',
};

export interface AppDelCatalogo {
  paquete: string;
  nombre: string;
  categoria: string;
}

export function leerCatalogo(r: unknown): { items: AppDelCatalogo[]; categorias: string[] } {
  const o = campos(r);
  const apps = objetos(o.items).flatMap((a) => {
    const paquete = texto(a.paquete);
    return paquete ? [{ paquete, nombre: textoO(a.nombre, paquete), categoria: textoO(a.categoria) }] : [];
  });
  return { items: apps, categorias: textos(o.categorias) };
}

export interface EntradaPolitica {
  grupo: { id: string; nombre: string } | null;
  propia: Politica | null; // the entry's own saved policy
  empresa: Politica | null;
}

export function EditorPolitica({ entrada, editable, alCambiar }: { entrada: EntradaPolitica; editable: boolean; alCambiar: (aviso?: string) => void }) {
  const t = TEXTOS_EDITOR_POLITICA;
  const sesion = usarSesion();
  const g = entrada.grupo;
  const vigente = entrada.propia ?? (g ? entrada.empresa : null);
  // The business always has a policy to edit (an empty one until the first save); a group
  // without its own shows the business's until it is given one.
  const base = entrada.propia ?? (g ? null : politicaNueva());
  const [borrador, setBorrador] = useState<Politica | null>(base);
  const [volver, setVolver] = useState(false);
  const [nombres, setNombres] = useState<Record<string, string>>({});
  const clave = useRef(claveDeIdempotencia());
  const catalogo = usarCarga(async () => leerCatalogo(await apiGet('/api/catalogo')), []);
  const aprender = (apps: AppDelCatalogo[]) => setNombres((n) => ({ ...n, ...Object.fromEntries(apps.map((a) => [a.paquete, a.nombre])) }));
  useEffect(() => {
    if (catalogo.datos) aprender(catalogo.datos.items);
  }, [catalogo.datos]);

  const guardar = usarAccion(async (p: Politica) => {
    const reemplaza = entrada.propia?.version ?? null;
    const r = (await apiPut(g ? ruta`/api/politicas/${g.id}` : '/api/politicas/empresa', cuerpoPolitica(p, reemplaza, clave.current))) as { politica?: unknown; emitidas?: unknown } | null;
    if (!leerPolitica(r?.politica)) throw new ErrorApi('servidor', { mensaje: t.sinPolitica });
    return typeof r?.emitidas === 'number' ? r.emitidas : 0;
  });

  const error = borrador ? validarPolitica(borrador) : null;
  const cambiado = borrador !== null && (base === null || !mismaPolitica(borrador, base));
  const poner = (f: (p: Politica) => Politica) => {
    guardar.limpiarError();
    setBorrador((b) => (b ? f(b) : b));
  };
  const enviar = async () => {
    if (!borrador || error || !cambiado) return;
    const r = await guardar.ejecutar(borrador);
    if (r.ok) {
      alCambiar(textoGuardada(r.valor));
    }
  };

  const estado = vigente && (
    <p class="politica__estado" role="status">
      {estadoEquipos(vigente.equipos)}
      {vigente.version !== null && vigente.updatedAt ? t.version(vigente.version, vigente.actualizadoPor ?? t.alguien, fechaYHora(vigente.updatedAt, zonaDelNegocio(sesion?.negocio ?? null))) : ''}{' '}
      {resumenBloqueo(vigente)}
    </p>
  );

  if (!borrador) {
    return (
      <div class="politica">
        <div class="editor">
          {g && <p>{t.usaEmpresa(g.nombre)}</p>}
          {estado}
          {!editable && <p class="secundario">{t.soloVer}</p>}
          {editable && g && (
            <Boton clase="primario" onClick={() => setBorrador({ ...(entrada.empresa ?? politicaNueva()), grupo: g, propia: true, version: null })}>
              {t.darPropia(g.nombre)}
            </Boton>
          )}
        </div>
        <VistaPrevia politica={vigente} nombres={nombres} />
      </div>
    );
  }

  const listaCategorias = [...new Set([...(catalogo.datos?.categorias ?? []), ...borrador.bloquearCategorias])];
  const conflicto = guardar.error?.codigo === 'politica_cambiada';
  return (
    <div class="politica">
      <div class="editor">
        {!g && !entrada.propia && <p class="aviso-atencion">{t.sinGuardar}</p>}
        {estado}
        {!editable && <p class="secundario">{t.soloVer}</p>}
        <section class="bloque">
          <h3 class="bloque__titulo">{t.queApps}</h3>
          <fieldset class="segmentado" disabled={!editable}>
            <legend class="campo__etiqueta">{t.modo}</legend>
            {[false, true].map((solo) => (
              <label key={String(solo)} class={`segmentado__opcion${borrador.soloPreinstaladas === solo ? ' segmentado__opcion--elegida' : ''}`}>
                <input type="radio" name="modo" checked={borrador.soloPreinstaladas === solo} onChange={() => poner((p) => cambiarModo(p, solo))} />
                {solo ? t.modoPreinstaladas : t.modoBloquear}
              </label>
            ))}
          </fieldset>
          <p class="secundario">{borrador.soloPreinstaladas ? t.ayudaPreinstaladas : t.ayudaBloquear}</p>
        </section>
        <section class="bloque">
          <h3 class="bloque__titulo">{t.listaBloqueo}</h3>
          <p class="secundario">{t.listaBloqueoPista}</p>
          {listaCategorias.length === 0 ? (
            <p class="secundario">{t.sinCategorias}</p>
          ) : (
            <fieldset class="categorias" disabled={!editable}>
              <legend class="solo-lector">{t.categorias}</legend>
              {listaCategorias.map((c) => {
                const elegida = borrador.bloquearCategorias.includes(c);
                return (
                  <label key={c} class={`categoria${elegida ? ' categoria--elegida' : ''}`}>
                    <input
                      type="checkbox"
                      checked={elegida}
                      onChange={(e) => {
                        const si = e.currentTarget.checked;
                        poner((p) => ({ ...p, bloquearCategorias: si ? [...p.bloquearCategorias, c] : p.bloquearCategorias.filter((x) => x !== c) }));
                      }}
                    />
                    {etiquetaCategoria(c)}
                  </label>
                );
              })}
            </fieldset>
          )}
          <ElegirApps titulo={t.appsSueltas} lista="bloquear" politica={borrador} editable={editable} nombres={nombres} aprender={aprender} alCambiar={poner} />
          <fieldset class="segmentado" disabled={!editable}>
            <legend class="campo__etiqueta">{t.cuando}</legend>
            {(['JORNADA', 'SIEMPRE'] as const).map((x) => (
              <label key={x} class={`segmentado__opcion${borrador.bloquearEn === x ? ' segmentado__opcion--elegida' : ''}`}>
                <input type="radio" name="cuando" checked={borrador.bloquearEn === x} onChange={() => poner((p) => ({ ...p, bloquearEn: x }))} />
                {x === 'JORNADA' ? t.enJornada : t.siempre}
              </label>
            ))}
          </fieldset>
        </section>
        <section class="bloque">
          <h3 class="bloque__titulo">{t.listaTrabajo}</h3>
          <p class="secundario">{t.listaTrabajoPista}</p>
          <ElegirApps titulo={t.appsTrabajo} lista="trabajo" politica={borrador} editable={editable} nombres={nombres} aprender={aprender} alCambiar={poner} />
        </section>
        {borrador.soloPreinstaladas && (
          <section class="bloque">
            <h3 class="bloque__titulo">{t.aprobadas}</h3>
            <p class="secundario">{t.aprobadasPista}</p>
            <ElegirApps titulo={t.aprobadas} lista="permitidas" politica={borrador} editable={editable} nombres={nombres} aprender={aprender} alCambiar={poner} />
          </section>
        )}
        {editable && (
          <div class="barra-guardar">
            <LineaDeError>{error ?? guardar.error?.mensaje}</LineaDeError>
            {conflicto && <Boton onClick={() => alCambiar()}>{t.verVigente}</Boton>}
            {cambiado && !error && <span class="secundario">{t.nota(g ? t.deGrupo(g.nombre) : t.deEmpresa)}</span>}
            <div class="fila-botones">
              {g && entrada.propia && <Boton onClick={() => setVolver(true)}>{t.volverEmpresa}</Boton>}
              <Boton onClick={() => (guardar.limpiarError(), setBorrador(base))} disabled={!cambiado || guardar.ocupado}>
                {t.descartar}
              </Boton>
              <Boton clase="primario" onClick={enviar} disabled={!cambiado || !!error} ocupado={guardar.ocupado} textoOcupado={t.guardando}>
                {t.guardar}
              </Boton>
            </div>
          </div>
        )}
      </div>
      <VistaPrevia politica={borrador} nombres={nombres} />
      {volver && g && (
        <VolverALaEmpresa
          direccion={ruta`/api/politicas/${g.id}`}
          titulo={t.volverTitulo(g.nombre)}
          texto={t.volverTexto(g.nombre)}
          boton={t.volverBoton}
          textoOcupado={t.mandando}
          cancelar={t.cancelar}
          alCerrar={() => setVolver(false)}
          alVolver={alCambiar}
        />
      )}
    </div>
  );
}

interface PropsElegir {
  titulo: string;
  lista: Lista;
  politica: Politica;
  editable: boolean;
  nombres: Record<string, string>;
  aprender: (apps: AppDelCatalogo[]) => void;
  alCambiar: (f: (p: Politica) => Politica) => void;
}

function ElegirApps({ titulo, lista, politica, editable, nombres, aprender, alCambiar }: PropsElegir) {
  const t = TEXTOS_ELEGIR;
  const [q, setQ] = useState('');
  const qDemorada = usarDemorado(q.trim(), 300);
  const [resultados, setResultados] = useState<AppDelCatalogo[] | null>(null);
  const [buscando, setBuscando] = useState(false);
  const ultima = useRef(0);
  const montado = usarMontado();
  const elegidas = listaDe(politica, lista);

  useEffect(() => {
    if (!qDemorada) {
      setResultados(null);
      return;
    }
    const n = ++ultima.current;
    setBuscando(true);
    apiGet(`/api/catalogo${consulta({ q: qDemorada })}`)
      .then((r) => {
        if (n !== ultima.current || !montado()) return;
        const c = leerCatalogo(r).items.slice(0, 8);
        aprender(c);
        setResultados(c);
      })
      .catch(() => n === ultima.current && montado() && setResultados([]))
      .finally(() => n === ultima.current && montado() && setBuscando(false));
  }, [qDemorada]);

  const escrito = q.trim();
  const ofrecer = paqueteOfrecible(politica, lista, escrito, (resultados ?? []).map((r) => r.paquete));
  const agregar = (paquete: string) => {
    alCambiar((p) => agregarApp(p, lista, paquete));
    setQ('');
  };
  const alTeclado = (e: KeyboardEvent) => {
    if (e.key === 'Escape' && q) {
      e.preventDefault();
      e.stopPropagation();
      setQ('');
    } else if (e.key === 'Enter') {
      e.preventDefault();
      const primero = (resultados ?? []).find((r) => !elegidas.includes(r.paquete));
      if (primero) agregar(primero.paquete);
      else if (ofrecer) agregar(escrito);
    }
  };

  return (
    <div class="elegir">
      <div class="elegir__titulo">{titulo}</div>
      {elegidas.length === 0 ? (
        <p class="secundario">{t.ninguna}</p>
      ) : (
        <ul class="chips">
          {elegidas.map((p) => (
            <li key={p} class="chip chip--app">
              <span>{nombres[p] ?? p}</span>
              <span class="mono secundario"> {p}</span>
              {editable && (
                <button type="button" class="boton-quitar" aria-label={t.quitar(nombres[p] ?? p)} onClick={() => alCambiar((x) => quitarApp(x, lista, p))}>
                  ×
                </button>
              )}
            </li>
          ))}
        </ul>
      )}
      {editable && (
        <div class="elegir__busqueda">
          <label class="campo">
            <span class="solo-lector">
              {t.buscar} ({titulo})
            </span>
            <input class="entrada" type="search" placeholder={t.buscar} value={q} onInput={(e) => setQ(e.currentTarget.value)} onKeyDown={alTeclado} />
          </label>
          {qDemorada && (
            <div class="elegir__resultados">
              {buscando && <div class="secundario">{t.buscando}</div>}
              {!buscando && resultados?.length === 0 && !ofrecer && <div class="secundario">{t.noEsta}</div>}
              <ul class="lista-resultados">
                {(resultados ?? []).map((r) => {
                  const ya = elegidas.includes(r.paquete);
                  const otra = otraLista(politica, lista, r.paquete);
                  return (
                    <li key={r.paquete}>
                      <button type="button" class="resultado" disabled={ya} onClick={() => agregar(r.paquete)}>
                        <span>{r.nombre}</span>
                        <span class="secundario">
                          {' '}
                          {etiquetaCategoria(r.categoria)}
                          {ya ? t.yaEsta : ''}
                          {!ya && otra ? t.seSaca(TEXTOS_POLITICA.enOtraLista[otra]) : ''}
                        </span>
                      </button>
                    </li>
                  );
                })}
                {ofrecer && (
                  <li>
                    <button type="button" class="resultado" onClick={() => agregar(escrito)}>
                      <span>{t.agregar(escrito)}</span>
                      <span class="secundario"> {t.fuera}</span>
                    </button>
                  </li>
                )}
              </ul>
            </div>
          )}
        </div>
      )}
    </div>
  );
}
