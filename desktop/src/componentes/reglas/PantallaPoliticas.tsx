// The section "Políticas": the business and each group in scope, each with its app policy and
// its working hours. Switching entry rebuilds the editors from the data in force; after a save
// the data and the group list (for the menu's notes) are read again.
import { useEffect, useRef, useState } from 'preact/hooks';

import { apiGet } from '../../cliente/api';
import { campos, items, texto } from '../../cliente/leer';
import { usarCarga } from '../../concurrencia';
import { Cargando, Enlace, EstadoError, EstadoVacio } from '../comun';
import { usarPrograma } from '../marco/contexto';
import type { PropsDePantalla } from '../marco/tipos';
import { leerGrupos, type Grupo } from '../../modelo/personas';
import { gruposDelAlcance } from '../piezas/SelectorDeGrupo';
import { EditorHorario, type EntradaHorario } from './EditorHorario';
import { EditorPolitica, type EntradaPolitica } from './EditorPolitica';
import { leerFeriados } from '../../formato/feriados';
import { leerHorario, type Horario } from '../../modelo/horario';
import { leerPolitica, type Politica } from '../../modelo/politica';
import './reglas.css';
import '../piezas/pantallas.css';

export const TEXTOS_POLITICAS = {
  vantel: 'Vantel',
  titulo: 'Políticas',
  migas: 'Dónde estás',
  menu: 'Empresa y grupos',
  empresa: 'Toda la empresa',
  empresaNota: 'La base de todos los grupos',
  notas: {
    ambos: 'Política y horario propios',
    politica: 'Política propia, horario de la empresa',
    horario: 'Horario propio, política de la empresa',
    ninguno: 'Usa los de la empresa',
  },
  sinAsignar: 'Todavía no tenés grupos asignados. Te los asigna un administrador en Usuarios.',
  sinGrupos: 'Sin grupos todavía. Se crean en Personas, pestaña Grupos.',
  gruposFallaron: 'Los grupos no se pudieron cargar.',
  empresaTexto: 'La política y el horario de todos los grupos que no tengan los suyos.',
  grupoTexto: (e: number, p: number) => `${e === 1 ? '1 teléfono' : `${e} teléfonos`}, ${p === 1 ? '1 persona' : `${p} personas`}.`,
  grupoSinCuentas: 'La política y el horario de este grupo.',
  queMirar: 'Qué mirar',
  apps: 'Apps',
  horario: 'Horario laboral',
  nada: 'No hay nada que mostrar todavía.',
};

interface Datos {
  politicas: { empresa: Politica | null; grupos: Politica[] };
  horarios: { empresa: { horario: Horario; descartados: string[] } | null; grupos: Map<string, { horario: Horario; descartados: string[] }>; feriados: ReturnType<typeof leerFeriados> };
}

async function cargar(): Promise<Datos> {
  const [p, h] = await Promise.all([apiGet('/api/politicas'), apiGet('/api/horarios')]);
  const po = campos(p);
  const ho = campos(h);
  const grupos = new Map<string, { horario: Horario; descartados: string[] }>();
  for (const x of items(ho.grupos)) {
    const id = texto(campos(x).grupoId);
    if (id) grupos.set(id, leerHorario(x));
  }
  return {
    politicas: { empresa: leerPolitica(po.empresa), grupos: items(po.grupos).flatMap((x) => leerPolitica(x) ?? []) },
    horarios: { empresa: ho.empresa ? leerHorario(ho.empresa) : null, grupos, feriados: leerFeriados(ho.feriados) },
  };
}

