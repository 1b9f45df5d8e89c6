// "Pantalla de bloqueo": logo and name, colours with their contrast checks, who to call and the
// message, beside a live preview of the locked phone's screen.
import { useRef, useState } from 'preact/hooks';

import { apiDelete, apiGet, apiPut } from '../../cliente/api';
import { mensajeParaFormulario } from '../../cliente/errores';
import { usarAccion, usarCarga } from '../../concurrencia';
import { pedirYo } from '../../sesion/llamadas';
import { leerNegocio } from '../../sesion/normalizar';
import type { Negocio } from '../../sesion/tipos';
import { Aviso, Boton, Campo, CampoDeTexto, LineaDeError } from '../comun';
import { usarPrograma } from '../marco/contexto';
import { BarraDeGuardar } from './BarraDeGuardar';
import { COLORES_DE_FABRICA, coloresDeLaMuestra, esDeFabrica, type FormularioDeMarca, lineaDeContacto, marcaLimpia, normalizarColor, problemaDelLogo, revisarMarca, tipoDeImagen } from './marca';
import { TEXTOS_DE_MARCA as T } from './textosMarca';

function formularioDe(n: Negocio): FormularioDeMarca {
  const m = n.marca ?? {};
  return {
    nombreVisible: m.nombreVisible ?? '',
    colorPrimario: normalizarColor(m.colorPrimario ?? '') ?? COLORES_DE_FABRICA.colorPrimario,
    colorAcento: normalizarColor(m.colorAcento ?? '') ?? COLORES_DE_FABRICA.colorAcento,
    colorFondo: normalizarColor(m.colorFondo ?? '') ?? COLORES_DE_FABRICA.colorFondo,
    telefonos: (m.telefonos ?? []).map((t) => ({ numero: t.numero ?? '', etiqueta: t.etiqueta ?? '' })),
    whatsapp: m.whatsapp ?? '',
    mensajeBloqueo: m.mensajeBloqueo ?? '',
  };
}

// Only an image data address is ever used as the logo's source.
function direccionDeImagen(v: unknown): string | null {
  const d = (v as { datos?: unknown } | null)?.datos;
  return typeof d === 'string' && /^data:image\/(png|jpeg|webp);base64,[A-Za-z0-9+/=]+$/u.test(d) ? d : null;
}

function aBase64(b: Uint8Array): string {
  let s = '';
  for (let i = 0; i < b.length; i += 0x8000) s += String.fromCharCode(...b.subarray(i, i + 0x8000));
  return btoa(s);
}

