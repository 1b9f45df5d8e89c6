// The company e-mail band over the device list, and its verification dialog.
import { useRef, useState } from 'preact/hooks';

import { mensajeParaFormulario } from '../../cliente/errores';
import { usarAccion } from '../../concurrencia';
import { Banda, Boton, Dialogo } from '../comun';
import { usarPrograma } from '../marco/contexto';
import { type Area, ORDEN_DE_BANDAS, type PropsDePantalla } from '../marco/tipos';
import { T } from './textos';
import { CampoCodigoDeCorreo, reenviarCodigoDeCorreo, verificarCorreo } from './Verificar';

export function DialogoCorreoDeEmpresa({ alCerrar }: { alCerrar: () => void }) {
  const p = usarPrograma();
  const t = T.correoEmpresa;
  const [digitos, setDigitos] = useState('');
  const [intentado, setIntentado] = useState(false);
  const [error, setError] = useState('');
  const [reenviado, setReenviado] = useState(false);
  const verificar = usarAccion(verificarCorreo);
  const reenviar = usarAccion(reenviarCodigoDeCorreo);
  const errCodigo = digitos.length !== 8 ? T.verificar.error : '';
  const campo = useRef<HTMLInputElement>(null);

  const aceptar = async () => {
    setIntentado(true);
    if (errCodigo || verificar.ocupado) return;
    const r = await verificar.ejecutar(digitos);
    if (r.ok) {
      p.reemplazarSesion(r.valor);
      alCerrar();
    } else if (r.error) setError(mensajeParaFormulario(r.error, T.verificar.falloVerificar));
  };

  return (
    <Dialogo
      titulo={t.dialogoTitulo}
      subtitulo={t.dialogoSubtitulo(p.sesion?.usuario.correo ?? '')}
      alCerrar={alCerrar}
      ocupado={verificar.ocupado}
      primerControl={campo}
      alerta
      ancho="chico"
      otros={
        <Boton
          ocupado={reenviar.ocupado}
          textoOcupado={T.verificar.reenviarOcupado}
          onClick={async () => {
            setError('');
            const r = await reenviar.ejecutar();
            if (r.ok) {
              setDigitos('');
              setReenviado(true);
              setIntentado(false);
            } else if (r.error) setError(mensajeParaFormulario(r.error, T.verificar.falloReenviar));
          }}
        >
          {T.verificar.reenviar}
        </Boton>
      }
      cancelar={t.ahoraNo}
      primario={{ texto: T.verificar.boton, alPulsar: aceptar, textoOcupado: T.verificar.botonOcupado }}
    >
      <p>{t.dialogoTexto}</p>
      <CampoCodigoDeCorreo entradaRef={campo} digitos={digitos} alCambiar={setDigitos} error={intentado ? errCodigo : ''} ayuda={reenviado ? T.verificar.reenviado : undefined} />
      {error && (
        <div class="bloque-error" role="alert">
          <div class="bloque-error__titulo">{t.errorTitulo}</div>
          <div>{error}</div>
        </div>
      )}
    </Dialogo>
  );
}

function BandaCorreoDeEmpresa({ destino }: PropsDePantalla) {
  const p = usarPrograma();
  const [abierto, setAbierto] = useState(false);
  const s = p.sesion;
  if (!s || destino.en !== 'tablero' || !p.puede('equipos.alta') || s.negocio.correoVerificado) return null;
  const t = T.correoEmpresa;
  if (s.usuario.rol !== 'DUENO') return <Banda nombre="correo-empresa" tono="atencion" titulo={t.tituloOtros} texto={t.textoOtros} />;
  return (
    <>
      <Banda
        nombre="correo-empresa"
        tono="atencion"
        titulo={t.tituloDueno}
        texto={t.textoDueno}
        acciones={
          <Boton clase="primario" onClick={() => setAbierto(true)}>
            {t.boton}
          </Boton>
        }
      />
      {abierto && <DialogoCorreoDeEmpresa alCerrar={() => setAbierto(false)} />}
    </>
  );
}

export const area: Area = {
  pantallas: [],
  bandas: [{ nombre: 'correo-empresa', orden: ORDEN_DE_BANDAS.correoSinVerificar, componente: BandaCorreoDeEmpresa }],
};
