// "Usuarios": the business's users with their roles, scopes, passwords and second factors, the
// creation of a new one, what each role can do, and the support staff's temporary access.
import { useState } from 'preact/hooks';

import { apiGet, apiPatch, apiPost, consulta, ruta } from '../../cliente/api';
import { items } from '../../cliente/leer';
import { ErrorApi, mensajeParaFormulario } from '../../cliente/errores';
import { usarAccion, usarCarga, usarDemorado } from '../../concurrencia';
import { fechaCorta } from '../../formato/fechas';
import { claveDeIdempotencia } from '../../idempotencia';
import { ETIQUETAS_DE_ROL, ROLES, type Rol } from '../../sesion/tipos';
import { Boton, Casilla, CampoDeTexto, Cargando, Dialogo, EstadoError, LineaDeError, Menu, Seleccion } from '../comun';
import { usarPrograma } from '../marco/contexto';
import { leerEmpleado, leerGrupos, type Grupo } from '../../modelo/personas';
import { SoporteDeDolvar } from './SoporteDeDolvar';
import { ROLES_CON_SEGUNDO_FACTOR } from './textos';
import { DESCRIPCIONES_DE_ROL, TEXTOS_DE_USUARIOS as T } from './textosUsuarios';
import { claveTemporal, enumerar, leerUsuario, nombreDe, opcionesDeRol, ordenarUsuarios, quePuede, rolesQueOtorga, type UsuarioDeLaEmpresa } from './usuarios';


function iniciales(u: UsuarioDeLaEmpresa): string {
  const partes = nombreDe(u).split(/[\s@.]+/u).filter(Boolean);
  return ((partes[0]?.[0] ?? '') + (partes[1]?.[0] ?? '')).toUpperCase();
}

export function Usuarios() {
  const p = usarPrograma();
  const lista = usarCarga(async () => ordenarUsuarios(items<unknown>(await apiGet('/api/usuarios')).map(leerUsuario)), []);
  const grupos = usarCarga(async () => leerGrupos(await apiGet('/api/grupos?activos=1')), []);
  const [nota, setNota] = useState<{ ok: boolean; texto: string } | null>(null);
  const [creando, setCreando] = useState(false);
  const [creado, setCreado] = useState<{ usuario: UsuarioDeLaEmpresa; clave: string } | null>(null);
  const sesion = p.sesion;
  if (!sesion) return null;
  const yo = { id: sesion.usuario.id, rol: sesion.usuario.rol };
  const otorgables = rolesQueOtorga(yo.rol);

  const reemplazar = (u: UsuarioDeLaEmpresa) => lista.poner(ordenarUsuarios((lista.datos ?? []).map((x) => (x.id === u.id ? u : x))));
  const activos = lista.datos?.filter((u) => u.activo).length ?? 0;

  return (
    <div class="seccion-ajustes">
      <h1 class="titulo-pantalla">{T.titulo}</h1>
      <p class="seccion-ajustes__texto">{T.texto}</p>
      <div class="bloque-ajustes" data-bloque="usuarios">
        <div class="fila-cabeza">
          <span class="fila-cabeza__cuenta">{lista.datos ? T.activas(activos) : T.cargando}</span>
          {otorgables.length > 0 && (
            <Boton clase="primario" onClick={() => setCreando(true)}>
              {T.agregar}
            </Boton>
          )}
        </div>
        {nota && (
          <p role={nota.ok ? 'status' : 'alert'} class={nota.ok ? 'bloque-ajustes__resultado' : 'linea-error'}>
            {nota.texto}
          </p>
        )}
        {lista.error && (
          <EstadoError
            titulo={T.falloLista}
            error={new ErrorApi(lista.error.tipo, { mensaje: mensajeParaFormulario(lista.error, T.falloListaTexto) })}
            alReintentar={lista.recargar}
            textoReintentar={T.reintentar}
          />
        )}
        {!lista.datos && !lista.error && <Cargando />}
        {lista.datos && (
          <ul class="lista-usuarios">
            {lista.datos.map((u) => (
              <FilaDeUsuario
                key={u.id}
                u={u}
                puede={quePuede(yo, u, lista.datos!, u.correo === sesion.usuario.correo)}
                esYo={u.correo === sesion.usuario.correo}
                yoRol={yo.rol}
                grupos={grupos.datos ?? []}
                alCambiar={(nuevo, texto) => {
                  reemplazar(nuevo);
                  setNota(texto ? { ok: true, texto } : null);
                }}
                alFallar={(texto) => setNota({ ok: false, texto })}
              />
            ))}
          </ul>
        )}
        <details class="roles">
          <summary>{T.queHaceCadaRol}</summary>
          <dl class="datos datos--roles">
            {ROLES.map((r) => [<dt key={`${r}-t`}>{ETIQUETAS_DE_ROL[r]}</dt>, <dd key={`${r}-d`}>{DESCRIPCIONES_DE_ROL[r]}</dd>])}
          </dl>
        </details>
      </div>
      <SoporteDeDolvar />
      {creando && (
        <DialogoCrear
          otorgables={otorgables}
          grupos={grupos.datos ?? []}
          alCerrar={() => setCreando(false)}
          alCrear={(u, clave) => {
            setCreando(false);
            lista.poner(ordenarUsuarios([...(lista.datos ?? []).filter((x) => x.id !== u.id), u]));
            setCreado({ usuario: u, clave });
          }}
        />
      )}
      {creado && <DialogoCreado usuario={creado.usuario} clave={creado.clave} alCerrar={() => setCreado(null)} />}
    </div>
  );
}

