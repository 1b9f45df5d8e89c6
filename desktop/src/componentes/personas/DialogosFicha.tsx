// The dialogs of a person's page: a signed receipt recorded after the fact, the person's own
// schedule and days without record, and the two-step offboarding.
import { useState } from 'preact/hooks';

import { apiGet, apiPost, apiPut, ruta } from '../../cliente/api';
import { descargar } from '../../cliente/descargas';
import { usarAccion, usarCarga } from '../../concurrencia';
import { hoyDelNegocio } from '../../formato/fechas';
import { imprimirDocumento } from '../../imprimir';
import { Boton, Casilla, CampoDeFecha, CampoDeTexto, EntradaDeFecha, Dialogo, Enlace, LineaDeError } from '../comun';
import { CONSTANCIA, documentoConstancia, fechaImpresa, FORMULARIO, VERSION_CONSTANCIA } from '../piezas/persona';
import { usarSesion } from '../marco/contexto';
import { CampoLargo } from '../piezas/CampoLargo';

import {
  ordenarAusencias,
  SEMANA_HABITUAL,
  tramoDePersona,
  TEXTOS_HORARIO,
  validarHorario,
  type Ausencia,
  type Ventana,
} from '../../modelo/horario';
import { nombreDeArchivo, normalizar, textoEquipo, type FichaEmpleado, type Finalidad } from '../../modelo/personas';

export const TEXTOS_CONSTANCIA = {
  titulo: 'Anotar una constancia firmada',
  explicacion: (n: string) => `Marcá exactamente lo que dice la hoja firmada. Lo que no esté marcado queda como no autorizado, y ${n} lo puede cambiar después desde Mis datos.`,
  firmo: 'Firmó la constancia de entrega y la guardaste',
  loExige: ' (lo exige tu país)',
  dia: 'Día en que la firmó',
  sinFirma: 'Marcá que firmó la constancia y que la guardaste: sin la firma no se anota nada.',
  faltan: (lista: string) => `En tu país la constancia tiene que llevar: ${lista}.`,
  diaMal: 'Elegí el día en que la firmó (no puede ser después de hoy).',
  anotar: 'Anotar',
  guardando: 'Guardando…',
  cancelar: 'Cancelar',
  listoConEquipo: 'Se anotó la constancia. El teléfono la recibe en el próximo contacto.',
  listo: 'Se anotó la constancia.',
};

const CLAVES: Array<['usoApps' | 'ubicacion' | 'alojamientoFuera', Finalidad]> = [
  ['usoApps', 'USO_APPS'],
  ['ubicacion', 'UBICACION'],
  ['alojamientoFuera', 'ALOJAMIENTO_FUERA'],
];

// A receipt text as it goes inside a sentence: lower case, without its final full stop.
const enFrase = (t: string) => t.replace(/\.$/, '').toLowerCase();

