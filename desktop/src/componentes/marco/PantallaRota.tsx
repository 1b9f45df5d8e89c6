// A screen that fails to draw is replaced by this page, and the fault goes to the journal.
import { Component, type ComponentChildren } from 'preact';

import { cortar, datosDeError, registrar } from '../../diario';

export const TEXTOS_DE_PANTALLA_ROTA = {
  titulo: 'Vantel se quedó a medias',
  antes: 'Algo falló al dibujar esta pantalla. ',
  negrita: 'Ningún teléfono se desbloquea por esto',
  despues: ': los equipos que ya están puestos siguen igual.',
  queHacer: 'Cerrá el programa y volvé a abrirlo. Si vuelve a pasar, avisale a Dolvar.',
};

interface Estado {
  error: unknown;
}

export class PantallaRota extends Component<{ children: ComponentChildren }, Estado> {
  state: Estado = { error: null };

  static getDerivedStateFromError(error: unknown): Estado {
    return { error: error ?? 'error' };
  }

  componentDidCatch(error: unknown, info?: { componentStack?: string }) {
    const d = datosDeError(error);
    registrar('error', 'ventana.pantalla_rota', {
      motivo: cortar(d.motivo, 1500),
      pila: cortar(d.pila, 1500),
      componentes: cortar(info?.componentStack ?? '', 1500),
    });
    if (this.state.error === null) this.setState({ error: error ?? 'error' });
  }

  render() {
    if (this.state.error === null) return this.props.children;
    const t = TEXTOS_DE_PANTALLA_ROTA;
    return (
      <div class="pantalla-rota" role="alert">
        <h1 class="titulo-pantalla">{t.titulo}</h1>
        <p>
          {t.antes}
          <strong>{t.negrita}</strong>
          {t.despues}
        </p>
        <p>{t.queHacer}</p>
        <pre class="pantalla-rota__error">{datosDeError(this.state.error).motivo}</pre>
      </div>
    );
  }
}
