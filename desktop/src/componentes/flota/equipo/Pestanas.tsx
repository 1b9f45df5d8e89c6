// The device page's six tabs. Only the open one is drawn, and it reads its data each time it
// is opened (the log uses the page's own device detail).
import { useEffect, useRef, useState } from 'preact/hooks';

import { apiGet, consulta, ruta } from '../../../cliente/api';
import { campos, items } from '../../../cliente/leer';
import { usarAccion, usarCarga } from '../../../concurrencia';
import { fechaCorta, fechaYHora, hoyDelNegocio } from '../../../formato/fechas';
import { Boton, Campo, Cargando, EstadoError, LineaDeError } from '../../comun';
import { usarPrograma } from '../../marco/contexto';
import { CifrasDeUso } from '../../piezas/uso/CifrasDeUso';
import { leerResumenDeUso, type ResumenDeUso, textoDelPeriodo } from '../../../modelo/bitacora';
import { type DetalleEquipo, type Equipo, lineaDeDetalle, tituloDeEvento } from '../../../modelo/equipo';
import { type Politica, leerPolitica, resumenBloqueo } from '../../../modelo/politica';
import { HistorialDePedidos } from '../ubicacion/Historial';
import { esperandoAlTelefono, gruposDeApps, intentosDesde, inventarioDesde, lineaDeOtras, lineaDePolitica, nombreDeIntento, semana } from './logica';
import { TE } from './textos';

type Pestana = 'apps' | 'uso' | 'politica' | 'ubicaciones' | 'intentos' | 'bitacora';
const PESTANAS: Pestana[] = ['apps', 'uso', 'politica', 'ubicaciones', 'intentos', 'bitacora'];

export interface PropsDePestana {
  equipo: Equipo;
  detalle: DetalleEquipo | null;
  zona?: string;
  abrirUbicacion: () => void;
  // The log tab reads the page's device detail again each time it is opened.
  recargarDetalle: () => void;
}

export function PestanasDelEquipo(p: PropsDePestana) {
  const [abierta, setAbierta] = useState<Pestana>('apps');
  const lista = useRef<HTMLDivElement>(null);
  const teclas = (e: KeyboardEvent) => {
    const i = PESTANAS.indexOf(abierta);
    const j = e.key === 'ArrowRight' ? i + 1 : e.key === 'ArrowLeft' ? i - 1 : e.key === 'Home' ? 0 : e.key === 'End' ? PESTANAS.length - 1 : null;
    if (j === null) return;
    e.preventDefault();
    const t = PESTANAS[(j + PESTANAS.length) % PESTANAS.length]!;
    setAbierta(t);
    requestAnimationFrame(() => lista.current?.querySelector<HTMLElement>(`#pestana-equipo-${t}`)?.focus());
  };
  return (
    <section class="panel pestanas-equipo">
      <div ref={lista} class="pestanas" role="tablist" aria-label={TE.pestanas.etiqueta} onKeyDown={teclas}>
        {PESTANAS.map((t) => (
          <button
            key={t}
            id={`pestana-equipo-${t}`}
            type="button"
            role="tab"
            class={`pestana${t === abierta ? ' pestana--activa' : ''}`}
            aria-selected={t === abierta}
            aria-controls="panel-equipo"
            tabIndex={t === abierta ? 0 : -1}
            onClick={() => setAbierta(t)}
          >
            {TE.pestanas[t]}
          </button>
        ))}
      </div>
      <div role="tabpanel" id="panel-equipo" aria-labelledby={`pestana-equipo-${abierta}`} class="pestanas-equipo__panel">
        {abierta === 'apps' && <Apps {...p} />}
        {abierta === 'uso' && <Uso {...p} />}
        {abierta === 'politica' && <Politica {...p} />}
        {abierta === 'ubicaciones' && <Ubicaciones {...p} />}
        {abierta === 'intentos' && <Intentos {...p} />}
        {abierta === 'bitacora' && <Bitacora {...p} />}
      </div>
    </section>
  );
}

