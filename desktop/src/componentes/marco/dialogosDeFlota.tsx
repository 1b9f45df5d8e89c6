// The fleet's dialogs that other areas open as well: the contact test (after an enrollment) and
// giving a device to a person (from the person's page). The fleet hands them to the frame when
// it loads (flota/index.ts); one asked for before that loads the fleet's code first.
import type { ComponentType } from 'preact';
import { useEffect, useState } from 'preact/hooks';

import { cargarArea } from './registro';
import type { PropsDeAsignacion, PropsDeDialogo } from './tiposDeDialogos';

export interface DialogosDeFlota {
  contacto: ComponentType<PropsDeDialogo>;
  asignar: ComponentType<PropsDeAsignacion>;
}

let dialogos: DialogosDeFlota | null = null;

export function ofrecerDialogosDeFlota(d: DialogosDeFlota): void {
  dialogos = d;
}

function usarDialogosDeFlota(): DialogosDeFlota | null {
  const [, setVuelta] = useState(0);
  useEffect(() => {
    if (dialogos) return;
    let vivo = true;
    cargarArea('flota').then(
      () => vivo && setVuelta((v) => v + 1),
      () => {},
    );
    return () => {
      vivo = false;
    };
  }, []);
  return dialogos;
}

export function DialogoContacto(p: PropsDeDialogo) {
  const Dialogo = usarDialogosDeFlota()?.contacto;
  return Dialogo ? <Dialogo {...p} /> : null;
}

export function DialogoAsignar(p: PropsDeAsignacion) {
  const Dialogo = usarDialogosDeFlota()?.asignar;
  return Dialogo ? <Dialogo {...p} /> : null;
}
