// "Privacidad y datos": where the data lives, how long each kind is kept, and the staff's
// data-subject requests with the business days left to answer them.
import { useState } from 'preact/hooks';

import { apiGet, apiPost, apiPut, consulta, ruta } from '../../cliente/api';
import { campos, items, numero, objeto, texto, textoO } from '../../cliente/leer';
import { ErrorApi, mensajeParaFormulario } from '../../cliente/errores';
import { usarAccion, usarCarga } from '../../concurrencia';
import { diaDelNegocio, fechaCorta, hoyDelNegocio } from '../../formato/fechas';
import { feriadosFijos } from '../../formato/feriados';
import { Aviso, Boton, Campo, CampoDeTexto, Cargando, Dialogo, EstadoError, EstadoVacio, LineaDeError, Seleccion, soloDigitos } from '../comun';
import { usarPrograma } from '../marco/contexto';
import { BarraDeGuardar } from './BarraDeGuardar';
import { PerfilLegal } from './PerfilLegal';
import { duracion, errorDeRetencion, PLAZOS_DE_RETENCION, textoDePlazo, type ClaveDeRetencion } from './privacidad';
import { ETIQUETAS_DE_DERECHO, TEXTOS_DE_PRIVACIDAD as T } from './textosPrivacidad';

export function Privacidad() {
  const p = usarPrograma();
  const negocio = p.sesion?.negocio;
  if (!negocio) return null;
  const editable = p.puede('negocio.editar');
  const pedidos = p.puede('derechos.gestionar') ? <Pedidos /> : null;
  return (
    <div class="seccion-ajustes">
      <h1 class="titulo-pantalla">{T.titulo}</h1>
      <p class="seccion-ajustes__texto">{T.texto(negocio.nombre)}</p>
      {!editable && pedidos}
      <PerfilLegal />
      <div class="bloque-ajustes" data-bloque="donde">
        <h2 class="bloque-ajustes__titulo">{T.dondeTitulo}</h2>
        <p class="bloque-ajustes__texto">{T.dondeTexto}</p>
      </div>
      {(editable || p.puede('bitacora.ver')) && <Retencion editable={editable} />}
      {editable && pedidos}
    </div>
  );
}

type Valores = Record<ClaveDeRetencion, string>;
interface Retencion {
  valores: Valores;
  suspendida: boolean;
  motivo: string | null;
  desde: string | null;
}

function leerRetencion(v: unknown): Retencion {
  const o = campos(v);
  const valores = {} as Valores;
  for (const k of PLAZOS_DE_RETENCION) valores[k.clave] = String(numero(o[k.clave]) ?? k.fabrica);
  return {
    valores,
    suspendida: o.suspendida === true,
    motivo: texto(o.suspendidaMotivo),
    desde: texto(o.suspendidaDesde),
  };
}

function Retencion({ editable }: { editable: boolean }) {
  const carga = usarCarga(async () => leerRetencion(await apiGet('/api/negocio/retencion')), []);
  const [valores, setValores] = useState<Valores | null>(null);
  const [resultado, setResultado] = useState<string | null>(null);
  const guardar = usarAccion((cuerpo: Record<string, number>) => apiPut('/api/negocio/retencion', cuerpo));
  if (carga.error) return <EstadoError error={carga.error} alReintentar={carga.recargar} />;
  if (!carga.datos) return <Cargando />;
  const r = carga.datos;
  const actuales = valores ?? r.valores;
  const errores = Object.fromEntries(PLAZOS_DE_RETENCION.map((k) => [k.clave, errorDeRetencion(actuales[k.clave], k.min, k.max)]));
  const cambiado = PLAZOS_DE_RETENCION.some((k) => actuales[k.clave] !== r.valores[k.clave]);
  const alGuardar = async () => {
    const cuerpo = Object.fromEntries(PLAZOS_DE_RETENCION.map((k) => [k.clave, Number(actuales[k.clave])]));
    const x = await guardar.ejecutar(cuerpo);
    if (!x.ok) return;
    carga.poner({ ...leerRetencion(x.valor && typeof x.valor === 'object' ? x.valor : cuerpo), suspendida: r.suspendida, motivo: r.motivo, desde: r.desde });
    setValores(null);
    setResultado(T.plazosGuardados);
  };
  return (
    <div class="bloque-ajustes" data-bloque="retencion">
      <h2 class="bloque-ajustes__titulo">{T.retencionTitulo}</h2>
      <p class="bloque-ajustes__texto">{T.retencionTexto}</p>
      {r.suspendida && <Aviso tono="atencion">{T.retencion(r.desde ? fechaCorta(r.desde) : null, r.motivo)}</Aviso>}
      {PLAZOS_DE_RETENCION.map((k) => (
        <div class="fila-retencion" key={k.clave}>
          <CampoDeTexto
            etiqueta={k.texto}
            ayuda={T.deFabrica(duracion(k.fabrica), duracion(k.min), duracion(k.max))}
            inputMode="numeric"
            valor={actuales[k.clave]}
            readOnly={!editable}
            filtro={soloDigitos(4)}
            error={errores[k.clave]}
            alCambiar={(v) => {
              setValores({ ...actuales, [k.clave]: v });
              setResultado(null);
              guardar.limpiarError();
            }}
          />
          <span class="fila-retencion__unidad">{T.dias}</span>
        </div>
      ))}
      {editable && (
        <BarraDeGuardar
          cambiado={cambiado}
          bloqueo={Object.values(errores).find(Boolean) ?? null}
          resultado={resultado}
          error={guardar.error ? mensajeParaFormulario(guardar.error, T.plazosFallo) : null}
          ocupado={guardar.ocupado}
          textoGuardar={T.guardarPlazos}
          alGuardar={() => void alGuardar()}
          alDescartar={() => {
            setValores(null);
            setResultado(null);
          }}
        />
      )}
    </div>
  );
}

