// The guide's live part, apart from how it is drawn: the status poll of the phone and the step
// the guide is on, with its automatic advance.
import { acotarPaso, avanzaSolo, cumple, destinoDelAvance, primerPasoPendiente, type PasoComprobable } from './reglas';
import { leerEstadoGuia, type EstadoGuia } from '../../modelo/telefonos';

export const PAUSA_VISIBLE_MS = 2500;
export const PAUSA_OCULTA_MS = 8000;
export const DEMORA_AVANCE_MS = 1600;

// Asks `estado_asistente` again a while after each reply (sooner while the page is seen); a
// failed ask keeps the last status. Nothing is asked for a phone without a serial yet.
export class SondeoDeEstado {
  private reloj: ReturnType<typeof setTimeout> | null = null;
  private vuelta = 0; // replies of an older round are dropped
  private activo = false;

  constructor(
    private readonly pedir: (serial: string) => Promise<unknown>,
    private readonly alEstado: (e: EstadoGuia) => void,
    private readonly doc: Document = document,
  ) {}

  private serial = '';

  iniciar(serial: string): void {
    this.detener();
    this.activo = true;
    this.serial = serial;
    this.preguntar();
  }

  detener(): void {
    this.activo = false;
    this.vuelta++;
    if (this.reloj !== null) clearTimeout(this.reloj);
    this.reloj = null;
  }

  private programar(): void {
    if (!this.activo) return;
    const pausa = this.doc.visibilityState === 'hidden' ? PAUSA_OCULTA_MS : PAUSA_VISIBLE_MS;
    this.reloj = setTimeout(() => this.preguntar(), pausa);
  }

  private preguntar(): void {
    this.reloj = null;
    if (!this.activo) return;
    if (!this.serial) return this.programar();
    const vuelta = ++this.vuelta;
    this.pedir(this.serial).then(
      (r) => {
        if (vuelta !== this.vuelta || !this.activo) return;
        const e = leerEstadoGuia(r);
        if (e) this.alEstado(e);
        this.programar();
      },
      () => {
        if (vuelta !== this.vuelta || !this.activo) return;
        this.programar();
      },
    );
  }
}

export interface EstadoDelPaso {
  paso: number;
  estado: EstadoGuia | null;
  avanzando: boolean; // the "detected" message is on, the move comes shortly
}

// The step the guide is on. `pasoGuardado` is the step a resumed guide was left on: then the
// first status reply does not choose the start step.
export class PasoDeLaGuia {
  private pasos: readonly PasoComprobable[];
  private paso: number;
  private elegirAlPrimerEstado: boolean;
  private cumplidoAlEntrar = false;
  private estado: EstadoGuia | null = null;
  private avance: ReturnType<typeof setTimeout> | null = null;

  constructor(
    pasos: readonly PasoComprobable[],
    pasoGuardado: number | null,
    private readonly alCambiar: (e: EstadoDelPaso) => void,
  ) {
    this.pasos = pasos;
    this.paso = pasoGuardado === null ? 0 : acotarPaso(pasoGuardado, pasos.length);
    this.elegirAlPrimerEstado = pasoGuardado === null;
  }

  actual(): EstadoDelPaso {
    return { paso: this.paso, estado: this.estado, avanzando: this.avance !== null };
  }

  private avisar(): void {
    this.alCambiar(this.actual());
  }

  private cancelarAvance(): void {
    if (this.avance !== null) clearTimeout(this.avance);
    this.avance = null;
  }

  ir(paso: number): void {
    this.cancelarAvance();
    this.elegirAlPrimerEstado = false;
    this.paso = acotarPaso(paso, this.pasos.length);
    this.cumplidoAlEntrar = cumple(this.pasos[this.paso] ?? {}, this.estado);
    this.avisar();
  }

  siguiente(): void {
    if (this.paso < this.pasos.length - 1) this.ir(this.paso + 1);
  }

  atras(): void {
    if (this.paso > 0) this.ir(this.paso - 1);
  }

  // A new step list (the guide adopted a phone of another layer): the step is kept or reset.
  cambiarPasos(pasos: readonly PasoComprobable[], mantenerPaso: boolean): void {
    this.pasos = pasos;
    this.ir(mantenerPaso ? this.paso : 0);
  }

  alEstado(e: EstadoGuia): void {
    this.estado = e;
    if (this.elegirAlPrimerEstado) {
      this.ir(primerPasoPendiente(this.pasos, e));
      return;
    }
    if (this.avance === null && avanzaSolo(this.pasos, this.paso, this.cumplidoAlEntrar, e)) {
      this.avance = setTimeout(() => {
        this.avance = null;
        this.ir(destinoDelAvance(this.pasos, this.paso, this.estado));
      }, DEMORA_AVANCE_MS);
    }
    this.avisar();
  }

  detener(): void {
    this.cancelarAvance();
  }
}
