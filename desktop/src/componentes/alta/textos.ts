// Every text of the enrollment run, its three outcomes, the contact test and the cable bands.

export const EXPLICACIONES: Record<string, string> = {
  revisando: 'Se comprueba que el equipo esté sano y que no tenga otro administrador puesto.',
  limpiando: 'Quedaba una instalación anterior a medias. Se quita sola, no hay nada que hacer.',
  instalando: 'En equipos lentos o con la memoria llena puede tardar un par de minutos.',
  'esperando-cable':
    'Volvé a conectar el cable en los dos extremos. El alta sigue sola en cuanto el teléfono vuelva a aparecer, no hay que empezar de nuevo.',
  'haciendo-dueno': 'Es el paso que deja el equipo administrado por la empresa. Tarda un momento.',
  verificando: 'Se le pregunta al teléfono si la administración quedó puesta de verdad, en vez de creerle a un comando.',
  'ahorro-energia':
    'Android duerme las aplicaciones que no usa y les corta la red. Acá se saca a la nuestra de esa lista, para que el teléfono conteste aunque pase días guardado.',
  deshaciendo: 'Algo no se pudo completar. Se está dejando el teléfono como estaba antes de empezar.',
  'entregando-boleto':
    'Se le entrega al teléfono el permiso de un solo uso que lo anota en tu empresa. Nunca queda escrito en ningún lado.',
  'permiso-uso':
    'Se habilita que la aplicación lea cuánto se usa cada tipo de app. Solo registra en el horario laboral y con el consentimiento de la persona.',
  permiso: 'Antes de tocar el teléfono se le pide al servidor un permiso de un solo uso para que el equipo se pueda registrar.',
  registrando: 'El teléfono arranca nuestra aplicación y se anota en tu lista. Con internet tarda menos de un minuto.',
};

export const CORRIDA = {
  titulo: (etiqueta: string) => `Configurando el equipo de ${etiqueta}`,
  textoPorDefecto: 'Estamos instalando la aplicación en el teléfono y dándole los permisos de administración.',
  noDesconectes: 'No desconectes el cable',
  yaEnLista: (nombre: string) =>
    `Este teléfono ya está en tu lista como «${nombre}». Volver a configurar un teléfono que ya está en tu lista lo hace un administrador de la empresa. El teléfono no se tocó.`,
  agregandoPersona: 'Agregando a la persona a la nómina.',
  noSeAgrego: 'No se pudo agregar a la persona a la nómina.',
  noSePaso: 'No se pudo pasar a la persona a su grupo.',
  noSeToco: ' El teléfono no se tocó: revisalo y volvé a intentar.',
  pidiendoPermiso: 'Pidiendo el permiso para registrar el teléfono.',
  sinConexionPermiso:
    'No hay conexión con el servidor. El permiso para que el teléfono se registre se pide antes de instalar nada, así que el teléfono no se tocó. Revisá el internet y volvé a intentar.',
  esperandoRegistro: 'Esperando que el teléfono se registre.',
  vencido:
    'La administración quedó puesta, pero el permiso para registrarse venció antes de que el teléfono lo usara. Volvé a conectarlo por cable: el programa lo reconoce y retoma el alta.',
  noEntregado:
    'La administración quedó puesta, pero no se le pudo entregar al teléfono el permiso para registrarse, así que todavía no va a aparecer en tu lista. Volvé a conectarlo por cable: el programa lo reconoce y retoma el alta.',
  sinCuentasConsulta:
    'No se pudo preguntar al servidor cuáles son tus cuentas de rescate, así que el equipo salió SIN esa protección. Cuando vuelva el internet, buscalo en la lista y usá «Poner la cuenta de rescate»: no hace falta el teléfono, se le manda solo.',
  rescateFallo:
    'No se pudo poner la cuenta de rescate. Buscalo en la lista y usá «Reintentar la cuenta de rescate» cuando el teléfono tenga internet: no hace falta traerlo de vuelta.',
  rescateSinEquipo:
    'Hasta que el teléfono aparezca en la lista no se le puede mandar la cuenta de rescate: en cuanto aparezca, usá «Poner la cuenta de rescate» desde su fila.',
  seCorto: 'Se cortó la comunicación con el teléfono a mitad de la instalación.',
  revisaCable: 'Revisá que el cable siga conectado y que el teléfono no se haya bloqueado, y volvé a intentar.',
  motivoRescate: 'muro de cuenta al dar de alta',
};

