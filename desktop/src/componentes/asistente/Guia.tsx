// The guide (screen `asistente`): the brand's steps from the phone's factory welcome to
// authorised debugging with no account left, following the phone's state from the cable and
// moving on by itself when a step shows done; then the data, the checks and the run.
import { useEffect, useMemo, useRef, useState } from 'preact/hooks';

import { invocar, MENSAJE_SOLO_EN_PROGRAMA } from '../../cliente/comandos';
import { registrar } from '../../diario';
import { Boton, Dialogo, EstadoVacio } from '../comun';
import { PASOS, capaEstable, capaDeFabricante, leyendaDelTelefono, marcoDeModelo, precargarCapa, DibujoTelefono, type Capa, type Paso } from '../piezas/guias';
import { usarPrograma } from '../marco/contexto';
import type { PropsDePantalla } from '../marco/tipos';
import { AntesDelAlta } from './AntesDelAlta';
import { FormularioPersona, type ResultadoDelFormulario } from '../piezas/persona';
import type { DatosAlta } from '../../modelo/persona/formulario';
import { borrarGuiaPendiente, guardarGuiaPendiente } from '../../modelo/guiaPendiente';
import { contesta, pasosDeFabrica, pieDelUltimoPaso, primerPasoDeAjustes } from './reglas';
import { esSinConectar, leerTelefono, leerTelefonos, nombreDelTelefono, type TelefonoCable } from '../../modelo/telefonos';
import { PasoDeLaGuia, SondeoDeEstado, type EstadoDelPaso } from './seguimiento';
import { GUIA } from './textos';
import './asistente.css';

type Fin = 'nada' | 'datos' | 'antes';

export function PantallaAsistente({ destino }: PropsDePantalla) {
  const { enPrograma, ir } = usarPrograma();
  const telefono = leerTelefono(destino.telefono);
  useEffect(() => {
    if (enPrograma && !telefono) ir({ en: 'tablero' }, { forzar: true });
  }, [enPrograma, !telefono]);
  if (!enPrograma) return <EstadoVacio titulo={GUIA.ruta} texto={MENSAJE_SOLO_EN_PROGRAMA} />;
  if (!telefono) return null;
  return (
    <Guia
      telefonoInicial={telefono}
      etiqueta={typeof destino.etiqueta === 'string' ? destino.etiqueta : ''}
      pasoGuardado={typeof destino.paso === 'number' ? destino.paso : null}
      altaInicial={(destino.alta as DatosAlta | undefined) ?? undefined}
    />
  );
}

interface PropsDeGuia {
  telefonoInicial: TelefonoCable;
  etiqueta: string;
  pasoGuardado: number | null;
  altaInicial: DatosAlta | undefined;
}

