// Password reset: ask for a code by e-mail, then choose the new password with it.
import { useState } from 'preact/hooks';

import { apiPost } from '../../cliente/api';
import { mensajeParaFormulario } from '../../cliente/errores';
import { usarAccion } from '../../concurrencia';
import type { Aviso } from '../../sesion/puerta';
import { Boton, CampoDeTexto, Enlace, LineaDeError } from '../comun';
import { correoValido } from './reglas';
import { Tarjeta } from './Tarjeta';
import { T } from './textos';
import { CampoCodigoDeCorreo } from './Verificar';

export function Olvide({ correoInicial, alVolver }: { correoInicial: string; alVolver: (correo: string, aviso?: Aviso) => void }) {
  const [paso, setPaso] = useState<1 | 2>(1);
  const [correo, setCorreo] = useState(correoInicial);
  const [digitos, setDigitos] = useState('');
  const [clave, setClave] = useState('');
  const [repetida, setRepetida] = useState('');
  const [intentado, setIntentado] = useState(false);
  const [error, setError] = useState('');
  const pedir = usarAccion((c: string) => apiPost('/api/auth/restablecer/pedir', { correo: c }));
  const confirmar = usarAccion((cuerpo: Record<string, string>) => apiPost('/api/auth/restablecer/confirmar', cuerpo));
  const t = T.olvide;
  const correoLimpio = correo.trim().toLowerCase();
  const pie = <Enlace onClick={() => alVolver(correo.trim())}>{t.volver}</Enlace>;

  if (paso === 1) {
    const errCorreo = !correoValido(correo) ? t.correoMalo : '';
    const enviar = async (e: Event) => {
      e.preventDefault();
      setIntentado(true);
      if (errCorreo || pedir.ocupado) return;
      const r = await pedir.ejecutar(correoLimpio);
      if (r.ok) {
        setError('');
        setIntentado(false);
        setPaso(2);
      } else if (r.error) setError(mensajeParaFormulario(r.error, t.fallo));
    };
    return (
      <Tarjeta titulo={t.titulo} subtitulo={t.subtitulo} pie={pie}>
        <form class="formulario" onSubmit={enviar} noValidate>
          <CampoDeTexto etiqueta={t.correo} valor={correo} alCambiar={setCorreo} type="email" autoComplete="username" autoFocus error={intentado ? errCorreo : ''} />
          <LineaDeError>{error}</LineaDeError>
          <Boton tipo="submit" clase="primario" ocupado={pedir.ocupado} textoOcupado={t.botonOcupado}>
            {t.boton}
          </Boton>
        </form>
      </Tarjeta>
    );
  }

  const errCodigo = digitos.length !== 8 ? T.verificar.error : '';
  // Both problems are told under "Repetila".
  const errRepetida = clave.length < 8 ? t.claveCorta : repetida !== clave ? t.noCoinciden : '';
  const enviar = async (e: Event) => {
    e.preventDefault();
    setIntentado(true);
    if (errCodigo || errRepetida || confirmar.ocupado) return;
    const r = await confirmar.ejecutar({ correo: correoLimpio, codigo: digitos, claveNueva: clave });
    if (r.ok) alVolver(correoLimpio, { tono: 'informativa', texto: t.listo });
    else if (r.error) setError(mensajeParaFormulario(r.error, t.fallo));
  };
  return (
    <Tarjeta
      titulo={t.titulo2}
      subtitulo={
        <>
          {t.subtitulo2Antes}
          <strong>{correoLimpio}</strong>
          {t.subtitulo2Despues}
        </>
      }
      pie={pie}
    >
      <form class="formulario" onSubmit={enviar} noValidate>
        <CampoCodigoDeCorreo digitos={digitos} alCambiar={setDigitos} autoFocus error={intentado ? errCodigo : ''} />
        <CampoDeTexto
          etiqueta={t.claveNueva}
          valor={clave}
          alCambiar={setClave}
          type="password"
          autoComplete="new-password"
          ayuda={t.claveAyuda}
        />
        <CampoDeTexto etiqueta={t.repetila} valor={repetida} alCambiar={setRepetida} type="password" autoComplete="new-password" error={intentado ? errRepetida : ''} />
        <LineaDeError>{error}</LineaDeError>
        <Boton tipo="submit" clase="primario" ocupado={confirmar.ocupado} textoOcupado={t.guardarOcupado}>
          {t.guardar}
        </Boton>
        <Enlace
          onClick={() => {
            setPaso(1);
            setError('');
            setIntentado(false);
            setDigitos('');
          }}
        >
          {t.noMeLlego}
        </Enlace>
      </form>
    </Tarjeta>
  );
}
