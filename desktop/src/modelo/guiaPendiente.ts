// The guide left half-way (`vantel.alta-pendiente.<business>`), read defensively: anything
// malformed or too old is as good as absent. The assistant keeps it; the run clears it.
import { borrar, CLAVES, escribir, leerConVida } from '../almacen';
import { consentimientoValido, type DatosAlta } from './persona/formulario';
import { leerTelefono, type TelefonoCable } from './telefonos';

export const VIDA_ALTA_PENDIENTE_MS = 36 * 3_600_000;

export interface GuiaPendiente {
  telefono: TelefonoCable;
  etiqueta: string;
  paso: number;
  cuando: number;
  alta?: DatosAlta;
}

function leerPendiente(v: Record<string, unknown>): GuiaPendiente | null {
  const telefono = leerTelefono(v.telefono);
  if (!telefono || typeof v.etiqueta !== 'string') return null;
  const paso = typeof v.paso === 'number' && Number.isInteger(v.paso) && v.paso >= 0 ? v.paso : 0;
  const g: GuiaPendiente = { telefono, etiqueta: v.etiqueta, paso, cuando: v.cuando as number };
  // Enrollment data whose consent record does not read is dropped: the operator gives it again.
  const alta = v.alta as DatosAlta | undefined;
  if (alta && typeof alta === 'object' && consentimientoValido(alta.consentimiento)) g.alta = alta;
  return g;
}

export function guiaPendiente(negocioId: string | null | undefined, ahora = Date.now()): GuiaPendiente | null {
  return leerConVida(CLAVES.altaPendiente(negocioId), VIDA_ALTA_PENDIENTE_MS, leerPendiente, ahora);
}

export function guardarGuiaPendiente(negocioId: string | null | undefined, g: Omit<GuiaPendiente, 'cuando'>): void {
  const registro: GuiaPendiente = { ...g, cuando: Date.now() };
  if (!registro.alta) delete registro.alta;
  escribir(CLAVES.altaPendiente(negocioId), registro);
}

export function borrarGuiaPendiente(negocioId: string | null | undefined): void {
  borrar(CLAVES.altaPendiente(negocioId));
}
