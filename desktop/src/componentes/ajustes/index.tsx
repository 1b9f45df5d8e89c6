// Settings: business, lock screen, privacy, users, rescue accounts, my account, this program;
// and the program update band. The settings screen is fetched when it first opens: nothing of it
// is needed to start the program.
import { lazy, Suspense } from 'preact/compat';

import { Cargando } from '../comun';
import { ORDEN_DE_BANDAS, type Area, type PropsDePantalla } from '../marco/tipos';
import { BandaActualizacion } from './Actualizaciones';

const AjustesDiferidos = lazy(() => import('./Ajustes').then((m) => ({ default: m.Ajustes })));

function Ajustes(props: PropsDePantalla) {
  return (
    <Suspense fallback={<Cargando />}>
      <AjustesDiferidos {...props} />
    </Suspense>
  );
}

export const area: Area = {
  pantallas: [{ en: 'ajustes', permiso: null, seccion: null, componente: Ajustes }],
  bandas: [{ nombre: 'actualizacion-disponible', orden: ORDEN_DE_BANDAS.actualizacionDisponible, componente: BandaActualizacion }],
};
