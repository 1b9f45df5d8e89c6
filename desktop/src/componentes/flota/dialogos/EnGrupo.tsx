// Lock, unlock or a notice for the devices selected in the list: one confirmation, the same order
// each device's own dialog sends, a few at a time, and one summary of what went out, what the
// server refused and why, and which devices did not need it.
import { useRef, useState } from 'preact/hooks';

import { comoErrorApi } from '../../../cliente/errores';
import { deAPocos, usarAccion } from '../../../concurrencia';
import { Dialogo } from '../../comun';
import type { Contexto } from '../lista';
import type { Equipo } from '../../../modelo/equipo';
import { esRechazo, mandarOrden } from '../ordenes';
import { type OrdenEnGrupo, type Resumen, type Salida, repartoDe, resumenDe } from '../tabla';
import { D } from '../textos';
import { CamposDeAviso } from './Sencillos';

// Orders in flight at once.
export const A_LA_VEZ = 4;
// Names listed under each line of the summary before "y <n> más".
const NOMBRES = 6;

export interface PropsEnGrupo {
  orden: OrdenEnGrupo;
  equipos: Equipo[];
  ctx: Contexto;
  cerrar: () => void;
  // Once, with each device's outcome, after the orders went out: the rows whose order went out
  // show the new state at once, and the list is asked again a little later.
  alTerminar: (salidas: Salida[]) => void;
}

const g = D.enGrupo;

function Nombres({ equipos }: { equipos: Equipo[] }) {
  const vistos = equipos.slice(0, NOMBRES).map((e) => e.nombre);
  return (
    <span class="en-grupo__nombres">
      {vistos.join(', ')}
      {equipos.length > NOMBRES && g.yMas(equipos.length - NOMBRES)}
    </span>
  );
}

export function DialogoEnGrupo({ orden, equipos, ctx, cerrar, alTerminar }: PropsEnGrupo) {
  const reparto = repartoDe(orden, equipos, ctx) ?? { van: [], omitidos: [] };
  const [titulo, setTitulo] = useState('');
  const [mensaje, setMensaje] = useState('');
  const [hechos, setHechos] = useState(0);
  const [resumen, setResumen] = useState<Resumen | null>(null);
  const primero = useRef<HTMLInputElement>(null);
  const esAviso = orden === 'aviso';
  const listo = reparto.van.length > 0 && (!esAviso || (titulo.trim() !== '' && mensaje.trim() !== ''));

  const mandar = usarAccion(async () => {
    const extras = esAviso ? { payload: { titulo: titulo.trim(), mensaje: mensaje.trim() } } : {};
    const tipo = orden === 'bloquear' ? 'LOCK' : orden === 'desbloquear' ? 'UNLOCK' : 'AVISO';
    return deAPocos(
      reparto.van,
      A_LA_VEZ,
      async (e): Promise<Salida> => {
        try {
          await mandarOrden(e.id, tipo, extras);
          return { equipo: e, ok: true };
        } catch (x) {
          const error = comoErrorApi(x);
          return { equipo: e, ok: false, motivo: esRechazo(error) ? error.mensaje : error.codigo === 'tiempo_agotado' ? error.mensaje : g.falloRed };
        }
      },
      setHechos,
    );
  });

  const aceptar = async () => {
    if (!listo) return;
    const r = await mandar.ejecutar();
    if (!r.ok) return;
    alTerminar(r.valor);
    setResumen(resumenDe(r.valor, reparto.omitidos));
  };

  if (resumen) return <ResumenEnGrupo resumen={resumen} cerrar={cerrar} />;

  const textos = orden === 'bloquear' ? D.bloqueo.bloquear : orden === 'desbloquear' ? D.bloqueo.desbloquear : [D.aviso.texto];
  return (
    <Dialogo
      titulo={g.titulo(orden, equipos.length)}
      alCerrar={cerrar}
      ocupado={mandar.ocupado}
      clase="dialogo-en-grupo"
      primerControl={esAviso ? primero : undefined}
      cancelar={D.cancelar}
      primario={{ texto: g.boton(orden, reparto.van.length), alPulsar: aceptar, deshabilitado: !listo, textoOcupado: g.enviando(hechos, reparto.van.length), peligro: orden === 'bloquear' }}
    >
      {textos.map((t) => (
        <p key={t}>{t}</p>
      ))}
      {reparto.van.length > 0 && (
        <p>
          <Nombres equipos={reparto.van} />
        </p>
      )}
      <p>{g.cadaUno}</p>
      {esAviso && <CamposDeAviso titulo={titulo} setTitulo={setTitulo} mensaje={mensaje} setMensaje={setMensaje} primero={primero} />}
      {reparto.van.length === 0 && <p class="nota-suave">{g.ninguno}</p>}
      {reparto.omitidos.length > 0 && (
        <div class="nota-suave">
          <strong>{g.omitidosTitulo(reparto.omitidos.length)}</strong>
          <ListaDeMotivos partes={resumenDe([], reparto.omitidos).omitidos.map((o) => ({ clave: o.motivo, equipos: o.equipos, texto: g.omision[o.motivo] }))} />
        </div>
      )}
    </Dialogo>
  );
}

function ResumenEnGrupo({ resumen, cerrar }: { resumen: Resumen; cerrar: () => void }) {
  const { salieron, fallaron, omitidos } = resumen;
  const nFallos = fallaron.reduce((n, f) => n + f.equipos.length, 0);
  const nOmitidos = omitidos.reduce((n, f) => n + f.equipos.length, 0);
  return (
    <Dialogo titulo={g.resumenTitulo} alCerrar={cerrar} alerta={nFallos > 0} clase="dialogo-en-grupo" primario={{ texto: D.listo, alPulsar: cerrar, conIntro: false }}>
      <section class="en-grupo__parte" aria-label={salieron.length ? g.salieron(salieron.length) : g.ningunaSalio}>
        <h3 class="dialogo__subtitulo-seccion">{salieron.length ? g.salieron(salieron.length) : g.ningunaSalio}</h3>
        {salieron.length > 0 && (
          <p>
            <Nombres equipos={salieron} />. {g.salieronTexto}
          </p>
        )}
      </section>
      {nFallos > 0 && <ParteConMotivos titulo={g.fallaron(nFallos)} partes={fallaron.map((f) => ({ clave: f.motivo, equipos: f.equipos, texto: f.motivo }))} />}
      {nOmitidos > 0 && <ParteConMotivos titulo={g.noSeMando(nOmitidos)} partes={omitidos.map((o) => ({ clave: o.motivo, equipos: o.equipos, texto: g.omision[o.motivo] }))} />}
    </Dialogo>
  );
}

// A part of the summary: a heading and one line per reason, with the devices it applies to.
function ParteConMotivos({ titulo, partes }: { titulo: string; partes: { clave: string; equipos: Equipo[]; texto: string }[] }) {
  return (
    <section class="en-grupo__parte" aria-label={titulo}>
      <h3 class="dialogo__subtitulo-seccion">{titulo}</h3>
      <ListaDeMotivos partes={partes} />
    </section>
  );
}

function ListaDeMotivos({ partes }: { partes: { clave: string; equipos: Equipo[]; texto: string }[] }) {
  return (
    <ul class="en-grupo__lista">
      {partes.map((p) => (
        <li key={p.clave}>
          <Nombres equipos={p.equipos} />: {p.texto}
        </li>
      ))}
    </ul>
  );
}
