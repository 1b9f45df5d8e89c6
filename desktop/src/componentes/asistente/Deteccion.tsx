// The phones on the cable as the assistant sees them: registration checks of configured phones,
// which phone is offered, the detection dialog that opens by itself over the device list, the
// dialog for starting without a phone, and, for a resumed enrollment, the checks before the run.
// It lives as a band (always mounted with the program), so dismissals and checks outlive screens.
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'preact/hooks';

// Straight from their modules: the brand guides' steps stay out of the page's first load.
import { capaDeFabricante, marcoDeModelo } from '../piezas/guias/capas';
import { DibujoTelefono } from '../piezas/guias/DibujoTelefono';
import { Aviso, CampoDeTexto, Dialogo, Seleccion } from '../comun';
import { usarPrograma } from '../marco/contexto';
import type { PropsDePantalla } from '../marco/tipos';
import { AntesDelAlta } from './AntesDelAlta';
import { olvidarRegistro, usarRegistros } from '../../modelo/consultasDeAlta';
import { FormularioPersona, type ResultadoDelFormulario } from '../piezas/persona';
import type { DatosAlta, EstadoPersona } from '../../modelo/persona/formulario';
import { guardarGuiaPendiente, guiaPendiente } from '../../modelo/guiaPendiente';
import { altaEnCamino, olvidarAltaEnCamino } from '../../modelo/enCamino';
import { abreSola, bateriaBaja, bloqueoDe, candidato, debeElegirEquipo, descartadosVigentes, equipoQueReemplaza, equiposElegibles, faltaParaEmpezar, impedimentoDe, leerEquipos, modoDe, nombreDeEquipo, pideMarca, telefonoSinConectar, textoDelBoton, type EquipoDeLaLista, type Modo } from './reglas';
import { esListo, leerTelefonos, nombreDelTelefono, type Registro, type TelefonoCable } from '../../modelo/telefonos';
import { DETECCION, MARCAS, SIN_TELEFONO, type ClaveMarca } from './textos';

export const MAX_ETIQUETA = 80;

// --- What other areas tell the assistant --------------------------------------------------

let alPedirAlta: (() => void) | null = null;
// A press that came before the band was in the page (right after signing in, on a slow machine):
// the band answers it as it arrives, so the press is not lost.
let altaPedida = false;
let bloqueoAbierto = false;
let alCambiarBloqueo: (() => void) | null = null;

// The device list's add button: forgets the dismissed phones and, with no phone on the cable,
// offers to start the guide without one.
export function pedirAlta(): void {
  if (alPedirAlta) alPedirAlta();
  else altaPedida = true;
}

// The device list's lock dialog (or its failure) is open: the detection dialog waits.
export function marcarDialogoDeBloqueo(abierto: boolean): void {
  bloqueoAbierto = abierto;
  alCambiarBloqueo?.();
}

// --- The band ---------------------------------------------------------------------------------

// What the operator filled in a dialog, kept while its phone stays on the cable and until the
// enrollment starts: closing the dialog or cancelling the guide loses none of it. Keyed by serial,
// '' for the dialog without a phone.
export interface Borrador {
  etiqueta: string;
  marca: ClaveMarca | '';
  persona: EstadoPersona | null;
  elegido: string;
}
const SIN_TELEFONO_CLAVE = '';

type Abierto =
  | { en: 'nada' }
  | { en: 'deteccion'; serial: string }
  | { en: 'sin-telefono' }
  | { en: 'antes-del-alta'; telefono: TelefonoCable; etiqueta: string; alta: DatosAlta };

