// The staff list ("la nómina"): search, state and group filters, pages of 50 by cursor, and the
// way into a person's page, the add dialog, the export and the import.
import { useEffect, useRef, useState } from 'preact/hooks';

import { apiGet, consulta } from '../../cliente/api';
import { campos, items, texto } from '../../cliente/leer';
import type { ErrorApi } from '../../cliente/errores';
import { comoErrorApi } from '../../cliente/errores';
import { Secuencia, usarDemorado, usarMontado } from '../../concurrencia';
import { Boton, EstadoError, EstadoVacio, Seleccion } from '../comun';
import { usarPrograma } from '../marco/contexto';
import { DialogoExportarNomina } from './DialogoExportarNomina';
import { DialogoPersona } from './DialogoPersona';
import { identificacion, iniciales, leerEmpleado, textoAutorizaciones, textoEquipo, TEXTOS_MODELO, type Empleado, type Grupo } from '../../modelo/personas';
import { gruposDelAlcance, SelectorDeGrupo } from '../piezas/SelectorDeGrupo';

export const TEXTOS_LISTA = {
  actualizando: 'Actualizando…',
  noSeTrajo: 'No se pudo traer la nómina',
  personas: (n: number) => (n === 1 ? '1 persona' : `${n} personas`),
  oMas: ' o más',
  coinciden: ' coinciden',
  nadieCoincide: 'Nadie coincide',
  sinPersonas: 'Sin personas todavía',
  quePersonas: 'Qué personas ver',
  estados: { activos: 'Activos', baja: 'De baja', todos: 'Todos' },
  buscar: 'Buscar una persona por nombre, documento o código',
  buscarPista: 'Nombre, documento o código',
  exportar: 'Exportar',
  importar: 'Importar',
  agregar: 'Agregar persona',
  verMas: 'Ver más personas',
  trayendoMas: 'Trayendo más…',
  columnas: ['Persona', 'Grupo', 'Equipo', 'Autorizaciones', 'Estado', ''],
  activo: 'Activo',
  deBaja: 'De baja',
  editar: 'Editar',
  editarA: (n: string) => `Editar a ${n}`,
  sinGruposTitulo: 'Todavía no tenés grupos asignados',
  sinGruposTexto: 'Ves a las personas de los grupos que supervisás. Pedile a quien administra la empresa que te asigne uno.',
  nadieCoincideCon: (q: string) => `Nadie coincide con «${q}»`,
  seBusca: 'Se busca por nombre, documento o código, sin importar las tildes',
  conFiltro: ', entre las que se ven con el filtro de arriba',
  borrarBusqueda: 'Borrar la búsqueda',
  nadieDeBajaTitulo: 'Nadie está de baja',
  nadieDeBajaTexto: 'Cuando des de baja a alguien, aparece acá con sus datos hasta que se borren según los plazos de la empresa.',
  grupoVacioTitulo: 'Este grupo todavía no tiene personas',
  grupoVacioTexto: 'Una persona entra a un grupo desde su ficha, al importar la nómina o al darle un teléfono.',
  verTodosLosGrupos: 'Ver todos los grupos',
  vacioTitulo: 'Todavía no hay nadie en la nómina',
  vacioTexto: 'Agregá a cada persona que usa un teléfono de la empresa, o importá la planilla de Excel que ya tenés. También se agrega al darle un teléfono por cable.',
  agregarUna: 'Agregar a una persona',
  importarPlanilla: 'Importar la planilla',
};

const POR_PAGINA = 50;
type EstadoFiltro = 'activos' | 'baja' | 'todos';

interface Pagina {
  filas: Empleado[];
  siguiente: string | null;
}

async function traer(q: string, grupo: string, estado: EstadoFiltro, cursor: string | null): Promise<Pagina> {
  const r = await apiGet(`/api/empleados${consulta({ q, grupo, estado, cursor, limite: POR_PAGINA })}`);
  return { filas: items(r).flatMap((x) => leerEmpleado(x) ?? []), siguiente: texto(campos(r).siguiente) };
}

export interface PropsLista {
  grupos: Grupo[];
  grupo: string;
  alCambiarGrupo: (g: string) => void;
}