interface PropsDeFila {
  u: UsuarioDeLaEmpresa;
  puede: ReturnType<typeof quePuede>;
  esYo: boolean;
  yoRol: Rol;
  grupos: Grupo[];
  alCambiar: (u: UsuarioDeLaEmpresa, nota: string | null) => void;
  alFallar: (texto: string) => void;
}

function FilaDeUsuario({ u, puede, esYo, yoRol, grupos, alCambiar, alFallar }: PropsDeFila) {
  const nombre = nombreDe(u);
  const [dialogo, setDialogo] = useState<null | 'alcance' | 'alcance-nuevo' | 'clave' | 'segundo' | 'acceso'>(null);
  const cambiarRol = usarAccion((rol: Rol) => apiPatch(ruta`/api/usuarios/${u.id}`, { rol }));
  const puedeClave = puede.clave && u.activo;
  const puedeSegundo = puede.clave && u.activo && u.segundoFactor;
  const alElegirRol = async (rol: Rol) => {
    const r = await cambiarRol.ejecutar(rol);
    if (!r.ok) {
      if (r.error) alFallar(mensajeParaFormulario(r.error, T.rolFallo));
      return;
    }
    const nuevo = leerUsuario(r.valor);
    if (nuevo.rol === 'SUPERVISOR' && nuevo.grupos.length === 0) {
      alCambiar(nuevo, null);
      setDialogo('alcance-nuevo');
    } else alCambiar(nuevo, T.rolCambiado(nombre, ETIQUETAS_DE_ROL[nuevo.rol].toLowerCase()));
  };
  const estado = !u.activo ? T.desactivado : u.ultimoIngresoAt ? T.ultimaVez(fechaCorta(u.ultimoIngresoAt)) : T.todaviaNo;
  return (
    <li class={`fila-usuario${u.activo ? '' : ' fila-usuario--inactivo'}`} data-usuario={u.correo}>
      <span class="fila-usuario__iniciales" aria-hidden="true">
        {iniciales(u)}
      </span>
      <div class="fila-usuario__datos">
        <div class="fila-usuario__nombre">
          {nombre}
          {esYo && <span class="marca-chica">{T.vos}</span>}
        </div>
        <div class="fila-usuario__detalle">{u.correo}</div>
        <div class="fila-usuario__detalle">{estado}</div>
        <div class="fila-usuario__marcas">
          {u.rol !== 'EMPLEADO' && <span class="marca-chica marca-chica--gris">{u.segundoFactor ? T.segundoActivo : T.segundoSinActivar}</span>}
          {u.rol === 'SUPERVISOR' && (
            <span class="marca-chica marca-chica--gris">{u.grupos.length ? T.ve(enumerar(u.grupos.map((g) => g.nombre))) : T.sinGrupos}</span>
          )}
          {u.rol === 'SUPERVISOR' && u.puedeUbicar && <span class="marca-chica marca-chica--gris">{T.puedeUbicar}</span>}
          {u.rol === 'EMPLEADO' && u.empleado && <span class="marca-chica marca-chica--gris">{T.misDatosDe(u.empleado.nombre)}</span>}
        </div>
        {puede.motivo && <div class="fila-usuario__motivo">{puede.motivo}</div>}
      </div>
      <div class="fila-usuario__acciones">
        {puede.todo && u.activo && u.rol !== 'EMPLEADO' ? (
          <Seleccion
            etiqueta={<span class="solo-lectores">{T.rolDe(nombre)}</span>}
            aria-label={T.rolDe(nombre)}
            valor={u.rol}
            disabled={cambiarRol.ocupado}
            opciones={opcionesDeRol(yoRol, u.rol).map((r) => ({ valor: r, texto: ETIQUETAS_DE_ROL[r] }))}
            alCambiar={(v) => void alElegirRol(v as Rol)}
          />
        ) : (
          <span class="fila-usuario__rol">{ETIQUETAS_DE_ROL[u.rol]}</span>
        )}
        {puede.todo && u.activo && u.rol === 'SUPERVISOR' && <Boton onClick={() => setDialogo('alcance')}>{T.gruposYUbicacion}</Boton>}
        {puedeClave && puedeSegundo ? (
          <Menu
            etiqueta={T.claveYSeguridad}
            claseDelBoton="boton boton--secundario"
            entradas={[
              { clave: 'clave', texto: T.cambiarClave, alElegir: () => setDialogo('clave') },
              { clave: 'segundo', texto: T.restablecerSegundo, alElegir: () => setDialogo('segundo') },
            ]}
          >
            {T.claveYSeguridad}
          </Menu>
        ) : puedeClave ? (
          <Boton onClick={() => setDialogo('clave')}>{T.cambiarClave}</Boton>
        ) : null}
        {puede.todo && <Boton onClick={() => setDialogo('acceso')}>{u.activo ? T.desactivar : T.reactivar}</Boton>}
      </div>
      {(dialogo === 'alcance' || dialogo === 'alcance-nuevo') && (
        <DialogoAlcance
          u={u}
          grupos={grupos}
          recienNombrado={dialogo === 'alcance-nuevo'}
          alCerrar={() => setDialogo(null)}
          alGuardar={(nuevo, texto) => {
            setDialogo(null);
            alCambiar(nuevo, texto);
          }}
        />
      )}
      {dialogo === 'clave' && (
        <DialogoClave
          u={u}
          alCerrar={() => setDialogo(null)}
          alCambiar={(nuevo) => {
            setDialogo(null);
            alCambiar(nuevo, T.claveCambiada(nombre));
          }}
        />
      )}
      {dialogo === 'segundo' && (
        <DialogoSimple
          titulo={T.restablecerTitulo(nombre)}
          textos={[T.restablecerTexto, T.quedaEnBitacora]}
          boton={T.restablecer}
          botonOcupado={T.restableciendo}
          porDefecto={T.restablecerFallo}
          llamar={() => apiPost(ruta`/api/usuarios/${u.id}/segundo-factor/restablecer`, {})}
          alCerrar={() => setDialogo(null)}
          alTerminar={(v) => {
            setDialogo(null);
            alCambiar(leerUsuario(v), T.restablecido(nombre));
          }}
        />
      )}
      {dialogo === 'acceso' && (
        <DialogoAcceso
          u={u}
          alCerrar={() => setDialogo(null)}
          alTerminar={(nuevo) => {
            setDialogo(null);
            alCambiar(nuevo, nuevo.activo ? T.reactivado(nombre) : T.desactivado_(nombre));
          }}
          alFallar={(texto) => {
            setDialogo(null);
            alFallar(texto);
          }}
        />
      )}
    </li>
  );
}

