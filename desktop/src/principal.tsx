import './estilos/fuentes.css';
import './estilos/tokens.css';
import './estilos/base.css';

import { render } from 'preact';

import { Aplicacion } from './componentes/Aplicacion';

const raiz = document.getElementById('raiz');
if (raiz) render(<Aplicacion />, raiz);