export const LISTA = {
  sinEnlazarTitulo: (e: string) => `${e} quedó administrado, falta enlazarlo`,
  sinEnlazarTexto:
    'Todavía no se enlazó con tu empresa, así que no va a aparecer en tu lista. Con el cable puesto tocá «Configurar otro equipo», o desconectalo y volvé a conectarlo: el programa lo reconoce y retoma el alta sin borrar nada.',
  enCaminoTitulo: (e: string) => `Listo. ${e} quedó administrado`,
  enCaminoTexto:
    'El teléfono todavía no apareció en tu lista: se registra solo en cuanto tenga internet, y ahí aparece. No hace falta volver a conectarlo.',
  listoTitulo: (e: string) => `Listo. ${e} ya está en tu lista`,
  listoTexto: 'El equipo quedó configurado y activo. Podés bloquearlo o desbloquearlo cuando quieras, desde la lista de equipos.',
  android: (v: string) => ` · Android ${v}`,
  asignadoA: (p: string) => `Asignado a ${p}`,
  sinAsignar: 'Sin asignar: se lo asignás desde Personas',
  activo: 'Activo',
  rescateEnviado:
    'La cuenta de rescate ya se le envió. El teléfono la aplica solo en cuanto tenga internet; hasta que confirme, en la lista figura como «Cuenta de rescate sin actualizar». No hay nada más que hacer.',
  sinCuentas:
    'Salió sin cuenta de rescate, porque tu empresa todavía no tiene ninguna conectada. Se conecta una sola vez para toda la empresa, desde Ajustes; después se la mandás a este equipo desde su fila, sin cable.',
  paraQueLoSepas: 'Para que lo sepas',
  usoHabilitado:
    'Quedó habilitado el registro de uso de apps. Solo registra en el horario laboral y si la persona lo aceptó en la constancia; lo puede retirar cuando quiera desde «Mis datos».',
  cuentaMi: 'Si usaste una cuenta Mi para configurarlo, quitala ahora del teléfono: Ajustes → Cuenta Mi → Cerrar sesión.',
  probar: 'Probar que contesta',
  otro: 'Configurar otro equipo',
  volver: 'Volver a Equipos',
  // The two retry boxes.
  conElCable: 'Hacelo ahora, con el cable puesto',
  ahorroTexto:
    'A este equipo le falta salir del ahorro de energía de Android. Así, cuando pase horas guardado sin usarse, una orden de bloqueo puede tardar horas en llegar en vez de segundos, y eso no se ve en la lista: el teléfono igual reporta cada vez que alguien lo usa.',
  ahorroNota:
    'Esto es lo único que no se puede arreglar después. Se concede por cable, así que si el teléfono se entrega así, la única salida es restablecerlo de fábrica y volver a darlo de alta.',
  usoTexto:
    'No se pudo habilitar el registro de uso de apps en este teléfono. El equipo queda administrado igual, pero no va a informar en qué apps se usa hasta que se habilite.',
  usoNota: 'Solo se puede con el cable puesto. Si se entrega así, de este teléfono no se va a registrar el uso de apps.',
  reintentar: 'Reintentar ahora',
  probando: 'Probando…',
  otraVez: 'Probar otra vez',
  resuelto: 'Resuelto',
  ahorroResuelto: 'El teléfono confirmó que la aplicación quedó fuera del ahorro de energía. Ya podés desconectar el cable.',
  usoResuelto: 'El teléfono confirmó el registro de uso de apps. Ya podés desconectar el cable.',
  ahorroRechazo:
    'El teléfono volvió a rechazarlo. Esperá unos segundos y probá otra vez: suele fallar cuando el equipo todavía está terminando de acomodarse después del alta.',
  usoRechazo: 'El teléfono volvió a rechazarlo. Esperá unos segundos y probá otra vez.',
};

