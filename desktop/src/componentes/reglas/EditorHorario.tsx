// The working-hours editor of the rules panel: the week's windows (night windows run into the
// next day), the days without record of the whole group, and the country's holidays.
import { useState } from 'preact/hooks';

import { apiPut, ruta } from '../../cliente/api';
import { usarAccion } from '../../concurrencia';
import { fechaCorta, hoyDelNegocio } from '../../formato/fechas';
import { perfilDePais } from '../../formato/paises';
import { Boton, CampoDeFecha, LineaDeError } from '../comun';
import { usarSesion } from '../marco/contexto';
import { etiquetaZona } from '../../modelo/personas';
import {
  copiarLunes,
  cruzaMedianoche,
  esHora,
  mismoHorario,
  ordenarAusencias,
  ordenarSemana,
  SEMANA_HABITUAL,
  textoTotalSemanal,
  TEXTOS_HORARIO,
  tramoSiguiente,
  validarHorario,
  type Ausencia,
  type Horario,
  type Ventana,
} from '../../modelo/horario';
import { feriadosDelAnio, feriadosFijos, type Feriado } from '../../formato/feriados';
import { VolverALaEmpresa } from './VolverALaEmpresa';

export const TEXTOS_EDITOR_HORARIO = {
  usaEmpresa: (g: string) =>
    `${g} usa el horario de toda la empresa. Si este grupo trabaja en otro horario (un turno de noche, una sucursal que abre los sábados), dale uno propio.`,
  darPropio: (g: string) => `Darle a ${g} un horario propio`,
  sinHorario:
    'Todavía no hay horario laboral. Sin horario no se registra nada: ni el uso de apps ni la ubicación, y la lista de bloqueo «solo en el horario laboral» no rige.',
  semana: 'La semana',
  semanaPista: (zona: string) => `Hora de ${zona}. Hasta 3 tramos por día. Un tramo que termina antes de empezar es un turno de noche que sigue al día siguiente.`,
  sinJornada: 'Sin jornada',
  a: 'a',
  delDiaSiguiente: 'del día siguiente',
  desdeDe: (d: string, n: number) => `Desde, tramo ${n} del ${d}`,
  hastaDe: (d: string, n: number) => `Hasta, tramo ${n} del ${d}`,
  quitarTramo: (d: string, n: number) => `Quitar el tramo ${n} del ${d}`,
  agregarTramo: 'Agregar tramo',
  agregarTramoDe: (d: string) => `Agregar tramo el ${d}`,
  empezar: 'Empezar con lunes a viernes de 8:00 a 17:00',
  copiarLunes: 'Copiar el lunes a martes, miércoles, jueves y viernes',
  dias: 'Días sin registro',
  diasPista: 'Días en que no se registra nada en todo el grupo. Las vacaciones e incapacidades de cada persona van en su ficha.',
  ninguno: 'Ninguno cargado.',
  rango: (a: string, b: string) => `${a} al ${b}`,
  quitar: 'Quitar',
  desde: 'Desde',
  hasta: 'Hasta',
  tipo: 'Tipo',
  agregar: 'Agregar',
  feriados: 'Feriados del país',
  feriadosPista: 'Se suman solos: esos días no se registra nada, sin cargarlos.',
  sinFeriados: 'El servidor todavía no mandó los feriados de este año.',
  guardar: 'Guardar horario',
  guardando: 'Guardando…',
  descartar: 'Descartar',
  guardadoSinTelefonos: 'Guardado. Todavía no hay teléfonos en este grupo: lo reciben los que entren.',
  guardado: 'Guardado. Cada teléfono afectado lo recibe en su próximo contacto: en segundos si tiene señal.',
  volverEmpresa: 'Volver al horario de la empresa',
  volverTitulo: (g: string) => `¿Volver al horario de la empresa en ${g}?`,
  volverTexto: 'Se borra el horario propio del grupo y sus teléfonos pasan a usar el de toda la empresa.',
  volverBoton: 'Volver al de la empresa',
  cancelar: 'Cancelar',
  soloVer: 'Podés verlo, pero lo cambia un administrador de la empresa.',
};

export interface EntradaHorario {
  grupo: { id: string; nombre: string; equipos: number } | null; // null: the whole business
  propio: Horario | null; // the entry's own schedule in force (null: none)
  descartados: string[];
  empresa: Horario | null;
  feriados: Feriado[];
}

const TIPOS_GRUPO: Array<Ausencia['tipo']> = ['SIN_REGISTRO', 'FERIADO'];
const etiquetaTipo = (tipo: Ausencia['tipo']) => (tipo === 'FERIADO' ? TEXTOS_HORARIO.feriadoLocal : TEXTOS_HORARIO.tipos[tipo]);

