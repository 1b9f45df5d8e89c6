// Business registration.
import { useState } from 'preact/hooks';

import { esDeEspera, mensajeDeEspera, mensajeParaFormulario } from '../../cliente/errores';
import { usarAccion } from '../../concurrencia';
import { abrirEnlace, paginaWeb } from '../../enlaces';
import { PAISES } from '../../formato/paises';
import { registrarNegocio } from '../../sesion/llamadas';
import type { Sesion } from '../../sesion/tipos';
import { Boton, CampoDeTexto, Casilla, Enlace, LineaDeError, Seleccion } from '../comun';
import { erroresDeRegistro, etiquetaDocumentoFiscal, filtroCodigoRegistro, type FormularioDeRegistro, pedidoDeRegistro, REGISTRO_VACIO } from './reglas';
import { Tarjeta } from './Tarjeta';
import { T } from './textos';

export function Crear({ alRegistrado, alEntrar }: { alRegistrado: (s: Sesion, correo: string) => void; alEntrar: () => void }) {
  const [f, setF] = useState<FormularioDeRegistro>(REGISTRO_VACIO);
  const [pideCodigo, setPideCodigo] = useState(false);
  const [intentado, setIntentado] = useState(false);
  const [error, setError] = useState('');
  const registro = usarAccion((datos: Record<string, unknown>) => registrarNegocio(datos));
  const t = T.registro;
  const errores = intentado ? erroresDeRegistro(f, pideCodigo) : {};
  const poner = <K extends keyof FormularioDeRegistro>(k: K) => (v: FormularioDeRegistro[K]) => setF((a) => ({ ...a, [k]: v }));

  const enviar = async (e: Event) => {
    e.preventDefault();
    setIntentado(true);
    if (Object.keys(erroresDeRegistro(f, pideCodigo)).length || registro.ocupado) return;
    const r = await registro.ejecutar(pedidoDeRegistro(f, pideCodigo));
    if (r.ok) {
      alRegistrado(r.valor, f.correo.trim().toLowerCase());
      return;
    }
    if (!r.error) return;
    const err = r.error;
    if (err.codigo === 'segundo_factor' || err.codigo === 'segundo_factor_invalido') setPideCodigo(true);
    if (esDeEspera(err)) setError(mensajeDeEspera(err));
    else if (err.codigo === 'segundo_factor') setError(t.segundoFactor);
    else setError(mensajeParaFormulario(err, t.falloPorDefecto));
  };

  return (
    <Tarjeta
      ancha
      titulo={t.titulo}
      subtitulo={t.subtitulo}
      pie={
        <>
          {t.pie} <Enlace onClick={alEntrar}>{t.entrar}</Enlace>
        </>
      }
    >
      <h2 class="solo-lectores" id="como-sigue">
        {t.comoSigue}
      </h2>
      <ol class="como-sigue" aria-labelledby="como-sigue">
        {t.pasos.map((p) => (
          <li key={p}>{p}</li>
        ))}
      </ol>
      <form class="formulario formulario--dos-columnas" onSubmit={enviar} noValidate>
        <CampoDeTexto
          etiqueta={t.razonSocial}
          valor={f.razonSocial}
          alCambiar={poner('razonSocial')}
          maxLength={120}
          ayuda={t.razonSocialAyuda}
          error={errores.razonSocial}
          autoComplete="organization"
          autoFocus
        />
        <CampoDeTexto etiqueta={t.nombreComercial} valor={f.nombreComercial} alCambiar={poner('nombreComercial')} maxLength={80} error={errores.nombreComercial} />
        <Seleccion
          etiqueta={t.pais}
          valor={f.pais}
          alCambiar={poner('pais')}
          opciones={[{ valor: '', texto: t.elegiPais, deshabilitada: true }, ...PAISES.map((p) => ({ valor: p.codigo, texto: p.nombre }))]}
          error={errores.pais}
        />
        <CampoDeTexto
          etiqueta={etiquetaDocumentoFiscal(f.pais)}
          valor={f.documentoFiscal}
          alCambiar={poner('documentoFiscal')}
          maxLength={40}
          error={errores.documentoFiscal}
        />
        <CampoDeTexto etiqueta={t.telefono} valor={f.telefono} alCambiar={poner('telefono')} type="tel" autoComplete="tel" error={errores.telefono} />
        <CampoDeTexto etiqueta={t.nombre} valor={f.nombre} alCambiar={poner('nombre')} maxLength={80} autoComplete="name" error={errores.nombre} />
        <CampoDeTexto etiqueta={t.cargo} valor={f.cargo} alCambiar={poner('cargo')} maxLength={80} autoComplete="organization-title" error={errores.cargo} />
        <CampoDeTexto
          etiqueta={t.correo}
          valor={f.correo}
          alCambiar={(v) => {
            // Another e-mail is another account: the code it asked for no longer applies.
            setF((a) => ({ ...a, correo: v, codigo: '' }));
            setPideCodigo(false);
          }}
          type="email"
          autoComplete="email"
          ayuda={t.correoAyuda}
          error={errores.correo}
        />
        <CampoDeTexto
          etiqueta={t.clave}
          valor={f.clave}
          alCambiar={poner('clave')}
          type="password"
          autoComplete="new-password"
          ayuda={t.claveAyuda}
          error={errores.clave}
        />
        {pideCodigo && (
          <CampoDeTexto
            etiqueta={t.codigo}
            valor={f.codigo}
            alCambiar={poner('codigo')}
            filtro={filtroCodigoRegistro}
            maxLength={9}
            placeholder={t.codigoMarcador}
            autoComplete="one-time-code"
            ayuda={t.codigoAyuda}
            error={errores.codigo}
            mono
          />
        )}
        <div class="formulario__ancho">
          <Casilla marcada={f.declaraTelefonos} alCambiar={poner('declaraTelefonos')} error={errores.declaraTelefonos}>
            {t.declaracion}
          </Casilla>
          <Casilla marcada={f.aceptaTerminos} alCambiar={poner('aceptaTerminos')} error={errores.aceptaTerminos}>
            {t.aceptoAntes}
            <a
              href={paginaWeb('/terminos')}
              onClick={(e) => {
                e.preventDefault();
                abrirEnlace(paginaWeb('/terminos'));
              }}
            >
              {t.terminos}
            </a>
            {t.aceptoMedio}
            <a
              href={paginaWeb('/privacidad')}
              onClick={(e) => {
                e.preventDefault();
                abrirEnlace(paginaWeb('/privacidad'));
              }}
            >
              {t.privacidad}
            </a>
            {t.aceptoDespues}
          </Casilla>
          <LineaDeError>{error}</LineaDeError>
          <Boton tipo="submit" clase="primario" ocupado={registro.ocupado} textoOcupado={t.botonOcupado}>
            {t.boton}
          </Boton>
        </div>
      </form>
    </Tarjeta>
  );
}
