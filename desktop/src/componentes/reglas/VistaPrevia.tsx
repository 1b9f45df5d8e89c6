// What the person sees on the phone under a policy: a blocked app, the agent's notices and a
// location request, drawn on a plain phone. The texts are the agent's own.
import { useState } from 'preact/hooks';

import { usarSesion } from '../marco/contexto';
import { etiquetaCategoria, type Politica } from '../../modelo/politica';

export const TEXTOS_TELEFONO = {
  titulo: (negocio: string | null) => (negocio ? `Administrado por ${negocio} con Vantel` : 'Equipo administrado con Vantel'),
  registraUso: 'En horario laboral: se registra el tiempo de uso de apps.',
  noRegistraUso: 'En horario laboral: no se registra el uso de apps.',
  fueraDeHorario: 'Fuera del horario laboral: no se registra nada.',
  nadaAhora: 'En este momento no se registra nada.',
  leerAviso: 'Tu empresa te pide leer y confirmar un aviso. Tocá para leerlo.',
  cambioTitulo: 'Tu empresa cambió las apps bloqueadas',
  cambioTexto: 'Tocá para ver cuáles y en qué horario.',
  bloqueadaTitulo: 'App no disponible',
  bloqueada: (negocio: string | null, telefono: string | null) =>
    negocio
      ? `Equipo administrado por ${negocio} con Vantel. Para ayuda, ${telefono ? `comunicate al ${telefono}` : 'comunicate con tu empresa'}.`
      : 'Equipo administrado por tu empresa con Vantel.',
  nuevaTitulo: 'App nueva oculta',
  nueva: 'Tu empresa solo permite las apps que ya traía el teléfono y las que aprobó. Las apps nuevas se ocultan y no se pueden usar.',
  ubicacionTitulo: 'Tu empresa pidió la ubicación de este teléfono',
  ubicacion: (quien: string, motivo: string) => `Lo pidió ${quien}. Motivo: ${motivo}.`,
  perdidoDeclarado: 'El teléfono está declarado perdido.',
  perdidoTitulo: 'Teléfono declarado perdido',
  perdido: (hora: string) => `Tu empresa declaró este teléfono perdido y puede pedir su ubicación hasta las ${hora}.`,
};

export const TEXTOS_VISTA = {
  titulo: 'Vista previa de lo que ve la persona en el teléfono',
  pestanas: { app: 'App bloqueada', avisos: 'Avisos', ubicacion: 'Ubicación' },
  sinBloqueo: 'Con esta política no hay apps bloqueadas: la persona usa el teléfono como siempre.',
  aceptar: 'Aceptar',
  captionApp: (que: string, siempre: boolean) =>
    `Así lo ve la persona al abrir ${que} ${siempre ? 'en cualquier momento' : 'en el horario laboral; fuera de ese horario la app funciona'}. El título del cuadro lo pone Android y cambia según la marca.`,
  lasAppsDe: (c: string) => `las apps de ${c.toLowerCase()}`,
  enHorario: 'En horario',
  fueraHorario: 'Fuera de horario',
  captionAvisos: 'La notificación de Vantel está siempre a la vista y dice si en este momento se registra algo.',
  entregaNoConfirmada: 'Entrega no confirmada',
  captionUbicacion: 'Cada pedido de ubicación le llega a la persona con quién lo pidió y por qué.',
  hora: '9:41',
  bloqueadaMarca: 'bloqueada',
};

type Pestana = keyof typeof TEXTOS_VISTA.pestanas;