export function DialogoConstancia({ persona, alCerrar, alListo }: { persona: FichaEmpleado; alCerrar: () => void; alListo: (texto: string) => void }) {
  const t = TEXTOS_CONSTANCIA;
  const sesion = usarSesion();
  const hoy = hoyDelNegocio(sesion?.negocio ?? null);
  const legal = usarCarga(async () => {
    const r = (await apiGet('/api/negocio/legal')) as { efectivo?: { consentimientosReq?: unknown } } | null;
    const req = r?.efectivo?.consentimientosReq;
    return Array.isArray(req) ? (req.filter((x) => typeof x === 'string') as string[]) : [];
  }, []);
  const exigidos = new Set(legal.datos ?? []);
  const [firmo, setFirmo] = useState(false);
  const [marcas, setMarcas] = useState({ ...persona.consentimientos });
  const [fecha, setFecha] = useState(hoy);
  const [intento, setIntento] = useState(false);

  const validar = (): string | null => {
    if (!firmo) return t.sinFirma;
    const faltan = CLAVES.filter(([k, f]) => exigidos.has(f) && !marcas[k]).map(([k]) => enFrase(CONSTANCIA.casillas[k]));
    if (faltan.length) return t.faltan(faltan.join('; '));
    if (!/^\d{4}-\d{2}-\d{2}$/.test(fecha) || fecha > hoy) return t.diaMal;
    return null;
  };
  const error = intento ? validar() : null;
  const anotar = usarAccion(() =>
    apiPut(ruta`/api/empleados/${persona.id}/consentimientos`, {
      constancia: { version: VERSION_CONSTANCIA, fecha, administracion: true, usoApps: marcas.usoApps, ubicacion: marcas.ubicacion, alojamientoFuera: marcas.alojamientoFuera },
    }),
  );
  const enviar = async () => {
    setIntento(true);
    if (validar()) return;
    const r = await anotar.ejecutar();
    if (r.ok) alListo(persona.equipo ? t.listoConEquipo : t.listo);
  };

  return (
    <Dialogo
      titulo={t.titulo}
      subtitulo={persona.nombre}
      alCerrar={alCerrar}
      ocupado={anotar.ocupado}
      cancelar={t.cancelar}
      primario={{ texto: t.anotar, alPulsar: enviar, textoOcupado: t.guardando }}
    >
      <div class="formulario">
        <p>{t.explicacion(persona.nombre)}</p>
        <Casilla marcada={firmo} alCambiar={setFirmo}>
          {t.firmo}
        </Casilla>
        {CLAVES.map(([k, f]) => (
          <Casilla key={k} marcada={marcas[k]} alCambiar={(v) => setMarcas((m) => ({ ...m, [k]: v }))}>
            {CONSTANCIA.casillas[k]}
            {exigidos.has(f) ? t.loExige : ''}
          </Casilla>
        ))}
        <Enlace
          onClick={() =>
            imprimirDocumento(documentoConstancia({ negocio: sesion?.negocio ?? { nombre: '' }, persona: persona.nombre, documento: persona.documento ?? undefined, fecha: fechaImpresa(fecha) }))
          }
        >
          {FORMULARIO.imprimir}
        </Enlace>
        <CampoDeFecha etiqueta={t.dia} valor={fecha} max={hoy} alCambiar={setFecha} />
        <LineaDeError>{error ?? anotar.error?.mensaje}</LineaDeError>
      </div>
    </Dialogo>
  );
}

export const TEXTOS_HORARIO_PERSONA = {
  titulo: (n: string) => `Horario de ${n}`,
  explicacion: 'Fuera de su horario y en sus días sin registro, el teléfono no anota el uso de apps ni se puede pedir su ubicación. Se le manda al teléfono en el próximo contacto.',
  usaGrupo: (g: string | null) => `Usa el horario de ${g ? `su grupo, ${g}` : 'la empresa'}`,
  dia: 'Día',
  desde: 'Desde',
  hasta: 'Hasta',
  quitar: 'Quitar',
  agregarTramo: 'Agregar un tramo',
  notaTramos: ' Hasta 3 por día. Un tramo que termina antes de empezar cruza la medianoche.',
  diasSinRegistro: 'Días sin registro',
  diasAyuda: 'Vacaciones, incapacidades o días libres. Solo fechas: nunca se anota el motivo de una incapacidad.',
  tipo: 'Tipo',
  agregarDias: 'Agregar días sin registro',
  guardar: 'Guardar',
  guardando: 'Guardando…',
  cancelar: 'Cancelar',
  listoConEquipo: 'Se guardó el horario. El teléfono lo recibe en el próximo contacto.',
  listo: 'Se guardó el horario.',
};

const TIPOS_PERSONA: Array<Ausencia['tipo']> = ['VACACIONES', 'INCAPACIDAD', 'SIN_REGISTRO'];

