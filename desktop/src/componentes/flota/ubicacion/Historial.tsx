// The location requests of one device, newest first, paged by cursor. The same list stands on
// the location screen and on the device page's "Ubicaciones" tab.
import { useEffect, useRef, useState } from 'preact/hooks';

import { apiGet, consulta, ruta } from '../../../cliente/api';
import { type ErrorApi, comoErrorApi } from '../../../cliente/errores';
import { campos, fecha, items, objeto, texto } from '../../../cliente/leer';
import { Secuencia } from '../../../concurrencia';
import { fechaYHora } from '../../../formato/fechas';
import { Boton, Cargando, EstadoError } from '../../comun';
import { etiquetaDeMotivo, etiquetaDeResultado } from '../../../modelo/equipo';
import { TU } from './textos';

export interface PedidoDeUbicacionHecho {
  id: string;
  cuando: string | null;
  porQuien: string | null;
  motivo: string | null;
  motivoTexto: string | null;
  fueraDeJornada: boolean;
  resultado: string | null;
}

export function paginaDePedidos(r: unknown): { items: PedidoDeUbicacionHecho[]; siguiente: string | null } {
  const pedidos = items(r).flatMap((x): PedidoDeUbicacionHecho[] => {
    const p = campos(x);
    const id = texto(p.id);
    if (!id) return [];
    const quien = objeto(p.porQuien) ? texto(campos(p.porQuien).nombre) : texto(p.porQuien);
    return [{ id, cuando: fecha(p.cuando), porQuien: quien, motivo: texto(p.motivo), motivoTexto: texto(p.motivoTexto), fueraDeJornada: p.fueraDeJornada === true, resultado: texto(p.resultado) }];
  });
  return { items: pedidos, siguiente: texto(campos(r).siguiente) };
}

export function motivoDePedido(p: Pick<PedidoDeUbicacionHecho, 'motivo' | 'motivoTexto'>): string {
  const h = TU.historial;
  if (p.motivo === 'OTRO') return p.motivoTexto?.trim() || 'Otro motivo';
  const etiqueta = etiquetaDeMotivo(p.motivo);
  if (!etiqueta) return h.sinMotivo;
  const extra = p.motivoTexto?.trim();
  return extra && extra !== etiqueta ? `${etiqueta}: ${extra}` : etiqueta;
}

export function HistorialDePedidos({ equipoId, zona, compacto = false, vuelta = 0 }: { equipoId: string; zona?: string; compacto?: boolean; vuelta?: number }) {
  const [items, setItems] = useState<PedidoDeUbicacionHecho[]>([]);
  const [siguiente, setSiguiente] = useState<string | null>(null);
  const [estado, setEstado] = useState<'cargando' | 'listo' | 'mas'>('cargando');
  const [error, setError] = useState<ErrorApi | null>(null);
  const [errorMas, setErrorMas] = useState<ErrorApi | null>(null);
  const secuencia = useRef(new Secuencia());
  const [reintento, setReintento] = useState(0);

  const leer = (cursor: string | null) => apiGet(ruta`/api/devices/${equipoId}/pedidos-ubicacion` + consulta({ cursor }));

  useEffect(() => {
    const s = secuencia.current;
    const n = s.siguiente();
    setEstado('cargando');
    setError(null);
    leer(null)
      .then((r) => {
        if (!s.esUltima(n)) return;
        const p = paginaDePedidos(r);
        setItems(p.items);
        setSiguiente(p.siguiente);
        setEstado('listo');
      })
      .catch((e) => {
        if (!s.esUltima(n)) return;
        setError(comoErrorApi(e));
        setEstado('listo');
      });
    return () => s.anular();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [equipoId, vuelta, reintento]);

  const mas = () => {
    if (!siguiente || estado !== 'listo') return;
    const s = secuencia.current;
    const n = s.siguiente();
    setEstado('mas');
    setErrorMas(null);
    leer(siguiente)
      .then((r) => {
        if (!s.esUltima(n)) return;
        const p = paginaDePedidos(r);
        setItems((a) => {
          const vistos = new Set(a.map((x) => x.id));
          return [...a, ...p.items.filter((x) => !vistos.has(x.id))];
        });
        setSiguiente(p.siguiente);
        setEstado('listo');
      })
      .catch((e) => {
        if (!s.esUltima(n)) return;
        setErrorMas(comoErrorApi(e));
        setEstado('listo');
      });
  };

  const h = TU.historial;
  if (estado === 'cargando') return <Cargando texto={h.cargandoPedidos} />;
  if (error) return <EstadoError error={error} alReintentar={() => setReintento((v) => v + 1)} />;
  if (items.length === 0) return <p class="secundario">{h.ninguno}</p>;
  const ahora = Date.now();
  return (
    <div class={`historial${compacto ? ' historial--compacto' : ''}`}>
      <ul class="lista-simple">
        {items.map((p) => (
          <li key={p.id} data-pedido={p.id}>
            <div>
              <strong>{p.porQuien ?? h.alguien}</strong> · {fechaYHora(p.cuando, zona)}
            </div>
            <div class="secundario">{motivoDePedido(p)}</div>
            <div class="secundario">
              {etiquetaDeResultado(p.resultado, p.cuando, ahora)}
              {p.fueraDeJornada && ` · ${h.fueraDeJornada}`}
            </div>
          </li>
        ))}
      </ul>
      {errorMas && <p role="alert">{errorMas.mensaje}</p>}
      {siguiente && (
        <Boton onClick={mas} ocupado={estado === 'mas'} textoOcupado={h.cargando}>
          {h.anteriores}
        </Boton>
      )}
    </div>
  );
}
