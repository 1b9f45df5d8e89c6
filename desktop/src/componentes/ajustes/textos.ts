// The operator texts of the settings screen and the program update offer.
import { megas, porcentaje, type Progreso } from './actualizacion';

export const TEXTOS_DE_AJUSTES = {
  vantel: 'Vantel',
  ajustes: 'Ajustes',
  migas: 'Dónde estás',
  volver: 'Volver',
  menu: 'Secciones de Ajustes',
  cerrarSesion: 'Cerrar sesión',
};

export const TEXTOS_DE_GUARDAR = {
  guardar: 'Guardar cambios',
  guardando: 'Guardando…',
  descartar: 'Descartar',
};

export const TEXTOS_DE_ACTUALIZACION = {
  bandaTitulo: (v: string) => `Vantel ${v} ya está listo`,
  bandaSinNotas: 'Trae mejoras y arreglos.',
  bandaCola: ' Se instala en un par de minutos y Vantel se vuelve a abrir solo.',
  bandaColaDelSistema: ' Se instala con el paquete nuevo, encima de este.',
  masTarde: 'Más tarde',
  actualizar: 'Actualizar',
  tituloObligatoria: 'Hay que actualizar Vantel',
  subtituloObligatoria: (v: string) => `Versión ${v}`,
  tituloOpcional: (v: string) => `Actualizar a Vantel ${v}`,
  textoObligatoria:
    'Esta versión hace falta para seguir trabajando con el servidor. Se descarga, se instala y Vantel se vuelve a abrir solo. Tus datos y tu sesión quedan como están.',
  textoOpcional: 'Se descarga, se instala y Vantel se vuelve a abrir solo. Tus datos y tu sesión quedan como están.',
  descargarDesdeLaPagina: 'Descargar desde la página',
  ahoraNo: 'Ahora no',
  actualizarAhora: 'Actualizar ahora',
  volverAIntentar: 'Volver a intentar',
  preparando: 'Preparando la descarga…',
  porcentaje: (p: number) => `Descargando, ${p} %`,
  megas: (m: string) => `Descargando, ${m} MB`,
  instalando: 'Instalando. Vantel se va a cerrar y se vuelve a abrir solo.',
  lectorDescargando: 'Descargando la versión nueva.',
  lectorInstalando: 'Instalando la versión nueva.',
  fallo: 'No se pudo instalar la versión nueva. Volvé a intentar.',
};

export type FaseDeInstalacion = 'inactiva' | 'descargando' | 'instalando';

// The status line under the progress bar.
export function lineaDeEstado(fase: FaseDeInstalacion, progreso: Progreso | null): string {
  const t = TEXTOS_DE_ACTUALIZACION;
  if (fase === 'instalando') return t.instalando;
  if (!progreso) return t.preparando;
  const p = porcentaje(progreso);
  return p === null ? t.megas(megas(progreso.bajado)) : t.porcentaje(p);
}

export const TEXTOS_DEL_PROGRAMA_INSTALADO = {
  diagnosticoTitulo: 'Archivo de diagnóstico',
  diagnosticoTexto:
    'Guarda lo que pasó en cada alta por cable, para poder reconstruirlo por teléfono. No lleva ningún dato de las personas que usan los teléfonos: solo marca, modelo y errores del aparato.',
  abrirCarpeta: 'Abrir la carpeta del diagnóstico',
  versionTitulo: 'Esta versión',
  versionTexto: 'Si llamás a Dolvar, estos son los dos datos que te van a pedir primero.',
  lineaDeVersion: (v: string, build: string, instalacion: string) => `Vantel ${v} · build ${build} · equipo ${instalacion}`,
};

export const TEXTOS_DE_EMPRESA = {
  titulo: 'Datos de la empresa',
  texto: 'Salen en la constancia de entrega que firma cada empleado y en la pantalla de bloqueo.',
  soloLectura: 'Estos datos los cambia un administrador de la empresa.',
  comoSePresenta: 'Cómo se presenta',
  nombre: 'Nombre de la empresa',
  telefono: 'Teléfono',
  telefonoAyuda: 'El que sale en la constancia de entrega.',
  documentoAyuda: 'Opcional. Va impreso en la constancia de entrega.',
  direccion: 'Dirección',
  sinNombre: 'La empresa necesita un nombre.',
  hasta80: 'Hasta 80 letras.',
  hasta30: 'Hasta 30 caracteres.',
  hasta200: 'Hasta 200 caracteres.',
  hasta40: 'Hasta 40 caracteres.',
  verificacionTitulo: 'Verificación de la empresa',
  verificacionTexto: 'Antes de habilitar el alta de teléfonos revisamos que la empresa exista, con su razón social y su registro fiscal.',
  verificada: 'Verificada. La empresa puede dar de alta teléfonos.',
  enRevision:
    'En revisión: te avisamos por correo cuando terminemos. Mientras tanto podés cargar grupos, empleados, políticas y horarios; solo el alta de teléfonos espera.',
  rechazada: (motivo: string, documento: string) =>
    'No pudimos verificarla. ' +
    (motivo ? `${motivo.replace(/[.\s]+$/u, '')}. ` : '') +
    `Revisá que la razón social y el ${documento} coincidan con el registro fiscal y escribinos para revisarla de nuevo. Todo lo demás sigue funcionando; solo el alta de teléfonos espera.`,
  razonSocial: 'Razón social',
  sinCargar: 'Sin cargar',
  paisTitulo: 'País',
  paisTexto: 'El país define la hora, la jornada y el perfil legal de toda la flota. Para cambiarlo, escribinos.',
  pais: 'País',
  horaDeReferencia: 'Hora de referencia',
  guardado: 'Listo, quedó guardado. Las constancias nuevas ya salen con estos datos.',
  falloGuardar: 'No se pudo guardar. Volvé a intentar en un momento.',
};

