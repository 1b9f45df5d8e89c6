// "Mi cuenta": who the user is, the password, the second factor, the open sessions and sign-out.
import { useState } from 'preact/hooks';

import { apiDelete, apiGet, apiPost, ruta } from '../../cliente/api';
import { ErrorApi, mensajeParaFormulario } from '../../cliente/errores';
import { usarAccion, usarCarga } from '../../concurrencia';
import { pedirYo } from '../../sesion/llamadas';
import { ETIQUETAS_DE_ROL, type Sesion } from '../../sesion/tipos';
import { Aviso, Boton, CampoDeTexto, Dialogo, EstadoError, LineaDeError, Cargando, soloDigitos } from '../comun';
import { FlujoSegundoFactor } from '../piezas/segundo-factor/FlujoSegundoFactor';
import { usarPrograma } from '../marco/contexto';
import { detalleDeSesion, leerSesiones, nombreDeSesion, ordenarSesiones } from './sesiones';
import { ROLES_CON_SEGUNDO_FACTOR, TEXTOS_DE_MI_CUENTA as T } from './textos';

export function MiCuenta() {
  const p = usarPrograma();
  const sesion = p.sesion;
  const sesiones = usarCarga(async () => ordenarSesiones(leerSesiones(await apiGet('/api/auth/sesiones'))), []);
  if (!sesion) return null;
  const u = sesion.usuario;
  return (
    <div class="seccion-ajustes">
      <h1 class="titulo-pantalla">{T.titulo}</h1>
      <p class="seccion-ajustes__texto">{T.texto}</p>

      <div class="bloque-ajustes" data-bloque="quien">
        <h2 class="bloque-ajustes__titulo">{T.quienSos}</h2>
        <dl class="datos">
          <dt>{T.nombre}</dt>
          <dd>{u.nombre || T.sinNombre}</dd>
          <dt>{T.correo}</dt>
          <dd>{u.correo}</dd>
          <dt>{T.rol}</dt>
          <dd>{T.rolEn(ETIQUETAS_DE_ROL[u.rol], sesion.negocio.nombre)}</dd>
        </dl>
        <p class="bloque-ajustes__nota">{p.puede('usuarios.gestionar') ? T.cambiaOtroAdministrador : T.pediselo}</p>
      </div>

      <CambiarClave alCambiar={sesiones.recargar} />
      <SegundoFactor sesion={sesion} />

      <div class="bloque-ajustes" data-bloque="sesiones">
        <h2 class="bloque-ajustes__titulo">{T.sesionesTitulo}</h2>
        <p class="bloque-ajustes__texto">{T.sesionesTexto}</p>
        {sesiones.cargando && !sesiones.datos && <Cargando texto={T.buscandoSesiones} />}
        {sesiones.error && (
          <EstadoError
            error={new ErrorApi(sesiones.error.tipo, { mensaje: mensajeParaFormulario(sesiones.error, T.sesionesFallo) })}
            alReintentar={sesiones.recargar}
            textoReintentar={T.reintentar}
          />
        )}
        {sesiones.datos && <ListaDeSesiones lista={sesiones.datos} alQuitar={(id) => sesiones.poner(sesiones.datos!.filter((s) => s.id !== id))} />}
      </div>

      <div class="bloque-ajustes" data-bloque="salir">
        <h2 class="bloque-ajustes__titulo">{T.salirTitulo}</h2>
        <p class="bloque-ajustes__texto">{u.rol === 'EMPLEADO' ? T.salirTextoEmpleado : T.salirTexto}</p>
        <Boton onClick={p.cerrarSesion}>{T.cerrarSesion}</Boton>
      </div>
    </div>
  );
}

