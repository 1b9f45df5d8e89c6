// What the person-and-receipt form and the printed delivery receipt say, exactly.

// The receipt's text version: it travels in every consent record, so a change of wording is a
// new version.
export const VERSION_CONSTANCIA = '2026-10-18';

export const CONSTANCIA = {
  titulo: 'Constancia de entrega del teléfono de la empresa',
  empresa: 'LA EMPRESA: ',
  datos: {
    persona: 'LA PERSONA que recibe el teléfono: ',
    documento: 'Documento de identidad: ',
    equipo: 'Equipo (marca, modelo y serie): ',
    fecha: 'Fecha: ',
  },
  parrafos: [
    'LA PERSONA recibe de LA EMPRESA el teléfono descrito en este documento para usarlo en su trabajo. El teléfono es de LA EMPRESA, que lo administra con Vantel, una herramienta instalada con conocimiento de LA PERSONA y visible en todo momento en el teléfono.',
    'LA PERSONA autoriza a LA EMPRESA a administrar el teléfono: instalar y quitar apps, bloquear apps según la política de la empresa, bloquearlo o borrarlo si se pierde o lo roban, y conocer los datos del equipo (modelo, versión de Android, batería, almacenamiento y última conexión). Vantel no lee mensajes, fotos, llamadas, contactos ni lo que se escribe en el teléfono.',
    'Si LA PERSONA marca la autorización de uso de apps, autoriza a LA EMPRESA a registrar, solo durante su jornada, cuánto tiempo se usa cada tipo de app, sumado por día. Fuera de la jornada, en las vacaciones y en los feriados no se registra nada.',
    'Si LA PERSONA marca la autorización de ubicación, autoriza a LA EMPRESA a pedir la ubicación del teléfono durante la jornada, una vez por pedido y con un motivo. Cada pedido le avisa en la pantalla y queda en la bitácora. Fuera de la jornada solo se pide si el teléfono se declara perdido, con la aprobación de dos personas.',
    'Si LA PERSONA marca la autorización de alojamiento, acepta que estos datos se guarden en servidores fuera del país, en Estados Unidos.',
    'LA PERSONA puede ver en «Mis datos» lo que se registra y quién lo consultó, y puede retirar cuando quiera las autorizaciones de uso de apps, de ubicación y de alojamiento, con efecto inmediato.',
  ],
  // The printed tick boxes, which are also the consents' own wording.
  casillas: {
    administracion: 'Recibí el teléfono y leí esta constancia.',
    usoApps: 'Autorizo el registro del uso de apps, solo durante mi jornada.',
    ubicacion: 'Autorizo que se pida la ubicación del teléfono durante mi jornada, con un motivo y un aviso en cada pedido.',
    alojamientoFuera: 'Autorizo que mis datos se guarden en servidores fuera del país, en Estados Unidos.',
  },
  firmaPersona: 'Firma de LA PERSONA',
  firmaEmpresa: (empresa: string) => `Por ${empresa}`,
  version: `Versión ${VERSION_CONSTANCIA}`,
  serie: ', serie ',
} as const;

export const FORMULARIO = {
  quien: '¿Quién va a usar este teléfono?',
  buscar: 'Buscá por nombre, documento o código',
  yaTieneEquipo: 'ya tiene un equipo',
  nadie: 'Nadie de la nómina coincide con eso.',
  coincidencias: 'Coincidencias en la nómina',
  falloBusqueda: 'No se pudo buscar en la nómina ahora.',
  buscando: 'Buscando…',
  agregarNueva: 'Si no la encontrás, agregala como nueva',
  dejarSinAsignar: '. Si todavía no sabés quién lo va a usar, dejalo así: entra sin asignar y se lo asignás después.',
  cambiar: 'Cambiar',
  personaNueva: 'La persona nueva',
  nombre: 'Nombre y apellido',
  documento: 'Documento (opcional)',
  nuevaNota: 'Se agrega a la nómina antes de tocar el teléfono. Si ya estaba, buscala.',
  buscala: 'buscala',
  grupo: 'Grupo',
  sinGrupo: 'Sin grupo por ahora',
  crearGrupoOpcion: 'Crear un grupo nuevo…',
  nombreGrupo: 'Nombre del grupo nuevo',
  nombreGrupoEjemplo: 'Por ejemplo: Ventas o Sucursal Norte',
  crear: 'Crear',
  creando: 'Creando…',
  grupoRepetido: 'Ya hay un grupo con ese nombre: elegilo de la lista.',
  grupoSinPersona: (nombre: string) => `${nombre} no tiene grupo: al elegir uno, pasa a ese grupo junto con el teléfono.`,
  grupoPersonaNueva: 'El grupo de la persona nueva, y el del teléfono.',
  consentimientos: 'Lo que marcó en la constancia',
  firmo: 'Firmó la constancia de entrega del teléfono',
  usoApps: 'Aceptó el registro del uso de apps en horario laboral',
  ubicacion: 'Aceptó la ubicación a pedido, con aviso en cada pedido',
  alojamientoFuera: 'Aceptó que sus datos se guarden fuera del país',
  loExige: ' (lo exige tu país)',
  sinPersona: 'Sin una persona asignada solo hace falta el recibido. Los demás permisos los da quien lo use, cuando se lo asignes.',
  elegiPersona: 'Elegí primero a la persona: las autorizaciones de uso, ubicación y datos son suyas.',
  imprimir: 'Imprimir la constancia para que la firme',
} as const;

export const VALIDACION = {
  nombreNuevo: 'Escribí el nombre de la persona nueva.',
  constancia: 'Marcá que firmó la constancia de entrega.',
  exigidos: 'En tu país la constancia tiene que llevar marcado: ',
} as const;
