// The program update state for the life of the page: the offer, the installation's phase and
// progress, its error, whether the dialog is open and whether an enrollment is running. One
// store, read by the band (program screen) and the dialog (over every screen).
import { useEffect, useState } from 'preact/hooks';

import { guardarVersionOmitida, leerVersionOmitida } from '../../../almacen';
import { enPrograma, escuchar, invocar, invocarMapeado, MENSAJE_SOLO_EN_PROGRAMA } from '../../../cliente/comandos';
import { mensajeParaFormulario } from '../../../cliente/errores';
import { completo, leerOferta, leerProgreso, type Oferta, type Progreso } from './actualizacion';
import { TEXTOS_DE_ACTUALIZACION, type FaseDeInstalacion } from './textos';

export interface EstadoDeActualizacion {
  oferta: Oferta | null;
  fase: FaseDeInstalacion;
  progreso: Progreso | null;
  error: string | null;
  abierto: boolean;
  omitida: string | null;
  altaEnCurso: boolean;
}

let estado: EstadoDeActualizacion = {
  oferta: null,
  fase: 'inactiva',
  progreso: null,
  error: null,
  abierto: false,
  omitida: leerVersionOmitida(),
  altaEnCurso: false,
};
const oyentes = new Set<(e: EstadoDeActualizacion) => void>();
let buscando = false;
// The core hands the offer of its last check to one installation only: after a failed one the
// offer is asked for again before the retry.
let ofertaUsada = false;

function cambiar(parte: Partial<EstadoDeActualizacion>) {
  estado = { ...estado, ...parte };
  for (const o of oyentes) o(estado);
}

export function estadoActual(): EstadoDeActualizacion {
  return estado;
}

export function usarActualizacion(): EstadoDeActualizacion {
  const [e, setE] = useState(estado);
  useEffect(() => {
    oyentes.add(setE);
    setE(estado);
    return () => {
      oyentes.delete(setE);
    };
  }, []);
  return e;
}

// Checks for an update (program only; none while installing or while another check runs). A
// failed check keeps the previous offer.
export async function buscarActualizacion(): Promise<void> {
  if (!enPrograma() || buscando || estado.fase !== 'inactiva') return;
  buscando = true;
  try {
    const r = await invocar<unknown>('buscar_actualizacion');
    ofertaUsada = false;
    if (estado.fase === 'inactiva') cambiar({ oferta: leerOferta(r) });
  } catch {
    // Silent: the next check tries again.
  } finally {
    buscando = false;
  }
}

// Downloads and installs the offered version; a second press while one runs is ignored.
export async function instalarActualizacion(): Promise<void> {
  if (estado.fase !== 'inactiva' || !estado.oferta) return;
  if (!enPrograma()) {
    cambiar({ error: MENSAJE_SOLO_EN_PROGRAMA });
    return;
  }
  cambiar({ fase: 'descargando', progreso: null, error: null });
  const dejar = escuchar('actualizacion-progreso', (d) => {
    const p = leerProgreso(d);
    if (!p || estado.fase === 'inactiva') return;
    cambiar({ progreso: p, fase: completo(p) ? 'instalando' : estado.fase });
  });
  try {
    if (ofertaUsada) {
      const otra = leerOferta(await invocarMapeado('buscar_actualizacion'));
      ofertaUsada = false;
      if (!otra) {
        // Nothing newer any more: nothing to install.
        cambiar({ fase: 'inactiva', oferta: null, abierto: false });
        return;
      }
      cambiar({ oferta: otra });
    }
    await invocarMapeado('instalar_actualizacion');
    // The core closes and restarts the program from here.
    cambiar({ fase: 'instalando' });
  } catch (e) {
    ofertaUsada = true;
    cambiar({ fase: 'inactiva', progreso: null, error: mensajeParaFormulario(e, TEXTOS_DE_ACTUALIZACION.fallo) });
  } finally {
    dejar();
  }
}

export function abrirDialogo() {
  cambiar({ abierto: true });
}

export function cerrarDialogo() {
  if (estado.fase !== 'inactiva' || estado.oferta?.obligatoria) return;
  cambiar({ abierto: false, error: null });
}

// "Más tarde": this version is not offered again; a different one is.
export function omitir(version: string) {
  guardarVersionOmitida(version);
  cambiar({ omitida: version, abierto: false });
}

export function fijarAltaEnCurso(enCurso: boolean) {
  if (estado.altaEnCurso !== enCurso) cambiar({ altaEnCurso: enCurso });
}

// What shows: the band (optional offer not skipped), the dialog (mandatory, unless an
// enrollment runs; or opened from the band).
export function bandaVisible(e: EstadoDeActualizacion): boolean {
  return !!e.oferta && !e.oferta.obligatoria && e.oferta.version !== e.omitida;
}

export function dialogoVisible(e: EstadoDeActualizacion): boolean {
  if (!e.oferta) return false;
  if (e.oferta.obligatoria) return !e.altaEnCurso || e.fase !== 'inactiva';
  return e.abierto;
}

// Whether the mandatory dialog is up: the bands of a refused version give way to it, since it
// says the same and installs it.
export function usarObligatoriaALaVista(): boolean {
  const e = usarActualizacion();
  return !!e.oferta?.obligatoria && dialogoVisible(e);
}

// For tests: back to the start.
export function reiniciarActualizacion() {
  buscando = false;
  ofertaUsada = false;
  estado = { oferta: null, fase: 'inactiva', progreso: null, error: null, abierto: false, omitida: leerVersionOmitida(), altaEnCurso: false };
  for (const o of oyentes) o(estado);
}
