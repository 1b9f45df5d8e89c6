import './estilos/fuentes.css';
import './estilos/tokens.css';
import './estilos/base.css';
import './estilos/componentes.css';
import './estilos/marco.css';
import './estilos/entrada.css';

import { render } from 'preact';

import { Aplicacion } from './componentes/Aplicacion';
import { vigilarFallosDeLaPagina } from './diario';
import { pedirSesion } from './sesion/llamadas';

vigilarFallosDeLaPagina();
// The session is asked for now, while the first screen is still being drawn.
const primera = pedirSesion();
const raiz = document.getElementById('raiz');
if (raiz) render(<Aplicacion primera={primera} />, raiz);
