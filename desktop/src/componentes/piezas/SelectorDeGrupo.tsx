// The group scope selector of Personas, Flota and Uso: what a user scoped to groups sees of
// them, or every active group for whole-business users. The value is a group id, "" for all.
import { Seleccion } from '../comun';
import { usarSesion } from '../marco/contexto';
import type { Grupo } from '../../modelo/personas';

export const TEXTOS_SELECTOR = {
  sinGrupos: 'Todavía no tenés grupos asignados',
  tuGrupo: (n: string) => `Tu grupo: ${n}`,
  tusGrupos: 'Tus grupos',
  todosLosTuyos: 'Todos los tuyos',
  grupo: 'Grupo',
  todos: 'Todos',
};

export interface PropsSelectorDeGrupo {
  grupos: Grupo[];
  valor: string;
  alCambiar: (grupoId: string) => void;
}

// The groups a session sees: its own scope, or every group when it sees the whole business.
export function gruposDelAlcance(alcance: { tipo: string; grupos?: { id: string; nombre: string }[] } | undefined) {
  if (alcance?.tipo !== 'grupos') return null;
  return alcance.grupos ?? [];
}

export function SelectorDeGrupo({ grupos, valor, alCambiar }: PropsSelectorDeGrupo) {
  const sesion = usarSesion();
  const t = TEXTOS_SELECTOR;
  const propios = gruposDelAlcance(sesion?.alcance);
  if (propios) {
    if (propios.length === 0) return <span class="selector-grupo__nota">{t.sinGrupos}</span>;
    if (propios.length === 1) return <span class="selector-grupo__nota">{t.tuGrupo(propios[0].nombre)}</span>;
    return (
      <Seleccion
        etiqueta={t.tusGrupos}
        valor={valor}
        alCambiar={alCambiar}
        opciones={[{ valor: '', texto: t.todosLosTuyos }, ...propios.map((g) => ({ valor: g.id, texto: g.nombre }))]}
      />
    );
  }
  const activos = grupos.filter((g) => g.activo || g.id === valor).sort((a, b) => a.nombre.localeCompare(b.nombre, 'es'));
  return (
    <Seleccion
      etiqueta={t.grupo}
      valor={valor}
      alCambiar={alCambiar}
      opciones={[{ valor: '', texto: t.todos }, ...activos.map((g) => ({ valor: g.id, texto: g.nombre }))]}
    />
  );
}
