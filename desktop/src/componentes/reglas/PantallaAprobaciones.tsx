// The four-eyes desk: others' requests to decide, mine, and the decided and expired ones. A
// pending request whose deadline passed shows as expired at once, without waiting for the
// backend; the list reloads every 30 seconds.
import { useEffect, useState } from 'preact/hooks';

import { apiGet, apiPost, ruta } from '../../cliente/api';
import { usarAccion, usarCarga } from '../../concurrencia';
import { fechaCorta, fechaYHora, horaMinutos, tiempoRelativo, zonaDelNegocio } from '../../formato/fechas';
import { Boton, Cargando, Dialogo, EstadoError, EstadoVacio, LineaDeError } from '../comun';
import { usarPrograma } from '../marco/contexto';
import { CampoLargo } from '../piezas/CampoLargo';
import type { PropsDePantalla } from '../marco/tipos';
import { leerGrupos } from '../../modelo/personas';
import { leerAprobaciones, repartir, textoEstado, textoMotivo, textoQue, textoQuien, type Aprobacion, type Formatos } from '../../modelo/aprobaciones';
import './reglas.css';

export const TEXTOS_DESK = {
  vantel: 'Vantel',
  titulo: 'Aprobaciones',
  migas: 'Dónde estás',
  encabezado: 'Lo que espera la decisión de otra persona',
  explicacion:
    'Declarar un equipo perdido para ubicarlo fuera del horario laboral y bajar datos de mucha gente lo tienen que aprobar dos personas: una lo pide y otra lo decide. Cada pedido vence a los 30 minutos.',
  pestanas: { paraDecidir: 'Para decidir', mias: 'Lo que pediste', decididas: 'Decididas y vencidas' },
  vacios: {
    paraDecidir: ['Nada para decidir', 'Cuando alguien pida declarar un equipo perdido o una exportación, aparece acá.'],
    mias: ['No pediste nada', 'Lo que pidas desde Ubicación o al exportar aparece acá, con lo que decidió la otra persona.'],
    decididas: ['Todavía no hay pedidos decididos', 'Acá quedan los aprobados, los no aprobados y los que vencieron.'],
  },
  motivo: 'Motivo',
  aprobar: 'Aprobar',
  noAprobar: 'No aprobar',
  loApruebaOtra: 'Lo aprueba otra persona.',
  tituloAprobar: (que: string) => `¿Aprobar «${que}»?`,
  subAprobar: (quien: string, motivo: string) => `Lo pidió ${quien}. Motivo: ${motivo}`,
  perdido: (equipo: string | null, quien: string | null) =>
    `${equipo ?? 'El equipo'} queda declarado perdido por 2 horas: ${quien ?? 'quien lo pidió'} va a poder pedir su ubicación aunque esté fuera del horario laboral, y a quien lo tenga le llega un aviso en el teléfono.`,
  exportacion: (quien: string | null) => `${quien ?? 'Quien lo pidió'} va a poder descargar esa exportación una sola vez, durante 24 horas, con esos mismos filtros.`,
  bitacora: 'Tu aprobación queda en la bitácora con tu nombre.',
  aprobando: 'Aprobando…',
  cancelar: 'Cancelar',
  tituloRechazar: (que: string) => `¿No aprobar «${que}»?`,
  subRechazar: (quien: string) => `Lo pidió ${quien}.`,
  porQue: 'Por qué',
  porQueAyuda: 'Lo ve quien lo pidió y queda en la bitácora.',
  porQueCorto: 'Contá por qué, en pocas palabras: lo lee quien lo pidió.',
  guardando: 'Guardando…',
  alguien: 'alguien de la empresa',
};

type Pestana = keyof typeof TEXTOS_DESK.pestanas;

