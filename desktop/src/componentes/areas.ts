// The one list of the program's areas. The frame knows none of them: the entry registers this
// list with it (marco/registro.ts), and each area's code loads in its own script file.
import { area as entrada } from './entrada/bandas';
import { registrarAreas } from './marco/registro';

registrarAreas(
  {
    flota: () => import('./flota'),
    asistente: () => import('./asistente'),
    alta: () => import('./alta'),
    personas: () => import('./personas'),
    reglas: () => import('./reglas'),
    ajustes: () => import('./ajustes'),
    bitacora: () => import('./bitacora'),
    'mis-datos': () => import('./mis-datos'),
  },
  [entrada],
);