export function Marca() {
  const p = usarPrograma();
  const negocio = p.sesion?.negocio;
  const [referencia, setReferencia] = useState(() => (negocio ? formularioDe(negocio) : null));
  const [f, setF] = useState(referencia);
  const [resultado, setResultado] = useState<string | null>(null);
  const [notaLogo, setNotaLogo] = useState<{ ok: boolean; texto: string } | null>(null);
  const archivo = useRef<HTMLInputElement>(null);
  const logo = usarCarga(async () => (negocio?.tieneLogo ? direccionDeImagen(await apiGet('/api/negocio/logo')) : null), [negocio?.tieneLogo]);
  const guardar = usarAccion((cuerpo: unknown) => apiPut<unknown>('/api/negocio/marca', cuerpo));
  const subir = usarAccion(async (tipo: string, datos: string) => {
    await apiPut('/api/negocio/logo', { tipo, datos });
  });
  const quitar = usarAccion(() => apiDelete('/api/negocio/logo'));
  if (!negocio || !f || !referencia || !p.sesion) return null;
  const sesion = p.sesion;

  const editable = p.puede('negocio.editar');
  const revision = revisarMarca(f);
  const limpia = marcaLimpia(f);
  const cambiado = JSON.stringify(limpia) !== JSON.stringify(marcaLimpia(referencia));
  const poner = (cambio: Partial<FormularioDeMarca>) => {
    setF({ ...f, ...cambio });
    setResultado(null);
    guardar.limpiarError();
  };
  const recargarNegocio = async () => {
    try {
      p.reemplazarSesion(await pedirYo());
    } catch {
      // The next ask of the gate brings it.
    }
  };

  const alElegirArchivo = async (e: Event) => {
    const input = e.currentTarget as HTMLInputElement;
    const elegido = input.files?.[0];
    input.value = '';
    if (!elegido) return;
    const bytes = new Uint8Array(await elegido.arrayBuffer());
    const problema = problemaDelLogo(bytes);
    if (problema) return setNotaLogo({ ok: false, texto: problema });
    const r = await subir.ejecutar(tipoDeImagen(bytes)!, aBase64(bytes));
    if (r.ok) {
      setNotaLogo({ ok: true, texto: T.logoGuardado });
      await recargarNegocio();
      logo.recargar();
    } else if (r.error) setNotaLogo({ ok: false, texto: mensajeParaFormulario(r.error, T.logoFallo) });
  };
  const alQuitar = async () => {
    const r = await quitar.ejecutar();
    if (r.ok) {
      setNotaLogo({ ok: true, texto: T.logoQuitado });
      await recargarNegocio();
    } else if (r.error) setNotaLogo({ ok: false, texto: mensajeParaFormulario(r.error, T.logoQuitarFallo) });
  };
  const alGuardar = async () => {
    const r = await guardar.ejecutar(limpia);
    if (!r.ok) return;
    const v = r.valor as { negocio?: unknown } | null;
    const nuevo = leerNegocio(v && typeof v === 'object' && v.negocio ? v.negocio : v);
    const ref = formularioDe(nuevo);
    setReferencia(ref);
    setF(ref);
    setResultado(T.guardado);
    p.reemplazarSesion({ ...sesion, negocio: nuevo });
  };

  const nombreQueSeVe = f.nombreVisible.trim() || negocio.nombre.slice(0, 40);
  const bloqueo = Object.values(revision.errores)[0] ?? null;
  const telefonos = f.telefonos;
  const campoDeColor = (clave: 'colorPrimario' | 'colorAcento' | 'colorFondo', etiqueta: string, ayuda: string) => (
    <div class="fila-color">
      <input
        type="color"
        aria-label={T.selector(etiqueta)}
        value={(normalizarColor(f[clave]) ?? '#000000').toLowerCase()}
        disabled={!editable}
        onInput={(e) => poner({ [clave]: e.currentTarget.value.toUpperCase() })}
      />
      <CampoDeTexto etiqueta={etiqueta} ayuda={ayuda} mono maxLength={7} valor={f[clave]} readOnly={!editable} alCambiar={(v) => poner({ [clave]: v })} />
    </div>
  );

  return (
    <div class="seccion-ajustes seccion-ajustes--ancha">
      <h1 class="titulo-pantalla">{T.titulo}</h1>
      <p class="seccion-ajustes__texto">{T.texto}</p>
      <div class="marca">
        <div class="marca__formulario">
          <div class="bloque-ajustes" data-bloque="logo">
            <h2 class="bloque-ajustes__titulo">{T.logoYNombre}</h2>
            <p class="bloque-ajustes__texto">{T.logoTexto}</p>
            <div class="fila-logo">
              {logo.datos ? (
                <img class="logo-chico" src={logo.datos} alt="" />
              ) : (
                <span class="logo-chico logo-chico--inicial" aria-hidden="true">
                  {nombreQueSeVe.slice(0, 1).toUpperCase()}
                </span>
              )}
              {editable && (
                <>
                  <input ref={archivo} type="file" accept="image/png,image/jpeg,image/webp" class="solo-lectores" tabIndex={-1} aria-hidden="true" onChange={alElegirArchivo} />
                  <Boton ocupado={subir.ocupado} onClick={() => archivo.current?.click()}>
                    {negocio.tieneLogo ? T.cambiarLogo : T.subirLogo}
                  </Boton>
                  {negocio.tieneLogo && (
                    <Boton clase="texto" ocupado={quitar.ocupado} onClick={() => void alQuitar()}>
                      {T.quitar}
                    </Boton>
                  )}
                </>
              )}
            </div>
            {negocio.tieneLogo && !logo.cargando && !logo.datos && <p class="bloque-ajustes__nota">{T.logoNoSeVe}</p>}
            {notaLogo && (notaLogo.ok ? <p role="status" class="bloque-ajustes__resultado">{notaLogo.texto}</p> : <LineaDeError>{notaLogo.texto}</LineaDeError>)}
            <CampoDeTexto
              etiqueta={T.nombreQueSeVe}
              placeholder={negocio.nombre}
              ayuda={`${T.nombreAyuda(negocio.nombre.slice(0, 40))} ${T.contador(f.nombreVisible.trim().length, 40)}`}
              valor={f.nombreVisible}
              error={revision.errores.nombreVisible}
              readOnly={!editable}
              maxLength={60}
              alCambiar={(v) => poner({ nombreVisible: v })}
            />
          </div>

          <div class="bloque-ajustes" data-bloque="colores">
            <h2 class="bloque-ajustes__titulo">{T.colores}</h2>
            <p class="bloque-ajustes__texto">{T.coloresTexto}</p>
            {campoDeColor('colorPrimario', T.principal, T.principalAyuda)}
            {campoDeColor('colorAcento', T.acento, T.acentoAyuda)}
            {campoDeColor('colorFondo', T.fondo, T.fondoAyuda)}
            {revision.errores.colores && <LineaDeError>{revision.errores.colores}</LineaDeError>}
            {revision.aviso && <Aviso tono="atencion">{revision.aviso}</Aviso>}
            {editable && !esDeFabrica(f) && (
              <div>
                <Boton clase="texto" onClick={() => poner({ ...COLORES_DE_FABRICA })}>
                  {T.deFabrica}
                </Boton>
              </div>
            )}
          </div>

          <div class="bloque-ajustes" data-bloque="contactos">
            <h2 class="bloque-ajustes__titulo">{T.aQuienLlamar}</h2>
            <p class="bloque-ajustes__texto">{T.aQuienLlamarTexto}</p>
            {telefonos.map((t, i) => (
              <div class="fila-telefono" key={i}>
                <CampoDeTexto
                  etiqueta={T.telefonoN(i + 1)}
                  placeholder="2222-3333"
                  inputMode="tel"
                  maxLength={24}
                  valor={t.numero}
                  readOnly={!editable}
                  error={revision.errores[`telefono${i + 1}`]}
                  alCambiar={(v) => poner({ telefonos: telefonos.map((x, j) => (j === i ? { ...x, numero: v } : x)) })}
                />
                <CampoDeTexto
                  etiqueta={T.etiqueta}
                  placeholder="Soporte de TI"
                  maxLength={40}
                  valor={t.etiqueta}
                  readOnly={!editable}
                  error={revision.errores[`etiqueta${i + 1}`]}
                  alCambiar={(v) => poner({ telefonos: telefonos.map((x, j) => (j === i ? { ...x, etiqueta: v } : x)) })}
                />
                {editable && (
                  <Boton clase="texto" aria-label={`${T.quitar} ${T.telefonoN(i + 1).toLowerCase()}`} onClick={() => poner({ telefonos: telefonos.filter((_, j) => j !== i) })}>
                    {T.quitar}
                  </Boton>
                )}
              </div>
            ))}
            {editable && telefonos.length < 3 && (
              <div>
                <Boton clase="texto" onClick={() => poner({ telefonos: [...telefonos, { numero: '', etiqueta: '' }] })}>
                  {T.agregarTelefono}
                </Boton>
              </div>
            )}
            <CampoDeTexto
              etiqueta={T.whatsapp}
              placeholder="9999-8888"
              inputMode="tel"
              maxLength={24}
              valor={f.whatsapp}
              readOnly={!editable}
              error={revision.errores.whatsapp}
              alCambiar={(v) => poner({ whatsapp: v })}
            />
          </div>

          <div class="bloque-ajustes" data-bloque="mensaje">
            <h2 class="bloque-ajustes__titulo">{T.mensaje}</h2>
            <Campo etiqueta={T.mensajeDeLaPantalla} ayuda={`${T.mensajeAyuda} ${T.contador(f.mensajeBloqueo.trim().length, 240)}`} error={revision.errores.mensajeBloqueo}>
              {({ id, describedBy, invalido }) => (
                <textarea
                  id={id}
                  class="entrada entrada--area"
                  rows={3}
                  maxLength={400}
                  value={f.mensajeBloqueo}
                  readOnly={!editable}
                  aria-describedby={describedBy}
                  aria-invalid={invalido || undefined}
                  onInput={(e) => poner({ mensajeBloqueo: e.currentTarget.value })}
                />
              )}
            </Campo>
          </div>
          {editable && (
            <BarraDeGuardar
              cambiado={cambiado}
              bloqueo={bloqueo}
              resultado={resultado}
              error={guardar.error ? mensajeParaFormulario(guardar.error, T.falloGuardar) : null}
              ocupado={guardar.ocupado}
              alGuardar={() => void alGuardar()}
              alDescartar={() => {
                setF(referencia);
                setResultado(null);
                guardar.limpiarError();
              }}
            />
          )}
        </div>
        <Muestra f={f} nombre={nombreQueSeVe} logo={logo.datos ?? null} />
      </div>
    </div>
  );
}

