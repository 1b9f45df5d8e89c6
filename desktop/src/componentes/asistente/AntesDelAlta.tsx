// Just before the run: the dialog about several phones on the cable, then the pre-check of the
// phone and the dialog with what will not be in place. It ends by calling `alSeguir` (with
// `permitirVarios` when the operator confirmed the phone among several) or `alCancelar`.
import { useEffect, useRef, useState } from 'preact/hooks';

import { invocar } from '../../cliente/comandos';
import { usarAccion } from '../../concurrencia';
import { Boton, Dialogo } from '../comun';
import { usarPrograma } from '../marco/contexto';
import { listos, problemasAntesDelAlta, tituloDeLaRevision, type Problema } from './reglas';
import { leerRevision, leerTelefonos, nombreDelTelefono, type TelefonoCable } from '../../modelo/telefonos';
import { DETECCION, REVISION, VARIOS } from './textos';

interface Props {
  telefono: TelefonoCable;
  alSeguir: (permitirVarios: boolean) => void;
  alCancelar: () => void;
}

type Fase = { en: 'varios'; cuantos: number } | { en: 'revisando' } | { en: 'problemas'; problemas: Problema[] };

export function AntesDelAlta({ telefono, alSeguir, alCancelar }: Props) {
  const programa = usarPrograma();
  const contexto = useRef(programa);
  contexto.current = programa;
  const [fase, setFase] = useState<Fase>(() => {
    const cuantos = listos(leerTelefonos(programa.telefonos)).length;
    return cuantos > 1 ? { en: 'varios', cuantos } : { en: 'revisando' };
  });
  const permitirVarios = useRef(false);

  // A failed check counts OEM unlocking as off and takes the battery from the phone list.
  const revisar = usarAccion(async () => {
    const enLista = leerTelefonos(contexto.current.telefonos).find((t) => t.serial === telefono.serial);
    const bateria = enLista ? enLista.bateria : telefono.bateria;
    const r = await invocar('revisar_antes_del_alta', { serial: telefono.serial }).catch(() => null);
    return problemasAntesDelAlta(leerRevision(r, bateria), contexto.current.conexion === 'conectado');
  });

  const correr = async () => {
    const r = await revisar.ejecutar();
    if (!r.ok) return;
    if (r.valor.length === 0) alSeguir(permitirVarios.current);
    else setFase({ en: 'problemas', problemas: r.valor });
  };

  useEffect(() => {
    if (fase.en === 'revisando') correr();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [fase.en]);

  if (fase.en === 'varios') {
    return (
      <Dialogo
        titulo={VARIOS.titulo}
        alerta
        alCerrar={alCancelar}
        clase="dialogo-varios"
        cancelar={VARIOS.cancelar}
        primario={{
          texto: VARIOS.continuar,
          alPulsar: () => {
            permitirVarios.current = true;
            setFase({ en: 'revisando' });
          },
          conIntro: false,
        }}
      >
        <p>{VARIOS.texto(fase.cuantos)}</p>
        <div class="asistente-telefono-elegido">
          <strong>{nombreDelTelefono(telefono) || DETECCION.sinIdentificar}</strong>
          <span class="mono">{VARIOS.serie(telefono.serial)}</span>
        </div>
        <h3 class="asistente-subtitulo">{VARIOS.siSeguis}</h3>
        <p>{VARIOS.siSeguisTexto}</p>
      </Dialogo>
    );
  }

  if (fase.en === 'revisando') return null;

  const { problemas } = fase;
  const grave = problemas.some((p) => !p.arreglable);
  return (
    <Dialogo
      titulo={tituloDeLaRevision(problemas.length)}
      alerta={grave}
      ocupado={revisar.ocupado}
      alCerrar={alCancelar}
      clase="dialogo-revision"
      ancho="grande"
      cancelar={REVISION.cancelar}
      enMedio={
        <Boton onClick={() => alSeguir(permitirVarios.current)} disabled={revisar.ocupado}>
          {REVISION.configurarIgual}
        </Boton>
      }
      primario={{ texto: REVISION.yaLoArregle, alPulsar: correr, textoOcupado: REVISION.revisando, conIntro: false }}
    >
      <p>{REVISION.intro(nombreDelTelefono(telefono) || DETECCION.sinIdentificar)}</p>
      <ul class="asistente-problemas">
        {problemas.map((p) => (
          <li key={p.clave} class="asistente-problema">
            <h3 class="asistente-subtitulo">{p.titulo}</h3>
            <p>{p.queEs}</p>
            <p>
              <strong>{REVISION.ahora}</strong> {p.arreglo}
            </p>
            <p>
              <strong>{REVISION.siLoEntregas}</strong> {p.consecuencia} {p.arreglable ? REVISION.arreglable : REVISION.noArreglable}
            </p>
          </li>
        ))}
      </ul>
    </Dialogo>
  );
}