interface Pedido {
  id: string;
  persona: string | null;
  tipo: string;
  texto: string;
  origen: string;
  estado: string;
  createdAt: string;
  venceAt: string;
  respuesta: string | null;
}

function leerPedido(v: unknown): Pedido {
  const o = campos(v);
  return {
    id: textoO(o.id),
    persona: texto(objeto(o.empleado)?.nombre),
    tipo: textoO(o.tipo),
    texto: textoO(o.texto),
    origen: textoO(o.origen),
    estado: o.estado === 'RESPONDIDA' ? 'RESPONDIDA' : 'PENDIENTE',
    createdAt: textoO(o.createdAt),
    venceAt: textoO(o.venceAt),
    respuesta: texto(o.respuesta),
  };
}

type Filtro = 'PENDIENTE' | 'RESPONDIDA' | 'todos';

function Pedidos() {
  const p = usarPrograma();
  const negocio = p.sesion!.negocio;
  const [filtro, setFiltro] = useState<Filtro>('PENDIENTE');
  const [mas, setMas] = useState<{ lista: Pedido[]; cursor: string | null }>({ lista: [], cursor: null });
  const [abierto, setAbierto] = useState<Pedido | null>(null);
  const [nota, setNota] = useState<string | null>(null);
  const carga = usarCarga(async () => {
    const r = await apiGet(`/api/derechos${consulta({ estado: filtro })}`);
    const lista = items(r).map(leerPedido);
    setMas({ lista, cursor: texto(campos(r).siguiente) });
    return lista;
  }, [filtro]);
  const verMas = usarAccion(async () => {
    const r = await apiGet(`/api/derechos${consulta({ estado: filtro, cursor: mas.cursor })}`);
    const lista = items(r).map(leerPedido);
    setMas({ lista: [...mas.lista, ...lista], cursor: texto(campos(r).siguiente) });
  });
  const hoy = hoyDelNegocio(negocio);
  const fijos = feriadosFijos(negocio.pais);
  const lista = mas.lista;
  return (
    <div class="bloque-ajustes" data-bloque="pedidos">
      <h2 class="bloque-ajustes__titulo">{T.pedidosTitulo}</h2>
      <p class="bloque-ajustes__texto">{T.pedidosTexto}</p>
      <Seleccion
        etiqueta={T.filtro}
        valor={filtro}
        opciones={[
          { valor: 'PENDIENTE', texto: T.sinContestar },
          { valor: 'RESPONDIDA', texto: T.contestados },
          { valor: 'todos', texto: T.todos },
        ]}
        alCambiar={(v) => setFiltro(v as Filtro)}
      />
      {nota && (
        <p role="status" class="bloque-ajustes__resultado">
          {nota}
        </p>
      )}
      {carga.error && <EstadoError error={new ErrorApi(carga.error.tipo, { mensaje: mensajeParaFormulario(carga.error, T.falloPedidos) })} alReintentar={carga.recargar} />}
      {carga.cargando && !carga.error && <Cargando texto={T.buscando} />}
      {!carga.cargando && !carga.error && lista.length === 0 && <EstadoVacio titulo={T.vacio} />}
      {!carga.cargando && lista.length > 0 && (
        <ul class="lista-pedidos">
          {lista.map((x) => {
            const vence = x.estado === 'PENDIENTE' && x.venceAt ? diaDelNegocio(x.venceAt, negocio) : null;
            const plazo = vence ? textoDePlazo(hoy, vence, fijos) : null;
            return (
              <li key={x.id} class="lista-sesiones__fila" data-pedido={x.id}>
                <div>
                  <div class="lista-sesiones__nombre">
                    {x.persona ?? T.unaPersona}: {(ETIQUETAS_DE_DERECHO[x.tipo] ?? x.tipo).toLowerCase()}
                  </div>
                  <div class="lista-sesiones__detalle">
                    {T.pidio(fechaCorta(x.createdAt)) + (x.origen === 'agente' ? T.desdeTelefono : x.origen === 'panel' ? T.desdeMisDatos : '')}
                  </div>
                  {x.texto && <div>«{x.texto}»</div>}
                  {x.respuesta && <div class="lista-sesiones__detalle">{T.respuesta(x.respuesta)}</div>}
                  {plazo && (
                    <div class={`lista-sesiones__detalle${plazo.urgente ? ' plazo-urgente' : ''}`}>
                      {plazo.texto} · {T.plazo(fechaCorta(x.venceAt))}
                    </div>
                  )}
                </div>
                {x.estado === 'PENDIENTE' ? <Boton onClick={() => setAbierto(x)}>{T.contestar}</Boton> : <span class="marca-chica">{T.contestado}</span>}
              </li>
            );
          })}
        </ul>
      )}
      {mas.cursor && (
        <Boton ocupado={verMas.ocupado} textoOcupado={T.trayendo} onClick={() => void verMas.ejecutar()}>
          {T.verMas}
        </Boton>
      )}
      {abierto && (
        <DialogoContestar
          pedido={abierto}
          alCerrar={() => setAbierto(null)}
          alContestar={(respondido) => {
            setAbierto(null);
            setNota(T.contestaste(respondido.persona ?? T.unaPersona));
            setMas({ ...mas, lista: filtro === 'PENDIENTE' ? mas.lista.filter((y) => y.id !== respondido.id) : mas.lista.map((y) => (y.id === respondido.id ? respondido : y)) });
          }}
        />
      )}
    </div>
  );
}