function DialogoAlcance({ u, grupos, recienNombrado, alCerrar, alGuardar }: { u: UsuarioDeLaEmpresa; grupos: Grupo[]; recienNombrado: boolean; alCerrar: () => void; alGuardar: (u: UsuarioDeLaEmpresa, texto: string) => void }) {
  const nombre = nombreDe(u);
  const [elegidos, setElegidos] = useState<string[]>(u.grupos.map((g) => g.id));
  const [ubicar, setUbicar] = useState(u.puedeUbicar);
  const guardar = usarAccion(() => apiPatch(ruta`/api/usuarios/${u.id}`, { grupos: elegidos, puedeUbicar: ubicar }));
  const enviar = async () => {
    const r = await guardar.ejecutar();
    if (!r.ok) return;
    const nuevo = leerUsuario(r.valor);
    alGuardar(nuevo, nuevo.grupos.length ? T.alcanceVe(nombre, enumerar(nuevo.grupos.map((g) => g.nombre)), nuevo.puedeUbicar) : T.alcanceSinGrupos(nombre));
  };
  return (
    <Dialogo
      titulo={T.queVe(nombre)}
      subtitulo={recienNombrado ? T.ahoraEsSupervisor : T.queVeSubtitulo}
      alCerrar={alCerrar}
      ocupado={guardar.ocupado}
      cancelar={recienNombrado ? T.despues : T.cancelar}
      primario={{ texto: T.guardar, alPulsar: () => void enviar(), textoOcupado: T.guardando, conIntro: false }}
    >
      <fieldset class="grupo-casillas">
        <legend>{T.gruposQueVe}</legend>
        <p class="bloque-ajustes__nota">{T.gruposNota}</p>
        {grupos.length === 0 && <p>{T.sinGruposEmpresa}</p>}
        {grupos.map((g) => (
          <Casilla key={g.id} marcada={elegidos.includes(g.id)} alCambiar={(m) => setElegidos((e) => (m ? [...e, g.id] : e.filter((x) => x !== g.id)))}>
            {g.nombre}
          </Casilla>
        ))}
      </fieldset>
      <Casilla marcada={ubicar} alCambiar={setUbicar}>
        {T.casillaUbicar}
      </Casilla>
      <p class="bloque-ajustes__nota">{T.ubicarNota}</p>
      <LineaDeError>{guardar.error ? mensajeParaFormulario(guardar.error, T.alcanceFallo) : null}</LineaDeError>
    </Dialogo>
  );
}

