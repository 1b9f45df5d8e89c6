// The groups tab: every group with its zone, people, devices, supervisors and whether it has its
// own policy and schedule; the group editor; deactivating and reactivating.
import { useRef, useState } from 'preact/hooks';

import { apiPatch, apiPost, ruta } from '../../cliente/api';
import { ErrorApi } from '../../cliente/errores';
import { usarAccion } from '../../concurrencia';
import { perfilDePais } from '../../formato/paises';
import { claveDeIdempotencia } from '../../idempotencia';
import { Boton, Casilla, CampoDeTexto, Dialogo, EstadoError, EstadoVacio, LineaDeError, Menu, Seleccion } from '../comun';
import { usarPrograma } from '../marco/contexto';
import { etiquetaZona, leerGrupo, TEXTOS_MODELO, TIPOS_GRUPO, validarNombreGrupo, ZONAS, type Grupo, type TipoGrupo } from '../../modelo/personas';

export const TEXTOS_GRUPOS = {
  resumen: (n: number, m: number) => `${n === 1 ? '1 grupo' : `${n} grupos`}${m ? ` · ${m === 1 ? '1 desactivado' : `${m} desactivados`}` : ''}`,
  crear: 'Crear grupo',
  columnas: ['Grupo', 'Zona horaria', 'Personas', 'Equipos', 'Supervisa', 'Política y horario', ''],
  desactivado: ' · Desactivado',
  laDeLaEmpresa: 'La de la empresa',
  nadie: 'Nadie',
  politicaPropia: 'Política propia',
  politicaEmpresa: 'Política de la empresa',
  horarioPropio: 'horario propio',
  horarioEmpresa: 'horario de la empresa',
  menu: (n: string) => `Qué hacer con ${n}`,
  verPersonas: 'Ver sus personas',
  editar: 'Editar',
  desactivar: 'Desactivar',
  noDesactivable: 'Tiene personas o equipos: pasalos a otro grupo antes de desactivarlo.',
  reactivar: 'Volver a activar',
  mostrarUno: 'Mostrar el desactivado',
  mostrarVarios: (n: number) => `Mostrar los ${n} desactivados`,
  vacioTitulo: 'Todavía no hay grupos',
  vacioTexto: 'Un grupo junta a la gente que comparte horario y reglas: un departamento, una sucursal o un turno.',
  crearPrimero: 'Crear el primero',
  errorTitulo: 'No se pudieron traer los grupos',
};

export const TEXTOS_EDITOR_GRUPO = {
  crear: 'Crear un grupo',
  editar: (n: string) => `Editar ${n}`,
  explicacion: 'Un grupo junta a la gente que comparte horario y reglas de apps: un departamento, una sucursal o un turno.',
  nombre: 'Nombre',
  nombrePista: 'Por ejemplo: Ventas, Sucursal Norte o Turno noche',
  tipo: 'Tipo',
  zona: 'Zona horaria',
  zonaEmpresa: (z: string) => `La de la empresa (${z})`,
  zonaAyuda: 'Decide cuándo empieza y termina su jornada. Casi siempre es la de la empresa.',
  sinSupervisor: 'Nadie lo supervisa todavía.',
  supervisa: (nombres: string) => `Lo supervisa ${nombres}.`,
  dondeSupervisa: ' Quién supervisa cada grupo se elige en Ajustes, Usuarios.',
  crearBoton: 'Crear el grupo',
  guardar: 'Guardar cambios',
  guardando: 'Guardando…',
  cancelar: 'Cancelar',
  sinGrupo: 'El servidor no devolvió el grupo.',
};

export interface PropsPestanaGrupos {
  grupos: Grupo[] | undefined;
  error: ErrorApi | null;
  cargando: boolean;
  alRecargar: () => void;
  alVerPersonas: (grupoId: string) => void;
}