export function DeteccionDeTelefonos({ destino }: PropsDePantalla) {
  const programa = usarPrograma();
  const { sesion, puede, enPrograma, ir } = programa;
  const negocioId = sesion?.negocio.id;
  const telefonos = useMemo(() => leerTelefonos(programa.telefonos), [programa.telefonos]);
  const [descartados, setDescartados] = useState<Set<string>>(() => new Set());
  // One registration check per configured phone, shared with the outdated-agent band.
  const registros = usarRegistros(telefonos, enPrograma);
  const [abierto, setAbierto] = useState<Abierto>({ en: 'nada' });
  const [, setVuelta] = useState(0);
  const borradores = useRef(new Map<string, Borrador>());
  const guardarBorrador = (clave: string) => (b: Borrador) => borradores.current.set(clave, b);

  // Set as the band is put in the page, not after its first paint: a press in between reaches it.
  useLayoutEffect(() => {
    alPedirAlta = () => {
      setDescartados(new Set());
      if (telefonos.length === 0) setAbierto({ en: 'sin-telefono' });
    };
    alCambiarBloqueo = () => setVuelta((v) => v + 1);
    if (altaPedida) {
      altaPedida = false;
      alPedirAlta();
    }
    return () => {
      alPedirAlta = null;
      alCambiarBloqueo = null;
    };
  }, [telefonos.length]);

  // Dismissals and what was typed last while the phone stays on the cable.
  useEffect(() => {
    for (const serial of borradores.current.keys()) {
      if (serial !== SIN_TELEFONO_CLAVE && !telefonos.some((t) => t.serial === serial)) borradores.current.delete(serial);
    }
    setDescartados((d) => {
      const vigentes = descartadosVigentes(d, telefonos);
      return vigentes.size === d.size ? d : vigentes;
    });
  }, [telefonos]);

  // A phone enrolled again is checked afresh afterwards.
  // Its enrollment has started: what was typed for it went with it.
  const serialInstalando = destino.en === 'instalando' ? (destino.telefono as TelefonoCable | undefined)?.serial : undefined;
  useEffect(() => {
    if (destino.en !== 'instalando') return;
    borradores.current.delete(SIN_TELEFONO_CLAVE);
    if (serialInstalando) {
      borradores.current.delete(serialInstalando);
      olvidarRegistro(serialInstalando);
    }
  }, [destino.en, serialInstalando]);

  const ofrecido = candidato(telefonos, descartados, registros);
  const pendiente = guiaPendiente(negocioId);
  const seAbre = abreSola({
    enPrograma,
    puedeDarDeAlta: puede('equipos.alta'),
    pantalla: destino.en,
    bloqueoAbierto,
    sinTelefonoAbierto: abierto.en === 'sin-telefono',
    candidato: ofrecido,
    serialPendiente: pendiente?.telefono.serial ?? null,
  });
  useEffect(() => {
    if (seAbre && ofrecido && abierto.en === 'nada') setAbierto({ en: 'deteccion', serial: ofrecido.serial });
  }, [seAbre, ofrecido?.serial, abierto.en]);

  const descartar = (serial: string) => {
    setDescartados((d) => new Set(d).add(serial));
    setAbierto({ en: 'nada' });
  };

  const abrirGuia = (telefono: TelefonoCable, etiqueta: string, alta: DatosAlta) => {
    guardarGuiaPendiente(negocioId, { telefono, etiqueta, paso: 0, alta });
    setAbierto({ en: 'nada' });
    ir({ en: 'asistente', telefono, etiqueta, alta });
  };

  if (abierto.en === 'deteccion') {
    const t = telefonos.find((x) => x.serial === abierto.serial);
    // The phone left the cable: the dialog goes with it.
    if (!t) {
      queueMicrotask(() => setAbierto({ en: 'nada' }));
      return null;
    }
    return (
      <DialogoDeDeteccion
        telefono={t}
        modo={modoDe(t)}
        registro={registros.get(t.serial)}
        borrador={borradores.current.get(t.serial)}
        alEscribir={guardarBorrador(t.serial)}
        alDescartar={() => descartar(t.serial)}
        alEmpezar={(telefono, etiqueta, alta, modo) => {
          if (modo === 'retomar') {
            olvidarAltaEnCamino(negocioId, telefono.serial);
            setAbierto({ en: 'antes-del-alta', telefono, etiqueta, alta });
          } else {
            abrirGuia(telefono, etiqueta, alta);
          }
        }}
      />
    );
  }
  if (abierto.en === 'sin-telefono') {
    return (
      <DialogoSinTelefono
        borrador={borradores.current.get(SIN_TELEFONO_CLAVE)}
        alEscribir={guardarBorrador(SIN_TELEFONO_CLAVE)}
        alCerrar={() => setAbierto({ en: 'nada' })}
        alEmpezar={(fabricante, etiqueta, alta) => abrirGuia(telefonoSinConectar(fabricante), etiqueta, alta)}
      />
    );
  }
  if (abierto.en === 'antes-del-alta') {
    const { telefono, etiqueta, alta } = abierto;
    return (
      <AntesDelAlta
        telefono={telefono}
        alCancelar={() => descartar(telefono.serial)}
        alSeguir={(permitirVarios) => {
          setAbierto({ en: 'nada' });
          ir({ en: 'instalando', telefono, etiqueta, alta, permitirVarios });
        }}
      />
    );
  }
  return null;
}

