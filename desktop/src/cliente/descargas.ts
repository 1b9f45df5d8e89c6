// Files the backend hands out (exports, personal data) saved in the user's Downloads folder: in
// the program by the core (`exportar_a_descargas`), which answers where the file went; in a
// browser by the browser itself, which does not say.
import { enPrograma } from '../puente';
import { origenEnNavegador } from './api';
import { invocarMapeado } from './comandos';
import { anunciar, errorDeHttp, ErrorApi } from './errores';

const LIMITE_DESCARGA_MS = 120_000;

// The saved file's full path, or null when a browser saved it.
export async function descargar(ruta: string, nombre: string): Promise<string | null> {
  if (enPrograma()) {
    const donde = await invocarMapeado<unknown>('exportar_a_descargas', { ruta, nombre });
    return typeof donde === 'string' && donde ? donde : null;
  }
  const control = new AbortController();
  const reloj = setTimeout(() => control.abort(), LIMITE_DESCARGA_MS);
  let respuesta: Response;
  let contenido: Blob;
  try {
    respuesta = await fetch(origenEnNavegador() + ruta, { credentials: 'include', headers: { 'X-Vantel': '1' }, signal: control.signal });
    contenido = respuesta.ok ? await respuesta.blob() : new Blob([await respuesta.text()]);
  } catch {
    throw anunciar(new ErrorApi('sin-conexion'));
  } finally {
    clearTimeout(reloj);
  }
  if (!respuesta.ok) throw anunciar(errorDeHttp(respuesta.status, await contenido.text()));
  bajarEnElNavegador(contenido, nombre);
  return null;
}

// A file the page made itself from what it holds (the device list as a spreadsheet), saved the
// same way: in the program by the same core command, given the text instead of fetching it
// (`ruta` then only names where the data came from, for the journal); in a browser as a normal
// download.
export async function guardarEnDescargas(nombre: string, contenido: string, origen: string, tipo: string): Promise<string | null> {
  if (enPrograma()) {
    const donde = await invocarMapeado<unknown>('exportar_a_descargas', { ruta: origen, nombre, contenido });
    return typeof donde === 'string' && donde ? donde : null;
  }
  bajarEnElNavegador(new Blob([contenido], { type: tipo }), nombre);
  return null;
}

function bajarEnElNavegador(contenido: Blob, nombre: string): void {
  const enlace = document.createElement('a');
  const direccion = URL.createObjectURL(contenido);
  enlace.href = direccion;
  enlace.download = nombre;
  enlace.style.display = 'none';
  document.body.appendChild(enlace);
  enlace.click();
  enlace.remove();
  setTimeout(() => URL.revokeObjectURL(direccion), 60_000);
}