export function DialogoHorarioPersona({ persona, alCerrar, alListo }: { persona: FichaEmpleado; alCerrar: () => void; alListo: (texto: string) => void }) {
  const t = TEXTOS_HORARIO_PERSONA;
  const sesion = usarSesion();
  const hoy = hoyDelNegocio(sesion?.negocio ?? null);
  const [delGrupo, setDelGrupo] = useState(persona.horario.semana === null);
  const [semana, setSemana] = useState<Ventana[]>(persona.horario.semana ?? SEMANA_HABITUAL);
  // Holidays already in the record stay in it, out of sight.
  const feriados = persona.horario.ausencias.filter((a) => a.tipo === 'FERIADO');
  const [dias, setDias] = useState<Ausencia[]>(persona.horario.ausencias.filter((a) => a.tipo !== 'FERIADO'));
  const [intento, setIntento] = useState(false);
  const validar = () => validarHorario({ semana: delGrupo ? [] : semana, ausencias: dias });
  const error = intento ? validar() : null;
  const guardar = usarAccion(() =>
    apiPut(ruta`/api/empleados/${persona.id}/horario`, { semana: delGrupo ? null : semana, ausencias: ordenarAusencias([...dias, ...feriados]) }),
  );
  const enviar = async () => {
    setIntento(true);
    if (validar()) return;
    const r = await guardar.ejecutar();
    if (r.ok) alListo(persona.equipo ? t.listoConEquipo : t.listo);
  };
  const cambiarVentana = (i: number, c: Partial<Ventana>) => setSemana((s) => s.map((v, j) => (j === i ? { ...v, ...c } : v)));
  const cambiarDia = (i: number, c: Partial<Ausencia>) => setDias((s) => s.map((v, j) => (j === i ? { ...v, ...c } : v)));

  return (
    <Dialogo
      titulo={t.titulo(persona.nombre)}
      ancho="grande"
      alCerrar={alCerrar}
      ocupado={guardar.ocupado}
      cancelar={t.cancelar}
      primario={{ texto: t.guardar, alPulsar: enviar, textoOcupado: t.guardando, conIntro: false }}
    >
      <div class="formulario">
        <p>{t.explicacion}</p>
        {persona.horario.descartados.length > 0 && (
          <p class="aviso-atencion" role="note">
            {TEXTOS_HORARIO.noSeMuestra(persona.horario.descartados.length, persona.horario.descartados.join('; '))}
          </p>
        )}
        <Casilla marcada={delGrupo} alCambiar={setDelGrupo}>
          {t.usaGrupo(persona.grupo?.nombre ?? null)}
        </Casilla>
        {!delGrupo && (
          <div class="tramos">
            {semana.map((v, i) => (
              <div class="tramos__fila" key={i}>
                <label>
                  <span class="solo-lector">{t.dia}</span>
                  <select class="entrada entrada--seleccion" value={String(v.dia)} onChange={(e) => cambiarVentana(i, { dia: Number(e.currentTarget.value) })}>
                    {TEXTOS_HORARIO.dias.map((d, k) => (
                      <option key={k} value={String(k + 1)}>
                        {d}
                      </option>
                    ))}
                  </select>
                </label>
                <label>
                  <span class="solo-lector">{t.desde}</span>
                  <input class="entrada" type="text" inputMode="numeric" maxLength={5} placeholder="08:00" value={v.desde} onInput={(e) => cambiarVentana(i, { desde: e.currentTarget.value })} />
                </label>
                <label>
                  <span class="solo-lector">{t.hasta}</span>
                  <input class="entrada" type="text" inputMode="numeric" maxLength={5} placeholder="08:00" value={v.hasta} onInput={(e) => cambiarVentana(i, { hasta: e.currentTarget.value })} />
                </label>
                <Boton clase="texto" onClick={() => setSemana((s) => s.filter((_, j) => j !== i))}>
                  {t.quitar}
                </Boton>
              </div>
            ))}
            <div>
              <Boton onClick={() => setSemana((s) => [...s, tramoDePersona(s)])}>{t.agregarTramo}</Boton>
              <span class="secundario">{t.notaTramos}</span>
            </div>
          </div>
        )}
        <h3 class="formulario__subtitulo">{t.diasSinRegistro}</h3>
        <p class="secundario">{t.diasAyuda}</p>
        {dias.map((a, i) => (
          <div class="tramos__fila" key={i}>
            <label>
              <span class="solo-lector">{t.tipo}</span>
              <select class="entrada entrada--seleccion" value={a.tipo} onChange={(e) => cambiarDia(i, { tipo: e.currentTarget.value as Ausencia['tipo'] })}>
                {TIPOS_PERSONA.map((x) => (
                  <option key={x} value={x}>
                    {TEXTOS_HORARIO.tipos[x]}
                  </option>
                ))}
              </select>
            </label>
            <EntradaDeFecha etiquetaAccesible={t.desde} valor={a.desde} alCambiar={(v) => cambiarDia(i, { desde: v })} />
            <EntradaDeFecha etiquetaAccesible={t.hasta} valor={a.hasta} min={a.desde} alCambiar={(v) => cambiarDia(i, { hasta: v })} />
            <Boton clase="texto" onClick={() => setDias((s) => s.filter((_, j) => j !== i))}>
              {t.quitar}
            </Boton>
          </div>
        ))}
        <div>
          <Boton onClick={() => setDias((s) => [...s, { desde: hoy, hasta: hoy, tipo: 'VACACIONES' }])}>{t.agregarDias}</Boton>
        </div>
        <LineaDeError>{error ?? guardar.error?.mensaje}</LineaDeError>
      </div>
    </Dialogo>
  );
}