// --- Shared pieces of the two dialogs ------------------------------------------------------------

function ElegirMarca({ marca, alCambiar }: { marca: ClaveMarca | ''; alCambiar: (m: ClaveMarca) => void }) {
  return (
    <fieldset class="asistente-marcas">
      <legend>{DETECCION.marca}</legend>
      <p class="asistente-nota">{DETECCION.marcaTexto}</p>
      <div class="asistente-marcas__opciones">
        {MARCAS.map((m) => (
          <label key={m.clave} class={`asistente-marca${marca === m.clave ? ' asistente-marca--elegida' : ''}`}>
            <input type="radio" name="marca" value={m.clave} checked={marca === m.clave} onChange={() => alCambiar(m.clave)} />
            {m.nombre}
          </label>
        ))}
      </div>
    </fieldset>
  );
}

function Impedimento({ texto }: { texto: string | null }) {
  if (!texto) return null;
  return (
    <Aviso tono="atencion">
      <strong>{DETECCION.impedimento}</strong>
      <div>{texto}</div>
    </Aviso>
  );
}

function CampoEtiqueta({ valor, alCambiar, alEnter }: { valor: string; alCambiar: (v: string) => void; alEnter: () => void }) {
  return (
    <CampoDeTexto
      etiqueta={DETECCION.etiqueta}
      valor={valor}
      alCambiar={alCambiar}
      placeholder={DETECCION.etiquetaEjemplo}
      ayuda={DETECCION.etiquetaAyuda}
      maxLength={MAX_ETIQUETA}
      autocomplete="off"
      onKeyDown={(e) => {
        if (e.key === 'Enter' && !e.isComposing) {
          e.preventDefault();
          e.stopPropagation();
          alEnter();
        }
      }}
    />
  );
}

const fabricanteDeMarca = (clave: ClaveMarca | '') => MARCAS.find((m) => m.clave === clave)?.fabricante ?? '';