function CambiarClave({ alCambiar }: { alCambiar: () => void }) {
  const [actual, setActual] = useState('');
  const [nueva, setNueva] = useState('');
  const [repetida, setRepetida] = useState('');
  const [resultado, setResultado] = useState<string | null>(null);
  const cambiar = usarAccion(() => apiPost('/api/auth/clave', { claveActual: actual, claveNueva: nueva }));
  const errorNueva = nueva && nueva.length < 8 ? T.claveCorta : null;
  const errorRepetida = repetida && repetida !== nueva ? T.noCoinciden : null;
  const valido = !!actual && nueva.length >= 8 && repetida === nueva;
  const limpiar = () => {
    setResultado(null);
    cambiar.limpiarError();
  };
  const enviar = async () => {
    if (!valido) return;
    const r = await cambiar.ejecutar();
    if (!r.ok) return;
    setActual('');
    setNueva('');
    setRepetida('');
    setResultado(T.claveCambiada);
    alCambiar();
  };
  return (
    <form
      class="bloque-ajustes"
      data-bloque="clave"
      onSubmit={(e) => {
        e.preventDefault();
        void enviar();
      }}
    >
      <h2 class="bloque-ajustes__titulo">{T.claveTitulo}</h2>
      <p class="bloque-ajustes__texto">{T.claveTexto}</p>
      <CampoDeTexto etiqueta={T.claveActual} type="password" autoComplete="current-password" valor={actual} alCambiar={(v) => (setActual(v), limpiar())} />
      <CampoDeTexto
        etiqueta={T.claveNueva}
        type="password"
        autoComplete="new-password"
        ayuda={T.claveNuevaAyuda}
        valor={nueva}
        error={errorNueva}
        alCambiar={(v) => (setNueva(v), limpiar())}
      />
      <CampoDeTexto etiqueta={T.repetir} type="password" autoComplete="new-password" valor={repetida} error={errorRepetida} alCambiar={(v) => (setRepetida(v), limpiar())} />
      {resultado && <p role="status" class="bloque-ajustes__resultado">{resultado}</p>}
      <LineaDeError>{cambiar.error ? mensajeParaFormulario(cambiar.error, T.claveFallo) : null}</LineaDeError>
      <Boton clase="primario" tipo="submit" disabled={!valido} ocupado={cambiar.ocupado} textoOcupado={T.cambiando}>
        {T.cambiarClave}
      </Boton>
    </form>
  );
}

function SegundoFactor({ sesion }: { sesion: Sesion }) {
  const p = usarPrograma();
  const rol = sesion.usuario.rol;
  const exigido = (ROLES_CON_SEGUNDO_FACTOR as readonly string[]).includes(rol);
  const [resultado, setResultado] = useState<string | null>(null);
  const [dialogo, setDialogo] = useState<'codigos' | 'apagar' | null>(null);
  const [codigos, setCodigos] = useState<string[] | null>(null);
  const refrescar = usarAccion(pedirYo);

  const trasCambio = async (texto: string) => {
    const r = await refrescar.ejecutar();
    if (r.ok) {
      p.reemplazarSesion(r.valor);
      setResultado(texto);
    } else setResultado(T.noSeActualizo);
  };

  return (
    <div class="bloque-ajustes" data-bloque="segundo-factor">
      <h2 class="bloque-ajustes__titulo">{T.segundoTitulo}</h2>
      <p class="bloque-ajustes__texto">{T.segundoTexto}</p>
      {sesion.usuario.segundoFactor ? (
        <>
          <p class="estado-verificacion estado-verificacion--verificada">{T.activo}</p>
          <p class="bloque-ajustes__nota">{exigido ? (rol === 'DUENO' ? T.exigeDueno : T.exigeOtro) : T.opcionalActivo}</p>
          <div class="fila-botones">
            <Boton onClick={() => setDialogo('codigos')}>{T.generarCodigos}</Boton>
            {!exigido && <Boton onClick={() => setDialogo('apagar')}>{T.desactivar}</Boton>}
          </div>
        </>
      ) : (
        <>
          {exigido ? <Aviso tono="atencion">{T.exigeSinActivar}</Aviso> : <p class="bloque-ajustes__nota">{T.opcionalSinActivar}</p>}
          <FlujoSegundoFactor
            correo={sesion.usuario.correo}
            negocio={sesion.negocio.nombre}
            terminando={refrescar.ocupado}
            alTerminar={() => trasCambio(T.activado)}
          />
        </>
      )}
      {resultado && (
        <p role="status" class="bloque-ajustes__resultado">
          {resultado}
        </p>
      )}
      {dialogo === 'codigos' && (
        <DialogoCodigos
          alCerrar={() => setDialogo(null)}
          alGenerar={(c) => {
            setDialogo(null);
            setCodigos(c);
          }}
        />
      )}
      {dialogo === 'apagar' && (
        <DialogoApagar
          alCerrar={() => setDialogo(null)}
          alApagar={() => {
            setDialogo(null);
            void trasCambio(T.apagado);
          }}
        />
      )}
      {codigos && (
        <Dialogo titulo={T.codigosNuevos} alCerrar={() => {}} ocupado primario={{ texto: T.listo, alPulsar: () => setCodigos(null), ocupado: false, conIntro: false }}>
          <p>{T.codigosNuevosTexto}</p>
          <ul class="codigos-recuperacion">
            {codigos.map((c) => (
              <li key={c} class="mono">
                {c}
              </li>
            ))}
          </ul>
        </Dialogo>
      )}
    </div>
  );
}

