// File downloads of backend routes: in the program the core fetches the route and saves it in
// the user's Downloads folder (`exportar_a_descargas`), in a browser the page fetches it with the
// session cookie and hands the file to the browser's own downloads.
import { HOST_WEB, URL_BACKEND } from '../ajustes';
import { enPrograma, invocarMapeado } from './comandos';
import { anunciar, ErrorApi, errorDeHttp } from './errores';
import { LIMITE_IMPORTAR_MS } from './api';

// Where the file went: the full path in the program, null when the browser took it.
export type Descargado = { ruta: string | null };

// A suggested file name: the base lower-cased without accents, other runs as "-", trimmed of
// "-" ("datos" when nothing is left), then "-<day>.<extension>" when a day is given.
export function nombreDeArchivo(base: string, extension: string, dia?: string): string {
  const limpio =
    base
      .normalize('NFD')
      .replace(/[\u0300-\u036f]/g, '')
      .toLowerCase()
      .replace(/[^a-z0-9]+/g, '-')
      .replace(/^-+|-+$/g, '') || 'datos';
  return `${limpio}${dia ? `-${dia}` : ''}.${extension}`;
}

async function descargarEnNavegador(ruta: string, nombre: string): Promise<Descargado> {
  const control = new AbortController();
  const reloj = setTimeout(() => control.abort(), LIMITE_IMPORTAR_MS);
  let res: Response;
  try {
    const origen = location.host === HOST_WEB ? URL_BACKEND : '';
    res = await fetch(origen + ruta, { credentials: 'include', headers: { 'X-Vantel': '1' }, signal: control.signal });
  } catch {
    clearTimeout(reloj);
    throw new ErrorApi('sin-conexion');
  }
  try {
    if (!res.ok) throw anunciar(errorDeHttp(res.status, await res.text()));
    const datos = await res.blob();
    const enlace = document.createElement('a');
    const direccion = URL.createObjectURL(datos);
    enlace.href = direccion;
    enlace.download = nombre;
    enlace.rel = 'noopener';
    document.body.appendChild(enlace);
    enlace.click();
    enlace.remove();
    setTimeout(() => URL.revokeObjectURL(direccion), 30_000);
    return { ruta: null };
  } catch (e) {
    if (e instanceof ErrorApi) throw e;
    throw new ErrorApi('sin-conexion');
  } finally {
    clearTimeout(reloj);
  }
}

// Downloads `ruta` (with its query) as `nombre`; rejects with an ErrorApi.
export async function descargar(ruta: string, nombre: string): Promise<Descargado> {
  if (enPrograma()) {
    const r = await invocarMapeado<unknown>('exportar_a_descargas', { ruta, nombre });
    return { ruta: typeof r === 'string' && r ? r : null };
  }
  return descargarEnNavegador(ruta, nombre);
}