function DialogoContestar({ pedido, alCerrar, alContestar }: { pedido: Pedido; alCerrar: () => void; alContestar: (p: Pedido) => void }) {
  const [texto, setTexto] = useState('');
  const [intentado, setIntentado] = useState(false);
  const mandar = usarAccion(() => apiPost(ruta`/api/derechos/${pedido.id}/responder`, { respuesta: texto.trim() }));
  const corta = texto.trim().length < 3;
  const enviar = async () => {
    setIntentado(true);
    if (corta) return;
    const r = await mandar.ejecutar();
    if (r.ok) alContestar(r.valor && typeof r.valor === 'object' && 'id' in (r.valor as object) ? leerPedido(r.valor) : { ...pedido, estado: 'RESPONDIDA', respuesta: texto.trim() });
  };
  const etiqueta = ETIQUETAS_DE_DERECHO[pedido.tipo] ?? pedido.tipo;
  return (
    <Dialogo
      titulo={T.contestarleA(pedido.persona ?? T.unaPersona)}
      subtitulo={pedido.texto ? `${etiqueta}: «${pedido.texto}»` : etiqueta}
      alCerrar={alCerrar}
      ocupado={mandar.ocupado}
      cancelar={T.cancelar}
      primario={{ texto: T.mandar, alPulsar: () => void enviar(), textoOcupado: T.mandando, conIntro: false }}
    >
      <Campo etiqueta={T.campoRespuesta} ayuda={T.respuestaAyuda} error={intentado && corta ? T.respuestaCorta : null}>
        {({ id, describedBy, invalido }) => (
          <textarea
            id={id}
            class="entrada entrada--area"
            rows={4}
            maxLength={2000}
            value={texto}
            aria-describedby={describedBy}
            aria-invalid={invalido || undefined}
            onInput={(e) => setTexto(e.currentTarget.value)}
          />
        )}
      </Campo>
      <p class="bloque-ajustes__nota">{T.notaContestar}</p>
      <LineaDeError>{mandar.error ? mensajeParaFormulario(mandar.error, T.falloContestar) : null}</LineaDeError>
    </Dialogo>
  );
}
