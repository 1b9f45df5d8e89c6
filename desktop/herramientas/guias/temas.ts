// How each skin looks: colours (light and dark), corner radii, type sizes, row heights and the
// style of headers, icons, switches and buttons. The descriptions say what is on a screen; the
// theme says how that skin draws it.
import type { Capa } from '../../src/componentes/piezas/guias/capas.ts';

export interface Paleta {
  fondo: string;
  superficie: string;
  tinta: string;
  tinta2: string;
  linea: string;
  acento: string;
  sobreAcento: string;
  apagado: string;
  peligro: string;
  velo: string;
}

export interface Tema {
  claro: Paleta;
  oscuro: Paleta;
  /** Large title with room above (One UI, stock), compact left title, or centred. */
  cabecera: 'grande' | 'compacta' | 'centrada';
  /** Rows grouped in rounded cards on a tinted background. */
  tarjetas: boolean;
  radioTarjeta: number;
  radioBoton: number;
  altoFila: number;
  tamFila: number;
  tamSub: number;
  tamTitulo: number;
  icono: 'circulo' | 'cuadrado' | 'tono';
  interruptor: 'material' | 'oneui' | 'redondo';
  /** Welcome screens: a filled pill on the right, text buttons, or one wide button. */
  boton: 'pildora' | 'texto' | 'ancho';
  margen: number;
  buscador: boolean;
  /** Colours of the settings icons, taken in turn. */
  colores: string[];
}

const oscuro = (acento: string, sobreAcento = '#ffffff'): Paleta => ({
  fondo: '#000000',
  superficie: '#17191c',
  tinta: '#f1f3f4',
  tinta2: '#a4a9ae',
  linea: '#2c2f33',
  acento,
  sobreAcento,
  apagado: '#4a4e53',
  peligro: '#ff6b5e',
  velo: 'rgba(0,0,0,0.62)',
});

const claro = (acento: string, fondo: string, superficie = '#ffffff', sobreAcento = '#ffffff'): Paleta => ({
  fondo,
  superficie,
  tinta: '#1b1c1e',
  tinta2: '#6a6e73',
  linea: '#e3e4e6',
  acento,
  sobreAcento,
  apagado: '#c5c8cc',
  peligro: '#d93025',
  velo: 'rgba(0,0,0,0.45)',
});

const COLORES_VIVOS = ['#3e91ff', '#35b36f', '#f5a623', '#a46cf0', '#ff6b6b', '#12b5cb', '#7a869a', '#ff8a3d'];

const BASE_STOCK: Tema = {
  claro: claro('#0b57d0', '#f6f8fc', '#ffffff', '#ffffff'),
  oscuro: oscuro('#a8c7fa', '#062e6f'),
  cabecera: 'grande',
  tarjetas: false,
  radioTarjeta: 36,
  radioBoton: 60,
  altoFila: 168,
  tamFila: 46,
  tamSub: 36,
  tamTitulo: 96,
  icono: 'tono',
  interruptor: 'material',
  boton: 'pildora',
  margen: 60,
  buscador: true,
  colores: ['#0b57d0'],
};

