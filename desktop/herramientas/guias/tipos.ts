// What a screen drawing shows, as the descriptions say it. Anything marked `objetivo` is a spot
// the guide rings; the drawing records its box so the ring always sits on it.

export type Glifo =
  | 'wifi'
  | 'red'
  | 'bluetooth'
  | 'pantalla'
  | 'bateria'
  | 'apps'
  | 'seguridad'
  | 'cuentas'
  | 'sistema'
  | 'acerca'
  | 'desarrollo'
  | 'sonido'
  | 'notificaciones'
  | 'ubicacion'
  | 'almacenamiento'
  | 'fondo'
  | 'privacidad'
  | 'ajustes'
  | 'actualizar'
  | 'usb'
  | 'sim'
  | 'candado'
  | 'mas';

export interface Fila {
  texto: string;
  sub?: string;
  glifo?: Glifo;
  /** A switch at the end of the row, on or off. */
  interruptor?: boolean;
  /** A radio button at the start: chosen or not. */
  radio?: boolean;
  /** A value written on the right. */
  valor?: string;
  /** A section title drawn before this row; also starts a new card where the skin uses cards. */
  seccion?: string;
  /** Starts a new card (without a title). */
  corte?: boolean;
  objetivo?: boolean;
  /** A large card (HyperOS' top tiles, the master switch of developer options). */
  destacada?: boolean;
}

export interface Boton {
  texto: string;
  objetivo?: boolean;
}

export type Bloque =
  | { tipo: 'parrafo'; texto: string }
  | { tipo: 'opciones'; opciones: { texto: string; sub?: string; elegida?: boolean; objetivo?: boolean }[] }
  | { tipo: 'casillas'; casillas: { texto: string; marcada: boolean; objetivo?: boolean }[] }
  | { tipo: 'interruptores'; filas: { texto: string; sub?: string; on: boolean }[] }
  | { tipo: 'campo'; texto: string; objetivo?: boolean }
  | { tipo: 'enlace'; texto: string; objetivo?: boolean }
  | { tipo: 'redes'; redes: { texto: string; sub?: string; objetivo?: boolean }[] }
  | { tipo: 'vistas'; vistas: { texto: string; oscura: boolean; elegida?: boolean; objetivo?: boolean }[] }
  | { tipo: 'barra'; izquierda: string; derecha: string }
  | { tipo: 'boton'; texto: string; objetivo?: boolean }
  | { tipo: 'flecha'; objetivo?: boolean };

export type Pantalla =
  | {
      tipo: 'lista';
      titulo: string;
      /** Scrolled down: the large title has collapsed into the bar. */
      desplazada?: boolean;
      /** A sub-page (back arrow). */
      atras?: boolean;
      buscador?: boolean;
      filas: Fila[];
    }
  | {
      tipo: 'asistente';
      glifo?: Glifo | 'google' | 'marca';
      marca?: string;
      titulo: string;
      texto?: string;
      cuerpo: Bloque[];
      izquierda?: Boton;
      derecha?: Boton;
      /** Bottom sheet over the page (HUAWEI's menu). */
      menu?: { opciones: Boton[] };
    }
  | {
      tipo: 'dialogo';
      detras: 'inicio' | 'ajustes';
      titulo: string;
      texto: string;
      peligro?: boolean;
      casilla?: { texto: string; objetivo?: boolean };
      botones: Boton[];
    }
  | { tipo: 'inicio'; objetivo: 'wifi' | 'ajustes'; /** The settings app's name under its icon. */ ajustes?: string }
  | { tipo: 'notificacion'; titulo: string; texto: string; opciones: { texto: string; elegida?: boolean; objetivo?: boolean }[] };

export interface Descripcion {
  pantalla: string;
  /** Short caption of what the drawing shows. */
  paso: string;
  /** A note about the brand's screen. */
  aviso?: string;
  dibujo: Pantalla;
}
