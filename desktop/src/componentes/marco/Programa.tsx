// The program screen: title bar, bands, the current screen, status bar. Holds the program's
// state (screen, phones, device list, connection) while the gate is `programa`; a business
// change rebuilds all of it from scratch.
import { useCallback, useEffect, useMemo, useRef, useState } from 'preact/hooks';

import { primerosDeUnaLista } from '../../cliente/adelanto';
import { apiGet, apiGetSinLeer } from '../../cliente/api';
import { escuchar, invocar } from '../../cliente/comandos';
import { campos, objeto, textoO } from '../../cliente/leer';
import { mensajeParaFormulario } from '../../cliente/errores';
import { enPrograma } from '../../puente';
import { usarRitmoVigilante } from '../../ritmo';
import { cambiarNegocio as pedirCambioDeNegocio } from '../../sesion/llamadas';
import { olvidarLaSesion } from '../../sesion/olvidos';
import type { Permiso, Sesion } from '../../sesion/tipos';
import type { ControlDeLaPuerta } from './puerta';
import { Banda, Boton, Cargando } from '../comun';
import { BANDAS, cargarPantalla, cargarTodas, PANTALLAS, usarRegistro } from './registro';
import { BarraDeEstado } from './BarraDeEstado';
import { BarraDeTitulo } from './BarraDeTitulo';
import { ContextoPrograma, type ContextoDelPrograma, type DiagnosticoDeCable, type EstadoDeConexion } from './contexto';
import { destinoDeDireccion, direccionDe } from './direcciones';
import { destinoPermitido, pantallaInicial, puede } from './navegacion';
import { PantallaRota } from './PantallaRota';
import type { Destino, PropsDePantalla } from './tipos';

export const TEXTOS_DEL_PROGRAMA = {
  cambioFallidoTitulo: 'No se pudo cambiar de empresa',
  cambioFallidoTexto: 'No se pudo cambiar de empresa. Revisá la conexión y volvé a intentar.',
  entendido: 'Entendido',
};

export const REFRESCO_OK_MS = 20_000;
export const REFRESCO_FALLANDO_MS = 15_000;
// The device list's first elements handed ahead of the whole parse on the first load: enough
// for a screenful whatever the chosen tab, group or search leaves out of them.
export const ADELANTO_DE_LA_LISTA = 80;

// After the frame that shows what was just drawn (a hidden page draws no frames: a moment).
function trasElCuadro(): Promise<void> {
  return new Promise((listo) => {
    const reloj = setTimeout(listo, 100);
    requestAnimationFrame(() => {
      clearTimeout(reloj);
      setTimeout(listo, 0);
    });
  });
}

interface Props {
  control: ControlDeLaPuerta;
  sesion: Sesion | null;
}

// The outer part survives a session refresh; a business change remounts the inner part.
export function Programa({ control, sesion }: Props) {
  const [vuelta, setVuelta] = useState(0);
  const [cambioFallido, setCambioFallido] = useState<string | null>(null);
  const cambiando = useRef(false);

  const cambiarNegocio = useCallback(
    async (negocioId: string) => {
      if (cambiando.current) return;
      cambiando.current = true;
      setCambioFallido(null);
      olvidarLaSesion();
      try {
        const nueva = await pedirCambioDeNegocio(negocioId);
        control.alSesion(nueva);
        setVuelta((v) => v + 1);
      } catch (e) {
        setCambioFallido(mensajeParaFormulario(e, TEXTOS_DEL_PROGRAMA.cambioFallidoTexto));
      } finally {
        cambiando.current = false;
      }
    },
    [control.alSesion],
  );

  return (
    <ProgramaDeUnNegocio
      key={vuelta}
      desdeLaDireccion={vuelta === 0}
      control={control}
      sesion={sesion}
      cambiarNegocio={cambiarNegocio}
      cambioFallido={cambioFallido}
      cerrarCambioFallido={() => setCambioFallido(null)}
    />
  );
}