function DialogoClave({ u, alCerrar, alCambiar }: { u: UsuarioDeLaEmpresa; alCerrar: () => void; alCambiar: (u: UsuarioDeLaEmpresa) => void }) {
  const [clave, setClave] = useState(() => claveTemporal());
  const cambiar = usarAccion(() => apiPatch(ruta`/api/usuarios/${u.id}`, { clave }));
  const corta = clave.length < 8;
  const enviar = async () => {
    if (corta) return;
    const r = await cambiar.ejecutar();
    if (r.ok) alCambiar(leerUsuario(r.valor));
  };
  return (
    <Dialogo
      titulo={T.claveNuevaPara(nombreDe(u))}
      subtitulo={T.claveNuevaSubtitulo}
      alCerrar={alCerrar}
      ocupado={cambiar.ocupado}
      cancelar={T.cancelar}
      primario={{ texto: T.cambiarClave, alPulsar: () => void enviar(), deshabilitado: corta, textoOcupado: T.cambiando }}
    >
      <div class="fila-clave">
        <CampoDeTexto etiqueta={T.claveNueva} mono valor={clave} alCambiar={setClave} ayuda={T.anotala} error={corta ? T.claveCorta : null} autoComplete="off" />
        <Boton onClick={() => setClave(claveTemporal())}>{T.otra}</Boton>
      </div>
      <LineaDeError>{cambiar.error ? mensajeParaFormulario(cambiar.error, T.claveFallo) : null}</LineaDeError>
    </Dialogo>
  );
}