export function EditorHorario({ entrada, editable, alCambiar }: { entrada: EntradaHorario; editable: boolean; alCambiar: (aviso?: string) => void }) {
  const t = TEXTOS_EDITOR_HORARIO;
  const sesion = usarSesion();
  const hoy = hoyDelNegocio(sesion?.negocio ?? null);
  const perfil = perfilDePais(sesion?.negocio.pais || 'SV');
  const zona = sesion?.negocio.zonaHoraria || perfil.zonaHoraria;
  const g = entrada.grupo;
  const [borrador, setBorrador] = useState<Horario | null>(entrada.propio);
  const [nuevo, setNuevo] = useState<Ausencia>({ desde: hoy, hasta: hoy, tipo: 'SIN_REGISTRO' });
  const [volver, setVolver] = useState(false);
  const [intento, setIntento] = useState(false);

  const cambiado = borrador !== null && (entrada.propio === null || !mismoHorario(borrador, entrada.propio));
  const error = borrador && intento ? validarHorario(borrador) : null;
  const guardar = usarAccion(async (h: Horario) => {
    await apiPut(g ? ruta`/api/horarios/${g.id}` : '/api/horarios/empresa', { semana: ordenarSemana(h.semana), ausencias: ordenarAusencias(h.ausencias) });
  });

  const enviar = async () => {
    if (!borrador) return;
    setIntento(true);
    if (validarHorario(borrador)) return;
    const r = await guardar.ejecutar(borrador);
    if (r.ok) {
      alCambiar(g && g.equipos === 0 ? t.guardadoSinTelefonos : t.guardado);
    }
  };
  const poner = (f: (h: Horario) => Horario) => {
    setBorrador((b) => (b ? f(b) : b));
  };
  const cambiarVentana = (v: Ventana, c: Partial<Ventana>) => poner((h) => ({ ...h, semana: h.semana.map((x) => (x === v ? { ...x, ...c } : x)) }));

  // A group without its own schedule, or a business without any.
  if (!borrador) {
    return (
      <div class="editor">
        {g ? (
          <>
            <p>{t.usaEmpresa(g.nombre)}</p>
            {editable && (
              <Boton clase="primario" onClick={() => setBorrador({ semana: entrada.empresa?.semana.length ? entrada.empresa.semana : SEMANA_HABITUAL, ausencias: [] })}>
                {t.darPropio(g.nombre)}
              </Boton>
            )}
          </>
        ) : (
          <>
            <p class="aviso-atencion">{t.sinHorario}</p>
            {editable && (
              <Boton clase="primario" onClick={() => setBorrador({ semana: SEMANA_HABITUAL, ausencias: [] })}>
                {t.empezar}
              </Boton>
            )}
          </>
        )}
        {!editable && <p class="secundario">{t.soloVer}</p>}
        <Feriados feriados={entrada.feriados} fijos={feriadosFijos(perfil.codigo)} anio={Number(hoy.slice(0, 4))} />
      </div>
    );
  }

  // Windows stay in the order they were written while being edited; they are sorted on save.
  const semana = borrador.semana;
  return (
    <div class="editor">
      {!editable && <p class="secundario">{t.soloVer}</p>}
      {entrada.descartados.length > 0 && (
        <p class="aviso-atencion" role="note">
          {TEXTOS_HORARIO.noSeMuestra(entrada.descartados.length, entrada.descartados.join('; '))}
        </p>
      )}
      <section class="bloque">
        <h3 class="bloque__titulo">{t.semana}</h3>
        <p class="secundario">{t.semanaPista(etiquetaZona(zona))}</p>
        {semana.length === 0 && editable && <Boton onClick={() => poner((h) => ({ ...h, semana: SEMANA_HABITUAL }))}>{t.empezar}</Boton>}
        <table class="semana">
          <tbody>
            {TEXTOS_HORARIO.dias.map((nombre, i) => {
              const dia = i + 1;
              const del = semana.filter((v) => v.dia === dia);
              const siguiente = tramoSiguiente(borrador.semana, dia);
              const minuscula = nombre.toLowerCase();
              return (
                <tr key={dia}>
                  <th scope="row">{nombre}</th>
                  <td>
                    {del.length === 0 && <span class="secundario">{t.sinJornada}</span>}
                    {del.map((v, n) => (
                      <span class="tramo" key={n}>
                        <input class="entrada entrada--hora" type="text" inputMode="numeric" maxLength={5} placeholder="08:00" aria-label={t.desdeDe(minuscula, n + 1)} value={v.desde} disabled={!editable} onInput={(e) => cambiarVentana(v, { desde: e.currentTarget.value })} />
                        <span>{t.a}</span>
                        <input class="entrada entrada--hora" type="text" inputMode="numeric" maxLength={5} placeholder="08:00" aria-label={t.hastaDe(minuscula, n + 1)} value={v.hasta} disabled={!editable} onInput={(e) => cambiarVentana(v, { hasta: e.currentTarget.value })} />
                        {esHora(v.desde) && esHora(v.hasta) && v.desde !== v.hasta && cruzaMedianoche(v) && <span class="secundario">{t.delDiaSiguiente}</span>}
                        {editable && (
                          <button type="button" class="boton-quitar" aria-label={t.quitarTramo(minuscula, n + 1)} onClick={() => poner((h) => ({ ...h, semana: h.semana.filter((x) => x !== v) }))}>
                            ×
                          </button>
                        )}
                      </span>
                    ))}
                  </td>
                  <td class="semana__accion">
                    {editable && siguiente && (
                      <Boton clase="texto" aria-label={t.agregarTramoDe(minuscula)} onClick={() => poner((h) => ({ ...h, semana: [...h.semana, siguiente] }))}>
                        {t.agregarTramo}
                      </Boton>
                    )}
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
        <div class="fila-botones">
          <strong role="status">{textoTotalSemanal(borrador.semana)}</strong>
          {editable && semana.some((v) => v.dia === 1) && (
            <Boton clase="texto" onClick={() => poner((h) => ({ ...h, semana: copiarLunes(h.semana) }))}>
              {t.copiarLunes}
            </Boton>
          )}
        </div>
      </section>
      <section class="bloque">
        <h3 class="bloque__titulo">{t.dias}</h3>
        <p class="secundario">{t.diasPista}</p>
        {borrador.ausencias.length === 0 ? (
          <p class="secundario">{t.ninguno}</p>
        ) : (
          <ul class="lista-dias">
            {ordenarAusencias(borrador.ausencias).map((a, i) => (
              <li key={`${a.desde}-${a.hasta}-${i}`} class={a.hasta < hoy ? 'lista-dias__pasado' : ''}>
                <span>{a.desde === a.hasta ? fechaCorta(a.desde) : t.rango(fechaCorta(a.desde), fechaCorta(a.hasta))}</span>
                <span class="secundario">{etiquetaTipo(a.tipo)}</span>
                {editable && (
                  <Boton clase="texto" onClick={() => poner((h) => ({ ...h, ausencias: h.ausencias.filter((x) => !(x.desde === a.desde && x.hasta === a.hasta && x.tipo === a.tipo)) }))}>
                    {t.quitar}
                  </Boton>
                )}
              </li>
            ))}
          </ul>
        )}
        {editable && (
          <div class="tramos__fila">
            <CampoDeFecha
              etiqueta={t.desde}
              valor={nuevo.desde}
              alCambiar={(desde) => setNuevo((n) => ({ ...n, desde, hasta: desde && n.hasta < desde ? desde : n.hasta }))}
            />
            <CampoDeFecha etiqueta={t.hasta} min={nuevo.desde} valor={nuevo.hasta} alCambiar={(hasta) => setNuevo((n) => ({ ...n, hasta }))} />
            <label class="campo">
              <span class="campo__etiqueta">{t.tipo}</span>
              <select class="entrada entrada--seleccion" value={nuevo.tipo} onChange={(e) => setNuevo((n) => ({ ...n, tipo: e.currentTarget.value as Ausencia['tipo'] }))}>
                {TIPOS_GRUPO.map((x) => (
                  <option key={x} value={x}>
                    {etiquetaTipo(x)}
                  </option>
                ))}
              </select>
            </label>
            <Boton onClick={() => poner((h) => ({ ...h, ausencias: [...h.ausencias, { ...nuevo, hasta: nuevo.hasta < nuevo.desde ? nuevo.desde : nuevo.hasta }] }))}>{t.agregar}</Boton>
          </div>
        )}
      </section>
      <Feriados feriados={entrada.feriados} fijos={feriadosFijos(perfil.codigo)} anio={Number(hoy.slice(0, 4))} />
      {editable && (
        <div class="barra-guardar">
          <LineaDeError>{error ?? guardar.error?.mensaje}</LineaDeError>
          <div class="fila-botones">
            {g && entrada.propio && <Boton onClick={() => setVolver(true)}>{t.volverEmpresa}</Boton>}
            <Boton
              onClick={() => {
                setIntento(false);
                setBorrador(entrada.propio);
              }}
              disabled={!cambiado || guardar.ocupado}
            >
              {t.descartar}
            </Boton>
            <Boton clase="primario" onClick={enviar} disabled={!cambiado} ocupado={guardar.ocupado} textoOcupado={t.guardando}>
              {t.guardar}
            </Boton>
          </div>
        </div>
      )}
      {volver && g && (
        <VolverALaEmpresa
          direccion={ruta`/api/horarios/${g.id}`}
          titulo={t.volverTitulo(g.nombre)}
          texto={t.volverTexto}
          boton={t.volverBoton}
          textoOcupado={t.guardando}
          cancelar={t.cancelar}
          alCerrar={() => setVolver(false)}
          alVolver={alCambiar}
        />
      )}
    </div>
  );
}

function Feriados({ feriados, fijos, anio }: { feriados: Feriado[]; fijos: readonly string[]; anio: number }) {
  const t = TEXTOS_EDITOR_HORARIO;
  // The backend's list when it sent one; else this year's from the country's fixed dates and Easter.
  const lista = feriados.length ? feriados : feriadosDelAnio(fijos, anio);
  return (
    <section class="bloque">
      <h3 class="bloque__titulo">{t.feriados}</h3>
      <p class="secundario">{t.feriadosPista}</p>
      {lista.length === 0 ? (
        <p class="secundario">{t.sinFeriados}</p>
      ) : (
        <ul class="lista-dias">
          {lista.map((f) => (
            <li key={f.fecha}>
              <span>{fechaCorta(f.fecha)}</span>
              <span class="secundario">{f.nombre}</span>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