interface PropsInternas extends Props {
  // The first screen may come from the address; after a business change it is the initial one.
  desdeLaDireccion: boolean;
  cambiarNegocio: (id: string) => void;
  cambioFallido: string | null;
  cerrarCambioFallido: () => void;
}

function ProgramaDeUnNegocio({ control, sesion, desdeLaDireccion, cambiarNegocio, cambioFallido, cerrarCambioFallido }: PropsInternas) {
  usarRitmoVigilante();
  const [destino, setDestino] = useState<Destino>(() => {
    const pedido = desdeLaDireccion && conHistorial() ? destinoDeDireccion(location.hash) : null;
    return pedido ? destinoPermitido(sesion, pedido) : pantallaInicial(sesion);
  });
  const destinoActual = useRef(destino);
  destinoActual.current = destino;
  const sesionActual = useRef(sesion);
  sesionActual.current = sesion;
  const mostrar = (d: Destino, historial: 'empujar' | 'reemplazar' | null) => {
    destinoActual.current = d;
    setDestino(d);
    if (historial) anotarEnElHistorial(d, historial);
  };
  usarHistorial(destinoActual, (d) => mostrar(destinoPermitido(sesionActual.current, d ?? pantallaInicial(sesionActual.current)), null));

  // A change of permissions re-checks the current screen.
  useEffect(() => {
    const d = destinoPermitido(sesion, destinoActual.current);
    if (d !== destinoActual.current) mostrar(d, 'reemplazar');
  }, [sesion?.permisos.join(','), sesion === null]);

  // The areas' code, right after the first paint.
  usarRegistro();
  const [areasListas, setAreasListas] = useState(false);
  useEffect(() => {
    let vivo = true;
    cargarTodas()
      .then(() => vivo && setAreasListas(true))
      .catch(() => {});
    return () => {
      vivo = false;
    };
  }, []);

  const ir = useCallback((nuevo: Destino, opciones?: { forzar?: boolean }) => {
    if (destinoActual.current.en === 'instalando' && !opciones?.forzar) return;
    mostrar(destinoPermitido(sesionActual.current, nuevo), 'empujar');
  }, []);
  const volver = useCallback(() => {
    const d = destinoActual.current;
    ir(d.volverA ?? pantallaInicial(sesionActual.current), { forzar: true });
  }, [ir]);

  // Phones on the cable: the four cable events, then one listing and one look at adb.
  const [telefonos, setTelefonos] = useState<unknown[]>([]);
  const [diagnostico, setDiagnostico] = useState<DiagnosticoDeCable | null>(null);
  const [agente, setAgente] = useState<unknown | null>(null);
  useEffect(() => {
    if (!enPrograma()) return;
    // The watcher reports a broken adb once, and a page (re)loaded after that did not hear it: adb
    // is asked once, and its answer counts only if no cable event came meanwhile.
    let eventoDeAdb = false;
    const diagnosticar = (d: unknown) => {
      const o = campos(d);
      if (o.ok === true) setDiagnostico(null);
      else setDiagnostico({ ...o, titulo: textoO(o.titulo), texto: textoO(o.texto), queHacer: textoO(o.queHacer) });
    };
    const dejar = [
      escuchar('telefonos-cambiaron', (d) => Array.isArray(d) && setTelefonos(d)),
      escuchar('adb-fallo', (d) => {
        eventoDeAdb = true;
        diagnosticar(d);
      }),
      escuchar('adb-ok', () => {
        eventoDeAdb = true;
        setDiagnostico(null);
      }),
      escuchar('agente-actualizacion', (d) => setAgente(d)),
    ];
    let vivo = true;
    invocar<unknown>('listar_telefonos')
      .then((l) => vivo && Array.isArray(l) && setTelefonos(l))
      .catch(() => {});
    invocar<unknown>('estado_adb')
      .then((e) => {
        const o = objeto(e);
        if (vivo && !eventoDeAdb && o && o.ok === false) diagnosticar(o);
      })
      .catch(() => {});
    return () => {
      vivo = false;
      dejar.forEach((f) => f());
    };
  }, []);

  // The refresh loop.
  const [equipos, setEquipos] = useState<unknown>(undefined);
  // A big business's first list: its first elements drawn while the rest is parsed.
  const [equiposAdelanto, setEquiposAdelanto] = useState<readonly unknown[] | null>(null);
  const hayLista = useRef(false);
  const [conexion, setConexion] = useState<EstadoDeConexion>('comprobando');
  const [ultimoContacto, setUltimoContacto] = useState<number | null>(null);
  const [pendientes, setPendientes] = useState(0);
  const [vueltaDeRefresco, setVueltaDeRefresco] = useState(0);
  useEffect(() => {
    let vivo = true;
    let reloj: ReturnType<typeof setTimeout> | undefined;
    const una = async () => {
      const s = sesionActual.current;
      let ok = false;
      try {
        if (puede(s, 'equipos.ver')) {
          let r: unknown;
          if (hayLista.current) {
            r = await apiGet('/api/devices');
          } else {
            const respuesta = await apiGetSinLeer('/api/devices');
            const primeros = vivo ? primerosDeUnaLista(respuesta.texto, ADELANTO_DE_LA_LISTA) : null;
            if (primeros && primeros.length === ADELANTO_DE_LA_LISTA) {
              setEquiposAdelanto(primeros);
              await trasElCuadro();
            }
            r = respuesta.leer();
          }
          if (vivo) {
            hayLista.current = true;
            setEquipos(r);
            setEquiposAdelanto(null);
          }
        } else {
          await apiGet('/api/auth/yo');
        }
        ok = true;
        if (vivo) {
          setConexion('conectado');
          setUltimoContacto(Date.now());
        }
        if (s && s.permisos.includes('aprobaciones.decidir')) {
          apiGet<{ pendientes?: unknown }>('/api/aprobaciones/pendientes/contar')
            .then((r) => {
              const n = typeof r?.pendientes === 'number' && r.pendientes > 0 ? r.pendientes : 0;
              if (vivo) setPendientes(n);
            })
            .catch(() => {});
        }
      } catch {
        if (vivo) {
          setConexion('reintentando');
          setEquiposAdelanto(null);
        }
      }
      if (vivo) reloj = setTimeout(una, ok ? REFRESCO_OK_MS : REFRESCO_FALLANDO_MS);
    };
    una();
    return () => {
      vivo = false;
      if (reloj) clearTimeout(reloj);
    };
  }, [vueltaDeRefresco]);

  const contexto: ContextoDelPrograma = useMemo(
    () => ({
      sesion,
      puede: (p: Permiso | null | undefined) => puede(sesion, p),
      destino,
      ir,
      volver,
      anotar: (datos: Record<string, unknown>) => {
        const d = destinoActual.current;
        mostrar({ ...d, ...datos, en: d.en }, 'reemplazar');
      },
      reemplazarSesion: control.alSesion,
      cerrarSesion: control.salir,
      cambiarNegocio: (id: string) => {
        if (destinoActual.current.en !== 'instalando') cambiarNegocio(id);
      },
      telefonos,
      diagnosticoDeCable: diagnostico,
      actualizacionDeAgente: agente,
      limpiarActualizacionDeAgente: () => setAgente(null),
      equipos,
      equiposAdelanto,
      conexion,
      ultimoContacto,
      refrescar: () => setVueltaDeRefresco((v) => v + 1),
      aprobacionesPendientes: pendientes,
      versionRechazada: control.versionRechazada,
      urlDescarga: control.urlDescarga,
      enPrograma: enPrograma(),
    }),
    [sesion, destino, telefonos, diagnostico, agente, equipos, equiposAdelanto, conexion, ultimoContacto, pendientes, control.versionRechazada, control.urlDescarga],
  );

  const def = PANTALLAS.get(destino.en);
  const Pantalla = def?.componente ?? PantallaQueLlega;
  return (
    <ContextoPrograma.Provider value={contexto}>
      <div class="marco" data-areas={areasListas ? 'cargadas' : 'cargando'}>
        <BarraDeTitulo />
        <div class="bandas">
          {BANDAS.map((b) => (
            <b.componente key={b.nombre} destino={destino} />
          ))}
          {cambioFallido && (
            <Banda
              nombre="cambio-de-empresa"
              tono="atencion"
              titulo={TEXTOS_DEL_PROGRAMA.cambioFallidoTitulo}
              texto={cambioFallido}
              acciones={<Boton onClick={cerrarCambioFallido}>{TEXTOS_DEL_PROGRAMA.entendido}</Boton>}
            />
          )}
        </div>
        <main class="pantalla" data-pantalla={destino.en} aria-busy={def ? undefined : 'true'}>
          <PantallaRota key={destino.en}>
            <Pantalla destino={destino} />
          </PantallaRota>
        </main>
        <BarraDeEstado />
      </div>
    </ContextoPrograma.Provider>
  );
}

