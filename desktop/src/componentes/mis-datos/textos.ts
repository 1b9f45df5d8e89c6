// Every text of the employee's own data screen, its dialogs and its printable copy.

export const TEXTOS = {
  migaInicio: 'Vantel',
  titulo: 'Mis datos',
  miCuenta: 'Mi cuenta',
  cerrarSesion: 'Cerrar sesión',
  encabezado: 'Lo que tu empresa registra de vos',
  hola: (nombre: string) => `Hola, ${nombre}. `,
  presentacion: (empresa: string) =>
    `${empresa} administra el teléfono de la empresa que usás. Acá está todo lo que se registra de vos, quién lo miró y qué podés pedir.`,
  nota: 'Estos números no son una calificación. Ninguno dispara sanciones ni avisos automáticos: si tu empresa los mira, la decisión la toma una persona, mirando el contexto.',
  cargando: 'Buscando lo que tu empresa registra de vos…',
  errorTitulo: 'No pudimos traer tus datos',
  errorTexto: 'Lo que se registra de vos sigue igual mientras tanto: esto es solo para mirarlo.',
  reintentar: 'Volver a intentar',

  ahora: 'Ahora',
  tuEquipo: 'Tu equipo',
  telefonoGenerico: 'Teléfono de la empresa',
  loTenesDesde: 'Lo tenés desde',
  tuGrupo: 'Tu grupo',
  sinGrupo: 'Sin grupo',
  sinTelefono: 'Hoy no tenés un teléfono de la empresa asignado.',

  queSeRegistra: 'Qué se registra y cuándo',
  usoApps: 'Uso de apps:',
  usoAppsSi: 'cuánto tiempo usás cada tipo de app, solo en horario laboral. No se ve lo que hacés adentro.',
  usoAppsNo: 'no se registra: no diste ese permiso o lo retiraste.',
  ubicacion: 'Ubicación:',
  ubicacionSi: 'solo cuando alguien la pide, con un motivo, y te llega un aviso cada vez. No hay recorrido guardado.',
  ubicacionNo: 'no se puede pedir: no diste ese permiso o lo retiraste.',
  nunca: 'Nunca:',
  nuncaTexto: ' tus mensajes, llamadas, fotos, lo que escribís ni las páginas que visitás.',
  tuHorario: 'Tu horario laboral',
  fueraDelHorario: 'Fuera de ese horario, en feriados y en tus días libres no se registra nada.',
  proximosDias: 'Próximos días sin registro',
  sinHorario: 'Tu empresa todavía no cargó un horario, así que no se registra nada.',

  usoSemana: 'Tu uso de la semana',
  usoSemanaTexto: 'Lo tuyo, para que sepas exactamente lo que ve tu empresa si lo pide.',
  sinUso: 'Esta semana no hay uso registrado.',

  pedidosUbicacion: 'Pedidos de ubicación',
  pedidosUbicacionTexto: 'Cada vez que alguien pidió dónde estaba tu teléfono, con su nombre y su motivo.',
  motivo: (m: string) => `Motivo: ${m}`,
  sinPedidos: 'Nadie pidió la ubicación de tu teléfono.',

  appsBloqueadas: 'Apps bloqueadas',
  bloqueadasSiempre: 'Bloqueadas siempre:',
  bloqueadasJornada: 'Bloqueadas en horario laboral:',
  soloPreinstaladas: 'Además, solo se pueden usar las apps que venían en el teléfono y las de trabajo.',
  sinBloqueadas: 'No hay apps bloqueadas en tu teléfono.',

  consultas: 'Quién consultó tus datos',
  consultasTexto: 'Cada vez que alguien de la empresa miró algo tuyo, con su motivo.',
  sinConsultas: 'Nadie consultó tus datos.',

  permisos: 'Tus permisos',
  permisosTexto: 'Lo que firmaste al recibir el teléfono. Retirar un permiso tiene efecto en el momento.',
  lo_diste: (f: string) => `Lo diste el ${f}.`,
  lo_retiraste: (f: string) => `Lo retiraste el ${f}.`,
  no_dado: (f: string) => `No está dado desde el ${f}.`,
  administracionFija: ' No se retira: el teléfono es de la empresa. Si no querés usarlo, lo devolvés.',
  retirar: 'Retirar',
  volverADar: 'Para volver a dar un permiso que retiraste, pedíselo a Recursos Humanos: se firma una constancia nueva.',

  derechos: 'Tus derechos',
  derechosTexto: 'Podés pedir una copia, corregir, oponerte, borrar o retirar un permiso.',
  plazo: (n: number) => `Tu empresa tiene ${n} ${n === 1 ? 'día hábil' : 'días hábiles'} para contestarte.`,
  hacerPedido: 'Hacer un pedido',
  teContestaron: (r: string) => `Te contestaron: ${r}`,
  sinTexto: 'sin texto.',
  esperando: (f: string) => `Esperando respuesta. Plazo hasta el ${f}.`,

  copia: 'Llevate una copia',
  copiaTexto: 'Todo lo de esta pantalla, para guardarlo o mandarlo a quien quieras.',
  guardarPdf: 'Guardar como PDF',
  descargarJson: 'Descargar JSON',
  descargarCsv: 'Descargar CSV',
  preparando: 'Preparando el archivo…',
  quedoEn: (ruta: string) => `Quedó en ${ruta}.`,
  revisaDescargas: 'Listo, revisá tus descargas.',

  aviso: 'El aviso que aceptaste',
  sinAviso: 'Tu empresa todavía no cargó el aviso.',
  avisoConfirmado: (f: string) => `Lo confirmaste en el teléfono el ${f}.`,
  avisoSinConfirmar: 'Todavía no lo confirmaste en el teléfono: hasta que lo hagas no se registra nada.',

  // Withdrawing a consent.
  retirarTitulo: (finalidad: string) => `¿Retirar «${finalidad}»?`,
  efectoEnElMomento: 'Tiene efecto en el momento.',
  telefonoSeEntera: 'Tu teléfono se entera solo. Para volver a darlo, se firma una constancia nueva con Recursos Humanos.',
  retirarBoton: 'Retirar el permiso',
  retirando: 'Retirando…',
  retirado: (finalidad: string) => `Listo. Desde ahora no se registra: ${finalidad}.`,
  cancelar: 'Cancelar',

  // Making a request.
  pedidoTitulo: '¿Qué querés pedir?',
  contestaAca: 'Tu empresa te contesta acá mismo.',
  contaMas: 'Contá un poco más (opcional)',
  mandarPedido: 'Mandar el pedido',
  mandando: 'Mandando…',
  pedidoMandado: (tipo: string) => `Listo, mandamos tu pedido: ${tipo}. La respuesta aparece acá.`,
  textoLargo: 'El texto admite hasta 1000 letras.',

  // The printable copy.
  copiaTituloDoc: 'Mis datos',
  copiaEncabezado: (empresa: string) => `Mis datos en ${empresa}`,
  copiaDel: (f: string) => `Copia del ${f}`,
  copiaHorario: 'Horario laboral',
  copiaSinHorario: 'Sin horario cargado: no se registra nada.',
  copiaUso: 'Uso de apps de la semana',
  copiaSinUso: 'Sin uso registrado esta semana.',
  copiaSinTelefono: 'Sin teléfono asignado.',
  copiaSinPermisos: 'Sin permisos registrados.',
  copiaSolicitudes: 'Tus solicitudes',
  copiaSinSolicitudes: 'No pediste nada todavía.',
} as const;

