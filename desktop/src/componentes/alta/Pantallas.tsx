// The enrollment run (`instalando`) and its three outcomes (`alta-lista`, `alta-rechazada`,
// `alta-fallida`). The run holds navigation while it goes; each outcome says only what it saw.
import { useEffect, useRef, useState } from 'preact/hooks';

import { apiGet, apiPatch, apiPost } from '../../cliente/api';
import { escuchar, invocar, invocarConTexto } from '../../cliente/comandos';
import { mensajeParaFormulario } from '../../cliente/errores';
import { usarAccion } from '../../concurrencia';
import { borrarGuiaPendiente } from '../../modelo/guiaPendiente';
import type { TelefonoCable } from '../../modelo/telefonos';
import type { DatosAlta } from '../../modelo/persona/formulario';
import { Boton, LineaDeError, Seleccion } from '../comun';
import { DialogoContacto } from '../marco/dialogosDeFlota';
import { equipoDesde } from '../../modelo/equipo';
import { usarPrograma } from '../marco/contexto';
import type { PropsDePantalla } from '../marco/tipos';
import './alta.css';
import { correrAlta, type Desenlace, type EquipoDeLista, nombreDeEquipo, type Progreso } from './corrida';
import { sumarAltaEnCamino } from '../../modelo/enCamino';
import { CORRIDA, EXPLICACIONES, FALLIDA, LISTA, RECHAZADA } from './textos';
import { marcaYModelo } from '../../formato/telefono';

const esperar = (ms: number) => new Promise<void>((r) => setTimeout(r, ms));

