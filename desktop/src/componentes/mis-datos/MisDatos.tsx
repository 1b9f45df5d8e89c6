// "Mis datos": what the business records about the employee who signed in, who looked at it,
// the consents they may withdraw, their rights requests and a copy of it all.
import type { ComponentChildren } from 'preact';
import { useState } from 'preact/hooks';

import { apiGet, apiPost, ruta } from '../../cliente/api';
import { descargar } from '../../cliente/descargas';
import { mensajeParaFormulario } from '../../cliente/errores';
import { usarAccion, usarCarga } from '../../concurrencia';
import { duracion } from '../../formato/duraciones';
import { fechaCorta, fechaYHora } from '../../formato/fechas';
import { imprimirDocumento } from '../../imprimir';
import { Boton, Campo, Cargando, Dialogo, EstadoError, LineaDeError } from '../comun';
import { usarPrograma } from '../marco/contexto';
import type { PropsDePantalla } from '../marco/tipos';
import { documentoDeLaCopia } from './copia';
import './mis-datos.css';
import {
  etiquetaDeDerecho,
  fraseDeAhora,
  fraseDeAusencia,
  fraseDeConsentimiento,
  fraseDeSolicitud,
  frasesDeHorario,
  leerMisDatos,
  nombreDeFinalidad,
  nombreDelTelefono,
  plazoMasCorto,
  puedeRetirar,
  resultadoDeUbicacion,
  usoPorCategoria,
  type Consentimiento,
  type MisDatos as Datos,
} from './reglas';
import { EFECTO_DE_RETIRAR, TEXTOS, TIPOS_DE_DERECHO } from './textos';

function Seccion({ titulo, texto, children, id }: { titulo: string; texto?: string; children?: ComponentChildren; id: string }) {
  return (
    <section class="md-seccion" aria-labelledby={id}>
      <h2 id={id}>{titulo}</h2>
      {texto && <p class="md-explica">{texto}</p>}
      {children}
    </section>
  );
}

export function MisDatos(_: PropsDePantalla) {
  const { sesion, ir, cerrarSesion } = usarPrograma();
  const zona = sesion?.negocio.zonaHoraria;
  const carga = usarCarga(async () => leerMisDatos(await apiGet('/api/mis-datos')), []);
  const [retirando, ponerRetirando] = useState<Consentimiento | null>(null);
  const [pidiendo, ponerPidiendo] = useState(false);
  const [hecho, ponerHecho] = useState<string | null>(null);

  const d = carga.datos;
  const nombre = sesion?.usuario.nombre || d?.empleado?.nombre || '';
  const primerNombre = nombre.trim().split(/\s+/)[0] ?? '';

  return (
    <div class="pantalla mis-datos">
      <nav class="md-miga" aria-label="Ubicación">
        <span>{TEXTOS.migaInicio}</span>
        <span aria-hidden="true"> › </span>
        <span aria-current="page">{TEXTOS.titulo}</span>
        <span class="md-miga-acciones">
          <Boton onClick={() => ir({ en: 'ajustes', seccion: 'mi-cuenta' })}>{TEXTOS.miCuenta}</Boton>
          <Boton onClick={cerrarSesion}>{TEXTOS.cerrarSesion}</Boton>
        </span>
      </nav>
      <header class="md-encabezado">
        <h1 class="titulo-pantalla">{TEXTOS.encabezado}</h1>
        <p>
          {primerNombre && TEXTOS.hola(primerNombre)}
          {TEXTOS.presentacion(d?.empresa.nombre || sesion?.negocio.nombre || 'Tu empresa')}
        </p>
        <p class="md-nota">{TEXTOS.nota}</p>
      </header>
      {hecho && (
        <p class="md-hecho" role="status">
          {hecho}
        </p>
      )}
      {!d && carga.cargando && <Cargando texto={TEXTOS.cargando} />}
      {!d && carga.error && (
        <div class="md-error">
          <EstadoError error={carga.error} titulo={TEXTOS.errorTitulo} alReintentar={carga.recargar} />
          <p>{TEXTOS.errorTexto}</p>
        </div>
      )}
      {d && (
        <Secciones
          d={d}
          zona={zona}
          nombre={nombre}
          alRetirar={ponerRetirando}
          alPedir={() => ponerPidiendo(true)}
        />
      )}
      {retirando && (
        <DialogoRetirar
          consentimiento={retirando}
          alCerrar={() => ponerRetirando(null)}
          alTerminar={(t) => {
            ponerRetirando(null);
            ponerHecho(t);
            carga.recargar();
          }}
        />
      )}
      {pidiendo && d && (
        <DialogoPedido
          plazos={d.derechos.plazosDias}
          alCerrar={() => ponerPidiendo(false)}
          alTerminar={(t) => {
            ponerPidiendo(false);
            ponerHecho(t);
            carga.recargar();
          }}
        />
      )}
    </div>
  );
}