export function PantallaPoliticas({ destino }: PropsDePantalla) {
  const { puede, sesion, anotar } = usarPrograma();
  const t = TEXTOS_POLITICAS;
  const datos = usarCarga(cargar, []);
  const grupos = usarCarga(async () => leerGrupos(await apiGet('/api/grupos?activos=1')), []);
  const [pestana, setPestana] = useState<'apps' | 'horario'>(destino.pestana === 'horario' ? 'horario' : 'apps');
  const [aviso, setAviso] = useState<string | null>(null);
  // The editors are rebuilt from the data in force when it first arrives and when it is read
  // again after a change made here; an unrelated new reading leaves an editor (and its open
  // dialog) alone.
  const [vuelta, setVuelta] = useState(0);
  const reconstruir = useRef(true);
  useEffect(() => {
    if (!datos.datos || !reconstruir.current) return;
    reconstruir.current = false;
    setVuelta((v) => v + 1);
  }, [datos.datos]);

  const propios = gruposDelAlcance(sesion?.alcance);
  const empresaEntera = propios === null;
  const enAlcance: Grupo[] = (grupos.datos ?? [])
    .filter((g) => g.activo && (empresaEntera || propios.some((p) => p.id === g.id)))
    .sort((a, b) => a.nombre.localeCompare(b.nombre, 'es'));
  const entradas: Array<{ id: string; nombre: string; grupo: Grupo | null }> = [
    ...(empresaEntera ? [{ id: '', nombre: t.empresa, grupo: null }] : []),
    ...enAlcance.map((g) => ({ id: g.id, nombre: g.nombre, grupo: g })),
  ];
  const pedido = typeof destino.grupoId === 'string' ? destino.grupoId : '';
  const actual = entradas.find((e) => e.id === pedido) ?? entradas[0] ?? null;

  const abrir = (id: string) => {
    setAviso(null);
    anotar({ grupoId: id });
  };
  const cambiarPestana = (p: 'apps' | 'horario') => {
    setPestana(p);
    anotar({ pestana: p });
  };
  const alCambiar = (texto?: string) => {
    setAviso(texto ?? null);
    reconstruir.current = true;
    datos.recargar();
    grupos.recargar();
  };

  const nota = (g: Grupo) => (g.politicaPropia ? (g.horarioPropio ? t.notas.ambos : t.notas.politica) : g.horarioPropio ? t.notas.horario : t.notas.ninguno);
  let contenido;
  if ((datos.cargando && !datos.datos) || (grupos.cargando && !grupos.datos && !grupos.error)) contenido = <Cargando />;
  else if (datos.error && !datos.datos) contenido = <EstadoError error={datos.error} alReintentar={datos.recargar} ocupado={datos.cargando} />;
  else if (!actual || !datos.datos) contenido = <EstadoVacio titulo={t.nada} />;
  else {
    const d = datos.datos;
    const g = actual.grupo;
    const propiaPol = g ? d.politicas.grupos.find((p) => p.grupo?.id === g.id && p.propia) ?? null : d.politicas.empresa;
    const entradaPol: EntradaPolitica = { grupo: g ? { id: g.id, nombre: g.nombre } : null, propia: propiaPol, empresa: d.politicas.empresa };
    const propioHor = g ? d.horarios.grupos.get(g.id) ?? null : d.horarios.empresa;
    const entradaHor: EntradaHorario = {
      grupo: g ? { id: g.id, nombre: g.nombre, equipos: g.equipos } : null,
      propio: propioHor?.horario ?? null,
      descartados: propioHor?.descartados ?? [],
      empresa: d.horarios.empresa?.horario ?? null,
      feriados: d.horarios.feriados,
    };
    const clave = `${actual.id}:${vuelta}`;
    contenido = (
      <>
        <div class="politicas__cabeza">
          <h1 class="pantalla-seccion__titulo">{actual.nombre}</h1>
          <p class="secundario">{g ? (grupos.datos ? t.grupoTexto(g.equipos, g.empleados) : t.grupoSinCuentas) : t.empresaTexto}</p>
        </div>
        <div class="pestanas" role="tablist" aria-label={t.queMirar}>
          {(['apps', 'horario'] as const).map((p) => (
            <button
              key={p}
              id={`pestana-${p}`}
              type="button"
              role="tab"
              class="pestanas__pestana"
              aria-selected={pestana === p}
              aria-controls="panel-politicas"
              tabIndex={pestana === p ? 0 : -1}
              onClick={() => cambiarPestana(p)}
              onKeyDown={(e) => {
                if (e.key !== 'ArrowLeft' && e.key !== 'ArrowRight') return;
                const otra = p === 'apps' ? 'horario' : 'apps';
                cambiarPestana(otra);
                document.getElementById(`pestana-${otra}`)?.focus();
              }}
            >
              {p === 'apps' ? t.apps : t.horario}
            </button>
          ))}
        </div>
        {aviso && (
          <p class="aviso-ok" role="status">
            {aviso}
          </p>
        )}
        <div id="panel-politicas" role="tabpanel" aria-labelledby={`pestana-${pestana}`}>
          {pestana === 'apps' ? (
            <EditorPolitica key={clave} entrada={entradaPol} editable={puede('politicas.editar')} alCambiar={alCambiar} />
          ) : (
            <EditorHorario key={clave} entrada={entradaHor} editable={puede('politicas.editar')} alCambiar={alCambiar} />
          )}
        </div>
      </>
    );
  }

  return (
    <div class="pantalla-seccion politicas">
      <nav class="migas" aria-label={t.migas}>
        <span>{t.vantel}</span>
        <span>{t.titulo}</span>
        {actual && <span aria-current="page">{actual.nombre}</span>}
      </nav>
      <div class="politicas__cuerpo">
        <nav class="politicas__menu" aria-label={t.menu}>
          <ul>
            {empresaEntera && (
              <li>
                <Enlace onClick={() => abrir('')} aria-current={actual?.id === '' ? 'page' : undefined}>
                  <span class="politicas__entrada">{t.empresa}</span>
                  <span class="secundario">{t.empresaNota}</span>
                </Enlace>
              </li>
            )}
            {enAlcance.map((g) => (
              <li key={g.id}>
                <Enlace onClick={() => abrir(g.id)} aria-current={actual?.id === g.id ? 'page' : undefined}>
                  <span class="politicas__entrada">{g.nombre}</span>
                  <span class="secundario">{nota(g)}</span>
                </Enlace>
              </li>
            ))}
          </ul>
          {grupos.error && <p class="secundario">{t.gruposFallaron}</p>}
          {!grupos.error && grupos.datos && enAlcance.length === 0 && <p class="secundario">{empresaEntera ? t.sinGrupos : t.sinAsignar}</p>}
        </nav>
        <div class="politicas__principal">{contenido}</div>
      </div>
    </div>
  );
}
