// The enrollment run, its outcomes, and the bands about the cable and enrollments on their way.
import type { Area } from '../marco/tipos';
import { BANDAS_DE_ALTA } from './bandas';
import { AltaFallida, AltaLista, AltaRechazada, Instalando } from './Pantallas';

export const area: Area = {
  pantallas: [
    { en: 'instalando', permiso: 'equipos.alta', seccion: 'flota', componente: Instalando },
    { en: 'alta-lista', permiso: 'equipos.alta', seccion: 'flota', componente: AltaLista },
    { en: 'alta-fallida', permiso: 'equipos.alta', seccion: 'flota', componente: AltaFallida },
    { en: 'alta-rechazada', permiso: 'equipos.alta', seccion: 'flota', componente: AltaRechazada },
  ],
  bandas: BANDAS_DE_ALTA,
};
