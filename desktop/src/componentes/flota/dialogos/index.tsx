// The fleet's command dialogs, opened one at a time from the list or the device page.
import type { Equipo } from '../../../modelo/equipo';
import { DialogoAsignar } from './Asignar';
import { DialogoBloqueo } from './Bloqueo';
import { DialogoContacto } from './Contacto';
import { DialogoBorrar, DialogoRetirar } from './Liberar';
import { DialogoAviso, DialogoBaja, DialogoNombre, DialogoRescate } from './Sencillos';
import type { Hecho } from '../../marco/tiposDeDialogos';

export type TipoDeDialogo = 'bloqueo' | 'nombre' | 'aviso' | 'rescate' | 'borrar' | 'retirar' | 'baja' | 'contacto' | 'asignar';

export interface DialogoAbierto {
  tipo: TipoDeDialogo;
  equipo: Equipo;
}

const DIALOGOS = {
  bloqueo: DialogoBloqueo,
  nombre: DialogoNombre,
  aviso: DialogoAviso,
  rescate: DialogoRescate,
  borrar: DialogoBorrar,
  retirar: DialogoRetirar,
  baja: DialogoBaja,
  asignar: DialogoAsignar,
  contacto: DialogoContacto,
};

export function DialogoDeFlota({ abierto, cerrar, alHecho }: { abierto: DialogoAbierto | null; cerrar: () => void; alHecho: (h: Hecho) => void }) {
  if (!abierto) return null;
  const C = DIALOGOS[abierto.tipo];
  if (!C) return null;
  // A new dialog for another device starts from scratch.
  return <C key={`${abierto.tipo}:${abierto.equipo.id}`} equipo={abierto.equipo} cerrar={cerrar} alHecho={alHecho} />;
}

export type { Hecho } from '../../marco/tiposDeDialogos';