function DialogoSimple({ titulo, textos, boton, botonOcupado, porDefecto, llamar, alCerrar, alTerminar }: { titulo: string; textos: string[]; boton: string; botonOcupado: string; porDefecto: string; llamar: () => Promise<unknown>; alCerrar: () => void; alTerminar: (v: unknown) => void }) {
  const accion = usarAccion(llamar);
  const enviar = async () => {
    const r = await accion.ejecutar();
    if (r.ok) alTerminar(r.valor);
  };
  return (
    <Dialogo
      alerta
      titulo={titulo}
      alCerrar={alCerrar}
      ocupado={accion.ocupado}
      cancelar={T.cancelar}
      primario={{ texto: boton, alPulsar: () => void enviar(), textoOcupado: botonOcupado, peligro: true, conIntro: false }}
    >
      {textos.map((t) => (
        <p key={t}>{t}</p>
      ))}
      <LineaDeError>{accion.error ? mensajeParaFormulario(accion.error, porDefecto) : null}</LineaDeError>
    </Dialogo>
  );
}

function DialogoAcceso({ u, alCerrar, alTerminar, alFallar }: { u: UsuarioDeLaEmpresa; alCerrar: () => void; alTerminar: (u: UsuarioDeLaEmpresa) => void; alFallar: (texto: string) => void }) {
  const cambiar = usarAccion(() => apiPatch(ruta`/api/usuarios/${u.id}`, { activo: !u.activo }));
  const enviar = async () => {
    const r = await cambiar.ejecutar();
    if (r.ok) return alTerminar(leerUsuario(r.valor));
    if (!r.error) return;
    const texto = mensajeParaFormulario(r.error, T.accesoFallo);
    alFallar(r.error.codigo === 'empleado_de_baja' ? texto + T.empleadoDeBaja : texto);
  };
  // Reactivating asks nothing: it is undone as easily.
  if (!u.activo) {
    return (
      <Dialogo
        titulo={T.reactivar}
        alCerrar={alCerrar}
        ocupado={cambiar.ocupado}
        cancelar={T.cancelar}
        primario={{ texto: T.reactivar, alPulsar: () => void enviar(), textoOcupado: T.reactivando, conIntro: false }}
      >
        <p>{T.reactivado(nombreDe(u))}</p>
      </Dialogo>
    );
  }
  return (
    <Dialogo
      alerta
      titulo={T.desactivarTitulo(nombreDe(u))}
      alCerrar={alCerrar}
      ocupado={cambiar.ocupado}
      cancelar={T.cancelar}
      primario={{ texto: T.desactivar, alPulsar: () => void enviar(), textoOcupado: T.desactivando, peligro: true, conIntro: false }}
    >
      <p>{T.desactivarTexto}</p>
      <p>{T.desactivarNota}</p>
    </Dialogo>
  );
}

interface Empleado {
  id: string;
  nombre: string;
  correo: string;
  tieneUsuario: boolean;
}