export function Instalando({ destino }: PropsDePantalla) {
  const { sesion, puede, ir, refrescar } = usarPrograma();
  const telefono = destino.telefono as TelefonoCable | undefined;
  const etiqueta = typeof destino.etiqueta === 'string' ? destino.etiqueta : '';
  const alta = destino.alta as DatosAlta | undefined;
  const [progreso, ponerProgreso] = useState<Progreso>({ etapa: 'permiso', texto: CORRIDA.pidiendoPermiso });
  const empezado = useRef(false);
  const negocioId = sesion?.negocio.id;
  const nombre = etiqueta || marcaYModelo(telefono?.fabricante, telefono?.modelo) || 'el teléfono';

  useEffect(() => {
    if (empezado.current || !telefono || !alta) return;
    empezado.current = true;
    let vivo = true;
    void correrAlta(
      { serial: telefono.serial, etiqueta, permitirVarios: destino.permitirVarios === true, alta },
      {
        puede: (p) => puede(p),
        get: apiGet,
        post: apiPost,
        patch: apiPatch,
        darDeAlta: (a) => invocar('dar_de_alta', a),
        escucharProgreso: (f) => escuchar('alta-progreso', f),
        progreso: (p) => vivo && ponerProgreso(p),
        esperar,
        ahora: Date.now,
        guardarEnCamino: (r) => sumarAltaEnCamino(negocioId, r),
        borrarGuiaPendiente: () => borrarGuiaPendiente(negocioId),
        refrescarLista: refrescar,
      },
    ).then((d: Desenlace) => {
      ir({ alta, ...d, telefono, etiqueta, nombre, volverA: { en: 'tablero' } }, { forzar: true });
    });
    return () => {
      vivo = false;
    };
    // The run starts once for this screen.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  if (!telefono || !alta) {
    return (
      <div class="pantalla alta">
        <p>{FALLIDA.comoEstaba}</p>
        <Boton onClick={() => ir({ en: 'tablero' }, { forzar: true })}>{FALLIDA.volver}</Boton>
      </div>
    );
  }
  const esperandoCable = progreso.etapa === 'esperando-cable';
  return (
    <div class={`pantalla alta alta-corrida${esperandoCable ? ' alta-corrida--atencion' : ''}`}>
      <div class="alta-rueda" aria-hidden="true" />
      <h1 class="titulo-pantalla">{CORRIDA.titulo(nombre)}</h1>
      <p class="alta-etapa" role="status" aria-live="polite">
        {progreso.texto || CORRIDA.textoPorDefecto}
      </p>
      {EXPLICACIONES[progreso.etapa] && <p class="alta-explica">{EXPLICACIONES[progreso.etapa]}</p>}
      {!esperandoCable && <p class="alta-cable">{CORRIDA.noDesconectes}</p>}
    </div>
  );
}

function Tarjeta({ equipo, telefono, etiqueta }: { equipo: EquipoDeLista | null; telefono: TelefonoCable | undefined; etiqueta: string }) {
  const fabricante = equipo?.manufacturer ?? telefono?.fabricante ?? '';
  const modelo = equipo?.model ?? telefono?.modelo ?? '';
  const version = equipo?.androidVersion ?? telefono?.versionAndroid ?? '';
  return (
    <div class="alta-tarjeta">
      <strong>{equipo ? nombreDeEquipo(equipo) : etiqueta}</strong>
      <span>
        {marcaYModelo(fabricante, modelo)}
        {version ? LISTA.android(version) : ''}
      </span>
      <span>{equipo?.empleado ? LISTA.asignadoA(equipo.empleado.nombre) : LISTA.sinAsignar}</span>
      <span class="alta-chip">{LISTA.activo}</span>
    </div>
  );
}

function CajaDeReintento({ tipo, serial }: { tipo: 'ahorro' | 'uso'; serial: string }) {
  const [estado, ponerEstado] = useState<'inicial' | 'resuelto' | 'rechazado' | 'error'>('inicial');
  const [error, ponerError] = useState('');
  const accion = usarAccion(() => invocarConTexto<boolean>(tipo === 'ahorro' ? 'reintentar_exencion_de_ahorro' : 'reintentar_permiso_de_uso', { serial }));
  const probar = async () => {
    const r = await accion.ejecutar();
    if (r.ok) ponerEstado(r.valor === true ? 'resuelto' : 'rechazado');
    else if (r.error) {
      // The phone gone and the like: the core's own text.
      ponerEstado('error');
      ponerError(mensajeParaFormulario(r.error, LISTA.usoRechazo));
    }
  };
  if (estado === 'resuelto')
    return (
      <div class="alta-caja alta-caja--resuelta" role="status">
        <strong>{LISTA.resuelto}</strong>
        <p>{tipo === 'ahorro' ? LISTA.ahorroResuelto : LISTA.usoResuelto}</p>
      </div>
    );
  return (
    <div class="alta-caja">
      <strong>{LISTA.conElCable}</strong>
      <p>{tipo === 'ahorro' ? LISTA.ahorroTexto : LISTA.usoTexto}</p>
      <p class="alta-nota">{tipo === 'ahorro' ? LISTA.ahorroNota : LISTA.usoNota}</p>
      <Boton clase="primario" ocupado={accion.ocupado} textoOcupado={LISTA.probando} onClick={probar}>
        {estado === 'inicial' ? LISTA.reintentar : LISTA.otraVez}
      </Boton>
      {estado === 'rechazado' && <LineaDeError>{tipo === 'ahorro' ? LISTA.ahorroRechazo : LISTA.usoRechazo}</LineaDeError>}
      {estado === 'error' && <LineaDeError>{error}</LineaDeError>}
    </div>
  );
}

export function AltaLista({ destino }: PropsDePantalla) {
  const { ir, conexion, refrescar, equipos } = usarPrograma();
  const d = destino as unknown as Extract<Desenlace, { en: 'alta-lista' }> & { telefono?: TelefonoCable; etiqueta: string; nombre?: string };
  const [contacto, ponerContacto] = useState(false);
  // The contact test shows the device as the list has it now (its state chip), else as the run found it.
  const equipoDelContacto = () => {
    const lista = Array.isArray(equipos) ? equipos : ((equipos as { items?: unknown[] } | null)?.items ?? []);
    const crudo = Array.isArray(lista) ? lista.find((e) => (e as { id?: unknown })?.id === d.equipo?.id) : undefined;
    return equipoDesde(crudo ?? d.equipo);
  };
  const paraContacto = contacto ? equipoDelContacto() : null;
  if (!d.resultado) return null;
  const etiqueta = d.nombre || d.etiqueta;
  const fabricante = (d.equipo?.manufacturer ?? d.telefono?.fabricante ?? '').toLowerCase();
  const [titulo, texto] = d.sinEnlazar
    ? [LISTA.sinEnlazarTitulo(etiqueta), LISTA.sinEnlazarTexto]
    : d.enCamino
      ? [LISTA.enCaminoTitulo(etiqueta), LISTA.enCaminoTexto]
      : [LISTA.listoTitulo(etiqueta), LISTA.listoTexto];
  const serial = d.resultado.serial || d.telefono?.serial || '';
  return (
    <div class="pantalla alta alta-desenlace">
      <div class="alta-tilde" aria-hidden="true">
        ✓
      </div>
      <h1 class="titulo-pantalla">{titulo}</h1>
      <p>{texto}</p>
      <Tarjeta equipo={d.equipo} telefono={d.telefono} etiqueta={etiqueta} />
      {d.rescate === 'enviada' && <p>{LISTA.rescateEnviado}</p>}
      {d.rescate === 'sin-cuentas' && <p>{LISTA.sinCuentas}</p>}
      {d.advertencias.length > 0 && (
        <section class="alta-advertencias" aria-labelledby="alta-para-que">
          <h2 id="alta-para-que">{LISTA.paraQueLoSepas}</h2>
          <ul>
            {d.advertencias.map((a) => (
              <li key={a}>{a}</li>
            ))}
          </ul>
        </section>
      )}
      {d.resultado.exentoDeAhorro === false && <CajaDeReintento tipo="ahorro" serial={serial} />}
      {d.resultado.accesoUso === true && <p>{LISTA.usoHabilitado}</p>}
      {d.resultado.accesoUso === false && <CajaDeReintento tipo="uso" serial={serial} />}
      {/xiaomi|redmi|poco/i.test(fabricante) && <p class="alta-nota">{LISTA.cuentaMi}</p>}
      <div class="alta-botones">
        {d.equipo && conexion !== 'reintentando' && <Boton onClick={() => ponerContacto(true)}>{LISTA.probar}</Boton>}
        <Boton
          clase="primario"
          onClick={() => {
            refrescar();
            ir({ en: 'tablero', otroEquipo: true });
          }}
        >
          {LISTA.otro}
        </Boton>
        <Boton onClick={() => ir({ en: 'tablero' })}>{LISTA.volver}</Boton>
      </div>
      {paraContacto && <DialogoContacto equipo={paraContacto} cerrar={() => ponerContacto(false)} alHecho={() => refrescar()} />}
    </div>
  );
}

export function AltaRechazada({ destino }: PropsDePantalla) {
  const { ir, puede, equipos, telefonos } = usarPrograma();
  const d = destino as unknown as Extract<Desenlace, { en: 'alta-rechazada' }> & { telefono?: TelefonoCable; etiqueta: string; nombre?: string };
  const [elegido, ponerElegido] = useState('');
  const yaRegistrado = d.motivo === 'equipo_ya_registrado';
  const lista = (Array.isArray(equipos) ? equipos : Array.isArray((equipos as { items?: unknown })?.items) ? (equipos as { items: unknown[] }).items : [])
    .map((e) => e as EquipoDeLista)
    .filter((e) => e && typeof e.id === 'string' && !e.releasedAt);
  const conectado = (telefonos as TelefonoCable[]).some((t) => t.serial === d.telefono?.serial && t.estado === 'device');
  return (
    <div class="pantalla alta alta-desenlace">
      <h1 class="titulo-pantalla">{RECHAZADA.titulo(d.nombre || d.etiqueta)}</h1>
      <p>{d.mensaje}</p>
      {yaRegistrado && !puede('equipos.liberar') && (
        <section>
          <h2>{RECHAZADA.queHacer}</h2>
          <p>{RECHAZADA.loHaceUnAdmin}</p>
        </section>
      )}
      {yaRegistrado && puede('equipos.liberar') && (
        <section>
          <Seleccion
            etiqueta={RECHAZADA.cualEs}
            valor={elegido}
            alCambiar={ponerElegido}
            opciones={[{ valor: '', texto: RECHAZADA.elegi }, ...lista.map((e) => ({ valor: e.id, texto: nombreDeEquipo(e) }))]}
          />
          <p>
            {RECHAZADA.reemplaza}
            {!conectado ? RECHAZADA.conectalo : ''}
          </p>
          <Boton
            clase="primario"
            disabled={!elegido || !conectado}
            onClick={() =>
              ir({
                en: 'instalando',
                telefono: d.telefono,
                etiqueta: d.etiqueta,
                alta: { ...(destino.alta as DatosAlta), reemplazaDeviceId: elegido },
                permitirVarios: false,
              })
            }
          >
            {RECHAZADA.volverAConfigurar}
          </Boton>
        </section>
      )}
      <div class="alta-botones">
        <Boton onClick={() => ir({ en: 'tablero' })}>{RECHAZADA.volver}</Boton>
      </div>
    </div>
  );
}

export function AltaFallida({ destino }: PropsDePantalla) {
  const { ir } = usarPrograma();
  const d = destino as unknown as Extract<Desenlace, { en: 'alta-fallida' }> & { telefono?: TelefonoCable; etiqueta: string; nombre?: string };
  const diagnostico = usarAccion(() => invocarConTexto('abrir_bitacora'));
  const mensaje = d.mensaje ?? '';
  return (
    <div class="pantalla alta alta-desenlace">
      <h1 class="titulo-pantalla">{FALLIDA.titulo}</h1>
      <pre class="alta-mensaje">{mensaje}</pre>
      {!mensaje.includes('quedó instalada') && (
        <section>
          <h2>{FALLIDA.estadoActual}</h2>
          <p>{FALLIDA.comoEstaba}</p>
        </section>
      )}
      <div class="alta-botones">
        <Boton ocupado={diagnostico.ocupado} onClick={() => diagnostico.ejecutar()}>
          {FALLIDA.diagnostico}
        </Boton>
        <Boton onClick={() => ir({ en: 'tablero' })}>{FALLIDA.volver}</Boton>
        <Boton
          clase="primario"
          onClick={() =>
            // The guide again for the same phone, label and data: nothing typed is lost.
            ir({ en: 'asistente', telefono: d.telefono, etiqueta: d.etiqueta, alta: d.alta, reintento: true })
          }
        >
          {FALLIDA.reintentar}
        </Boton>
      </div>
      {diagnostico.error && <LineaDeError>{diagnostico.error.mensaje}</LineaDeError>}
    </div>
  );
}