export const RECHAZADA = {
  titulo: (e: string) => `${e} quedó administrado, pero no se registró`,
  yaRegistrado:
    'Este teléfono ya está en tu lista de equipos. Para volver a configurarlo, elegí cuál de tus equipos es y se reprovisiona esa fila.',
  generico:
    'El servidor no aceptó el registro del teléfono. La administración quedó puesta: cuando se resuelva, volvé a conectarlo por cable y el programa retoma el alta.',
  queHacer: 'Qué hacer',
  loHaceUnAdmin: 'Volver a configurar un teléfono que ya está en tu lista lo hace un administrador de la empresa.',
  reemplaza: 'Al configurarlo de nuevo reemplaza a ese equipo y conserva su historial.',
  conectalo: ' Volvé a conectar el teléfono por cable para seguir.',
  cualEs: 'Cuál de tus equipos es',
  elegi: 'Elegí el equipo',
  volverAConfigurar: 'Volver a configurarlo',
  volver: 'Volver a Equipos',
};

export const FALLIDA = {
  titulo: 'No se pudo configurar el equipo',
  estadoActual: 'Estado actual',
  comoEstaba:
    'El teléfono quedó como estaba: no tiene nuestra aplicación instalada ni está administrado. Podés reintentar cuando quieras.',
  diagnostico: 'Abrir el diagnóstico',
  volver: 'Volver a Equipos',
  reintentar: 'Reintentar',
};

export const BANDAS = {
  reintentar: 'Reintentar',
  reintentando: 'Reintentando…',
  diagnostico: 'Abrir el diagnóstico',
  agenteViejo: (tel: string) => `${tel} tiene una versión anterior del agente`,
  telefonoConectado: 'El teléfono conectado',
  agenteTexto:
    'Por cable se instala la versión que trae este programa, sin borrar nada y sin perder la administración. Es el arreglo cuando la actualización automática quedó frenada en el teléfono, por ejemplo por Google Play Protect.',
  actualizarPorCable: 'Actualizar el agente por cable',
  sinPermisoAgente: ' Pedile a alguien que pueda dar de alta equipos que lo actualice.',
  falloAgente: 'No se pudo actualizar el agente. Volvé a intentar.',
  actualizandoPorCable: 'Actualizando el agente por cable',
  actualizandoTexto: (tel: string) =>
    `No desconectés el cable. ${tel} sigue administrado mientras tanto, y en un par de minutos queda con la versión que trae este programa.`,
  agenteActualizado: 'Agente actualizado',
  actualizandoAgente: 'Actualizando el agente',
  noSeActualizo: 'No se pudo actualizar el agente',
  sinConexionLista:
    'Sin conexión con el servidor. Lo que ves puede estar desactualizado, y no se pueden bloquear ni desbloquear equipos hasta que vuelva.',
  sinConexionGuia: 'Sin conexión con el servidor. La administración se puede instalar igual, porque eso va por el cable, pero ',
  sinConexionGuiaFuerte: 'el teléfono no va a aparecer en tu lista ni va a salir con la cuenta de rescate',
  sinConexionGuiaFin: ' hasta que vuelva internet.',
  enCaminoTitulo: (e: string) => `«${e}» todavía no aparece en la lista`,
  enCaminoTexto: 'La administración quedó puesta. El teléfono se registra solo en cuanto tenga internet y ahí aparece acá.',
  vencidaTitulo: (e: string) => `«${e}» no llegó a registrarse`,
  vencidaTexto:
    'La administración está puesta, pero el permiso para registrarse venció antes de que el teléfono tuviera internet. Conectalo por cable a esta computadora: el programa lo reconoce y retoma el alta.',
  rechazadaTitulo: (e: string) => `«${e}» no se pudo registrar`,
  rechazadaTexto: (m: string) => `${m} Conectalo por cable a esta computadora: el programa lo reconoce y te deja resolverlo.`,
  ocultar: 'Ocultar',
  unEquipo: 'Un equipo',
};