function DialogoCodigos({ alCerrar, alGenerar }: { alCerrar: () => void; alGenerar: (codigos: string[]) => void }) {
  const [codigo, setCodigo] = useState('');
  const generar = usarAccion(() => apiPost<{ codigosRecuperacion?: unknown }>('/api/auth/segundo-factor/codigos', { codigo }));
  const listo = codigo.length === 6;
  const enviar = async () => {
    if (!listo) return;
    const r = await generar.ejecutar();
    if (r.ok) {
      const c = r.valor?.codigosRecuperacion;
      alGenerar(Array.isArray(c) ? c.filter((x): x is string => typeof x === 'string') : []);
    }
  };
  return (
    <Dialogo
      titulo={T.generarCodigos}
      subtitulo={T.codigosSubtitulo}
      alCerrar={alCerrar}
      ocupado={generar.ocupado}
      cancelar={T.cancelar}
      primario={{ texto: T.generar, alPulsar: () => void enviar(), deshabilitado: !listo, textoOcupado: T.generando }}
    >
      <CampoDeTexto etiqueta={T.codigoApp} ayuda={T.codigoAppAyuda} inputMode="numeric" mono valor={codigo} filtro={soloDigitos(6)} alCambiar={setCodigo} />
      <LineaDeError>{generar.error?.mensaje}</LineaDeError>
    </Dialogo>
  );
}

function DialogoApagar({ alCerrar, alApagar }: { alCerrar: () => void; alApagar: () => void }) {
  const [clave, setClave] = useState('');
  const [codigo, setCodigo] = useState('');
  const apagar = usarAccion(() => apiDelete('/api/auth/segundo-factor', { clave, codigo }));
  const listo = !!clave && codigo.length === 6;
  const enviar = async () => {
    if (!listo) return;
    const r = await apagar.ejecutar();
    if (r.ok) alApagar();
  };
  return (
    <Dialogo
      alerta
      titulo={T.apagarTitulo}
      subtitulo={T.apagarSubtitulo}
      alCerrar={alCerrar}
      ocupado={apagar.ocupado}
      cancelar={T.cancelar}
      primario={{ texto: T.apagar, alPulsar: () => void enviar(), deshabilitado: !listo, textoOcupado: T.apagando, peligro: true }}
    >
      <CampoDeTexto etiqueta={T.tuClave} type="password" autoComplete="current-password" valor={clave} alCambiar={setClave} />
      <CampoDeTexto etiqueta={T.codigoApp} inputMode="numeric" mono valor={codigo} filtro={soloDigitos(6)} alCambiar={setCodigo} />
      <LineaDeError>{apagar.error?.mensaje}</LineaDeError>
    </Dialogo>
  );
}

function ListaDeSesiones({ lista, alQuitar }: { lista: ReturnType<typeof ordenarSesiones>; alQuitar: (id: string) => void }) {
  const variasEmpresas = new Set(lista.map((s) => s.negocio)).size > 1;
  return (
    <ul class="lista-sesiones">
      {lista.map((s) => (
        <FilaDeSesion key={s.id} s={s} variasEmpresas={variasEmpresas} alQuitar={alQuitar} />
      ))}
    </ul>
  );
}

function FilaDeSesion({ s, variasEmpresas, alQuitar }: { s: ReturnType<typeof ordenarSesiones>[number]; variasEmpresas: boolean; alQuitar: (id: string) => void }) {
  const cerrar = usarAccion(() => apiDelete(ruta`/api/auth/sesiones/${s.id}`));
  return (
    <li class="lista-sesiones__fila" data-sesion={s.id}>
      <div>
        <div class="lista-sesiones__nombre">
          {nombreDeSesion(s)}
          {s.actual && <span class="marca-chica">{T.esta}</span>}
        </div>
        <div class="lista-sesiones__detalle">{detalleDeSesion(s, variasEmpresas)}</div>
        <LineaDeError>{cerrar.error ? mensajeParaFormulario(cerrar.error, T.cerrarFallo) : null}</LineaDeError>
      </div>
      {!s.actual && (
        <Boton
          ocupado={cerrar.ocupado}
          textoOcupado={T.cerrando}
          onClick={async () => {
            const r = await cerrar.ejecutar();
            // A session the server no longer has is closed already: what was asked is true.
            if (r.ok || r.error?.estadoHttp === 404) alQuitar(s.id);
          }}
        >
          {cerrar.error ? T.reintentar : T.cerrar}
        </Boton>
      )}
    </li>
  );
}