export function PestanaGrupos({ grupos, error, cargando, alRecargar, alVerPersonas }: PropsPestanaGrupos) {
  const { puede, conexion } = usarPrograma();
  const t = TEXTOS_GRUPOS;
  const [mostrarInactivos, setMostrarInactivos] = useState(false);
  const [editor, setEditor] = useState<{ grupo: Grupo | null } | null>(null);
  const gestionar = puede('grupos.gestionar');
  const cambiarActivo = usarAccion(async (g: Grupo, activo: boolean) => {
    await apiPatch(ruta`/api/grupos/${g.id}`, { activo });
    alRecargar();
  });

  if (error && !grupos) return <EstadoError titulo={t.errorTitulo} error={error} alReintentar={alRecargar} ocupado={cargando} />;
  const lista = grupos ?? [];
  const inactivos = lista.filter((g) => !g.activo).length;
  const visibles = lista.filter((g) => g.activo || mostrarInactivos).sort((a, b) => a.nombre.localeCompare(b.nombre, 'es'));
  const crear = (
    <Boton clase="primario" disabled={conexion === 'reintentando'} onClick={() => setEditor({ grupo: null })}>
      {t.crear}
    </Boton>
  );

  return (
    <div class="grupos">
      <div class="nomina__cabecera">
        <div class="nomina__resumen" role="status">
          {grupos ? t.resumen(lista.length - inactivos, inactivos) : ''}
        </div>
        {inactivos > 0 && (
          <Casilla marcada={mostrarInactivos} alCambiar={setMostrarInactivos}>
            {inactivos === 1 ? t.mostrarUno : t.mostrarVarios(inactivos)}
          </Casilla>
        )}
        <div class="nomina__acciones">{gestionar && crear}</div>
      </div>
      {grupos && lista.length === 0 && (
        <EstadoVacio
          titulo={t.vacioTitulo}
          texto={t.vacioTexto}
          accion={
            gestionar && (
              <Boton clase="primario" disabled={conexion === 'reintentando'} onClick={() => setEditor({ grupo: null })}>
                {t.crearPrimero}
              </Boton>
            )
          }
        />
      )}
      <LineaDeError>{cambiarActivo.error?.mensaje}</LineaDeError>
      {visibles.length > 0 && (
        <table class="tabla">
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
            {visibles.map((g) => {
              const ocupado = g.empleados > 0 || g.equipos > 0;
              return (
                <tr key={g.id} class={g.activo ? '' : 'nomina__fila--baja'}>
                  <td>
                    <div class="persona-celda__nombre">{g.nombre}</div>
                    <div class="secundario">
                      {TEXTOS_MODELO.tiposGrupo[g.tipo]}
                      {g.activo ? '' : t.desactivado}
                    </div>
                  </td>
                  <td>{g.zonaHoraria ? etiquetaZona(g.zonaHoraria) : <span title={g.zonaEfectiva ? etiquetaZona(g.zonaEfectiva) : undefined}>{t.laDeLaEmpresa}</span>}</td>
                  <td>{g.empleados}</td>
                  <td>{g.equipos}</td>
                  <td>{g.supervisores.length ? g.supervisores.map((s) => s.nombre).join(', ') : t.nadie}</td>
                  <td>
                    {g.politicaPropia ? t.politicaPropia : t.politicaEmpresa}
                    {' · '}
                    {g.horarioPropio ? t.horarioPropio : t.horarioEmpresa}
                  </td>
                  <td class="celda-menu">
                    <Menu
                      etiqueta={t.menu(g.nombre)}
                      claseDelBoton="boton boton--texto"
                      entradas={[
                        { clave: 'ver', texto: t.verPersonas, alElegir: () => alVerPersonas(g.id) },
                        ...(gestionar ? [{ clave: 'editar', texto: t.editar, alElegir: () => setEditor({ grupo: g }) }] : []),
                        ...(gestionar && g.activo
                          ? [{ clave: 'desactivar', texto: t.desactivar, deshabilitada: ocupado, ayuda: ocupado ? t.noDesactivable : undefined, alElegir: () => void cambiarActivo.ejecutar(g, false) }]
                          : []),
                        ...(gestionar && !g.activo ? [{ clave: 'reactivar', texto: t.reactivar, alElegir: () => void cambiarActivo.ejecutar(g, true) }] : []),
                      ]}
                      notas={gestionar && g.activo && ocupado && <div class="menu-flotante__nota">{t.noDesactivable}</div>}
                    />
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
      )}
      {editor && (
        <EditorDeGrupo
          grupo={editor.grupo}
          grupos={lista}
          alCerrar={() => setEditor(null)}
          alGuardar={() => {
            setEditor(null);
            alRecargar();
          }}
        />
      )}
    </div>
  );
}

export function EditorDeGrupo({ grupo, grupos, alCerrar, alGuardar }: { grupo: Grupo | null; grupos: Grupo[]; alCerrar: () => void; alGuardar: (g: Grupo) => void }) {
  const t = TEXTOS_EDITOR_GRUPO;
  const { sesion } = usarPrograma();
  const [nombre, setNombre] = useState(grupo?.nombre ?? '');
  const [tipo, setTipo] = useState<TipoGrupo>(grupo?.tipo ?? 'DEPARTAMENTO');
  const [zona, setZona] = useState(grupo?.zonaHoraria ?? '');
  const [intento, setIntento] = useState(false);
  const clave = useRef(claveDeIdempotencia());
  const zonaEmpresa = sesion?.negocio.zonaHoraria || perfilDePais(sesion?.negocio.pais).zonaHoraria;
  const error = intento ? validarNombreGrupo(nombre, grupos, grupo?.id ?? null) : null;

  const cambios = (): Record<string, unknown> => {
    const c: Record<string, unknown> = {};
    if (!grupo) return c;
    if (nombre.trim() !== grupo.nombre) c.nombre = nombre.trim();
    if (tipo !== grupo.tipo) c.tipo = tipo;
    if ((zona || null) !== grupo.zonaHoraria) c.zonaHoraria = zona || null;
    return c;
  };
  const sinCambios = !!grupo && Object.keys(cambios()).length === 0;

  const guardar = usarAccion(async () => {
    const r = grupo
      ? await apiPatch(ruta`/api/grupos/${grupo.id}`, cambios())
      : await apiPost('/api/grupos', { nombre: nombre.trim(), tipo, ...(zona ? { zonaHoraria: zona } : {}), idempotencia: clave.current });
    const g = leerGrupo((r as { grupo?: unknown } | null)?.grupo ?? r);
    if (!g) throw new ErrorApi('servidor', { mensaje: t.sinGrupo });
    return g;
  });

  const enviar = async () => {
    setIntento(true);
    if (validarNombreGrupo(nombre, grupos, grupo?.id ?? null) || sinCambios) return;
    const r = await guardar.ejecutar();
    if (r.ok) alGuardar(r.valor);
  };

  const zonas = ZONAS.some(([z]) => z === zona) || !zona ? ZONAS : [...ZONAS, [zona, etiquetaZona(zona)] as [string, string]];
  return (
    <Dialogo
      titulo={grupo ? t.editar(grupo.nombre) : t.crear}
      alCerrar={alCerrar}
      ocupado={guardar.ocupado}
      cancelar={t.cancelar}
      primario={{ texto: grupo ? t.guardar : t.crearBoton, alPulsar: enviar, textoOcupado: t.guardando, deshabilitado: sinCambios }}
    >
      <div class="formulario">
        <p>{t.explicacion}</p>
        <CampoDeTexto etiqueta={t.nombre} valor={nombre} alCambiar={setNombre} maxLength={60} placeholder={t.nombrePista} error={error} />
        <fieldset class="segmentado">
          <legend class="campo__etiqueta">{t.tipo}</legend>
          {TIPOS_GRUPO.map((x) => (
            <label key={x} class={`segmentado__opcion${tipo === x ? ' segmentado__opcion--elegida' : ''}`}>
              <input type="radio" name="tipo-grupo" value={x} checked={tipo === x} onChange={() => setTipo(x)} />
              {TEXTOS_MODELO.tiposGrupo[x]}
            </label>
          ))}
        </fieldset>
        <Seleccion
          etiqueta={t.zona}
          valor={zona}
          alCambiar={setZona}
          ayuda={t.zonaAyuda}
          opciones={[{ valor: '', texto: t.zonaEmpresa(etiquetaZona(zonaEmpresa)) }, ...zonas.map(([v, e]) => ({ valor: v, texto: e }))]}
        />
        {grupo && (
          <p class="secundario">
            {grupo.supervisores.length ? t.supervisa(grupo.supervisores.map((s) => s.nombre).join(', ')) : t.sinSupervisor}
            {t.dondeSupervisa}
          </p>
        )}
        <LineaDeError>{guardar.error?.mensaje}</LineaDeError>
      </div>
    </Dialogo>
  );
}
