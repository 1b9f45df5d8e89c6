// A person's page: their data, device, consents, schedule, personal data export and offboarding.
// It reloads after every change made from it.
import { useEffect, useState } from 'preact/hooks';

import { apiGet, ruta } from '../../cliente/api';
import { ErrorApi } from '../../cliente/errores';
import { usarAccion, usarCarga } from '../../concurrencia';
import { diaDelNegocio, fechaCorta, hoyDelNegocio, zonaDelNegocio } from '../../formato/fechas';
import { Boton, Cargando, Enlace, EstadoError, LineaDeError, Menu } from '../comun';
import { usarPrograma } from '../marco/contexto';
import type { PropsDePantalla } from '../marco/tipos';
import { DialogoAsignar } from '../marco/dialogosDeFlota';
import { resumenHorario, TEXTOS_HORARIO } from '../../modelo/horario';
import { bajarDatos, DialogoBaja, DialogoConstancia, DialogoHorarioPersona } from './DialogosFicha';
import { DialogoPersona } from './DialogoPersona';
import {
  FINALIDADES,
  iniciales,
  leerFicha,
  leerGrupos,
  lineaConsentimiento,
  textoCierre,
  textoEquipo,
  textoMisDatos,
  TEXTOS_MODELO,
  ultimoPorFinalidad,
  type FichaEmpleado,
} from '../../modelo/personas';
import '../piezas/pantallas.css';

export const TEXTOS_FICHA = {
  vantel: 'Vantel',
  personas: 'Personas',
  migas: 'Dónde estás',
  trayendo: 'Trayendo la ficha…',
  noSeTrajo: 'No se pudo traer la ficha',
  sinEmpleado: 'El servidor no devolvió el empleado.',
  deBajaDesde: (f: string) => `De baja desde el ${f}`,
  datos: { documento: 'Documento', codigo: 'Código', correo: 'Correo', telefono: 'Teléfono', grupo: 'Grupo', misDatos: 'Mis datos' },
  sinAnotar: 'Sin anotar',
  editarDatos: 'Editar datos',
  mas: 'Más',
  bajarCsv: 'Bajar sus datos (CSV)',
  bajarJson: 'Bajar sus datos (JSON)',
  darDeBaja: 'Dar de baja',
  bajarSusDatos: 'Bajar sus datos',
  listoEn: (d: string) => `Listo: quedó en ${d}.`,
  listoNavegador: 'Listo: quedó en tus descargas.',
  guardados: 'Se guardaron los datos.',
  estaDeBaja: 'Está de baja: no se registra nada de ella. Sus datos se conservan el tiempo que dicen los ajustes de privacidad y después se borran solos.',
  equipo: 'Equipo',
  suEquipo: 'Su equipo',
  desde: (f: string) => `Desde el ${f}`,
  asignadoHoy: 'Asignado hoy',
  sinEquipo: 'No tiene ningún equipo.',
  sinEquipoPermiso: ' Se le da uno sin asignar de la flota, o uno nuevo al darlo de alta por cable.',
  darleEquipo: 'Darle un equipo',
  asignado: 'Se le asignó el equipo. El teléfono recibe su política y le muestra el aviso de privacidad.',
  equiposQueTuvo: 'Equipos que tuvo',
  rango: (a: string, b: string) => `${a} al ${b}`,
  autorizaciones: 'Autorizaciones',
  autorizacionesPista:
    'Cada una es una casilla de la constancia de entrega. La persona puede retirar el uso de apps, la ubicación y los datos fuera del país desde «Mis datos» o desde el teléfono.',
  anotarConstancia: 'Anotar una constancia firmada',
  horario: 'Horario y días sin registro',
  usaGrupo: (g: string | null) => `Usa el horario ${g ? `de su grupo, ${g}` : 'de la empresa'}.`,
  propio: (r: string) => `Horario propio: ${r}.`,
  fuera: ' Fuera de su horario no se registra el uso ni se puede pedir su ubicación.',
  sinDias: 'Sin vacaciones ni días sin registro anotados.',
  editar: 'Editar',
};