export const TEXTOS_BAJA = {
  titulo: (n: string) => `Dar de baja a ${n}`,
  antes: 'Antes, bajá una copia de sus datos.',
  porque: ' Después de la baja se borran solos según los plazos de privacidad de la empresa, y si la persona los pide ya no vas a tener de dónde sacarlos.',
  conUsuario: ' Además, con la baja se desactiva su usuario de «Mis datos» y ya no puede entrar a verlos ni a bajarlos por su cuenta.',
  csv: 'Bajar en CSV (Excel)',
  json: 'Bajar en JSON',
  bajando: 'Bajando…',
  listo: (que: string, donde: string | null) => (donde ? `Listo el ${que}: quedó en ${donde}.` : `Listo el ${que}, en tus descargas.`),
  nota: 'La descarga queda en la bitácora, y la persona la ve en «Quién consultó mis datos».',
  cancelar: 'Cancelar',
  seguir: 'Seguir con la baja',
  seguirSin: 'Seguir sin bajar sus datos',
  tieneEquipo: (e: string) => `Tiene el equipo ${e}`,
  sinEquipo: 'Sin equipo asignado',
  deja: 'Deja de estar activa en la nómina y no se registra nada más de ella.',
  usuario: 'Se desactiva su usuario de «Mis datos» y se cierran sus sesiones: ya no puede entrar. No se puede volver a activar mientras siga de baja.',
  telefono: 'Se le retira el teléfono: queda «Sin asignar», sin sus políticas, y sigue administrado por la empresa para dárselo a otra persona.',
  datos: 'Sus datos se conservan el tiempo que dicen los ajustes de privacidad y después se borran solos.',
  motivo: 'Motivo',
  motivoPista: 'Por ejemplo: terminó su contrato',
  motivoCorto: 'Contá en pocas palabras por qué: queda en la bitácora.',
  confirmar: (n: string) => `Para confirmar, escribí ${n}`,
  noCoincide: 'Escribí el nombre tal como aparece arriba.',
  volver: 'Volver',
  dar: 'Dar de baja',
  dando: 'Dando de baja…',
  quedoConEquipo: 'Quedó de baja. Su teléfono se retira en cuanto se conecte.',
  quedo: 'Quedó de baja.',
};

// Downloads a person's data as CSV or JSON; the answer says where it went.
export function bajarDatos(persona: { id: string; nombre: string }, formato: 'csv' | 'json', hoy: string) {
  return descargar(ruta`/api/empleados/${persona.id}/exportar` + `?formato=${formato}`, nombreDeArchivo(`datos ${persona.nombre}`, hoy, formato));
}