function Secciones({
  d,
  zona,
  nombre,
  alRetirar,
  alPedir,
}: {
  d: Datos;
  zona: string | undefined;
  nombre: string;
  alRetirar: (c: Consentimiento) => void;
  alPedir: () => void;
}) {
  const uso = usoPorCategoria(d.usoSemana);
  const plazo = plazoMasCorto(d.derechos.plazosDias);
  const registrando = d.seRegistra.ahora === 'en_jornada';
  const bloqueadas = d.politicas.bloquear;
  return (
    <div class="md-secciones">
      <Seccion id="md-ahora" titulo={TEXTOS.ahora}>
        <p class={registrando ? 'md-ahora md-ahora--registrando' : 'md-ahora'}>{fraseDeAhora(d.seRegistra.ahora)}</p>
      </Seccion>

      <Seccion id="md-equipo" titulo={TEXTOS.tuEquipo}>
        {d.equipo ? (
          <dl class="md-datos">
            <dt class="solo-lectores">{TEXTOS.tuEquipo}</dt>
            <dd class="md-telefono">{nombreDelTelefono(d.equipo)}</dd>
            <dt>{TEXTOS.loTenesDesde}</dt>
            <dd>{fechaCorta(d.equipo.desde, zona)}</dd>
            <dt>{TEXTOS.tuGrupo}</dt>
            <dd>{d.empleado?.grupo || TEXTOS.sinGrupo}</dd>
          </dl>
        ) : (
          <p>{TEXTOS.sinTelefono}</p>
        )}
      </Seccion>

      <Seccion id="md-registra" titulo={TEXTOS.queSeRegistra}>
        <ul class="md-lista">
          <li>
            <strong>{TEXTOS.usoApps}</strong> {d.seRegistra.usoApps ? TEXTOS.usoAppsSi : TEXTOS.usoAppsNo}
          </li>
          <li>
            <strong>{TEXTOS.ubicacion}</strong> {d.seRegistra.ubicacion ? TEXTOS.ubicacionSi : TEXTOS.ubicacionNo}
          </li>
          <li>
            <strong>{TEXTOS.nunca}</strong>
            {TEXTOS.nuncaTexto}
          </li>
        </ul>
        <h3>{TEXTOS.tuHorario}</h3>
        {d.horario && d.horario.semana.length ? (
          <>
            {frasesDeHorario(d.horario.semana).map((f) => (
              <p key={f}>{f}</p>
            ))}
            <p class="md-explica">{TEXTOS.fueraDelHorario}</p>
            {d.horario.proximasAusencias.length > 0 && (
              <>
                <h3>{TEXTOS.proximosDias}</h3>
                <ul class="md-lista">
                  {d.horario.proximasAusencias.map((a) => (
                    <li key={`${a.desde}-${a.tipo}`}>{fraseDeAusencia(a)}</li>
                  ))}
                </ul>
              </>
            )}
          </>
        ) : (
          <p>{TEXTOS.sinHorario}</p>
        )}
      </Seccion>

      <Seccion id="md-uso" titulo={TEXTOS.usoSemana} texto={TEXTOS.usoSemanaTexto}>
        {uso.length ? (
          <ul class="md-barras">
            {uso.map((c) => (
              <li key={c.categoria}>
                <div class="md-barra-fila">
                  <span class="md-barra-nombre">{c.nombre}</span>
                  <span class="md-barra-pista" aria-hidden="true">
                    <span class="md-barra" style={{ width: `${c.porcentaje}%` }} />
                  </span>
                  <span class="md-barra-valor">{duracion(c.segundos)}</span>
                </div>
                {c.apps.length > 0 && (
                  <p class="md-apps">{c.apps.map((a) => `${a.nombre} ${duracion(a.segundos)}`).join(' · ')}</p>
                )}
              </li>
            ))}
          </ul>
        ) : (
          <p>{TEXTOS.sinUso}</p>
        )}
      </Seccion>

      <Seccion id="md-ubicacion" titulo={TEXTOS.pedidosUbicacion} texto={TEXTOS.pedidosUbicacionTexto}>
        {d.pedidosUbicacion.length ? (
          <ul class="md-registros">
            {d.pedidosUbicacion.map((p, i) => (
              <li key={i}>
                <span class="md-cuando">{fechaYHora(p.cuando, zona)}</span> <strong>{p.porQuien}</strong>
                <span class="md-motivo">{TEXTOS.motivo(p.motivo)}</span>
                <span class="md-resultado">{resultadoDeUbicacion(p.resultado)}</span>
              </li>
            ))}
          </ul>
        ) : (
          <p>{TEXTOS.sinPedidos}</p>
        )}
      </Seccion>

      <Seccion id="md-bloqueadas" titulo={TEXTOS.appsBloqueadas}>
        {bloqueadas.length ? (
          <p>
            <strong>{d.politicas.bloquearEn === 'JORNADA' ? TEXTOS.bloqueadasJornada : TEXTOS.bloqueadasSiempre}</strong>{' '}
            {bloqueadas.map((a) => a.nombre).join(', ')}
          </p>
        ) : (
          !d.politicas.soloPreinstaladas && <p>{TEXTOS.sinBloqueadas}</p>
        )}
        {d.politicas.soloPreinstaladas && <p>{TEXTOS.soloPreinstaladas}</p>}
      </Seccion>

      <Seccion id="md-consultas" titulo={TEXTOS.consultas} texto={TEXTOS.consultasTexto}>
        {d.consultas.length ? (
          <ul class="md-registros">
            {d.consultas.map((c, i) => (
              <li key={i}>
                <span class="md-cuando">{fechaYHora(c.cuando, zona)}</span> <strong>{c.quien}</strong> {c.que}
                <span class="md-motivo">{TEXTOS.motivo(c.motivo)}</span>
              </li>
            ))}
          </ul>
        ) : (
          <p>{TEXTOS.sinConsultas}</p>
        )}
      </Seccion>

      <Seccion id="md-permisos" titulo={TEXTOS.permisos} texto={TEXTOS.permisosTexto}>
        <ul class="md-permisos">
          {d.consentimientos.map((c) => (
            <li key={c.finalidad}>
              <div>
                <strong>{nombreDeFinalidad(c.finalidad)}</strong>
                <p>{fraseDeConsentimiento(c)}</p>
              </div>
              {puedeRetirar(c) && (
                <Boton onClick={() => alRetirar(c)} aria-label={`${TEXTOS.retirar}: ${nombreDeFinalidad(c.finalidad)}`}>
                  {TEXTOS.retirar}
                </Boton>
              )}
            </li>
          ))}
        </ul>
        <p class="md-explica">{TEXTOS.volverADar}</p>
      </Seccion>

      <Seccion
        id="md-derechos"
        titulo={TEXTOS.derechos}
        texto={TEXTOS.derechosTexto + (plazo !== null ? ` ${TEXTOS.plazo(plazo)}` : '')}
      >
        <Boton clase="primario" onClick={alPedir}>
          {TEXTOS.hacerPedido}
        </Boton>
        {d.derechos.solicitudes.length > 0 && (
          <ul class="md-registros">
            {d.derechos.solicitudes.map((s) => (
              <li key={s.id}>
                <span class="md-cuando">{fechaCorta(s.creadaAt, zona)}</span> <strong>{etiquetaDeDerecho(s.tipo)}</strong>
                <span class="md-resultado">{fraseDeSolicitud(s)}</span>
              </li>
            ))}
          </ul>
        )}
      </Seccion>

      <Copia d={d} zona={zona} nombre={nombre} />

      <Seccion id="md-aviso" titulo={TEXTOS.aviso}>
        <p class="md-aviso-texto">{d.aviso.texto || TEXTOS.sinAviso}</p>
        <p>{d.aviso.confirmadoAt ? TEXTOS.avisoConfirmado(fechaCorta(d.aviso.confirmadoAt, zona)) : TEXTOS.avisoSinConfirmar}</p>
      </Seccion>
    </div>
  );
}

