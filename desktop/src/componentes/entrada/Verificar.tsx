// E-mail verification after registration (and the code field shared with the in-program dialog).
import { useState } from 'preact/hooks';

import { apiPost } from '../../cliente/api';
import { mensajeParaFormulario } from '../../cliente/errores';
import { usarAccion } from '../../concurrencia';
import { normalizarSesion } from '../../sesion/normalizar';
import type { Sesion } from '../../sesion/tipos';
import { Boton, CampoDeTexto, Enlace, LineaDeError } from '../comun';
import { digitosDeCodigoDeCorreo, mostrarCodigoDeCorreo } from './reglas';
import { Tarjeta } from './Tarjeta';
import { T } from './textos';

// The 8-digit code field: digits only, shown as "1234 5678".
export function CampoCodigoDeCorreo({
  digitos,
  alCambiar,
  error,
  etiqueta = T.verificar.campo,
  autoFocus,
  ayuda,
}: {
  digitos: string;
  alCambiar: (d: string) => void;
  error?: string;
  etiqueta?: string;
  autoFocus?: boolean;
  ayuda?: string;
}) {
  return (
    <CampoDeTexto
      etiqueta={etiqueta}
      valor={mostrarCodigoDeCorreo(digitos)}
      alCambiar={(v) => alCambiar(digitosDeCodigoDeCorreo(v))}
      filtro={(v) => mostrarCodigoDeCorreo(digitosDeCodigoDeCorreo(v))}
      inputMode="numeric"
      autoComplete="one-time-code"
      placeholder={T.verificar.marcador}
      maxLength={9}
      autoFocus={autoFocus}
      error={error}
      ayuda={ayuda}
      mono
    />
  );
}

// Sends the code; the reply is the session with the e-mail verified.
export async function verificarCorreo(digitos: string): Promise<Sesion> {
  const r = await apiPost('/api/auth/verificar-correo', { codigo: digitos });
  const s = normalizarSesion(r);
  if (!s) throw new Error('respuesta sin sesión');
  return s;
}

export const reenviarCodigoDeCorreo = () => apiPost('/api/auth/verificar-correo/reenviar', {});

export function Verificar({ sesion, correo, alSesion }: { sesion: Sesion; correo: string; alSesion: (s: Sesion) => void }) {
  const [digitos, setDigitos] = useState('');
  const [intentado, setIntentado] = useState(false);
  const [error, setError] = useState('');
  const [reenviado, setReenviado] = useState(false);
  const verificar = usarAccion(verificarCorreo);
  const reenviar = usarAccion(reenviarCodigoDeCorreo);
  const t = T.verificar;
  const errCodigo = digitos.length !== 8 ? t.error : '';

  const enviar = async (e: Event) => {
    e.preventDefault();
    setIntentado(true);
    if (errCodigo || verificar.ocupado) return;
    const r = await verificar.ejecutar(digitos);
    if (r.ok) alSesion(r.valor);
    else if (r.error) setError(mensajeParaFormulario(r.error, t.falloVerificar));
  };

  return (
    <Tarjeta
      titulo={t.titulo}
      subtitulo={
        <>
          {t.subtituloAntes}
          {correo ? <strong>{correo}</strong> : t.tuCorreo}
          {t.subtituloDespues}
        </>
      }
    >
      <form class="formulario" onSubmit={enviar} noValidate>
        <CampoCodigoDeCorreo
          digitos={digitos}
          alCambiar={setDigitos}
          autoFocus
          error={intentado ? errCodigo : ''}
          ayuda={reenviado ? t.reenviado : undefined}
        />
        <LineaDeError>{error}</LineaDeError>
        <Boton tipo="submit" clase="primario" ocupado={verificar.ocupado} textoOcupado={t.botonOcupado}>
          {t.boton}
        </Boton>
        <div class="formulario__fila">
          <Boton
            ocupado={reenviar.ocupado}
            textoOcupado={t.reenviarOcupado}
            onClick={async () => {
              setError('');
              const r = await reenviar.ejecutar();
              if (r.ok) {
                setDigitos('');
                setReenviado(true);
                setIntentado(false);
              } else if (r.error) setError(mensajeParaFormulario(r.error, t.falloReenviar));
            }}
          >
            {t.reenviar}
          </Boton>
          <Enlace onClick={() => alSesion(sesion)}>{t.despues}</Enlace>
        </div>
      </form>
    </Tarjeta>
  );
}