function Apps({ equipo, zona }: PropsDePestana) {
  const carga = usarCarga(async () => inventarioDesde(await apiGet(ruta`/api/equipos/${equipo.id}/apps`)), [equipo.id]);
  const a = TE.apps;
  if (carga.cargando) return <Cargando texto={TE.trayendoQue(TE.que.apps)} />;
  if (carga.error) return <EstadoError error={carga.error} alReintentar={carga.recargar} />;
  const inv = carga.datos!;
  const grupos = gruposDeApps(inv);
  return (
    <div>
      <h2>{a.titulo}</h2>
      {!inv.vistaAt ? (
        <p class="secundario">{a.sinInventario}</p>
      ) : (
        <>
          <p class="secundario">
            {a.pista}
            {a.inventarioDel(fechaYHora(inv.vistaAt, zona))}
          </p>
          {grupos.length === 0 && <p>{a.ninguna}</p>}
          {grupos.map((g) => (
            <section key={g.lista}>
              <h3>{g.titulo}</h3>
              <ul class="lista-simple">
                {g.apps.map((app) => (
                  <li key={app.paquete}>
                    <div>{app.nombre ?? app.paquete}</div>
                    <div class="secundario">
                      {[app.paquete, app.version ? a.version(app.version) : null, app.sistema ? a.deFabrica : null, app.oculta ? a.oculta : null].filter(Boolean).join(' · ')}
                    </div>
                  </li>
                ))}
              </ul>
            </section>
          ))}
          {inv.otras && (
            <section>
              <h3>{a.otras(inv.otras.total)}</h3>
              <p class="secundario">{lineaDeOtras(inv.otras)}</p>
              <ul class="lista-simple">
                {inv.otras.porCategoria.map(([c, n]) => (
                  <li key={c}>
                    {c}: {n}
                  </li>
                ))}
              </ul>
            </section>
          )}
        </>
      )}
    </div>
  );
}

function Uso({ equipo }: PropsDePestana) {
  const prog = usarPrograma();
  const u = TE.uso;
  const [motivo, setMotivo] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [resumen, setResumen] = useState<ResumenDeUso | null>(null);
  const { desde, hasta } = semana(hoyDelNegocio(prog.sesion?.negocio ?? null));
  const ver = usarAccion((m: string) => apiGet(`/api/uso${consulta({ equipo: equipo.id, desde, hasta, motivo: m })}`));
  if (!prog.puede('uso.detalle')) return <p class="secundario">{u.sinPermiso}</p>;
  if (!equipo.empleado) return <p class="secundario">{u.sinPersona}</p>;
  if (equipo.consentimientos && equipo.consentimientos.usoApps === false) return <p class="secundario">{u.sinConsentimiento(equipo.empleado.nombre)}</p>;
  if (resumen) {
    return (
      <div>
        <h2>{u.titulo}</h2>
        <p class="secundario">{textoDelPeriodo(desde, hasta)}</p>
        <CifrasDeUso r={resumen} individual />
      </div>
    );
  }
  const pedir = async () => {
    const m = motivo.trim();
    if (m.length < 3) return setError(u.corto);
    if (m.length > 300) return setError(u.largo);
    setError(null);
    const r = await ver.ejecutar(m);
    if (r.ok) setResumen(leerResumenDeUso(r.valor));
  };
  return (
    <div>
      <h2>{u.titulo}</h2>
      <p class="secundario">{u.intro(fechaCorta(desde), fechaCorta(hasta), equipo.empleado.nombre)}</p>
      <Campo etiqueta={u.motivo} error={error}>
        {({ id, describedBy, invalido }) => (
          <textarea
            id={id}
            class="entrada entrada--area"
            rows={2}
            maxLength={600}
            placeholder={u.marcador}
            value={motivo}
            aria-describedby={describedBy}
            aria-invalid={invalido || undefined}
            onInput={(e) => setMotivo(e.currentTarget.value)}
          />
        )}
      </Campo>
      <Boton clase="primario" onClick={pedir} ocupado={ver.ocupado} textoOcupado={u.trayendo}>
        {u.ver}
      </Boton>
      {ver.error && <LineaDeError>{ver.error.mensaje}</LineaDeError>}
    </div>
  );
}

// The policy in force on a device: its group's own, else the business's (`GET /api/politicas`
// answers {empresa, grupos}).
function politicaVigente(r: unknown, grupoId: string | null): Politica | null {
  const o = campos(r);
  const grupos = items(o.grupos).flatMap((x) => leerPolitica(x) ?? []);
  const propia = grupoId ? grupos.find((g) => g.grupo?.id === grupoId && g.propia) : undefined;
  return propia ?? leerPolitica(o.empresa);
}

