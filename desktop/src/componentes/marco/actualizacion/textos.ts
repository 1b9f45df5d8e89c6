// The operator texts of the program update offer.
import { megas, porcentaje, type Progreso } from './actualizacion';

export const TEXTOS_DE_ACTUALIZACION = {
  bandaTitulo: (v: string) => `Vantel ${v} ya está listo`,
  bandaSinNotas: 'Trae mejoras y arreglos.',
  bandaCola: ' Se instala en un par de minutos y Vantel se vuelve a abrir solo.',
  bandaColaDelSistema: ' Se instala con el paquete nuevo, encima de este.',
  masTarde: 'Más tarde',
  actualizar: 'Actualizar',
  tituloObligatoria: 'Hay que actualizar Vantel',
  subtituloObligatoria: (v: string) => `Versión ${v}`,
  tituloOpcional: (v: string) => `Actualizar a Vantel ${v}`,
  textoObligatoria:
    'Esta versión hace falta para seguir trabajando con el servidor. Se descarga, se instala y Vantel se vuelve a abrir solo. Tus datos y tu sesión quedan como están.',
  textoOpcional: 'Se descarga, se instala y Vantel se vuelve a abrir solo. Tus datos y tu sesión quedan como están.',
  descargarDesdeLaPagina: 'Descargar desde la página',
  ahoraNo: 'Ahora no',
  actualizarAhora: 'Actualizar ahora',
  volverAIntentar: 'Volver a intentar',
  preparando: 'Preparando la descarga…',
  porcentaje: (p: number) => `Descargando, ${p} %`,
  megas: (m: string) => `Descargando, ${m} MB`,
  instalando: 'Instalando. Vantel se va a cerrar y se vuelve a abrir solo.',
  lectorDescargando: 'Descargando la versión nueva.',
  lectorInstalando: 'Instalando la versión nueva.',
  fallo: 'No se pudo instalar la versión nueva. Volvé a intentar.',
};

export type FaseDeInstalacion = 'inactiva' | 'descargando' | 'instalando';

// The status line under the progress bar.
export function lineaDeEstado(fase: FaseDeInstalacion, progreso: Progreso | null): string {
  const t = TEXTOS_DE_ACTUALIZACION;
  if (fase === 'instalando') return t.instalando;
  if (!progreso) return t.preparando;
  const p = porcentaje(progreso);
  return p === null ? t.megas(megas(progreso.bajado)) : t.porcentaje(p);
}