export function PantallaAprobaciones(_: PropsDePantalla) {
  const { puede, volver, refrescar, sesion } = usarPrograma();
  const t = TEXTOS_DESK;
  const zona = zonaDelNegocio(sesion?.negocio ?? null);
  const lista = usarCarga(async () => leerAprobaciones(await apiGet('/api/aprobaciones')), [], { cadaMs: 30_000 });
  const grupos = usarCarga(async () => leerGrupos(await apiGet('/api/grupos')), [], { activa: puede('empleados.ver') });
  const [pestana, setPestana] = useState<Pestana>('paraDecidir');
  const [decision, setDecision] = useState<{ tipo: 'aprobar' | 'rechazar'; a: Aprobacion } | null>(null);
  // The clock that moves requests past their deadline, every 15 seconds.
  const [ahora, setAhora] = useState(Date.now());
  useEffect(() => {
    const reloj = setInterval(() => setAhora(Date.now()), 15_000);
    return () => clearInterval(reloj);
  }, []);
  useEffect(() => {
    const alTeclado = (e: KeyboardEvent) => {
      if (e.key === 'Escape' && !e.defaultPrevented && !decision) volver();
    };
    document.addEventListener('keydown', alTeclado);
    return () => document.removeEventListener('keydown', alTeclado);
  }, [decision, volver]);

  const f: Formatos = { fecha: (i) => fechaCorta(i, zona), fechaHora: (i) => fechaYHora(i, zona), hora: (i) => horaMinutos(i, zona) };
  const nombreGrupo = (id: string) => grupos.datos?.find((g) => g.id === id)?.nombre ?? null;
  const tabs = repartir(lista.datos ?? [], Math.max(ahora, Date.now()));
  const actual = tabs[pestana];
  const decidido = () => {
    setDecision(null);
    lista.recargar();
    refrescar();
  };
  const orden: Pestana[] = ['paraDecidir', 'mias', 'decididas'];

  return (
    <div class="pantalla-seccion aprobaciones">
      <nav class="migas" aria-label={t.migas}>
        <span>{t.vantel}</span>
        <span aria-current="page">{t.titulo}</span>
      </nav>
      <h1 class="pantalla-seccion__titulo">{t.encabezado}</h1>
      <p class="secundario">{t.explicacion}</p>
      <div class="pestanas" role="tablist" aria-label={t.titulo}>
        {orden.map((p) => (
          <button
            key={p}
            id={`pestana-${p}`}
            type="button"
            role="tab"
            class="pestanas__pestana"
            aria-selected={pestana === p}
            aria-controls="panel-aprobaciones"
            tabIndex={pestana === p ? 0 : -1}
            onClick={() => setPestana(p)}
            onKeyDown={(e) => {
              const i = orden.indexOf(p);
              const j = e.key === 'ArrowRight' ? (i + 1) % 3 : e.key === 'ArrowLeft' ? (i + 2) % 3 : -1;
              if (j < 0) return;
              setPestana(orden[j]);
              document.getElementById(`pestana-${orden[j]}`)?.focus();
            }}
          >
            {t.pestanas[p]}
            {p === 'paraDecidir' && tabs.paraDecidir.length ? ` (${tabs.paraDecidir.length})` : ''}
          </button>
        ))}
      </div>
      <div id="panel-aprobaciones" role="tabpanel" aria-labelledby={`pestana-${pestana}`}>
        {lista.cargando && !lista.datos ? (
          <Cargando />
        ) : lista.error && !lista.datos ? (
          <EstadoError error={lista.error} alReintentar={lista.recargar} />
        ) : actual.length === 0 ? (
          <EstadoVacio titulo={t.vacios[pestana][0]} texto={t.vacios[pestana][1]} />
        ) : (
          <ul class="pedidos">
            {actual.map((a) => (
              <li key={a.id} class="pedido">
                <div class="pedido__que">{textoQue(a, f, nombreGrupo)}</div>
                <div class="secundario">{textoQuien(a, a.createdAt ? tiempoRelativo(a.createdAt, ahora) : null)}</div>
                <div>
                  <span class="secundario">{t.motivo}: </span>
                  {textoMotivo(a)}
                </div>
                <div class="pedido__estado">{textoEstado(a, ahora, f)}</div>
                {pestana === 'paraDecidir' && (
                  <div class="fila-botones">
                    <Boton clase="primario" onClick={() => setDecision({ tipo: 'aprobar', a })}>
                      {t.aprobar}
                    </Boton>
                    <Boton onClick={() => setDecision({ tipo: 'rechazar', a })}>{t.noAprobar}</Boton>
                  </div>
                )}
                {a.propia && a.estado === 'PENDIENTE' && pestana === 'mias' && <div class="secundario">{t.loApruebaOtra}</div>}
              </li>
            ))}
          </ul>
        )}
      </div>
      {decision?.tipo === 'aprobar' && <DialogoAprobar a={decision.a} que={textoQue(decision.a, f, nombreGrupo)} alCerrar={() => setDecision(null)} alListo={decidido} />}
      {decision?.tipo === 'rechazar' && <DialogoRechazar a={decision.a} que={textoQue(decision.a, f, nombreGrupo)} alCerrar={() => setDecision(null)} alListo={decidido} />}
    </div>
  );
}