export function VistaPrevia({ politica, nombres }: { politica: Politica | null; nombres: Record<string, string> }) {
  const t = TEXTOS_VISTA;
  const f = TEXTOS_TELEFONO;
  const sesion = usarSesion();
  const [pestana, setPestana] = useState<Pestana>('app');
  const [enHorario, setEnHorario] = useState(true);
  const negocio = sesion?.negocio.marca?.nombreVisible || sesion?.negocio.nombre || null;
  const telefono = sesion?.negocio.marca?.telefonos?.[0]?.numero ?? null;
  const nombre = (p: string) => nombres[p] ?? p;
  const trabajo = (politica?.trabajo ?? []).slice(0, 4);
  const bloqueadas = (politica?.bloquear ?? []).slice(0, 4);
  const categoria = politica?.bloquearCategorias[0];
  const hayBloqueo = !!politica && (politica.bloquear.length > 0 || politica.bloquearCategorias.length > 0);
  const que = bloqueadas[0] ? nombre(bloqueadas[0]) : categoria ? t.lasAppsDe(etiquetaCategoria(categoria)) : '';
  const orden: Pestana[] = ['app', 'avisos', 'ubicacion'];

  return (
    <aside class="vista-previa" aria-label={t.titulo}>
      <h3 class="bloque__titulo">{t.titulo}</h3>
      <div class="pestanas" role="tablist" aria-label={t.titulo}>
        {orden.map((p) => (
          <button key={p} type="button" role="tab" class="pestanas__pestana" aria-selected={pestana === p} tabIndex={pestana === p ? 0 : -1} onClick={() => setPestana(p)}>
            {t.pestanas[p]}
          </button>
        ))}
      </div>
      <div class="previa-telefono" role="tabpanel">
        <div class="previa-telefono__barra">
          <span>{t.hora}</span>
        </div>
        <div class="previa-telefono__pantalla">
          {pestana === 'app' &&
            (hayBloqueo ? (
              <>
                <div class="previa-telefono__iconos">
                  {trabajo.map((p) => (
                    <span key={p} class="previa-telefono__icono" title={nombre(p)}>
                      {nombre(p)}
                    </span>
                  ))}
                  {bloqueadas.map((p) => (
                    <span key={p} class="previa-telefono__icono previa-telefono__icono--bloqueada" title={`${nombre(p)}: ${t.bloqueadaMarca}`}>
                      {nombre(p)}
                    </span>
                  ))}
                </div>
                <div class="previa-telefono__cuadro" role="presentation">
                  <strong>{f.bloqueadaTitulo}</strong>
                  <p>{f.bloqueada(negocio, telefono)}</p>
                  <span class="previa-telefono__aceptar">{t.aceptar}</span>
                </div>
                {politica?.soloPreinstaladas && <Notificacion titulo={f.nuevaTitulo} texto={f.nueva} />}
              </>
            ) : (
              <p class="previa-telefono__nota">{t.sinBloqueo}</p>
            ))}
          {pestana === 'avisos' && (
            <>
              <div class="fila-botones">
                <button type="button" class="chip" aria-pressed={enHorario} onClick={() => setEnHorario(true)}>
                  {t.enHorario}
                </button>
                <button type="button" class="chip" aria-pressed={!enHorario} onClick={() => setEnHorario(false)}>
                  {t.fueraHorario}
                </button>
              </div>
              <Notificacion titulo={f.titulo(negocio)} texto={enHorario ? f.registraUso : f.fueraDeHorario} />
              <Notificacion titulo={f.cambioTitulo} texto={f.cambioTexto} />
            </>
          )}
          {pestana === 'ubicacion' && (
            <>
              <Notificacion titulo={f.ubicacionTitulo} texto={f.ubicacion(sesion?.usuario.nombre ?? '', t.entregaNoConfirmada)} />
              <Notificacion titulo={f.perdidoTitulo} texto={f.perdido('18:40')} />
            </>
          )}
        </div>
      </div>
      <p class="secundario">
        {pestana === 'app' ? (hayBloqueo ? t.captionApp(que, politica?.bloquearEn === 'SIEMPRE') : '') : pestana === 'avisos' ? t.captionAvisos : t.captionUbicacion}
      </p>
    </aside>
  );
}

function Notificacion({ titulo, texto }: { titulo: string; texto: string }) {
  return (
    <div class="previa-telefono__notificacion">
      <strong>{titulo}</strong>
      <div>{texto}</div>
    </div>
  );
}
