// The status bar: the connection with the server and when it last answered, on the business's
// clock like every other time on screen.
import { useEffect, useState } from 'preact/hooks';

import { horaMinutos, tiempoRelativo, zonaDelNegocio } from '../../formato/fechas';
import { usarPrograma } from './contexto';

export const TEXTOS_DE_ESTADO_DE_CONEXION = {
  conectado: 'Conectado con el servidor',
  reintentando: 'Reintentando conexión…',
  comprobando: 'Conectando…',
  actualizado: 'Actualizado',
  ultimoContacto: 'Último contacto',
};

export function BarraDeEstado() {
  const { conexion, ultimoContacto, sesion } = usarPrograma();
  // The relative time moves on by itself.
  const [, setTic] = useState(0);
  useEffect(() => {
    const t = setInterval(() => setTic((n) => n + 1), 30_000);
    return () => clearInterval(t);
  }, []);
  const t = TEXTOS_DE_ESTADO_DE_CONEXION;
  let derecha = '';
  if (conexion === 'conectado') derecha = `${t.actualizado} ${tiempoRelativo(ultimoContacto)}`;
  else if (conexion === 'reintentando' && ultimoContacto) derecha = `${t.ultimoContacto} ${horaMinutos(ultimoContacto, zonaDelNegocio(sesion?.negocio ?? null))}`;
  return (
    <footer class="barra-estado">
      <span class={`barra-estado__punto barra-estado__punto--${conexion}`} aria-hidden="true" />
      <span class="barra-estado__conexion" role="status">
        {t[conexion]}
      </span>
      <span class="barra-estado__derecha">{derecha}</span>
    </footer>
  );
}