// The browser's history follows the screens (the window has no Back, and reopens on its first screen).
const conHistorial = () => !enPrograma() && typeof history !== 'undefined' && typeof location !== 'undefined';

// The whole screen goes in the entry when it can (Back gives back its `volverA` and what it
// carried); an entry that does not have it is read from its address.
function entrada(d: Destino): { vantel: Destino } | null {
  try {
    return structuredClone({ vantel: d });
  } catch {
    return null;
  }
}

// The address of the last screen that has one, to put back when Back is refused.
let ultimaDireccion: string | null = null;

// Each screen the operator opens is a new entry of the browser's history, at once (a Back right
// after a click must find it); a change within a screen (its tab, its section) rewrites the entry.
// A screen without an address (the guide, the enrollment) keeps the entry it came from.
function anotarEnElHistorial(d: Destino, modo: 'empujar' | 'reemplazar') {
  if (!conHistorial()) return;
  const dir = direccionDe(d);
  if (dir === null) return;
  const url = `${location.pathname}${location.search}${dir}`;
  ultimaDireccion = url;
  if (modo === 'empujar' && location.hash !== dir) history.pushState(entrada(d), '', url);
  else history.replaceState(entrada(d), '', url);
}

// Back and Forward (and an address typed by hand) open the entry's screen through `abrir`
// (null: the initial screen). The first screen rewrites the entry the program opened on.
function usarHistorial(actual: { current: Destino }, abrir: (d: Destino | null) => void) {
  useEffect(() => {
    if (!conHistorial()) return;
    anotarEnElHistorial(actual.current, 'reemplazar');
    const alMoverse = (e: PopStateEvent) => {
      // An enrollment under way is not left by Back: its entry comes back.
      if (actual.current.en === 'instalando') {
        if (ultimaDireccion) history.pushState(entrada(actual.current), '', ultimaDireccion);
        return;
      }
      const guardado = (e.state as { vantel?: Destino } | null)?.vantel;
      const d = guardado && typeof guardado.en === 'string' ? guardado : destinoDeDireccion(location.hash);
      abrir(d);
      // An address that names no screen, or one not allowed, reads as the screen shown.
      anotarEnElHistorial(actual.current, 'reemplazar');
    };
    window.addEventListener('popstate', alMoverse);
    return () => window.removeEventListener('popstate', alMoverse);
  }, []);
}

// A screen whose area is still loading: a moment of "Cargando…". A load that fails is a screen
// that could not be drawn (the crash screen, with its journal record).
function PantallaQueLlega({ destino }: PropsDePantalla) {
  const [fallo, setFallo] = useState<unknown>(null);
  useEffect(() => {
    cargarPantalla(destino.en).catch((e) => setFallo(e ?? new Error('no se pudo cargar la pantalla')));
  }, [destino.en]);
  if (fallo) throw fallo;
  return <Cargando />;
}
