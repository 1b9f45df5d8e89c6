// The frame's own bands above the screens: a version the server refuses, support access, the
// business's verification and suspension, a failed business change.
import { apiDelete } from '../../cliente/api';
import { mensajeParaFormulario } from '../../cliente/errores';
import { abrirEnlace } from '../../enlaces';
import { fechaYHora } from '../../formato/fechas';
import { pedirYo } from '../../sesion/llamadas';
import { usarAccion } from '../../concurrencia';
import { Banda, Boton, LineaDeError } from '../comun';
import { usarObligatoriaALaVista } from './actualizacion/estadoDeActualizacion';
import { usarPrograma } from './contexto';
import { ORDEN_DE_BANDAS, type Area, type PropsDePantalla } from './tipos';

export const TEXTOS_DE_BANDAS = {
  versionTitulo: 'Hay una versión nueva de Vantel',
  versionTexto: 'Esta ya no puede hablar con el servidor. Instalá la nueva encima: tus datos y tu sesión quedan como están.',
  versionBoton: 'Descargar la versión nueva',
  soporteTitulo: (hasta: string) => `Soporte de Dolvar tiene acceso hasta ${hasta}`,
  soporteTexto: 'Lo diste vos o alguien de tu empresa, para que te ayuden. Todo lo que hacen queda en la bitácora.',
  soporteBoton: 'Quitar el acceso ahora',
  soporteBotonOcupado: 'Quitando…',
  soporteFalloTitulo: 'No se pudo quitar el acceso del soporte',
  soporteFallo: 'No se pudo quitar el acceso. Revisá la conexión y volvé a intentar.',
  revisionTitulo: (negocio: string) => `Estamos revisando los datos de ${negocio}`,
  revisionTexto:
    'Mientras tanto podés cargar grupos, empleados y políticas. Dar de alta teléfonos se habilita cuando terminemos; te avisamos por correo.',
  rechazoTitulo: 'No pudimos verificar los datos de la empresa',
  rechazoTexto:
    'Revisá la razón social y el documento fiscal de la empresa. Mientras tanto, todo lo demás sigue funcionando; solo el alta de teléfonos espera.',
  rechazoBoton: 'Revisar los datos',
  suspendidaTitulo: 'La empresa está suspendida',
  suspendidaTexto: 'Podés ver, ubicar y desbloquear como siempre, pero no bloquear equipos ni dar de alta nuevos hasta que se reactive.',
};

// The rejection reason, without its trailing dots and spaces, closed by a full stop.
export function textoDeRechazo(motivo: string): string {
  const limpio = motivo.replace(/[.\s]+$/u, '');
  return limpio ? `${limpio}. ${TEXTOS_DE_BANDAS.rechazoTexto}` : TEXTOS_DE_BANDAS.rechazoTexto;
}

function BandaVersionNueva() {
  const p = usarPrograma();
  const obligatoria = usarObligatoriaALaVista();
  if (!p.versionRechazada || obligatoria) return null;
  return (
    <Banda
      nombre="version-nueva"
      tono="atencion"
      titulo={TEXTOS_DE_BANDAS.versionTitulo}
      texto={TEXTOS_DE_BANDAS.versionTexto}
      acciones={
        <Boton clase="primario" onClick={() => abrirEnlace(p.urlDescarga)}>
          {TEXTOS_DE_BANDAS.versionBoton}
        </Boton>
      }
    />
  );
}

function BandaSoporte() {
  const p = usarPrograma();
  const quitar = usarAccion(async () => {
    await apiDelete('/api/negocio/soporte');
    p.reemplazarSesion(await pedirYo());
  });
  const s = p.sesion;
  if (!s || s.usuario.rol === 'EMPLEADO' || !s.soporteHasta) return null;
  const hasta = new Date(s.soporteHasta).getTime();
  if (!Number.isFinite(hasta) || hasta <= Date.now()) return null;
  return (
    <Banda
      nombre="soporte"
      titulo={TEXTOS_DE_BANDAS.soporteTitulo(fechaYHora(s.soporteHasta, s.negocio.zonaHoraria))}
      texto={
        <>
          {TEXTOS_DE_BANDAS.soporteTexto}
          <LineaDeError>
            {quitar.error && (
              <>
                <strong>{TEXTOS_DE_BANDAS.soporteFalloTitulo}</strong> {mensajeParaFormulario(quitar.error, TEXTOS_DE_BANDAS.soporteFallo)}
              </>
            )}
          </LineaDeError>
        </>
      }
      acciones={
        p.puede('usuarios.gestionar') && (
          <Boton ocupado={quitar.ocupado} textoOcupado={TEXTOS_DE_BANDAS.soporteBotonOcupado} onClick={() => quitar.ejecutar()}>
            {TEXTOS_DE_BANDAS.soporteBoton}
          </Boton>
        )
      }
    />
  );
}

function BandaVerificacion({ destino }: PropsDePantalla) {
  const p = usarPrograma();
  const s = p.sesion;
  if (!s || destino.en !== 'tablero' || !p.puede('equipos.alta') || s.negocio.verificacion === 'VERIFICADA') return null;
  if (s.negocio.verificacion === 'RECHAZADA') {
    return (
      <Banda
        nombre="verificacion"
        tono="atencion"
        titulo={TEXTOS_DE_BANDAS.rechazoTitulo}
        texto={textoDeRechazo(s.negocio.verificacionMotivo)}
        acciones={
          p.puede('negocio.editar') && (
            <Boton onClick={() => p.ir({ en: 'ajustes', seccion: 'negocio', volverA: destino })}>{TEXTOS_DE_BANDAS.rechazoBoton}</Boton>
          )
        }
      />
    );
  }
  return <Banda nombre="verificacion" titulo={TEXTOS_DE_BANDAS.revisionTitulo(s.negocio.nombre)} texto={TEXTOS_DE_BANDAS.revisionTexto} />;
}

function BandaSuspendida({ destino }: PropsDePantalla) {
  const s = usarPrograma().sesion;
  if (!s || destino.en !== 'tablero' || s.negocio.estado !== 'SUSPENDIDO') return null;
  return <Banda nombre="suspendida" tono="atencion" titulo={TEXTOS_DE_BANDAS.suspendidaTitulo} texto={TEXTOS_DE_BANDAS.suspendidaTexto} />;
}

export const area: Area = {
  pantallas: [],
  bandas: [
    { nombre: 'version-nueva', orden: ORDEN_DE_BANDAS.versionNueva, componente: BandaVersionNueva },
    { nombre: 'soporte', orden: ORDEN_DE_BANDAS.soporte, componente: BandaSoporte },
    { nombre: 'verificacion', orden: ORDEN_DE_BANDAS.verificacionDeEmpresa, componente: BandaVerificacion },
    { nombre: 'suspendida', orden: ORDEN_DE_BANDAS.empresaSuspendida, componente: BandaSuspendida },
  ],
};
