// Adding a person, or editing one: the fields of the staff list, checked after the first try.
import type { RefObject } from 'preact';
import { useRef, useState } from 'preact/hooks';

import { apiPatch, apiPost, ruta } from '../../cliente/api';
import { ErrorApi } from '../../cliente/errores';
import { usarAccion } from '../../concurrencia';
import { claveDeIdempotencia } from '../../idempotencia';
import { CampoDeTexto, Dialogo, LineaDeError, Seleccion } from '../comun';
import { leerEmpleado, validarPersona, type DatosPersona, type Empleado, type Grupo } from '../../modelo/personas';

export const TEXTOS_DIALOGO_PERSONA = {
  tituloNueva: 'Agregar a una persona',
  tituloEditar: (n: string) => `Datos de ${n}`,
  nombre: 'Nombre y apellido',
  documento: 'Documento',
  codigo: 'Código de empleado',
  opcional: 'Opcional',
  correo: 'Correo',
  telefono: 'Teléfono',
  grupo: 'Grupo',
  sinGrupo: 'Sin grupo',
  ayudaMudanza: 'Su teléfono se muda al grupo nuevo y recibe la política de apps y el horario de ese grupo.',
  ayudaSinGrupos: 'Todavía no hay grupos. Se crean en la pestaña Grupos.',
  ayudaGrupo: 'Decide su horario y las reglas de apps de su teléfono.',
  agregar: 'Agregar',
  guardar: 'Guardar cambios',
  guardando: 'Guardando…',
  cancelar: 'Cancelar',
  sinEmpleadoCreado: 'El servidor no devolvió el empleado creado.',
  sinEmpleado: 'El servidor no devolvió el empleado.',
};

const inicial = (p?: Empleado, grupo = ''): DatosPersona => ({
  nombre: p?.nombre ?? '',
  documento: p?.documento ?? '',
  codigoInterno: p?.codigoInterno ?? '',
  correo: p?.correo ?? '',
  telefono: p?.telefono ?? '',
  grupoId: p ? p.grupo?.id ?? '' : grupo,
});

// The reply is the employee itself or {empleado}.
function empleadoDe(r: unknown, mensaje: string): Empleado {
  const e = leerEmpleado((r as { empleado?: unknown } | null)?.empleado ?? r);
  if (!e) throw new ErrorApi('servidor', { mensaje });
  return e;
}

export interface PropsDialogoPersona {
  grupos: Grupo[];
  persona?: Empleado;
  grupoInicial?: string;
  alCerrar: () => void;
  alGuardar: (e: Empleado) => void;
}

export function DialogoPersona({ grupos, persona, grupoInicial, alCerrar, alGuardar }: PropsDialogoPersona) {
  const t = TEXTOS_DIALOGO_PERSONA;
  const original = useRef(inicial(persona, grupoInicial && grupos.some((g) => g.id === grupoInicial && g.activo) ? grupoInicial : ''));
  const [datos, setDatos] = useState<DatosPersona>(original.current);
  const [intento, setIntento] = useState(false);
  const clave = useRef(claveDeIdempotencia());
  // The name field takes the focus when the dialog opens.
  const zona = useRef<HTMLDivElement>(null);
  const primero = { get current() { return zona.current?.querySelector('input') ?? null; } } as RefObject<HTMLElement>;
  const errores = intento ? validarPersona(datos) : {};
  const poner = (k: keyof DatosPersona) => (v: string) => setDatos((d) => ({ ...d, [k]: v }));

  const cambios = (): Record<string, string | null> => {
    const c: Record<string, string | null> = {};
    for (const k of Object.keys(datos) as (keyof DatosPersona)[]) {
      const nuevo = datos[k].trim();
      if (nuevo !== original.current[k].trim()) c[k] = nuevo === '' ? null : nuevo;
    }
    return c;
  };
  const sinCambios = !!persona && Object.keys(cambios()).length === 0;

  const accion = usarAccion(async () => {
    if (persona) return empleadoDe(await apiPatch(ruta`/api/empleados/${persona.id}`, cambios()), t.sinEmpleado);
    const cuerpo: Record<string, unknown> = { idempotencia: clave.current };
    for (const k of ['nombre', 'documento', 'codigoInterno', 'correo', 'telefono'] as const) if (datos[k].trim()) cuerpo[k] = datos[k].trim();
    if (datos.grupoId) cuerpo.grupoId = datos.grupoId;
    return empleadoDe(await apiPost('/api/empleados', cuerpo), t.sinEmpleadoCreado);
  });

  const enviar = async () => {
    setIntento(true);
    if (Object.keys(validarPersona(datos)).length) return;
    if (sinCambios) return;
    const r = await accion.ejecutar();
    if (r.ok) alGuardar(r.valor);
  };

  // Active groups, plus the person's own when it was deactivated meanwhile.
  const opciones = grupos.filter((g) => g.activo || g.id === original.current.grupoId).sort((a, b) => a.nombre.localeCompare(b.nombre, 'es'));
  let ayudaGrupo = t.ayudaGrupo;
  if (persona?.equipo && datos.grupoId !== original.current.grupoId) ayudaGrupo = t.ayudaMudanza;
  else if (grupos.length === 0) ayudaGrupo = t.ayudaSinGrupos;

  return (
    <Dialogo
      titulo={persona ? t.tituloEditar(persona.nombre) : t.tituloNueva}
      alCerrar={alCerrar}
      ocupado={accion.ocupado}
      primerControl={primero}
      cancelar={t.cancelar}
      primario={{ texto: persona ? t.guardar : t.agregar, alPulsar: enviar, textoOcupado: t.guardando, deshabilitado: sinCambios }}
    >
      <div class="formulario" ref={zona}>
        <CampoDeTexto etiqueta={t.nombre} valor={datos.nombre} alCambiar={poner('nombre')} maxLength={120} error={errores.nombre} autocomplete="off" />
        <div class="formulario__fila">
          <CampoDeTexto etiqueta={t.documento} valor={datos.documento} alCambiar={poner('documento')} maxLength={40} placeholder={t.opcional} error={errores.documento} />
          <CampoDeTexto etiqueta={t.codigo} valor={datos.codigoInterno} alCambiar={poner('codigoInterno')} maxLength={40} placeholder={t.opcional} error={errores.codigoInterno} />
        </div>
        <div class="formulario__fila">
          <CampoDeTexto etiqueta={t.correo} type="email" valor={datos.correo} alCambiar={poner('correo')} maxLength={120} error={errores.correo} />
          <CampoDeTexto etiqueta={t.telefono} type="tel" valor={datos.telefono} alCambiar={poner('telefono')} maxLength={20} error={errores.telefono} />
        </div>
        <Seleccion
          etiqueta={t.grupo}
          valor={datos.grupoId}
          alCambiar={poner('grupoId')}
          ayuda={ayudaGrupo}
          opciones={[{ valor: '', texto: t.sinGrupo }, ...opciones.map((g) => ({ valor: g.id, texto: g.nombre }))]}
        />
        <LineaDeError>{accion.error?.mensaje}</LineaDeError>
      </div>
    </Dialogo>
  );
}