export const TEXTOS_DE_MI_CUENTA = {
  titulo: 'Mi cuenta',
  texto: 'Tus datos para entrar a Vantel, en esta computadora y en cualquier otra.',
  quienSos: 'Quién sos',
  nombre: 'Nombre',
  sinNombre: 'Sin nombre',
  correo: 'Correo',
  rol: 'Rol',
  rolEn: (rol: string, negocio: string) => `${rol} en ${negocio}`,
  cambiaOtroAdministrador: 'Tu nombre y tu rol los cambia otro administrador de la empresa, desde Usuarios.',
  pediselo: 'Para cambiar tu nombre o tu rol, pedíselo a un administrador de la empresa.',
  claveTitulo: 'Cambiar mi clave',
  claveTexto: 'Al cambiarla se cierran tus sesiones en las otras computadoras y navegadores.',
  claveActual: 'Clave actual',
  claveNueva: 'Clave nueva',
  claveNuevaAyuda: 'Al menos 8 caracteres.',
  repetir: 'Repetí la clave nueva',
  claveCorta: 'La clave necesita al menos 8 caracteres.',
  noCoinciden: 'Las dos claves nuevas no coinciden.',
  cambiarClave: 'Cambiar la clave',
  cambiando: 'Cambiando…',
  claveCambiada: 'Listo. Tu clave cambió y se cerraron tus otras sesiones; esta sigue abierta.',
  claveFallo: 'No se pudo cambiar la clave. Volvé a intentar.',
  segundoTitulo: 'Segundo factor',
  segundoTexto: 'Además de la clave, al entrar te pedimos un código que cambia cada 30 segundos en una app de tu celular.',
  activo: 'Activo en tu cuenta.',
  exigeDueno:
    'Tu rol lo exige, así que no se puede apagar. Si perdés el celular y los códigos de recuperación, escribinos: lo restablecemos después de confirmar que sos vos.',
  exigeOtro:
    'Tu rol lo exige, así que no se puede apagar. Si perdés el celular y los códigos de recuperación, un administrador de la empresa te lo restablece desde Usuarios.',
  opcionalActivo: 'Si perdés el celular, entrá con uno de tus códigos de recuperación.',
  generarCodigos: 'Generar códigos de recuperación nuevos',
  desactivar: 'Desactivar',
  exigeSinActivar: 'Tu rol lo exige: tu usuario puede ubicar y borrar teléfonos, y una clave sola no alcanza para protegerlos.',
  opcionalSinActivar: 'Es opcional para tu cuenta, y la protege si alguien llega a saber tu clave.',
  activado: 'Listo. La próxima vez que entres te vamos a pedir el código de la app.',
  noSeActualizo: 'Quedó hecho, pero no pudimos actualizar esta pantalla. Volvé a abrir Mi cuenta en un momento.',
  codigosSubtitulo: 'Los que tenés ahora dejan de servir en el momento.',
  codigoApp: 'Código de la app',
  codigoAppAyuda: 'Los 6 números que muestra ahora la app de tu celular.',
  generar: 'Generar',
  generando: 'Generando…',
  codigosNuevos: 'Tus códigos nuevos',
  codigosNuevosTexto: 'Cada uno sirve una sola vez para entrar si no tenés el celular. Guardalos en papel, lejos de la computadora.',
  listo: 'Listo',
  cancelar: 'Cancelar',
  apagarTitulo: '¿Apagar el segundo factor?',
  apagarSubtitulo: 'Al entrar te vamos a pedir solo la clave.',
  tuClave: 'Tu clave',
  apagar: 'Apagar',
  apagando: 'Apagando…',
  apagado: 'Listo, el segundo factor quedó apagado. Al entrar solo te pedimos la clave.',
  sesionesTitulo: 'Dónde está abierta tu cuenta',
  sesionesTexto: 'Si ves una computadora o un navegador que no reconocés, cerrá esa sesión y cambiá tu clave.',
  buscandoSesiones: 'Buscando tus sesiones…',
  vantelWindows: 'Vantel para Windows',
  navegador: 'Navegador',
  esta: 'esta',
  programaWindows: 'Programa de Windows',
  web: 'Web',
  abierta: (fecha: string) => ` · abierta el ${fecha}`,
  usada: (cuando: string) => ` · usada ${cuando}`,
  cerrar: 'Cerrar',
  cerrando: 'Cerrando…',
  sesionesFallo: 'No se pudo traer la lista de sesiones.',
  cerrarFallo: 'No se pudo cerrar esa sesión.',
  reintentar: 'Reintentar',
  salirTitulo: 'Salir de esta computadora',
  salirTexto: 'Los teléfonos siguen como estaban. Para volver a entrar vas a necesitar tu correo y tu clave.',
  salirTextoEmpleado: 'Tu teléfono sigue igual. Para volver a entrar vas a necesitar tu correo y tu clave.',
  cerrarSesion: 'Cerrar sesión',
};

// Roles that must use a second factor.
export const ROLES_CON_SEGUNDO_FACTOR = ['DUENO', 'ADMIN', 'RRHH', 'SUPERVISOR', 'AUDITOR', 'SOPORTE_DOLVAR'] as const;