export function DialogoBaja({ persona, alCerrar, alListo }: { persona: FichaEmpleado; alCerrar: () => void; alListo: (texto: string) => void }) {
  const t = TEXTOS_BAJA;
  const sesion = usarSesion();
  const hoy = hoyDelNegocio(sesion?.negocio ?? null);
  const [paso, setPaso] = useState<1 | 2>(1);
  const [listos, setListos] = useState<string[]>([]);
  const [motivo, setMotivo] = useState('');
  const [confirmacion, setConfirmacion] = useState('');
  const [intento, setIntento] = useState(false);
  const bajarCsv = usarAccion(() => bajarDatos(persona, 'csv', hoy));
  const bajarJson = usarAccion(() => bajarDatos(persona, 'json', hoy));
  const baja = usarAccion(() => apiPost(ruta`/api/empleados/${persona.id}/baja`, { motivo: motivo.trim() }));

  const bajar = async (formato: 'csv' | 'json') => {
    const r = await (formato === 'csv' ? bajarCsv : bajarJson).ejecutar();
    if (r.ok) setListos((l) => [...l, t.listo(formato.toUpperCase(), r.valor)]);
  };
  const errorMotivo = intento && motivo.trim().length < 3 ? t.motivoCorto : null;
  const coincide = normalizar(confirmacion) === normalizar(persona.nombre);
  const errorConfirmacion = intento && !coincide ? t.noCoincide : null;
  const confirmar = async () => {
    setIntento(true);
    if (motivo.trim().length < 3 || !coincide) return;
    const r = await baja.ejecutar();
    if (r.ok) alListo(persona.equipo ? t.quedoConEquipo : t.quedo);
  };
  const ocupado = bajarCsv.ocupado || bajarJson.ocupado || baja.ocupado;

  if (paso === 1)
    return (
      <Dialogo
        titulo={t.titulo(persona.nombre)}
        alerta
        alCerrar={alCerrar}
        ocupado={ocupado}
        cancelar={t.cancelar}
        primario={{ texto: listos.length ? t.seguir : t.seguirSin, alPulsar: () => setPaso(2), ocupado: false, deshabilitado: ocupado, conIntro: false }}
      >
        <p>
          <strong>{t.antes}</strong>
          {t.porque}
          {persona.tieneUsuario ? t.conUsuario : ''}
        </p>
        <div class="fila-botones">
          <Boton onClick={() => bajar('csv')} ocupado={bajarCsv.ocupado} textoOcupado={t.bajando}>
            {t.csv}
          </Boton>
          <Boton onClick={() => bajar('json')} ocupado={bajarJson.ocupado} textoOcupado={t.bajando}>
            {t.json}
          </Boton>
        </div>
        {listos.map((l, i) => (
          <p key={i} role="status">
            {l}
          </p>
        ))}
        <LineaDeError>{(bajarCsv.error ?? bajarJson.error)?.mensaje}</LineaDeError>
        <p class="secundario">{t.nota}</p>
      </Dialogo>
    );

  return (
    <Dialogo
      titulo={t.titulo(persona.nombre)}
      alerta
      alCerrar={alCerrar}
      ocupado={ocupado}
      cancelar={{ texto: t.volver, alPulsar: () => setPaso(1) }}
      primario={{ texto: t.dar, alPulsar: confirmar, ocupado: baja.ocupado, textoOcupado: t.dando, peligro: true }}
    >
      <div class="tarjeta">
        <div class="tarjeta__titulo">{persona.nombre}</div>
        <div class="secundario">{persona.equipo ? t.tieneEquipo(textoEquipo(persona.equipo, '')) : t.sinEquipo}</div>
      </div>
      <ul class="lista-consecuencias">
        <li>{t.deja}</li>
        {persona.tieneUsuario && <li>{t.usuario}</li>}
        {persona.equipo && <li>{t.telefono}</li>}
        <li>{t.datos}</li>
      </ul>
      <CampoLargo etiqueta={t.motivo} valor={motivo} alCambiar={setMotivo} error={errorMotivo} pista={t.motivoPista} filas={2} />
      <CampoDeTexto etiqueta={t.confirmar(persona.nombre)} valor={confirmacion} alCambiar={setConfirmacion} error={errorConfirmacion} autocomplete="off" />
      <LineaDeError>{baja.error?.mensaje}</LineaDeError>
    </Dialogo>
  );
}