// Hands what the dialog holds to the band as it changes. Until the person form has reported,
// the person kept from before stays.
function usarBorrador(
  alEscribir: (b: Borrador) => void,
  etiqueta: string,
  marca: ClaveMarca | '',
  formulario: ResultadoDelFormulario | null,
  elegido: string,
  antes: Borrador | undefined,
) {
  const persona = formulario?.estado ?? antes?.persona ?? null;
  useEffect(() => {
    alEscribir({ etiqueta, marca, persona, elegido });
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [etiqueta, marca, persona, elegido]);
}

function usarImpedimento(): string | null {
  const { sesion, puede } = usarPrograma();
  return impedimentoDe(sesion?.negocio, puede('negocio.editar'));
}

// --- The detection dialog ---------------------------------------------------------------------------

interface PropsDeDeteccion {
  telefono: TelefonoCable;
  modo: Modo;
  registro: Registro | undefined;
  borrador: Borrador | undefined;
  alEscribir: (b: Borrador) => void;
  alDescartar: () => void;
  alEmpezar: (telefono: TelefonoCable, etiqueta: string, alta: DatosAlta, modo: Modo) => void;
}

function DialogoDeDeteccion({ telefono: t, modo, registro, borrador, alEscribir, alDescartar, alEmpezar }: PropsDeDeteccion) {
  const { sesion, puede, equipos: crudos } = usarPrograma();
  const impedimento = usarImpedimento();
  const [etiqueta, setEtiqueta] = useState(() =>
    borrador
      ? borrador.etiqueta
      : modo === 'retomar' && altaEnCamino(sesion?.negocio.id)?.serial === t.serial
        ? altaEnCamino(sesion?.negocio.id)!.etiqueta
        : '',
  );
  const [marca, setMarca] = useState<ClaveMarca | ''>(borrador?.marca ?? '');
  const [formulario, setFormulario] = useState<ResultadoDelFormulario | null>(null);
  const [elegido, setElegido] = useState(borrador?.elegido ?? '');
  usarBorrador(alEscribir, etiqueta, marca, formulario, elegido, borrador);

  const equipos = useMemo(() => leerEquipos(crudos), [crudos]);
  const reemplazado = equipoQueReemplaza(equipos, t.serial);
  const eligeEquipo = debeElegirEquipo(reemplazado, registro);
  const puedeLiberar = puede('equipos.liberar');
  const bloqueo = bloqueoDe(t, modo);
  const soloEntendido = (bloqueo && !bloqueo.guiable) || ((!!reemplazado || eligeEquipo) && !puedeLiberar);
  const marcaPedida = pideMarca(t);

  const nombre = nombreDelTelefono(t);
  const titulo = modo === 'retomar' ? DETECCION.tituloRetomar : DETECCION.tituloNuevo;
  const linea = (t.versionAndroid ? DETECCION.android(t.versionAndroid) : '') + DETECCION.serie(t.serial);
  const fabricanteGuia = t.fabricante || fabricanteDeMarca(marca);

  const estadoDelInicio = {
    modo,
    telefono: t,
    etiqueta,
    marcaPedida,
    marcaElegida: marca !== '',
    errorDelFormulario: formulario ? formulario.error : DETECCION.faltaEtiqueta,
    impedimento,
    eligeEquipo,
    equipoElegido: elegido !== '',
    reemplaza: !!reemplazado,
  };
  const falta = faltaParaEmpezar(estadoDelInicio);
  const empezar = () => {
    if (falta || !formulario?.datos || soloEntendido) return;
    const alta: DatosAlta = { ...formulario.datos };
    const reemplaza = reemplazado?.id ?? (eligeEquipo ? elegido : '');
    if (reemplaza) alta.reemplazaDeviceId = reemplaza;
    alEmpezar({ ...t, fabricante: fabricanteGuia }, etiqueta.trim(), alta, modo);
  };

  const encabezado = (
    <div class="asistente-deteccion__telefono">
      <div class="asistente-deteccion__dibujo">
        <DibujoTelefono marco={marcoDeModelo(fabricanteGuia, t.modelo)} capa={capaDeFabricante(fabricanteGuia, t.versionAndroid)} pantalla="01-ajustes" />
      </div>
      <div>
        <h3 class="asistente-deteccion__nombre">{nombre || DETECCION.sinIdentificar}</h3>
        <p class="asistente-deteccion__serie mono">{linea}</p>
      </div>
    </div>
  );

  if (soloEntendido) {
    const sinPermiso = !bloqueo;
    return (
      <Dialogo titulo={titulo} alerta alCerrar={alDescartar} clase="dialogo-deteccion" primario={{ texto: DETECCION.entendido, alPulsar: alDescartar, conIntro: false }}>
        {encabezado}
        {bloqueo ? (
          <Aviso tono="atencion">
            <strong>{bloqueo.titulo}</strong>
            <div>{bloqueo.texto}</div>
          </Aviso>
        ) : (
          sinPermiso && (
            <Aviso tono="atencion">
              <strong>{eligeEquipo ? DETECCION.elegirEquipo.titulo : DETECCION.reemplazo.titulo(reemplazado?.etiqueta ?? '')}</strong>
              <div>{DETECCION.reemplazo.sinPermiso}</div>
            </Aviso>
          )
        )}
      </Dialogo>
    );
  }

  return (
    <Dialogo
      titulo={titulo}
      alCerrar={alDescartar}
      clase="dialogo-deteccion"
      ancho="grande"
      cancelar={DETECCION.ahoraNo}
      primario={{ texto: textoDelBoton(estadoDelInicio), alPulsar: empezar, deshabilitado: !!falta, ayuda: falta ?? undefined, conIntro: false }}
    >
      {encabezado}
      {bloqueo && (
        <Aviso tono="atencion">
          <strong>{bloqueo.titulo}</strong>
          <div>{bloqueo.texto}</div>
          <div>{DETECCION.sinPreparar}</div>
        </Aviso>
      )}
      <CampoEtiqueta valor={etiqueta} alCambiar={setEtiqueta} alEnter={empezar} />
      <FormularioPersona permitirSinAsignar inicial={borrador?.persona ?? undefined} telefono={{ ...t, fabricante: fabricanteGuia }} alCambiar={setFormulario} />
      {reemplazado && (
        <Aviso tono="informativa">
          <strong>{DETECCION.reemplazo.titulo(reemplazado.etiqueta)}</strong>
          <div>{DETECCION.reemplazo.texto}</div>
        </Aviso>
      )}
      {eligeEquipo && <ElegirEquipo equipos={equipos} elegido={elegido} alElegir={setElegido} />}
      <Impedimento texto={impedimento} />
      {marcaPedida && <ElegirMarca marca={marca} alCambiar={setMarca} />}
      {esListo(t) && bateriaBaja(t.bateria) && (
        <Aviso tono="atencion">
          <strong>{DETECCION.bateria.titulo(t.bateria!)}</strong>
          <div>{DETECCION.bateria.texto}</div>
        </Aviso>
      )}
      <p class="asistente-no-desconectes">{DETECCION.noDesconectes}</p>
    </Dialogo>
  );
}

function ElegirEquipo({ equipos, elegido, alElegir }: { equipos: EquipoDeLaLista[]; elegido: string; alElegir: (id: string) => void }) {
  const lista = equiposElegibles(equipos);
  return (
    <Aviso tono="informativa">
      <strong>{DETECCION.elegirEquipo.titulo}</strong>
      <div>{DETECCION.elegirEquipo.texto}</div>
      <Seleccion
        etiqueta={DETECCION.elegirEquipo.pregunta}
        valor={elegido}
        alCambiar={alElegir}
        opciones={[
          { valor: '', texto: lista.length ? DETECCION.elegirEquipo.elegi : DETECCION.elegirEquipo.ninguno },
          ...lista.map((e) => ({ valor: e.id, texto: nombreDeEquipo(e) })),
        ]}
      />
    </Aviso>
  );
}

// --- Starting without a phone --------------------------------------------------------------------------

interface PropsSinTelefono {
  borrador: Borrador | undefined;
  alEscribir: (b: Borrador) => void;
  alCerrar: () => void;
  alEmpezar: (fabricante: string, etiqueta: string, alta: DatosAlta) => void;
}

function DialogoSinTelefono({ borrador, alEscribir, alCerrar, alEmpezar }: PropsSinTelefono) {
  const impedimento = usarImpedimento();
  const [etiqueta, setEtiqueta] = useState(borrador?.etiqueta ?? '');
  const [marca, setMarca] = useState<ClaveMarca | ''>(borrador?.marca ?? '');
  const [formulario, setFormulario] = useState<ResultadoDelFormulario | null>(null);
  usarBorrador(alEscribir, etiqueta, marca, formulario, '', borrador);
  const listo = marca !== '' && etiqueta.trim() !== '' && !!formulario?.datos && !impedimento;
  const falta = impedimento ?? formulario?.error ?? (!etiqueta.trim() ? DETECCION.faltaEtiqueta : marca === '' ? DETECCION.faltaMarca : null);
  const empezar = () => {
    if (listo && formulario?.datos) alEmpezar(fabricanteDeMarca(marca), etiqueta.trim(), formulario.datos);
  };
  return (
    <Dialogo
      titulo={SIN_TELEFONO.titulo}
      alCerrar={alCerrar}
      clase="dialogo-sin-telefono"
      ancho="grande"
      cancelar={DETECCION.ahoraNo}
      primario={{ texto: SIN_TELEFONO.empezar, alPulsar: empezar, deshabilitado: !listo, ayuda: falta ?? undefined, conIntro: false }}
    >
      <p>{SIN_TELEFONO.texto}</p>
      <p>
        <strong>{SIN_TELEFONO.nuevo}</strong> {SIN_TELEFONO.nuevoTexto}
      </p>
      <Impedimento texto={impedimento} />
      <CampoEtiqueta valor={etiqueta} alCambiar={setEtiqueta} alEnter={empezar} />
      <ElegirMarca marca={marca} alCambiar={setMarca} />
      <FormularioPersona permitirSinAsignar inicial={borrador?.persona ?? undefined} alCambiar={setFormulario} />
    </Dialogo>
  );
}
