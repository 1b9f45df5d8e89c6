// Erase and retire: orders that cannot be undone, confirmed by typing a name. Both keep one
// idempotency key for the dialog's life, so a retry after a lost answer never orders twice, and
// neither closes while its call runs.
import { useRef, useState } from 'preact/hooks';

import { usarAccion } from '../../../concurrencia';
import { claveDeIdempotencia } from '../../../idempotencia';
import { CampoDeTexto, Dialogo } from '../../comun';
import { confirmacionDeBorrado, confirmacionValida } from '../lista';
import { esIncierto, esRechazo, mandarOrden } from '../ordenes';
import { TarjetaDeEquipo } from '../piezas';
import { D } from '../textos';
import type { PropsDeDialogo } from '../../marco/tiposDeDialogos';

interface Textos {
  titulo: string;
  intro: string;
  puntos: string[];
  recuadroTitulo: string;
  recuadroTexto: string;
  confirmar: string;
  pedido: string;
  boton: string;
  enviando: string;
  exito: string;
  exitoTexto: string;
  mientras: string;
  mientrasTexto: string;
  fallo: string;
  falloTexto: string;
  estadoActual: string;
  nadaCambio: string;
  incierto: string;
}

function DialogoConfirmado({ equipo, cerrar, alHecho, t, mandar }: PropsDeDialogo & { t: Textos; mandar: (clave: string) => Promise<unknown> }) {
  const clave = useRef(claveDeIdempotencia());
  const [escrito, setEscrito] = useState('');
  const [paso, setPaso] = useState<'confirmar' | 'hecho' | 'fallo'>('confirmar');
  const campo = useRef<HTMLInputElement>(null);
  const orden = usarAccion(() => mandar(clave.current));
  const valido = confirmacionValida(escrito, t.pedido);
  const aceptar = async () => {
    if (!valido) return;
    const r = await orden.ejecutar();
    if (r.ok) {
      setPaso('hecho');
      alHecho({ tipo: 'orden', equipoId: equipo.id });
    } else if (r.error) {
      setPaso('fallo');
    }
  };
  if (paso === 'hecho')
    return (
      <Dialogo titulo={t.exito} alCerrar={cerrar} primario={{ texto: D.listo, alPulsar: cerrar, conIntro: false }}>
        <p>{t.exitoTexto}</p>
        <h3 class="dialogo__subtitulo-seccion">{t.mientras}</h3>
        <p>{t.mientrasTexto}</p>
      </Dialogo>
    );
  if (paso === 'fallo')
    return (
      <Dialogo
        titulo={t.fallo}
        alCerrar={cerrar}
        alerta
        cancelar={D.cerrar}
        primario={{ texto: D.reintentar, alPulsar: () => setPaso('confirmar'), conIntro: false }}
      >
        <p>{esIncierto(orden.error) || esRechazo(orden.error) ? orden.error!.mensaje : t.falloTexto}</p>
        <h3 class="dialogo__subtitulo-seccion">{t.estadoActual}</h3>
        <p>{esIncierto(orden.error) ? t.incierto : t.nadaCambio}</p>
      </Dialogo>
    );
  return (
    <Dialogo
      titulo={t.titulo}
      alCerrar={cerrar}
      ocupado={orden.ocupado}
      alerta
      primerControl={campo}
      cancelar={D.cancelar}
      primario={{ texto: t.boton, alPulsar: aceptar, deshabilitado: !valido, textoOcupado: t.enviando, peligro: true }}
    >
      <TarjetaDeEquipo equipo={equipo} />
      <p>{t.intro}</p>
      <ul class="lista-puntos">
        {t.puntos.map((p) => (
          <li key={p}>{p}</li>
        ))}
      </ul>
      <div class="nota-suave nota-suave--atencion">
        <strong>{t.recuadroTitulo}</strong>
        <div>{t.recuadroTexto}</div>
      </div>
      <CampoDeTexto etiqueta={t.confirmar} valor={escrito} alCambiar={setEscrito} autoComplete="off" spellcheck={false} entradaRef={campo} disabled={orden.ocupado} />
    </Dialogo>
  );
}

export function DialogoBorrar(p: PropsDeDialogo) {
  const { equipo } = p;
  const c = confirmacionDeBorrado(equipo);
  const b = D.borrar;
  const t: Textos = {
    titulo: b.titulo(equipo.nombre),
    intro: b.intro,
    puntos: b.puntos,
    recuadroTitulo: b.sinDeshacer,
    recuadroTexto: b.sinDeshacerTexto,
    confirmar: c.rotulo === 'serie' ? b.confirmarSerie(c.pedido) : b.confirmar(c.pedido),
    pedido: c.pedido,
    boton: b.boton,
    enviando: b.enviando,
    exito: b.exito,
    exitoTexto: b.exitoTexto,
    mientras: b.mientras,
    mientrasTexto: b.mientrasTexto,
    fallo: b.fallo,
    falloTexto: b.falloTexto,
    estadoActual: b.estadoActual,
    nadaCambio: b.nadaCambio,
    incierto: b.incierto,
  };
  return <DialogoConfirmado {...p} t={t} mandar={(clave) => mandarOrden(equipo.id, 'BORRAR', { payload: { quitarMuro: false }, idempotencia: clave })} />;
}

export function DialogoRetirar(p: PropsDeDialogo) {
  const { equipo } = p;
  const persona = equipo.empleado?.nombre ?? '';
  const r = D.retirar;
  const t: Textos = {
    titulo: r.titulo(persona),
    intro: r.intro,
    puntos: r.puntos(persona),
    recuadroTitulo: r.datos(persona),
    recuadroTexto: r.datosTexto,
    confirmar: r.confirmar(persona),
    pedido: persona,
    boton: r.boton,
    enviando: r.enviando,
    exito: r.exito,
    exitoTexto: r.exitoTexto(persona),
    mientras: r.mientras,
    mientrasTexto: r.mientrasTexto,
    fallo: r.fallo,
    falloTexto: r.falloTexto,
    estadoActual: r.estadoActual,
    nadaCambio: r.nadaCambio(persona),
    incierto: r.incierto,
  };
  return <DialogoConfirmado {...p} t={t} mandar={(clave) => mandarOrden(equipo.id, 'RETIRAR', { idempotencia: clave })} />;
}