function DialogoCrear({ otorgables, grupos, alCerrar, alCrear }: { otorgables: Rol[]; grupos: Grupo[]; alCerrar: () => void; alCrear: (u: UsuarioDeLaEmpresa, clave: string) => void }) {
  const [rol, setRol] = useState<Rol>(otorgables.includes('SUPERVISOR') ? 'SUPERVISOR' : otorgables[0]);
  const [nombre, setNombre] = useState('');
  const [correo, setCorreo] = useState('');
  const [clave, setClave] = useState(() => claveTemporal());
  const [elegidos, setElegidos] = useState<string[]>([]);
  const [ubicar, setUbicar] = useState(false);
  const [empleado, setEmpleado] = useState<Empleado | null>(null);
  const [buscado, setBuscado] = useState('');
  const [intentado, setIntentado] = useState(false);
  const [idem] = useState(claveDeIdempotencia);
  const q = usarDemorado(buscado.trim(), 350);
  const busqueda = usarCarga(
    async () =>
      rol === 'EMPLEADO' && q
        ? items(await apiGet(`/api/empleados${consulta({ q, estado: 'activos', limite: 8 })}`))
            .flatMap((x) => leerEmpleado(x) ?? [])
            .map((e): Empleado => ({ id: e.id, nombre: e.nombre, correo: e.correo ?? '', tieneUsuario: e.tieneUsuario }))
            .filter((e) => !e.tieneUsuario)
        : null,
    [rol, q],
  );
  const crear = usarAccion(() =>
    apiPost('/api/usuarios', {
      nombre: nombre.trim(),
      correo: correo.trim().toLowerCase(),
      rol,
      clave,
      idempotencia: idem,
      ...(rol === 'SUPERVISOR' ? { grupos: elegidos, puedeUbicar: ubicar } : {}),
      ...(rol === 'EMPLEADO' ? { empleadoId: empleado?.id } : {}),
    }),
  );
  const errores = {
    nombre: !nombre.trim() ? T.faltaNombre : null,
    correo: !/^[^\s@]+@[^\s@]+\.[^\s@]+$/u.test(correo.trim()) ? T.faltaCorreo : null,
    clave: clave.length < 8 ? T.claveCorta : null,
    empleado: rol === 'EMPLEADO' && !empleado ? T.faltaEmpleado : null,
  };
  const valido = !Object.values(errores).some(Boolean);
  const enviar = async () => {
    setIntentado(true);
    if (!valido) return;
    const r = await crear.ejecutar();
    if (r.ok) alCrear(leerUsuario(r.valor), clave);
  };
  const elegir = (e: Empleado) => {
    setEmpleado(e);
    if (!nombre.trim()) setNombre(e.nombre);
    if (!correo.trim() && e.correo) setCorreo(e.correo);
  };
  const ver = (k: keyof typeof errores) => (intentado ? errores[k] : null);
  return (
    <Dialogo
      titulo={T.agregar}
      subtitulo={T.crearSubtitulo}
      alCerrar={alCerrar}
      ocupado={crear.ocupado}
      ancho="grande"
      cancelar={T.cancelar}
      primario={{ texto: T.crear, alPulsar: () => void enviar(), textoOcupado: T.creando }}
    >
      <Seleccion
        etiqueta={T.rol}
        valor={rol}
        ayuda={DESCRIPCIONES_DE_ROL[rol]}
        opciones={otorgables.map((r) => ({ valor: r, texto: ETIQUETAS_DE_ROL[r] }))}
        alCambiar={(v) => setRol(v as Rol)}
      />
      {rol === 'EMPLEADO' && (
        <fieldset class="grupo-casillas">
          <legend>{T.deQuien}</legend>
          {empleado ? (
            <div class="empleado-elegido">
              <strong>{empleado.nombre}</strong>
              <p class="bloque-ajustes__nota">{T.veraSolo}</p>
              <Boton clase="texto" onClick={() => setEmpleado(null)}>
                {T.cambiar}
              </Boton>
            </div>
          ) : (
            <>
              <CampoDeTexto etiqueta={T.personaNomina} placeholder={T.buscarPlaceholder} ayuda={T.buscarAyuda} valor={buscado} alCambiar={setBuscado} error={ver('empleado')} />
              <div class="resultados-busqueda" aria-live="polite">
                {!q ? (
                  <p class="bloque-ajustes__nota">{T.escribiNombre}</p>
                ) : busqueda.cargando || q !== buscado.trim() ? (
                  <p class="bloque-ajustes__nota">{T.buscando}</p>
                ) : busqueda.datos && busqueda.datos.length === 0 ? (
                  <p class="bloque-ajustes__nota">{T.nadieCoincide}</p>
                ) : (
                  <ul class="lista-simple">
                    {(busqueda.datos ?? []).map((e) => (
                      <li key={e.id}>
                        <Boton clase="texto" onClick={() => elegir(e)}>
                          {e.nombre}
                        </Boton>
                      </li>
                    ))}
                  </ul>
                )}
              </div>
            </>
          )}
        </fieldset>
      )}
      <CampoDeTexto etiqueta={T.nombre} valor={nombre} alCambiar={setNombre} maxLength={80} error={ver('nombre')} />
      <CampoDeTexto etiqueta={T.correo} type="email" valor={correo} alCambiar={setCorreo} ayuda={T.correoAyuda} error={ver('correo')} autoComplete="off" />
      {rol === 'SUPERVISOR' && (
        <fieldset class="grupo-casillas">
          <legend>{T.gruposQueVe}</legend>
          <p class="bloque-ajustes__nota">{T.gruposNota}</p>
          {grupos.length === 0 && <p>{T.sinGruposEmpresa}</p>}
          {grupos.map((g) => (
            <Casilla key={g.id} marcada={elegidos.includes(g.id)} alCambiar={(m) => setElegidos((e) => (m ? [...e, g.id] : e.filter((x) => x !== g.id)))}>
              {g.nombre}
            </Casilla>
          ))}
          <Casilla marcada={ubicar} alCambiar={setUbicar}>
            {T.casillaUbicar}
          </Casilla>
          <p class="bloque-ajustes__nota">{T.ubicarNota}</p>
        </fieldset>
      )}
      <div class="fila-clave">
        <CampoDeTexto etiqueta={T.claveInicial} mono valor={clave} alCambiar={setClave} ayuda={T.claveInicialAyuda} error={ver('clave')} autoComplete="off" />
        <Boton onClick={() => setClave(claveTemporal())}>{T.otra}</Boton>
      </div>
      <LineaDeError>{crear.error ? mensajeParaFormulario(crear.error, T.crearFallo) : null}</LineaDeError>
    </Dialogo>
  );
}

function DialogoCreado({ usuario, clave, alCerrar }: { usuario: UsuarioDeLaEmpresa; clave: string; alCerrar: () => void }) {
  const exige = (ROLES_CON_SEGUNDO_FACTOR as readonly string[]).includes(usuario.rol);
  return (
    <Dialogo titulo={T.listoTitulo} alCerrar={alCerrar} primario={{ texto: T.entendido, alPulsar: alCerrar }}>
      {usuario.cuentaExistente ? (
        <>
          <p>
            <strong>{usuario.correo}</strong>
            {T.yaTeniaCuenta}
          </p>
          <p>{T.eligeEmpresa}</p>
        </>
      ) : (
        <>
          <p>{T.pasale}</p>
          <dl class="datos">
            <dt>{T.correo}</dt>
            <dd class="mono">{usuario.correo}</dd>
            <dt>{T.claveInicial}</dt>
            <dd class="mono" data-clave-inicial>
              {clave}
            </dd>
          </dl>
          <p class="bloque-ajustes__nota">{T.noSeVuelve}</p>
        </>
      )}
      {exige && <p>{T.primeraVez}</p>}
    </Dialogo>
  );
}