export function ListaDeEmpleados({ grupos, grupo, alCambiarGrupo }: PropsLista) {
  const { puede, ir, destino, sesion } = usarPrograma();
  const t = TEXTOS_LISTA;
  const [q, setQ] = useState('');
  const [estado, setEstado] = useState<EstadoFiltro>('activos');
  const qDemorada = usarDemorado(q.trim(), 300);
  const [pagina, setPagina] = useState<Pagina | null>(null);
  const [cargando, setCargando] = useState(true);
  const [error, setError] = useState<ErrorApi | null>(null);
  const [trayendoMas, setTrayendoMas] = useState(false);
  const [vuelta, setVuelta] = useState(0);
  const [dialogo, setDialogo] = useState<{ tipo: 'agregar' } | { tipo: 'editar'; persona: Empleado } | { tipo: 'exportar' } | null>(null);
  const secuencia = useRef(new Secuencia());
  const montado = usarMontado();
  const sinGrupos = gruposDelAlcance(sesion?.alcance)?.length === 0;

  // A newer load (another filter, a retry) supersedes an older one, and also any "see more".
  useEffect(() => {
    const s = secuencia.current;
    const n = s.siguiente();
    setCargando(true);
    setTrayendoMas(false);
    traer(qDemorada, grupo, estado, null)
      .then((p) => {
        if (!s.esUltima(n)) return;
        setPagina(p);
        setError(null);
      })
      .catch((e) => s.esUltima(n) && setError(comoErrorApi(e)))
      .finally(() => s.esUltima(n) && setCargando(false));
    return () => s.anular();
  }, [qDemorada, grupo, estado, vuelta]);

  const verMas = () => {
    if (!pagina?.siguiente || trayendoMas) return;
    const s = secuencia.current;
    const n = s.siguiente();
    setTrayendoMas(true);
    traer(qDemorada, grupo, estado, pagina.siguiente)
      .then((p) => {
        if (!s.esUltima(n) || !montado()) return;
        setPagina((a) => {
          const vistos = new Set(a?.filas.map((f) => f.id));
          return { filas: [...(a?.filas ?? []), ...p.filas.filter((f) => !vistos.has(f.id))], siguiente: p.siguiente };
        });
      })
      .catch((e) => s.esUltima(n) && setError(comoErrorApi(e)))
      .finally(() => s.esUltima(n) && setTrayendoMas(false));
  };

  const filas = pagina?.filas ?? [];
  const buscando = qDemorada !== '';
  let resumen: string;
  if (cargando) resumen = t.actualizando;
  else if (error && !pagina) resumen = t.noSeTrajo;
  else if (filas.length === 0) resumen = buscando ? t.nadieCoincide : t.sinPersonas;
  else resumen = `${t.personas(filas.length)}${pagina?.siguiente ? t.oMas : ''}${buscando ? t.coinciden : ''}`;

  const gestionar = puede('empleados.gestionar');
  const abrir = (e: Empleado) => ir({ en: 'empleado', empleadoId: e.id, volverA: destino });

  let vacio = null;
  if (!cargando && !error && filas.length === 0) {
    if (sinGrupos) vacio = <EstadoVacio titulo={t.sinGruposTitulo} texto={t.sinGruposTexto} />;
    else if (buscando)
      vacio = (
        <EstadoVacio
          titulo={t.nadieCoincideCon(qDemorada)}
          texto={`${t.seBusca}${estado !== 'todos' ? t.conFiltro : ''}.`}
          accion={<Boton onClick={() => setQ('')}>{t.borrarBusqueda}</Boton>}
        />
      );
    else if (estado === 'baja') vacio = <EstadoVacio titulo={t.nadieDeBajaTitulo} texto={t.nadieDeBajaTexto} />;
    else if (grupo) vacio = <EstadoVacio titulo={t.grupoVacioTitulo} texto={t.grupoVacioTexto} accion={<Boton onClick={() => alCambiarGrupo('')}>{t.verTodosLosGrupos}</Boton>} />;
    else
      vacio = (
        <EstadoVacio
          titulo={t.vacioTitulo}
          texto={t.vacioTexto}
          accion={
            gestionar && (
              <>
                <Boton clase="primario" onClick={() => setDialogo({ tipo: 'agregar' })}>
                  {t.agregarUna}
                </Boton>
                <Boton onClick={() => ir({ en: 'importar-empleados', volverA: destino })}>{t.importarPlanilla}</Boton>
              </>
            )
          }
        />
      );
  }

  return (
    <div class="nomina">
      <div class="nomina__cabecera">
        <div class="nomina__resumen" role="status">
          {resumen}
        </div>
        <div class="nomina__filtros">
          <SelectorDeGrupo grupos={grupos} valor={grupo} alCambiar={alCambiarGrupo} />
          <Seleccion
            etiqueta={t.quePersonas}
            valor={estado}
            alCambiar={(v) => setEstado(v as EstadoFiltro)}
            opciones={(['activos', 'baja', 'todos'] as const).map((v) => ({ valor: v, texto: t.estados[v] }))}
          />
          <label class="campo nomina__buscar">
            <span class="campo__etiqueta">{t.buscar}</span>
            <input class="entrada" type="search" value={q} placeholder={t.buscarPista} onInput={(e) => setQ(e.currentTarget.value)} />
          </label>
        </div>
        <div class="nomina__acciones">
          {puede('exportar.masivo') && <Boton onClick={() => setDialogo({ tipo: 'exportar' })}>{t.exportar}</Boton>}
          {gestionar && <Boton onClick={() => ir({ en: 'importar-empleados', volverA: destino })}>{t.importar}</Boton>}
          {gestionar && (
            <Boton clase="primario" onClick={() => setDialogo({ tipo: 'agregar' })}>
              {t.agregar}
            </Boton>
          )}
        </div>
      </div>
      {error && <EstadoError titulo={t.noSeTrajo} error={error} alReintentar={() => setVuelta((v) => v + 1)} ocupado={cargando} />}
      {vacio}
      {filas.length > 0 && (
        <table class="tabla nomina__tabla">
          <thead>
            <tr>
              {t.columnas.map((c, i) => (
                <th key={i} scope="col">
                  {c}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {filas.map((e) => (
              <FilaEmpleado key={e.id} e={e} editable={gestionar && e.activo} alAbrir={() => abrir(e)} alEditar={() => setDialogo({ tipo: 'editar', persona: e })} />
            ))}
          </tbody>
        </table>
      )}
      {pagina?.siguiente && !error && (
        <div class="nomina__mas">
          <Boton onClick={verMas} ocupado={trayendoMas} textoOcupado={t.trayendoMas}>
            {t.verMas}
          </Boton>
        </div>
      )}
      {dialogo?.tipo === 'agregar' && (
        <DialogoPersona
          grupos={grupos}
          grupoInicial={grupo}
          alCerrar={() => setDialogo(null)}
          alGuardar={(nueva) => {
            setDialogo(null);
            abrir(nueva);
          }}
        />
      )}
      {dialogo?.tipo === 'editar' && (
        <DialogoPersona
          grupos={grupos}
          persona={dialogo.persona}
          alCerrar={() => setDialogo(null)}
          alGuardar={(cambiada) => {
            setDialogo(null);
            setPagina((a) => (a ? { ...a, filas: a.filas.map((f) => (f.id === cambiada.id ? cambiada : f)) } : a));
          }}
        />
      )}
      {dialogo?.tipo === 'exportar' && <DialogoExportarNomina grupo={grupos.find((g) => g.id === grupo) ?? null} alCerrar={() => setDialogo(null)} />}
    </div>
  );
}

function FilaEmpleado({ e, editable, alAbrir, alEditar }: { e: Empleado; editable: boolean; alAbrir: () => void; alEditar: () => void }) {
  const t = TEXTOS_LISTA;
  const c = e.consentimientos;
  const puntos: Array<[boolean, string]> = [
    [c.usoApps, TEXTOS_MODELO.cortas.usoApps],
    [c.ubicacion, TEXTOS_MODELO.cortas.ubicacion],
    [c.alojamientoFuera, TEXTOS_MODELO.cortas.alojamientoFuera],
  ];
  const autorizaciones = textoAutorizaciones(c);
  return (
    <tr class={`nomina__fila${e.activo ? '' : ' nomina__fila--baja'}`} onClick={alAbrir}>
      <td>
        <div class="persona-celda">
          <span class="iniciales" aria-hidden="true">
            {iniciales(e.nombre)}
          </span>
          <div>
            <button
              type="button"
              class="enlace persona-celda__nombre"
              onClick={(ev) => {
                ev.stopPropagation();
                alAbrir();
              }}
            >
              {e.nombre}
            </button>
            <div class="secundario">{identificacion(e)}</div>
          </div>
        </div>
      </td>
      <td>{e.grupo?.nombre ?? TEXTOS_MODELO.sinGrupo}</td>
      <td>{textoEquipo(e.equipo)}</td>
      <td>
        <span class="puntos" title={autorizaciones}>
          {puntos.map(([si, nombre]) => (
            <span key={nombre} class={`punto${si ? ' punto--si' : ''}`} aria-hidden="true" title={nombre} />
          ))}
          <span class="solo-lector">{autorizaciones}</span>
        </span>
      </td>
      <td>
        <span class={`chip${e.activo ? ' chip--ok' : ''}`}>{e.activo ? t.activo : t.deBaja}</span>
      </td>
      <td>
        {editable && (
          <Boton
            clase="texto"
            aria-label={t.editarA(e.nombre)}
            onClick={(ev) => {
              ev.stopPropagation();
              alEditar();
            }}
          >
            {t.editar}
          </Boton>
        )}
      </td>
    </tr>
  );
}