export const TEMAS: Record<Capa, Tema> = {
  android: BASE_STOCK,
  oneui6: {
    ...BASE_STOCK,
    claro: claro('#3e91ff', '#f2f2f2'),
    oscuro: oscuro('#3e91ff'),
    cabecera: 'grande',
    tarjetas: true,
    radioTarjeta: 60,
    radioBoton: 54,
    altoFila: 152,
    tamFila: 46,
    tamSub: 34,
    tamTitulo: 100,
    icono: 'circulo',
    interruptor: 'oneui',
    boton: 'texto',
    margen: 36,
    buscador: false,
    colores: COLORES_VIVOS,
  },
  oneui7: {
    ...BASE_STOCK,
    claro: claro('#387cff', '#f0f1f5'),
    oscuro: oscuro('#5b97ff'),
    cabecera: 'grande',
    tarjetas: true,
    radioTarjeta: 72,
    radioBoton: 60,
    altoFila: 156,
    tamFila: 46,
    tamSub: 34,
    tamTitulo: 104,
    icono: 'circulo',
    interruptor: 'oneui',
    boton: 'texto',
    margen: 36,
    buscador: false,
    colores: ['#387cff', '#2bb673', '#ff9f2e', '#8f6bff', '#ff5f6d', '#1fb5c9', '#6b7a90', '#f26b3a'],
  },
  hyperos: {
    ...BASE_STOCK,
    claro: claro('#0d84ff', '#f7f7f7'),
    oscuro: oscuro('#3aa0ff'),
    cabecera: 'compacta',
    tarjetas: true,
    radioTarjeta: 48,
    radioBoton: 40,
    altoFila: 160,
    tamFila: 46,
    tamSub: 34,
    tamTitulo: 84,
    icono: 'cuadrado',
    interruptor: 'redondo',
    boton: 'ancho',
    margen: 40,
    buscador: true,
    colores: ['#0d84ff', '#22c27a', '#ff9500', '#7d5cff', '#ff4d4f', '#00b8d4', '#8e8e93', '#ff6a00'],
  },
  myux: {
    ...BASE_STOCK,
    claro: claro('#4d5bd5', '#f7f7fb'),
    oscuro: oscuro('#aab4ff', '#1a237e'),
    icono: 'tono',
    colores: ['#4d5bd5'],
  },
  hios: {
    ...BASE_STOCK,
    claro: claro('#2f6bff', '#f4f5f9'),
    oscuro: oscuro('#5c8dff'),
    cabecera: 'compacta',
    tarjetas: true,
    radioTarjeta: 44,
    radioBoton: 48,
    altoFila: 150,
    icono: 'cuadrado',
    interruptor: 'redondo',
    boton: 'ancho',
    margen: 40,
    colores: ['#2f6bff', '#19b26b', '#ff9c1a', '#8a5cff', '#ff4f64', '#14b2c8', '#7d8794', '#ff7236'],
  },
  emui: {
    ...BASE_STOCK,
    claro: claro('#007dff', '#f1f3f5'),
    oscuro: oscuro('#3f97ff'),
    cabecera: 'compacta',
    tarjetas: true,
    radioTarjeta: 40,
    radioBoton: 48,
    altoFila: 150,
    tamTitulo: 84,
    icono: 'cuadrado',
    interruptor: 'redondo',
    boton: 'texto',
    margen: 36,
    colores: ['#007dff', '#41ba41', '#ff9800', '#8a6bf5', '#f95a5a', '#00aec7', '#8c96a0', '#fa7a35'],
  },
  magicos: {
    ...BASE_STOCK,
    claro: claro('#256fff', '#f1f3f5'),
    oscuro: oscuro('#5b92ff'),
    cabecera: 'compacta',
    tarjetas: true,
    radioTarjeta: 48,
    radioBoton: 56,
    altoFila: 152,
    tamTitulo: 86,
    icono: 'circulo',
    interruptor: 'redondo',
    boton: 'ancho',
    margen: 36,
    colores: ['#256fff', '#2fbf71', '#ffa41b', '#9466ff', '#ff5a66', '#17b3c9', '#8792a0', '#ff7a3d'],
  },
  alcatel: {
    ...BASE_STOCK,
    claro: claro('#e03a3e', '#f7f7f7'),
    oscuro: oscuro('#ff7a7d'),
    cabecera: 'grande',
    icono: 'circulo',
    colores: ['#e03a3e', '#2a9d8f', '#f4a261', '#6d6875', '#457b9d', '#e76f51'],
  },
  myos: {
    ...BASE_STOCK,
    claro: claro('#1a73e8', '#f5f6f8'),
    oscuro: oscuro('#8ab4f8', '#0b2a5c'),
    tarjetas: true,
    radioTarjeta: 40,
    icono: 'cuadrado',
    interruptor: 'redondo',
    colores: ['#1a73e8', '#1e9e5a', '#f29900', '#8e5ae8', '#e5484d', '#0fa5b8', '#7a8596', '#f0662e'],
  },
  blu: {
    ...BASE_STOCK,
    claro: claro('#0081c9', '#f6f8fa'),
    oscuro: oscuro('#6cc3f5', '#00344f'),
    colores: ['#0081c9'],
  },
  nokia: {
    ...BASE_STOCK,
    claro: claro('#124191', '#f6f7fb'),
    oscuro: oscuro('#9bb7ff', '#0a1f4d'),
    colores: ['#124191'],
  },
};