function Muestra({ f, nombre, logo }: { f: FormularioDeMarca; nombre: string; logo: string | null }) {
  const c = coloresDeLaMuestra(f);
  const numeros = f.telefonos.filter((t) => t.numero.trim());
  const whatsapp = f.whatsapp.trim();
  return (
    // A picture of the phone in the operator's own colours: read as one image, not as text.
    <figure class="muestra" role="img" aria-label={T.vistaPrevia}>
      <div class="muestra__telefono" style={{ background: c.fondo, color: c.cuerpo }} data-muestra aria-hidden="true">
        <div class="muestra__marca">
          {logo ? <img src={logo} alt="" class="muestra__logo" /> : <span style={{ color: c.titulo }} class="muestra__nombre">{nombre}</span>}
        </div>
        <div class="muestra__titulo" style={{ color: c.titulo }}>
          {T.tituloBloqueo}
        </div>
        <p class="muestra__mensaje">{f.mensajeBloqueo.trim() || T.mensajeDeFabrica}</p>
        <p class="muestra__linea">{lineaDeContacto(f.nombreVisible.trim() || nombre, numeros.length > 0 || !!whatsapp)}</p>
        {(numeros.length > 0 || whatsapp) && (
          <div class="muestra__tarjeta" style={{ background: c.tarjeta }}>
            <div class="muestra__acento" style={{ background: c.acento }} />
            <div class="muestra__etiqueta" style={{ color: c.etiquetas }}>
              {T.contacto}
            </div>
            {numeros.map((t, i) => (
              <div key={i} class="muestra__numero">
                <span style={{ color: c.titulo }}>{t.numero.trim()}</span>
                {t.etiqueta.trim() && <span style={{ color: c.etiquetas }}> · {t.etiqueta.trim()}</span>}
              </div>
            ))}
            {whatsapp && (
              <div class="muestra__numero" style={{ color: c.titulo }}>
                WhatsApp {whatsapp}
              </div>
            )}
          </div>
        )}
        <div class="muestra__boton" style={{ background: c.boton, color: c.titulo, borderColor: c.borde }}>
          {T.llamadaDeEmergencia}
        </div>
        <p class="muestra__pie" style={{ color: c.pie }}>
          {T.pie}
        </p>
        <p class="muestra__pie" style={{ color: c.pie }}>
          {T.administrado}
        </p>
      </div>
    </figure>
  );
}
