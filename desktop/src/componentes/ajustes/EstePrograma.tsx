// "Este programa": where the cable log lives (the page never reads it) and which version this is.
import { enPrograma, invocar, invocarConTexto } from '../../cliente/comandos';
import { campos, textoO } from '../../cliente/leer';
import { usarAccion, usarCarga } from '../../concurrencia';
import { Boton, LineaDeError } from '../comun';
import { TEXTOS_DEL_PROGRAMA_INSTALADO as T } from './textos';

interface Identidad {
  version: string;
  build: string;
  instalacion: string;
  so: string;
}

async function identidad(): Promise<Identidad> {
  if (!enPrograma()) return { version: 'dev', build: 'navegador', instalacion: 'sin-identificar', so: navigator.userAgent };
  const r = campos(await invocar<unknown>('version_del_programa'));
  return { version: textoO(r.version), build: textoO(r.build), instalacion: textoO(r.instalacion), so: textoO(r.so) };
}

async function rutaDelDiagnostico(): Promise<string> {
  if (!enPrograma()) return '';
  return textoO(await invocar<unknown>('ruta_bitacora'));
}

export function EstePrograma() {
  const id = usarCarga(identidad, []);
  const ruta = usarCarga(rutaDelDiagnostico, []);
  // The core says why the folder did not open (no opener on this computer, no log folder).
  const abrir = usarAccion(() => invocarConTexto('abrir_bitacora'));
  const programa = enPrograma();
  return (
    <div class="seccion-ajustes">
      {programa && !ruta.error && !ruta.cargando && (
        <div class="bloque-ajustes" data-bloque="diagnostico">
          <h2 class="bloque-ajustes__titulo">{T.diagnosticoTitulo}</h2>
          <p class="bloque-ajustes__texto">{T.diagnosticoTexto}</p>
          {ruta.datos && <p class="mono ruta-diagnostico">{ruta.datos}</p>}
          <Boton ocupado={abrir.ocupado} onClick={() => void abrir.ejecutar()}>
            {T.abrirCarpeta}
          </Boton>
          <LineaDeError>{abrir.error?.mensaje}</LineaDeError>
        </div>
      )}
      {id.datos && (
        <div class="bloque-ajustes" data-bloque="version">
          <h2 class="bloque-ajustes__titulo">{T.versionTitulo}</h2>
          <p class="bloque-ajustes__texto">{T.versionTexto}</p>
          <p class="mono linea-version">{T.lineaDeVersion(id.datos.version, id.datos.build, id.datos.instalacion)}</p>
          <p class="bloque-ajustes__nota">{id.datos.so}</p>
        </div>
      )}
    </div>
  );
}
