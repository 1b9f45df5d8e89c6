// The section "Personas": the staff list and the groups, in two tabs. The groups are read once
// per visit (and again when the server comes back), and both tabs use them.
import { useEffect, useRef, useState } from 'preact/hooks';

import { apiGet } from '../../cliente/api';
import { usarCarga } from '../../concurrencia';
import { usarPrograma } from '../marco/contexto';
import type { PropsDePantalla } from '../marco/tipos';
import { ListaDeEmpleados } from './ListaDeEmpleados';
import { leerGrupos } from '../../modelo/personas';
import { PestanaGrupos } from './PestanaGrupos';
import '../piezas/pantallas.css';

export const TEXTOS_PERSONAS = {
  titulo: 'Personas',
  empleados: 'Empleados',
  grupos: 'Grupos',
};

type Pestana = 'empleados' | 'grupos';

export function PantallaPersonas({ destino }: PropsDePantalla) {
  const { anotar, conexion } = usarPrograma();
  const t = TEXTOS_PERSONAS;
  const [pestana, setPestana] = useState<Pestana>(destino.pestana === 'grupos' ? 'grupos' : 'empleados');
  const [grupo, setGrupo] = useState(typeof destino.grupoId === 'string' ? destino.grupoId : '');
  const grupos = usarCarga(async () => leerGrupos(await apiGet('/api/grupos')), []);

  const anterior = useRef(conexion);
  useEffect(() => {
    if (anterior.current === 'reintentando' && conexion === 'conectado') grupos.recargar();
    anterior.current = conexion;
  }, [conexion]);

  const cambiar = (p: Pestana) => {
    setPestana(p);
    anotar({ pestana: p });
  };
  const pestanas: Array<[Pestana, string]> = [
    ['empleados', t.empleados],
    ['grupos', t.grupos],
  ];
  const alTeclado = (e: KeyboardEvent) => {
    if (e.key !== 'ArrowLeft' && e.key !== 'ArrowRight') return;
    const otra = pestana === 'empleados' ? 'grupos' : 'empleados';
    cambiar(otra);
    document.getElementById(`pestana-${otra}`)?.focus();
  };

  return (
    <div class="pantalla-seccion">
      <div class="pantalla-seccion__cabeza">
        <h1 class="pantalla-seccion__titulo">{t.titulo}</h1>
        <div class="pestanas" role="tablist" aria-label={t.titulo} onKeyDown={alTeclado}>
          {pestanas.map(([p, texto]) => (
            <button
              key={p}
              id={`pestana-${p}`}
              type="button"
              role="tab"
              class="pestanas__pestana"
              aria-selected={pestana === p}
              aria-controls={`panel-${p}`}
              tabIndex={pestana === p ? 0 : -1}
              onClick={() => cambiar(p)}
            >
              {texto}
            </button>
          ))}
        </div>
      </div>
      <div id={`panel-${pestana}`} role="tabpanel" aria-labelledby={`pestana-${pestana}`} class="pantalla-seccion__cuerpo">
        {pestana === 'empleados' ? (
          <ListaDeEmpleados grupos={grupos.datos ?? []} grupo={grupo} alCambiarGrupo={setGrupo} />
        ) : (
          <PestanaGrupos
            grupos={grupos.datos}
            error={grupos.error}
            cargando={grupos.cargando}
            alRecargar={grupos.recargar}
            alVerPersonas={(id) => {
              setGrupo(id);
              cambiar('empleados');
            }}
          />
        )}
      </div>
    </div>
  );
}