export function PantallaEmpleado({ destino }: PropsDePantalla) {
  const { puede, volver, ir, sesion } = usarPrograma();
  const t = TEXTOS_FICHA;
  const id = String(destino.empleadoId ?? '');
  const ficha = usarCarga(async () => {
    const f = leerFicha(await apiGet(ruta`/api/empleados/${id}`));
    if (!f) throw new ErrorApi('servidor', { mensaje: t.sinEmpleado });
    return f;
  }, [id]);
  const [dialogo, setDialogo] = useState<'editar' | 'constancia' | 'horario' | 'baja' | 'equipo' | null>(null);
  const [estado, setEstado] = useState<string | null>(null);
  const hoy = hoyDelNegocio(sesion?.negocio ?? null);
  const zona = zonaDelNegocio(sesion?.negocio ?? null);

  // Escape goes back, unless a dialog or the menu has it.
  useEffect(() => {
    const alTeclado = (e: KeyboardEvent) => {
      if (e.key !== 'Escape' || e.defaultPrevented || dialogo) return;
      volver();
    };
    document.addEventListener('keydown', alTeclado);
    return () => document.removeEventListener('keydown', alTeclado);
  }, [dialogo, volver]);

  const exportar = usarAccion((formato: 'csv' | 'json', f: FichaEmpleado) => bajarDatos(f, formato, hoy));
  const bajar = async (formato: 'csv' | 'json', f: FichaEmpleado) => {
    const r = await exportar.ejecutar(formato, f);
    if (r.ok) setEstado(r.valor ? t.listoEn(r.valor) : t.listoNavegador);
  };
  const hecho = (texto: string) => {
    setDialogo(null);
    setEstado(texto);
    ficha.recargar();
  };

  const f = ficha.datos;
  const migas = (
    <nav class="migas" aria-label={t.migas}>
      <span>{t.vantel}</span>
      <Enlace onClick={volver}>{t.personas}</Enlace>
      {f && <span aria-current="page">{f.nombre}</span>}
    </nav>
  );
  if (!f) {
    return (
      <div class="pantalla-seccion">
        {migas}
        {ficha.error ? <EstadoError titulo={t.noSeTrajo} error={ficha.error} alReintentar={ficha.recargar} ocupado={ficha.cargando} /> : <Cargando texto={t.trayendo} />}
      </div>
    );
  }

  const gestionar = puede('empleados.gestionar');
  const equipo = f.equipo;
  const actual = f.asignaciones.find((a) => a.hasta === null && a.deviceId === equipo?.id);
  const pasadas = f.asignaciones.filter((a) => a.hasta !== null);
  const ultimos = ultimoPorFinalidad(f.historialConsentimientos);
  const fecha = (iso: string) => fechaCorta(iso, zona);
  const dato = (v: string | null) => v ?? <span class="secundario">{t.sinAnotar}</span>;
  const dias = f.horario.ausencias.filter((a) => a.tipo !== 'FERIADO');
  // The devices screen belongs to the fleet; it opens only when that area is plugged in.
  const abrirEquipo = () => equipo && ir({ en: 'equipo', equipoId: equipo.id, volverA: destino });

  return (
    <div class="pantalla-seccion ficha">
      {migas}
      <div class="ficha__cuerpo">
        <aside class="ficha__lado">
          <span class="iniciales iniciales--grande" aria-hidden="true">
            {iniciales(f.nombre)}
          </span>
          <h1 class="ficha__nombre">{f.nombre}</h1>
          <div class="secundario">{f.activo ? f.grupo?.nombre ?? TEXTOS_MODELO.sinGrupo : t.deBajaDesde(f.bajaAt ? fecha(f.bajaAt) : '')}</div>
          <dl class="datos">
            <dt>{t.datos.documento}</dt>
            <dd>{dato(f.documento)}</dd>
            <dt>{t.datos.codigo}</dt>
            <dd>{dato(f.codigoInterno)}</dd>
            <dt>{t.datos.correo}</dt>
            <dd>{dato(f.correo)}</dd>
            <dt>{t.datos.telefono}</dt>
            <dd>{dato(f.telefono)}</dd>
            <dt>{t.datos.grupo}</dt>
            <dd>{f.grupo?.nombre ?? TEXTOS_MODELO.sinGrupo}</dd>
            <dt>{t.datos.misDatos}</dt>
            <dd>{textoMisDatos(f)}</dd>
          </dl>
          {gestionar && f.activo && (
            <div class="fila-botones">
              <Boton onClick={() => setDialogo('editar')}>{t.editarDatos}</Boton>
              <Menu
                etiqueta={t.mas}
                claseDelBoton="boton boton--secundario"
                alinear="inicio"
                ocupado={exportar.ocupado}
                entradas={[
                  { clave: 'csv', texto: t.bajarCsv, alElegir: () => void bajar('csv', f) },
                  { clave: 'json', texto: t.bajarJson, alElegir: () => void bajar('json', f) },
                  { clave: 'baja', texto: t.darDeBaja, alElegir: () => setDialogo('baja') },
                ]}
              >
                {t.mas}
              </Menu>
            </div>
          )}
          {gestionar && !f.activo && (
            <Boton onClick={() => bajar('csv', f)} ocupado={exportar.ocupado}>
              {t.bajarSusDatos}
            </Boton>
          )}
          {estado && (
            <p class="ficha__estado" role="status">
              {estado}
            </p>
          )}
          <LineaDeError>{exportar.error?.mensaje}</LineaDeError>
        </aside>
        <div class="ficha__principal">
          {!f.activo && <p class="aviso-atencion">{t.estaDeBaja}</p>}
          <section class="bloque">
            <h2 class="bloque__titulo">{t.equipo}</h2>
            {equipo ? (
              <div class="ficha__equipo">
                <Enlace onClick={abrirEquipo}>{textoEquipo(equipo, t.suEquipo)}</Enlace>
                {equipo.etiqueta && equipo.model && <div class="secundario">{equipo.model}</div>}
                <div class="secundario">{actual?.desde && diaDelNegocio(actual.desde, sesion?.negocio ?? null) !== hoy ? t.desde(fecha(actual.desde)) : t.asignadoHoy}</div>
              </div>
            ) : (
              <p>
                {t.sinEquipo}
                {gestionar ? t.sinEquipoPermiso : ''}
              </p>
            )}
            {!equipo && gestionar && f.activo && <Boton onClick={() => setDialogo('equipo')}>{t.darleEquipo}</Boton>}
            {pasadas.length > 0 && (
              <>
                <h3 class="bloque__subtitulo">{t.equiposQueTuvo}</h3>
                <ul class="lista-simple">
                  {pasadas.map((a, i) => (
                    <li key={i}>
                      <span>{a.etiqueta ?? TEXTOS_MODELO.unEquipo}</span>
                      <span class="secundario"> · {textoCierre(a.motivoCierre)} · {t.rango(a.desde ? fecha(a.desde) : '', a.hasta ? fecha(a.hasta) : '')}</span>
                    </li>
                  ))}
                </ul>
              </>
            )}
          </section>
          <section class="bloque">
            <h2 class="bloque__titulo">{t.autorizaciones}</h2>
            <p class="secundario">{t.autorizacionesPista}</p>
            <ul class="lista-consentimientos">
              {FINALIDADES.map((fin) => {
                const l = lineaConsentimiento(ultimos.get(fin), fecha);
                return (
                  <li key={fin}>
                    <div>
                      <div>{TEXTOS_MODELO.finalidades[fin]}</div>
                      <div class="secundario">{l.texto}</div>
                    </div>
                    {l.estado && <span class="chip">{l.estado}</span>}
                  </li>
                );
              })}
            </ul>
            {gestionar && f.activo && <Boton onClick={() => setDialogo('constancia')}>{t.anotarConstancia}</Boton>}
          </section>
          <section class="bloque">
            <h2 class="bloque__titulo">{t.horario}</h2>
            <p>
              {f.horario.semana === null ? t.usaGrupo(f.grupo?.nombre ?? null) : t.propio(resumenHorario(f.horario.semana))}
              {t.fuera}
            </p>
            {dias.length ? (
              <ul class="lista-simple">
                {dias.map((a, i) => (
                  <li key={i}>
                    {TEXTOS_HORARIO.tipos[a.tipo]} · {a.desde === a.hasta ? fecha(a.desde) : t.rango(fecha(a.desde), fecha(a.hasta))}
                  </li>
                ))}
              </ul>
            ) : (
              <p class="secundario">{t.sinDias}</p>
            )}
            {gestionar && f.activo && <Boton onClick={() => setDialogo('horario')}>{t.editar}</Boton>}
          </section>
        </div>
      </div>
      {dialogo === 'constancia' && <DialogoConstancia persona={f} alCerrar={() => setDialogo(null)} alListo={hecho} />}
      {dialogo === 'horario' && <DialogoHorarioPersona persona={f} alCerrar={() => setDialogo(null)} alListo={hecho} />}
      {dialogo === 'baja' && <DialogoBaja persona={f} alCerrar={() => setDialogo(null)} alListo={hecho} />}
      {dialogo === 'equipo' && (
        <DialogoAsignar
          persona={{ id: f.id, nombre: f.nombre, documento: f.documento, grupo: f.grupo ? { id: f.grupo.id, nombre: f.grupo.nombre } : null, tieneEquipo: false }}
          cerrar={() => setDialogo(null)}
          alHecho={() => hecho(t.asignado)}
        />
      )}
      {dialogo === 'editar' && <EditarDesdeFicha ficha={f} alCerrar={() => setDialogo(null)} alListo={() => hecho(t.guardados)} />}
    </div>
  );
}

function EditarDesdeFicha({ ficha, alCerrar, alListo }: { ficha: FichaEmpleado; alCerrar: () => void; alListo: () => void }) {
  const grupos = usarCarga(async () => leerGrupos(await apiGet('/api/grupos')), []);
  if (grupos.cargando) return null;
  return <DialogoPersona grupos={grupos.datos ?? []} persona={ficha} alCerrar={alCerrar} alGuardar={alListo} />;
}
