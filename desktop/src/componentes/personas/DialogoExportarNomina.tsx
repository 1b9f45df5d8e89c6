// The staff list export: a mass export, so it downloads only with another person's approval,
// once, with the same group filter it was asked for.
import { useState } from 'preact/hooks';

import { apiGet, apiPost, consulta } from '../../cliente/api';
import { descargar } from '../../cliente/descargas';
import { usarAccion, usarCarga } from '../../concurrencia';
import { fechaYHora, hoyDelNegocio, zonaDelNegocio } from '../../formato/fechas';
import { Boton, Cargando, Dialogo, EstadoError, LineaDeError } from '../comun';
import { usarSesion } from '../marco/contexto';
import { CampoLargo } from '../piezas/CampoLargo';

import { leerAprobaciones, pedidoDeExportacion } from '../../modelo/aprobaciones';
import { nombreDeArchivo, type Grupo } from '../../modelo/personas';

export const TEXTOS_EXPORTAR = {
  titulo: 'Exportar la nómina',
  nominaDe: (g: Grupo | null) => (g ? `La nómina del grupo ${g.nombre}` : 'La nómina de toda la empresa'),
  contenido: 'CSV con nombre, documento, código, grupo, correo, teléfono y equipo',
  aprobada: (hasta: string) => `Ya te la aprobaron. Podés bajarla una vez, hasta el ${hasta}. La descarga queda en la bitácora de la empresa.`,
  bajar: 'Bajar el archivo',
  bajando: 'Bajando…',
  listoEn: (donde: string) => `Listo: quedó en ${donde}.`,
  listoNavegador: 'Listo: quedó en tus descargas.',
  usada: ' La aprobación ya se usó; para bajarla otra vez hay que pedir otra.',
  pendiente: 'Tu pedido espera que otra persona de la empresa lo apruebe. Cuando lo apruebe, volvé a Exportar con este mismo filtro y vas a poder bajarla.',
  explicacion:
    'Bajar la nómina entera es una exportación masiva: antes la tiene que aprobar otra persona de la empresa que pueda aprobar. El pedido y la descarga quedan en la bitácora.',
  paraQue: 'Para qué la necesitás',
  paraQuePista: 'Por ejemplo: conciliar la planilla de pagos de octubre',
  paraQueCorto: 'Contá para qué la necesitás: lo lee quien la aprueba.',
  pedir: 'Pedir la aprobación',
  pidiendo: 'Pidiendo…',
  cerrar: 'Cerrar',
};

export function DialogoExportarNomina({ grupo, alCerrar }: { grupo: Grupo | null; alCerrar: () => void }) {
  const t = TEXTOS_EXPORTAR;
  const sesion = usarSesion();
  const zona = zonaDelNegocio(sesion?.negocio ?? null);
  const filtro = grupo ? { grupo: grupo.id } : {};
  const pedidos = usarCarga(async () => leerAprobaciones(await apiGet('/api/aprobaciones?mias=1')), []);
  const [motivo, setMotivo] = useState('');
  const [intento, setIntento] = useState(false);
  const [pedidoRecien, setPedidoRecien] = useState(false);
  const [listo, setListo] = useState<string | null>(null);

  const estado = pedidos.datos ? pedidoDeExportacion(pedidos.datos, 'empleados', filtro, Date.now()) : null;
  const errorMotivo = intento && motivo.trim().length < 3 ? t.paraQueCorto : null;

  const pedir = usarAccion(() =>
    apiPost('/api/aprobaciones', { tipo: 'EXPORTACION', exportacion: { tipo: 'empleados', filtro }, motivoTexto: motivo.trim() }),
  );
  const bajar = usarAccion(async (id: string) => {
    const nombre = nombreDeArchivo(grupo ? `nomina ${grupo.nombre}` : 'nomina', hoyDelNegocio(sesion?.negocio ?? null), 'csv');
    return descargar(`/api/empleados/exportar${consulta({ grupo: grupo?.id, aprobacion: id })}`, nombre);
  });

  const alPedir = async () => {
    setIntento(true);
    if (motivo.trim().length < 3) return;
    const r = await pedir.ejecutar();
    if (r.ok) setPedidoRecien(true);
  };

  let cuerpo;
  if (listo !== null) cuerpo = <p role="status">{listo}</p>;
  else if (pedidos.cargando) cuerpo = <Cargando />;
  else if (pedidos.error) cuerpo = <EstadoError error={pedidos.error} alReintentar={pedidos.recargar} />;
  else if (estado?.usable) {
    const id = estado.usable.id;
    cuerpo = (
      <>
        <p>{t.aprobada(fechaYHora(estado.usable.usableHasta, zona))}</p>
        <Boton
          clase="primario"
          ocupado={bajar.ocupado}
          textoOcupado={t.bajando}
          onClick={async () => {
            const r = await bajar.ejecutar(id);
            if (r.ok) setListo((r.valor ? t.listoEn(r.valor) : t.listoNavegador) + t.usada);
          }}
        >
          {t.bajar}
        </Boton>
        <LineaDeError>{bajar.error?.mensaje}</LineaDeError>
      </>
    );
  } else if (estado?.pendiente || pedidoRecien) cuerpo = <p role="status">{t.pendiente}</p>;
  else
    cuerpo = (
      <>
        <p>{t.explicacion}</p>
        <CampoLargo etiqueta={t.paraQue} valor={motivo} alCambiar={setMotivo} error={errorMotivo} pista={t.paraQuePista} />
        <LineaDeError>{pedir.error?.mensaje}</LineaDeError>
      </>
    );

  const puedePedir = listo === null && !pedidos.cargando && !pedidos.error && !estado?.usable && !estado?.pendiente && !pedidoRecien;
  return (
    <Dialogo
      titulo={t.titulo}
      alCerrar={alCerrar}
      ocupado={pedir.ocupado || bajar.ocupado}
      cancelar={t.cerrar}
      primario={puedePedir ? { texto: t.pedir, alPulsar: alPedir, ocupado: pedir.ocupado, textoOcupado: t.pidiendo, conIntro: false } : undefined}
    >
      <div class="tarjeta">
        <div class="tarjeta__titulo">{t.nominaDe(grupo)}</div>
        <div class="secundario">{t.contenido}</div>
      </div>
      {cuerpo}
    </Dialogo>
  );
}