function DialogoAprobar({ a, que, alCerrar, alListo }: { a: Aprobacion; que: string; alCerrar: () => void; alListo: () => void }) {
  const t = TEXTOS_DESK;
  const quien = a.pedidoPor?.nombre ?? null;
  const aprobar = usarAccion(() => apiPost(ruta`/api/aprobaciones/${a.id}/aprobar`, {}));
  const enviar = async () => {
    const r = await aprobar.ejecutar();
    if (r.ok) alListo();
  };
  return (
    <Dialogo
      titulo={t.tituloAprobar(que)}
      subtitulo={t.subAprobar(quien ?? t.alguien, textoMotivo(a))}
      alerta
      alCerrar={alCerrar}
      ocupado={aprobar.ocupado}
      cancelar={t.cancelar}
      primario={{ texto: t.aprobar, alPulsar: enviar, textoOcupado: t.aprobando }}
    >
      <p>{a.tipo === 'EQUIPO_PERDIDO' ? t.perdido(a.equipo?.etiqueta ?? null, quien) : t.exportacion(quien)}</p>
      <p class="secundario">{t.bitacora}</p>
      <LineaDeError>{aprobar.error?.mensaje}</LineaDeError>
    </Dialogo>
  );
}

function DialogoRechazar({ a, que, alCerrar, alListo }: { a: Aprobacion; que: string; alCerrar: () => void; alListo: () => void }) {
  const t = TEXTOS_DESK;
  const [motivo, setMotivo] = useState('');
  const [intento, setIntento] = useState(false);
  const rechazar = usarAccion(() => apiPost(ruta`/api/aprobaciones/${a.id}/rechazar`, { motivo: motivo.trim() }));
  const enviar = async () => {
    setIntento(true);
    if (motivo.trim().length < 3) return;
    const r = await rechazar.ejecutar();
    if (r.ok) alListo();
  };
  return (
    <Dialogo
      titulo={t.tituloRechazar(que)}
      subtitulo={t.subRechazar(a.pedidoPor?.nombre ?? t.alguien)}
      alerta
      alCerrar={alCerrar}
      ocupado={rechazar.ocupado}
      cancelar={t.cancelar}
      primario={{ texto: t.noAprobar, alPulsar: enviar, textoOcupado: t.guardando, peligro: true, conIntro: false }}
    >
      <CampoLargo etiqueta={t.porQue} ayuda={t.porQueAyuda} valor={motivo} alCambiar={setMotivo} error={intento && motivo.trim().length < 3 ? t.porQueCorto : null} />
      <LineaDeError>{rechazar.error?.mensaje}</LineaDeError>
    </Dialogo>
  );
}