function Copia({ d, zona, nombre }: { d: Datos; zona: string | undefined; nombre: string }) {
  const bajar = usarAccion((formato: 'json' | 'csv') => descargar(`/api/mis-datos/exportar?formato=${formato}`, `mis-datos.${formato}`));
  const [listo, ponerListo] = useState<string | null>(null);
  const pedir = async (formato: 'json' | 'csv') => {
    ponerListo(null);
    const r = await bajar.ejecutar(formato);
    if (r.ok) ponerListo(r.valor ? TEXTOS.quedoEn(r.valor) : TEXTOS.revisaDescargas);
  };
  return (
    <Seccion id="md-copia" titulo={TEXTOS.copia} texto={TEXTOS.copiaTexto}>
      <div class="md-botones">
        <Boton onClick={() => imprimirDocumento(documentoDeLaCopia(d, nombre, zona))}>{TEXTOS.guardarPdf}</Boton>
        <Boton ocupado={bajar.ocupado} textoOcupado={TEXTOS.preparando} onClick={() => pedir('json')}>
          {TEXTOS.descargarJson}
        </Boton>
        <Boton ocupado={bajar.ocupado} textoOcupado={TEXTOS.preparando} onClick={() => pedir('csv')}>
          {TEXTOS.descargarCsv}
        </Boton>
      </div>
      {listo && <p role="status">{listo}</p>}
      {bajar.error && <LineaDeError>{mensajeParaFormulario(bajar.error, 'No se pudo bajar el archivo.')}</LineaDeError>}
    </Seccion>
  );
}

