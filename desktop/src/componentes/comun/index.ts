// The shared pieces every screen builds with.
export { Aviso, Banda } from './Banda';
export { Boton, Enlace } from './Boton';
export { Campo, CampoDeTexto, Casilla, LineaDeError, Seleccion, soloDigitos } from './Campos';
export { Dialogo, type BotonCancelar, type BotonPrimario } from './Dialogo';
export { CampoDeFecha, EntradaDeFecha } from './Fecha';
export { Cargando, EstadoError, EstadoVacio } from './Estados';
export { Isotipo } from './Isotipo';
export { Menu, type EntradaDeMenu } from './Menu';