function Guia({ telefonoInicial, etiqueta, pasoGuardado, altaInicial }: PropsDeGuia) {
  const { sesion, ir, anotar, telefonos: crudos } = usarPrograma();
  const negocioId = sesion?.negocio.id;
  const [telefono, setTelefono] = useState(telefonoInicial);
  const [capa, setCapa] = useState<Capa>(() => capaDeFabricante(telefonoInicial.fabricante, telefonoInicial.versionAndroid));
  const pasos: readonly Paso[] = PASOS[capa];
  const [vista, setVista] = useState<EstadoDelPaso>({ paso: 0, estado: null, avanzando: false });
  const [alta, setAlta] = useState<DatosAlta | undefined>(altaInicial);
  const [fin, setFin] = useState<Fin>('nada');
  const [ayudaAbierta, setAyudaAbierta] = useState(false);

  const guia = useRef<PasoDeLaGuia | null>(null);
  if (!guia.current) guia.current = new PasoDeLaGuia(pasos, pasoGuardado, setVista);
  const sondeo = useRef<SondeoDeEstado | null>(null);
  if (!sondeo.current) sondeo.current = new SondeoDeEstado((serial) => invocar('estado_asistente', { serial }), (e) => guia.current!.alEstado(e));

  // What is saved with every step change, kept current for the handlers.
  const actual = useRef({ telefono, etiqueta, alta, paso: vista.paso });
  actual.current = { telefono, etiqueta, alta, paso: vista.paso };

  useEffect(() => {
    setVista(guia.current!.actual());
    return () => {
      guia.current?.detener();
      sondeo.current?.detener();
    };
  }, []);

  useEffect(() => {
    precargarCapa(capa, pasos.map((p) => p.pantalla));
  }, [capa]);

  // The poll follows the phone's serial (none yet for a phone the cable does not show).
  useEffect(() => {
    sondeo.current!.iniciar(telefono.serial);
  }, [telefono.serial]);

  // Every step change is kept in the half-done record and in the screen's own state.
  useEffect(() => {
    guardarGuiaPendiente(negocioId, { telefono, etiqueta, paso: vista.paso, alta });
    anotar({ paso: vista.paso, telefono, alta });
    setAyudaAbierta(false);
  }, [vista.paso, telefono.serial]);

  // The phone as the cable shows it now; a guide started without a phone adopts the first one.
  const lista = useMemo(() => leerTelefonos(crudos), [crudos]);
  useEffect(() => {
    const anterior = actual.current.telefono;
    if (esSinConectar(anterior)) {
      const primero = lista[0];
      if (!primero) return;
      const adoptado = { ...primero, fabricante: primero.fabricante || anterior.fabricante };
      const nueva = capaEstable(capa, adoptado.fabricante, adoptado.versionAndroid);
      setTelefono(adoptado);
      if (nueva !== capa) {
        setCapa(nueva);
        guia.current!.cambiarPasos(PASOS[nueva], false);
      }
      return;
    }
    const ahora = lista.find((t) => t.serial === anterior.serial);
    if (ahora) setTelefono({ ...ahora, fabricante: ahora.fabricante || anterior.fabricante });
  }, [lista]);

  const { paso: i, estado, avanzando } = vista;
  const p = pasos[i] ?? pasos[0];
  const ultimo = i === pasos.length - 1;
  const responde = contesta(estado, telefono);
  const nombre = nombreDelTelefono(telefono);

  const terminar = () => {
    if (!responde) return;
    setFin(alta ? 'antes' : 'datos');
  };
  const siguiente = () => (ultimo ? terminar() : guia.current!.siguiente());

  // Keys: forward with the right arrow or Enter (not on a button), back with the left one.
  const teclas = useRef({ fin, ultimo });
  teclas.current = { fin, ultimo };
  useEffect(() => {
    const alTeclado = (e: KeyboardEvent) => {
      if (teclas.current.fin !== 'nada' || e.ctrlKey || e.altKey || e.metaKey || e.defaultPrevented) return;
      const t = e.target as HTMLElement | null;
      if (t?.closest?.('input, textarea, select, [contenteditable=""], [contenteditable="true"], .velo')) return;
      if (e.key === 'ArrowRight' || (e.key === 'Enter' && !t?.closest?.('button, a'))) {
        if (teclas.current.ultimo) return;
        e.preventDefault();
        guia.current!.siguiente();
      } else if (e.key === 'ArrowLeft') {
        e.preventDefault();
        guia.current!.atras();
      }
    };
    window.addEventListener('keydown', alTeclado);
    return () => window.removeEventListener('keydown', alTeclado);
  }, []);

  const cancelar = () => {
    borrarGuiaPendiente(negocioId);
    ir({ en: 'tablero' });
  };
  const correr = (permitirVarios: boolean, datos: DatosAlta) => {
    sondeo.current!.detener();
    ir({ en: 'instalando', telefono, etiqueta, alta: datos, permitirVarios });
  };

  const fabrica = pasosDeFabrica(pasos);
  const titulo = (etiqueta || nombre) + (telefono.versionAndroid ? GUIA.android(telefono.versionAndroid) : '');

  return (
    <div class="guia">
      <header class="guia__encabezado">
        <div class="guia__ruta">{GUIA.ruta}</div>
        <h1 class="guia__titulo">{titulo}</h1>
      </header>

      <div class="guia__cuerpo">
        <section class="guia__paso" aria-labelledby="guia-titulo-paso">
          <div class="guia__progreso">
            <span>{GUIA.paso(i + 1, pasos.length)}</span>
            <div class="guia__barra" role="progressbar" aria-valuemin={1} aria-valuemax={pasos.length} aria-valuenow={i + 1} aria-label={GUIA.paso(i + 1, pasos.length)}>
              <div class="guia__barra-llena" style={{ width: `${((i + 1) / pasos.length) * 100}%` }} />
            </div>
          </div>

          {i === 0 && p.inicial && fabrica > 0 && (
            <div class="guia__saltar">
              <strong>{GUIA.saltarFabrica.titulo}</strong>
              <p>{GUIA.saltarFabrica.texto(fabrica)}</p>
              <ul>
                {GUIA.saltarFabrica.condiciones.map((c) => (
                  <li key={c}>{c}</li>
                ))}
              </ul>
              <Boton onClick={() => guia.current!.ir(primerPasoDeAjustes(pasos))}>{GUIA.saltarFabrica.boton}</Boton>
            </div>
          )}

          <h2 class="guia__titulo-paso" id="guia-titulo-paso">
            {p.titulo}
          </h2>
          <p class="guia__instruccion">{p.instruccion}</p>
          {p.variantes && (
            <div class="guia__bloque">
              <h3>{GUIA.variantes}</h3>
              <p>{p.variantes}</p>
            </div>
          )}
          {p.queVaAPasar && (
            <div class="guia__bloque">
              <h3>{GUIA.queVaAPasar}</h3>
              <p>{p.queVaAPasar}</p>
            </div>
          )}
          {p.aviso && (
            <div class="guia__aviso">
              <strong>{p.aviso.titulo}</strong>
              <p>{p.aviso.texto}</p>
            </div>
          )}
          {avanzando && (
            <p class="guia__detectado" role="status">
              {GUIA.detectado}
            </p>
          )}

          {p.ayuda.length > 0 && (
            <div class="guia__ayuda">
              <button type="button" class="enlace" aria-expanded={ayudaAbierta} onClick={() => setAyudaAbierta((a) => !a)}>
                {GUIA.noEncuentro}
              </button>
              {ayudaAbierta && (
                <div class="guia__preguntas">
                  <dl>
                    {p.ayuda.map((q) => (
                      <div key={q.pregunta}>
                        <dt>{q.pregunta}</dt>
                        <dd>{q.respuesta}</dd>
                      </div>
                    ))}
                  </dl>
                  {!ultimo && (
                    <Boton
                      onClick={() => {
                        registrar('info', 'asistente.paso_salteado', { capa, pantalla: p.pantalla, paso: i + 1 });
                        guia.current!.siguiente();
                      }}
                    >
                      {GUIA.saltear}
                    </Boton>
                  )}
                </div>
              )}
            </div>
          )}
        </section>

        <figure class="guia__dibujo">
          <DibujoTelefono
            marco={marcoDeModelo(telefono.fabricante, telefono.modelo)}
            capa={capa}
            pantalla={p.pantalla}
            repeticiones={p.repeticiones}
            leyenda={leyendaDelTelefono(telefono.fabricante, telefono.modelo)}
          />
        </figure>
      </div>

      <footer class="guia__pie">
        {ultimo && (
          <p class={`guia__estado${responde ? ' guia__estado--ok' : ''}`} role="status">
            {pieDelUltimoPaso(estado, telefono)}
          </p>
        )}
        <div class="guia__botones">
          <Boton clase="texto" onClick={cancelar}>
            {GUIA.cancelar}
          </Boton>
          <Boton onClick={() => guia.current!.atras()} disabled={i === 0}>
            {GUIA.atras}
          </Boton>
          <Boton clase="primario" onClick={siguiente} disabled={ultimo && !responde}>
            {ultimo ? GUIA.terminar : GUIA.siguiente}
          </Boton>
        </div>
      </footer>

      {fin === 'datos' && (
        <DialogoDeDatos
          telefono={telefono}
          alCancelar={() => setFin('nada')}
          alSeguir={(datos) => {
            setAlta(datos);
            guardarGuiaPendiente(negocioId, { telefono, etiqueta, paso: vista.paso, alta: datos });
            setFin('antes');
          }}
        />
      )}
      {fin === 'antes' && alta && <AntesDelAlta telefono={telefono} alCancelar={() => setFin('nada')} alSeguir={(v) => correr(v, alta)} />}
    </div>
  );
}

// A guide resumed without its enrollment data asks for it before the run.
function DialogoDeDatos({ telefono, alCancelar, alSeguir }: { telefono: TelefonoCable; alCancelar: () => void; alSeguir: (d: DatosAlta) => void }) {
  const [formulario, setFormulario] = useState<ResultadoDelFormulario | null>(null);
  const datos = formulario?.datos ?? null;
  return (
    <Dialogo
      titulo={GUIA.pedirDatos.titulo}
      subtitulo={GUIA.pedirDatos.texto}
      alCerrar={alCancelar}
      ancho="grande"
      clase="dialogo-datos-del-alta"
      cancelar={GUIA.pedirDatos.cancelar}
      primario={{ texto: GUIA.pedirDatos.configurar, alPulsar: () => datos && alSeguir(datos), deshabilitado: !datos, ayuda: formulario?.error ?? undefined, conIntro: false }}
    >
      <FormularioPersona permitirSinAsignar telefono={telefono} alCambiar={setFormulario} />
    </Dialogo>
  );
}