function DialogoRetirar({
  consentimiento,
  alCerrar,
  alTerminar,
}: {
  consentimiento: Consentimiento;
  alCerrar: () => void;
  alTerminar: (texto: string) => void;
}) {
  const nombre = nombreDeFinalidad(consentimiento.finalidad);
  const retirar = usarAccion(() => apiPost(ruta`/api/mis-datos/consentimientos/${consentimiento.finalidad}/retirar`, {}));
  const aceptar = async () => {
    const r = await retirar.ejecutar();
    if (r.ok) alTerminar(TEXTOS.retirado(nombre.toLowerCase()));
  };
  return (
    <Dialogo
      titulo={TEXTOS.retirarTitulo(nombre)}
      alCerrar={alCerrar}
      ocupado={retirar.ocupado}
      alerta
      cancelar={TEXTOS.cancelar}
      primario={{ texto: TEXTOS.retirarBoton, alPulsar: aceptar, textoOcupado: TEXTOS.retirando, peligro: true }}
    >
      <p>{EFECTO_DE_RETIRAR[consentimiento.finalidad]}</p>
      <p>{TEXTOS.efectoEnElMomento}</p>
      <p>{TEXTOS.telefonoSeEntera}</p>
      {retirar.error && <LineaDeError>{mensajeParaFormulario(retirar.error, 'No se pudo retirar el permiso.')}</LineaDeError>}
    </Dialogo>
  );
}

const LARGO_MAXIMO_DEL_PEDIDO = 1000;

function DialogoPedido({
  plazos,
  alCerrar,
  alTerminar,
}: {
  plazos: Record<string, number>;
  alCerrar: () => void;
  alTerminar: (texto: string) => void;
}) {
  const [tipo, ponerTipo] = useState(TIPOS_DE_DERECHO[0].tipo);
  const [texto, ponerTexto] = useState('');
  const [errorTexto, ponerErrorTexto] = useState<string | null>(null);
  const elegido = TIPOS_DE_DERECHO.find((t) => t.tipo === tipo)!;
  const plazo = plazos[tipo];
  const mandar = usarAccion((cuerpo: Record<string, string>) => apiPost('/api/derechos', cuerpo));
  const aceptar = async () => {
    if (texto.length > LARGO_MAXIMO_DEL_PEDIDO) {
      ponerErrorTexto(TEXTOS.textoLargo);
      return;
    }
    ponerErrorTexto(null);
    const cuerpo: Record<string, string> = { tipo };
    if (texto.trim()) cuerpo.texto = texto.trim();
    const r = await mandar.ejecutar(cuerpo);
    if (r.ok) alTerminar(TEXTOS.pedidoMandado(elegido.etiqueta.toLowerCase()));
  };
  return (
    <Dialogo
      titulo={TEXTOS.pedidoTitulo}
      subtitulo={plazo && plazo > 0 ? TEXTOS.plazo(plazo) : TEXTOS.contestaAca}
      alCerrar={alCerrar}
      ocupado={mandar.ocupado}
      cancelar={TEXTOS.cancelar}
      primario={{ texto: TEXTOS.mandarPedido, alPulsar: aceptar, textoOcupado: TEXTOS.mandando }}
    >
      <fieldset class="md-tipos">
        <legend class="solo-lectores">{TEXTOS.pedidoTitulo}</legend>
        {TIPOS_DE_DERECHO.map((t) => (
          <label key={t.tipo} class="md-tipo">
            <input type="radio" name="tipo-de-pedido" value={t.tipo} checked={tipo === t.tipo} onChange={() => ponerTipo(t.tipo)} />
            <span>
              <strong>{t.etiqueta}</strong>
              <span class="md-explica">{t.explicacion}</span>
            </span>
          </label>
        ))}
      </fieldset>
      <Campo etiqueta={TEXTOS.contaMas} ayuda={elegido.pista} error={errorTexto}>
        {({ id, describedBy, invalido }) => (
          <textarea
            id={id}
            class="entrada"
            rows={4}
            value={texto}
            aria-describedby={describedBy}
            aria-invalid={invalido}
            onInput={(e) => ponerTexto((e.target as HTMLTextAreaElement).value)}
          />
        )}
      </Campo>
      {mandar.error && <LineaDeError>{mensajeParaFormulario(mandar.error, 'No se pudo mandar el pedido.')}</LineaDeError>}
    </Dialogo>
  );
}