// What `seRegistra.ahora` says; any other value reads as "no schedule".
export const AHORA: Record<string, string> = {
  en_jornada: 'En horario laboral: se registra lo que consentiste.',
  fuera_de_jornada: 'Fuera de horario: no se registra nada.',
  ausencia: 'Hoy es un día sin registro: no se registra nada.',
  sin_horario: 'Tu empresa todavía no cargó un horario: no se registra nada.',
  sin_consentimiento: 'No diste el permiso: no se registra nada.',
  sin_aviso: 'Falta que confirmes el aviso en el teléfono: hasta entonces no se registra nada.',
};

// The results of a location request.
export const RESULTADOS_UBICACION: Record<string, string> = {
  EN_CAMINO: 'En camino',
  OBTENIDA: 'Se obtuvo la ubicación',
  SIN_FIX: 'El teléfono no logró ubicarse',
  FUERA_DE_JORNADA: 'Fuera del horario laboral: no se tomó',
  SIN_CONSENTIMIENTO: 'Sin el consentimiento de ubicación: no se tomó',
  FALLO: 'No se pudo completar',
};

// The purposes in the order the person signed them.
export const FINALIDADES: Record<string, string> = {
  ADMINISTRACION: 'Administración del teléfono',
  USO_APPS: 'Registro del uso de apps en horario laboral',
  UBICACION: 'Ubicación a pedido, con aviso en cada pedido',
  ALOJAMIENTO_FUERA: 'Datos guardados fuera del país',
};

export const EFECTO_DE_RETIRAR: Record<string, string> = {
  USO_APPS: 'Desde este momento no se registra el uso de apps de tu teléfono. Lo que ya se registró se borra con los plazos de siempre.',
  UBICACION: 'Desde este momento nadie de la empresa puede pedir la ubicación de tu teléfono, y se borra la última que había.',
  ALOJAMIENTO_FUERA: 'Queda registrado en el momento y tu empresa se entera. Los datos del servicio se guardan en Estados Unidos.',
};

export interface TipoDeDerecho {
  tipo: string;
  etiqueta: string;
  explicacion: string;
  pista: string;
}

export const TIPOS_DE_DERECHO: readonly TipoDeDerecho[] = [
  {
    tipo: 'ACCESO',
    etiqueta: 'Pedir una copia de mis datos',
    explicacion: 'Una copia de todo lo que la empresa tiene de vos, además de lo que ya ves acá.',
    pista: 'Si querés algo en particular, contalo.',
  },
  {
    tipo: 'RECTIFICACION',
    etiqueta: 'Corregir un dato',
    explicacion: 'Un dato tuyo que está mal o desactualizado.',
    pista: 'Contá qué dato está mal y cómo es el correcto.',
  },
  {
    tipo: 'OPOSICION',
    etiqueta: 'Oponerme a un tratamiento',
    explicacion: 'Que dejen de usar tus datos para algo en particular.',
    pista: 'Contá para qué no querés que se usen.',
  },
  {
    tipo: 'SUPRESION',
    etiqueta: 'Borrar mis datos',
    explicacion: 'Que borren datos tuyos que ya no hacen falta.',
    pista: 'Contá qué datos. Lo que la ley obliga a guardar (por ejemplo, la constancia firmada) se queda.',
  },
  {
    tipo: 'REVOCACION',
    etiqueta: 'Retirar un permiso',
    explicacion: 'Que dejen de registrar algo que habías permitido.',
    pista: 'El uso de apps y la ubicación los podés retirar vos mismo en «Tus permisos», con efecto inmediato.',
  },
];