function Politica({ equipo, zona }: PropsDePestana) {
  const prog = usarPrograma();
  const p = TE.politica;
  const puede = prog.puede('politicas.ver');
  const carga = usarCarga(async () => politicaVigente(await apiGet('/api/politicas'), equipo.grupo?.id ?? null), [equipo.id], { activa: puede });
  return (
    <div>
      <h2>{p.titulo}</h2>
      <p>{lineaDePolitica(equipo)}</p>
      {puede &&
        (carga.cargando ? (
          <Cargando texto={TE.trayendoQue(TE.que.politica)} />
        ) : carga.error ? (
          <EstadoError error={carga.error} alReintentar={carga.recargar} />
        ) : (
          carga.datos && (
            <div>
              <h3>{carga.datos.grupo ? p.deGrupo(carga.datos.grupo.nombre) : p.deEmpresa}</h3>
              <p>{resumenBloqueo(carga.datos)}</p>
              {carga.datos.version !== null && <p class="secundario">{p.version(carga.datos.version, fechaCorta(carga.datos.updatedAt, zona), carga.datos.actualizadoPor ?? 'alguien de la empresa')}</p>}
              <Boton onClick={() => prog.ir({ en: 'politicas', grupoId: carga.datos!.grupo?.id ?? null, volverA: prog.destino })}>{p.ver}</Boton>
            </div>
          )
        ))}
    </div>
  );
}

function Ubicaciones({ equipo, detalle, zona, abrirUbicacion }: PropsDePestana) {
  const prog = usarPrograma();
  const t = TE.ubicaciones;
  const puede = prog.puede('equipos.ubicar') && !equipo.liberado && !equipo.liberacionEnCamino;
  return (
    <div>
      <h2>{t.titulo}</h2>
      <p class="secundario">{t.texto}</p>
      {puede && <Boton onClick={abrirUbicacion}>{detalle?.ubicacionDisponible ? t.verUltima : t.pedir}</Boton>}
      <HistorialDePedidos equipoId={equipo.id} zona={zona} />
    </div>
  );
}

function Intentos({ equipo, zona }: PropsDePestana) {
  const prog = usarPrograma();
  const { desde, hasta } = semana(hoyDelNegocio(prog.sesion?.negocio ?? null));
  const carga = usarCarga(async () => intentosDesde(await apiGet(ruta`/api/devices/${equipo.id}/intentos` + consulta({ desde, hasta }))), [equipo.id, desde, hasta]);
  const t = TE.intentos;
  return (
    <div>
      <h2>{t.titulo}</h2>
      <p class="secundario">{t.intro(fechaCorta(desde), fechaCorta(hasta))}</p>
      {carga.cargando ? (
        <Cargando texto={TE.trayendoQue(TE.que.intentos)} />
      ) : carga.error ? (
        <EstadoError error={carga.error} alReintentar={carga.recargar} />
      ) : carga.datos!.length === 0 ? (
        <p>{t.ninguno}</p>
      ) : (
        <ul class="lista-simple">
          {carga.datos!.map((i, n) => (
            <li key={`${i.ocurridoAt}-${n}`}>
              <div>{nombreDeIntento(i)}</div>
              <div class="secundario">
                {i.tipo === 'INSTALAR' ? t.instalar : t.abrir} · {fechaYHora(i.ocurridoAt, zona)}
              </div>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}

function Bitacora({ detalle, zona, recargarDetalle }: PropsDePestana) {
  const t = TE.bitacora;
  useEffect(() => recargarDetalle(), []);
  if (!detalle) return <Cargando texto={TE.trayendo} />;
  const esperando = esperandoAlTelefono(detalle);
  return (
    <div>
      <h2>{t.titulo}</h2>
      <p class="secundario">{t.texto}</p>
      {esperando && <p class="estado-pedido">{esperando}</p>}
      {detalle.lastAudit.length === 0 ? (
        <p>{t.ninguno}</p>
      ) : (
        <ul class="lista-simple">
          {detalle.lastAudit.map((a, i) => {
            const linea = lineaDeDetalle(a);
            return (
              <li key={`${a.commandId ?? ''}-${a.event}-${i}`}>
                <div>{tituloDeEvento(a.event)}</div>
                {linea && <div class="secundario">{linea}</div>}
                <div class="secundario">{fechaYHora(a.createdAt, zona)}</div>
              </li>
            );
          })}
        </ul>
      )}
    </div>
  );
}
