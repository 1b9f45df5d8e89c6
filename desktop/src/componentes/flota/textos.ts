// The operator texts of the device list and its dialogs, in one place and exactly as they read.

const plural = (n: number, uno: string, varios: string) => (n === 1 ? uno : varios);

export const T = {
  titulo: 'Flota',
  cabecera: {
    cargando: 'Actualizando…',
    sinLista: 'No se pudo traer la lista',
    ningunoDePersona: 'Ningún equipo de esta persona en administración',
    ningunoDeGrupo: 'Ningún equipo de este grupo en administración',
    ningunoAdministrado: 'Ningún equipo en administración',
    ningunoRegistrado: 'Ningún equipo registrado todavía',
    resumen: (n: number, a: number, b: number, c: number) =>
      `${n} ${plural(n, 'equipo', 'equipos')} · ${a} ${plural(a, 'activo', 'activos')} · ${b} ${plural(b, 'bloqueado', 'bloqueados')} · ${c} sin señal`,
  },
  persona: {
    etiqueta: 'Persona',
    ayuda: 'Ver los equipos de una persona',
    todas: 'Todas',
  },
  busqueda: {
    etiqueta: 'Buscar un equipo por nombre, persona, grupo, modelo, serie o IMEI',
    marcador: 'Nombre, persona, modelo o serie',
  },
  agregar: 'Agregar equipo',
  filtros: {
    atencion: 'Necesitan atención',
    'agente-frenado': 'Agente sin actualizar',
    todos: 'Todos',
    activo: 'Activos',
    restringido: 'Bloqueados',
    'sin-senal': 'Sin señal',
    'sin-asignar': 'Sin asignar',
    liberados: 'De baja',
    etiqueta: 'Qué equipos ver',
  },
  banda: {
    titulo: (n: number, todasVerificacion: boolean) =>
      `La actualización del agente quedó frenada${todasVerificacion ? ' por Google Play Protect' : ''} en ${n} ${plural(n, 'equipo', 'equipos')}`,
    texto: (n: number) =>
      `${plural(n, 'Sigue administrado', 'Siguen administrados')} como siempre, con la versión anterior del agente. Actualizalos por cable con el programa de Vantel para Windows: al conectar cada teléfono a la computadora el agente se actualiza solo, y si no, con «Actualizar el agente por cable».`,
    boton: (n: number) => plural(n, 'Ver cuál', 'Ver cuáles'),
  },
  frenada: {
    tituloVerificacion: 'La actualización del agente quedó frenada por Google Play Protect en este equipo',
    tituloOtro: 'La actualización del agente no se pudo instalar en este equipo',
    texto: 'Sigue administrado como siempre, con la versión anterior del agente.',
    version: (v: string) => ` La que no entró es la ${v}.`,
    verificacion: ' Google todavía no reconoce al desarrollador de Vantel, así que el teléfono no la acepta sola.',
    cierre:
      ' Actualizalo por cable con el programa de Vantel para Windows: conectá el teléfono a la computadora y el agente se actualiza solo; si no, tocá «Actualizar el agente por cable». No hace falta borrarlo ni darlo de alta de nuevo.',
  },
  columnas: {
    equipo: 'Equipo',
    persona: 'Persona',
    estado: 'Estado',
    bateria: 'Batería',
    senal: 'Última señal',
    acciones: 'Acciones',
    etiqueta: 'Equipos',
  },
  // The list as a table: sorting, the count in view, the spreadsheet and the selection.
  tabla: {
    cuenta: (n: number, total: number) => `${n} de ${total}`,
    cuentaAyuda: 'Equipos a la vista, de los que hay sin filtro ni búsqueda',
    ordenar: (columna: string) => `Ordenar por ${columna.toLowerCase()}`,
    exportar: 'Exportar a planilla',
    exportarAyuda: 'Baja los equipos a la vista, en este orden, como un archivo CSV que abre una planilla',
    exportando: 'Exportando…',
    quedoEn: (donde: string) => `Listo: quedó en ${donde}.`,
    revisaDescargas: 'Listo, revisá tus descargas.',
    falloExportar: 'No se pudo exportar la lista.',
    csv: {
      cabecera: ['Equipo', 'Persona', 'Grupo', 'Estado', 'Batería (%)', 'Última señal', 'Modelo', 'Serie', 'IMEI', 'Alta'],
      nunca: 'Nunca reportó',
    },
    elegir: (nombre: string) => `Elegir ${nombre}`,
    elegirTodos: 'Elegir todos los equipos a la vista',
    elegidos: (n: number) => `${n} ${plural(n, 'equipo elegido', 'equipos elegidos')}`,
    quitarSeleccion: 'Quitar la selección',
    bloquear: 'Bloquear',
    desbloquear: 'Desbloquear',
    aviso: 'Mandar un aviso',
  },
  fila: {
    renombrar: 'Cambiar el nombre',
    renombrarSinServidor: 'Sin conexión con el servidor: el nombre se guarda allá',
    modelo: (m: string) => `Modelo: ${m}`,
    alta: (f: string) => `Alta ${f}`,
    baja: (f: string) => `De baja ${f}`,
    borradoFallo: 'El borrado no se aplicó',
    resetFallo: 'No se pudo restablecer de fábrica',
    serie: (s: string) => `Serie: ${s}`,
    imei: (s: string) => `IMEI: ${s}`,
    sinReportar: 'Sin reportar',
    sinAsignar: 'Sin asignar',
    deBaja: 'De baja',
    borrando: 'Borrando…',
    perdido: 'Perdido',
    perdidoAyuda: 'Declarado perdido: se puede pedir su ubicación fuera del horario',
    fueraDeHorario: 'Fuera de horario',
    bateria: (n: number) => `${n} %`,
    bateriaBaja: 'Batería baja',
    sinDato: 'Sin dato',
    nuncaReporto: 'Nunca reportó',
    yaNoSeAdministra: 'Ya no se administra',
    esperando: 'Esperando al teléfono',
    localizar: 'Localizar',
    localizarSinConsentimiento:
      'El empleado no dio el consentimiento de ubicación: se puede hacer sonar el equipo, no pedir dónde está. Si lo dio después, se anota en su ficha, en «Consentimientos del empleado».',
    bloquear: 'Bloquear',
    desbloquear: 'Desbloquear',
    mas: (nombre: string) => `Más acciones para ${nombre}`,
  },
  menu: {
    ver: 'Ver el equipo',
    contacto: 'Probar contacto',
    rescate: 'Poner la cuenta de rescate',
    rescateReintento: 'Reintentar la cuenta de rescate',
    aviso: 'Mandar un aviso',
    consentimientos: 'Consentimientos del empleado',
    retirar: 'Retirar del empleado',
    retirarReintento: 'Reintentar el retiro del empleado',
    borrar: 'Borrar el teléfono',
    borrarReintento: 'Reintentar el borrado',
    desvincular: 'Dar de baja sin el teléfono',
  },
  notas: {
    ahorro: {
      texto: 'Sin exención de ahorro de energía',
      ayuda:
        'A este teléfono le falta sacar nuestra aplicación del ahorro de energía de Android. Mientras le falte, cuando pase horas guardado sin usarse el sistema le corta la red a la aplicación, y una orden de bloqueo puede tardar horas en llegar en vez de segundos. Ojo: esto NO se ve en «Última señal», porque el teléfono igual reporta cada vez que alguien lo usa. Se arregla con el equipo en la mano: conectalo por cable y volvé a darlo de alta.',
    },
    segundoPlano: {
      texto: 'El sistema lo tiene frenado',
      ayuda:
        'Este teléfono avisó que el sistema le tiene frenada nuestra aplicación en segundo plano. Así puede no contestar una orden de bloqueo, o contestarla horas más tarde. Revisá en el teléfono que la aplicación tenga el inicio automático permitido y el ahorro de batería sin restricciones.',
    },
    oem: {
      texto: 'El sistema ignora la protección',
      ayuda:
        'El «Desbloqueo de OEM» está encendido en Opciones de desarrollador de este teléfono. Mientras siga así, el sistema ignora la protección contra restablecimiento de fábrica aunque esté puesta: si alguien borra el equipo, se puede volver a usar sin la cuenta de la empresa.',
    },
    muroFallo: {
      texto: 'No se pudo cambiar la cuenta de rescate',
      ayuda:
        'Este teléfono intentó guardar la lista nueva de cuentas de rescate y no pudo, así que sigue con la anterior. Se puede reintentar sin traer el equipo: en los tres puntos de esta fila, «Reintentar la cuenta de rescate». Si vuelve a fallar, avisale a Dolvar.',
    },
    frenada: { texto: 'Actualización del agente frenada' },
    politica: {
      texto: 'No se pudo aplicar la política',
      ayuda:
        'Este teléfono no pudo aplicar la política de apps de su grupo, así que sigue con la anterior. Se reintenta sola cuando se conecta; si sigue igual, abrí el equipo y mirá la pestaña Política.',
    },
    intentos: {
      texto: (n: number) => (n === 1 ? '1 intento de abrir apps bloqueadas hoy' : `${n} intentos de abrir apps bloqueadas hoy`),
      ayuda:
        'Intentos de abrir o instalar apps bloqueadas, hoy. Es información para conversar, no una falta: puede ser un toque sin querer. El detalle está en la pestaña Intentos del equipo.',
    },
    muroEnCamino: {
      texto: 'Cuenta de rescate sin actualizar',
      ayuda:
        'Cambiaste las cuentas de rescate de la empresa y este teléfono todavía no aplicó la lista nueva: hasta que lo haga sigue exigiendo la anterior. Casi siempre es que está apagado o sin internet, y se arregla solo en cuanto se conecte. No hay nada que hacer.',
    },
    sinProteccion: {
      texto: 'Sin protección ante reset',
      ayuda:
        'Si alguien restablece este teléfono de fábrica, queda utilizable sin pedir ninguna cuenta de la empresa. El equipo soporta la protección, pero todavía no la tiene puesta. Se la podés poner desde acá, sin traer el teléfono: en los tres puntos de esta fila, «Poner la cuenta de rescate».',
    },
    sinUso: {
      texto: 'No entrega el registro de uso',
      ayuda:
        'El teléfono dejó de entregar el registro de uso de apps (el permiso se concede por cable y a veces un reinicio lo pierde). Se arregla con el teléfono en la mano: conectalo y volvé a darlo de alta.',
    },
    avisoPrivacidad: {
      texto: 'Aviso de privacidad sin confirmar',
      ayuda:
        'La persona todavía no confirmó en el teléfono el aviso de lo que se registra. Hasta que lo confirme no se registra su uso ni se puede pedir la ubicación, salvo con el equipo declarado perdido.',
    },
  },
  vacio: {
    sinServidor: {
      titulo: 'No se pudo traer la lista de equipos',
      texto:
        'No hay conexión con el servidor. Esto no quiere decir que no tengas equipos: quiere decir que ahora mismo no se puede preguntar. Los teléfonos siguen como estaban, bloqueados o no.',
    },
    grupo: {
      titulo: 'Este grupo todavía no tiene equipos',
      texto: 'Un equipo entra a un grupo al asignárselo a una persona de ese grupo, o al darlo de alta en él.',
      boton: 'Ver los equipos de todos los grupos',
    },
    busqueda: {
      titulo: (q: string) => `Ningún equipo coincide con «${q}»`,
      texto: 'Se busca por nombre, empleado, modelo, serie o IMEI.',
      deBaja: (n: number) =>
        n === 1
          ? 'Hay 1 equipo de baja que coincide, y los de baja no salen acá.'
          : `Hay ${n} equipos de baja que coinciden, y los de baja no salen acá.`,
      borrar: 'Borrar la búsqueda',
      verDeBaja: (n: number) => (n === 1 ? 'Ver el equipo de baja' : 'Ver los equipos de baja'),
    },
    filtro: {
      atencion: { titulo: 'Ningún equipo necesita atención. Están todos sanos.', texto: '' },
      'sin-asignar': {
        titulo: 'Todos los equipos tienen a alguien asignado.',
        texto: 'Un equipo queda sin asignar al retirárselo a una persona, o si se da de alta sin elegir a nadie.',
      },
      'agente-frenado': { titulo: 'Ningún equipo tiene la actualización del agente frenada.', texto: '' },
      activo: { titulo: 'Ahora mismo no hay ningún equipo activo.', texto: '' },
      restringido: { titulo: 'No hay ningún equipo bloqueado.', texto: '' },
      'sin-senal': { titulo: 'Todos los equipos reportaron hace poco.', texto: '' },
      todos: { titulo: 'Ningún equipo en administración', texto: '' },
      liberados: { titulo: 'Ningún equipo de baja.', texto: '' },
    },
    verTodos: 'Ver todos los equipos',
  },
  bienvenida: {
    titulo: 'Todavía no hay equipos',
    texto: 'Conectá un teléfono a esta computadora con el cable USB. Lo detectamos solo y te guiamos paso a paso.',
    escuchando: 'Esperando que conectes un teléfono…',
    sinPuerto: 'No se está revisando el puerto USB',
    ayuda: '¿No pasa nada al conectar el cable?',
    causas: [
      {
        titulo: 'Falta encender la Depuración USB en el teléfono.',
        texto:
          'Es lo más común. En el teléfono: Ajustes → Acerca del teléfono → tocá siete veces seguidas en «Número de compilación», y después buscá Opciones de desarrollador y encendé «Depuración USB».',
      },
      {
        titulo: 'El cable es de solo carga.',
        texto:
          'Muchos cables baratos llevan corriente pero no datos, y el teléfono carga sin que la computadora lo vea. Probá con otro cable y con otro puerto USB.',
      },
      {
        titulo: 'A Windows le falta el controlador del teléfono.',
        texto:
          'Suele instalarse solo al conectar: esperá un minuto y desconectá y volvé a conectar el cable. En Samsung, si sigue sin aparecer, instalá Smart Switch, que trae el controlador.',
      },
      {
        titulo: 'Si es un Samsung, apagá el «Bloqueador automático».',
        texto:
          'Está en Ajustes → Seguridad y privacidad → Ajustes de seguridad adicionales. Con eso encendido, Windows no puede instalar nada por cable.',
      },
    ],
    cierre: 'Si probaste las cuatro y sigue sin aparecer, escribinos y lo vemos juntos.',
  },
};

// The dialogs of the list (also opened from the device page).
export const D = {
  cancelar: 'Cancelar',
  cerrar: 'Cerrar',
  reintentar: 'Reintentar',
  listo: 'Listo',
  bloqueo: {
    titulo: (bloquear: boolean, nombre: string) => `${bloquear ? 'Bloquear' : 'Desbloquear'} el equipo de ${nombre}`,
    bloquear: [
      'El teléfono queda bloqueado en unos segundos. La persona que lo tiene va a poder hacer llamadas de emergencia y llamar a los contactos de la empresa, y nada más. En la pantalla le va a aparecer un aviso con los datos de contacto de la empresa.',
      'Lo podés desbloquear en cualquier momento, desde la lista.',
    ],
    desbloquear: [
      'El teléfono vuelve a funcionar normal en unos segundos y el aviso desaparece de su pantalla.',
      'Vas a poder seguir pidiendo dónde está y hacerlo sonar, como hasta ahora.',
    ],
    boton: (bloquear: boolean) => (bloquear ? 'Bloquear equipo' : 'Desbloquear equipo'),
    enviando: 'Enviando…',
    fallo: (bloquear: boolean) => (bloquear ? 'No se pudo bloquear el equipo' : 'No se pudo desbloquear el equipo'),
    sinMandar: 'No se pudo mandar la orden. Puede ser que se haya cortado la conexión con el servidor.',
    estadoActual: 'Estado actual',
    sigue: 'El equipo sigue ',
    nadaCambio: '. No se cambió nada.',
    reintentarLuego: ' Podés reintentar ahora o dejarlo para más tarde.',
    // When the call timed out or the connection dropped, the order may have reached the server.
    incierto: 'No llegó la respuesta del servidor, así que no se sabe si la orden salió: puede que sí.',
    revisando: 'Revisando las órdenes pendientes del equipo…',
    enCamino: 'La orden está en camino: el servidor la tiene y el teléfono la aplica en cuanto la reciba. No hace falta reintentar.',
    noEsta: 'La orden no quedó en el servidor. Podés reintentar ahora o dejarlo para más tarde.',
    noSeSabe: 'Tampoco se pudo revisar el equipo. Mirá la lista en unos segundos antes de reintentar.',
  },
  nombre: {
    titulo: (nombre: string) => `Cambiar el nombre de ${nombre}`,
    tituloSinNombre: 'Ponerle nombre al equipo',
    texto:
      'Es el nombre con el que vas a encontrar este teléfono en tu lista: el de la persona que lo usa, un código de inventario, lo que te sirva. No se le manda nada al teléfono.',
    campo: 'Nombre del equipo',
    marcador: 'Nombre o código',
    vacioTitulo: 'Si lo dejás vacío',
    vacioTexto: (serial: string) => `El equipo vuelve a aparecer en la lista con su número de serie (${serial}).`,
    guardar: 'Guardar nombre',
    guardando: 'Guardando…',
    fallo: 'No se pudo guardar',
    falloRed: 'No se pudo guardar el nombre. Revisá la conexión y volvé a intentar.',
  },
  aviso: {
    titulo: 'Mandar un aviso al teléfono',
    texto: 'Le llega a la persona que usa el teléfono como una notificación, esté bloqueado o no. Queda registrado quién lo mandó.',
    tituloCampo: 'Título',
    tituloMarcador: 'Ej. Pasá por TI a actualizar el equipo',
    mensaje: 'Mensaje',
    mensajeMarcador: 'Ej. Cualquier día de esta semana, en horario de oficina. Gracias.',
    mandar: 'Mandar el aviso',
    mandando: 'Mandando…',
    exito: 'Aviso enviado',
    exitoTexto:
      'El teléfono lo muestra como una notificación en cuanto le llega. Si ahora no tiene señal, lo recibe cuando se conecte, durante el próximo día.',
    fallo: 'No se pudo',
    falloRed: 'No se pudo mandar el aviso. Revisá la conexión y volvé a intentar.',
  },
  rescate: {
    titulo: 'Cuenta de rescate',
    mandando: 'Mandando la cuenta de rescate al equipo…',
    enviada: [
      'La orden ya salió. El teléfono aplica la cuenta de rescate en cuanto tenga internet: no hace falta el cable ni tener el teléfono en la mano.',
      'Mientras tanto, en la lista este equipo dice «Cuenta de rescate sin actualizar». El aviso se apaga solo cuando el teléfono confirme.',
    ],
    entendido: 'Entendido',
    sinCuentas:
      'Tu empresa todavía no tiene ninguna cuenta de rescate conectada, así que no hay nada que mandarle al equipo. Se conecta UNA vez para toda la empresa, desde Ajustes, con la cuenta de Google de la empresa.',
    ahoraNo: 'Ahora no',
    abrirAjustes: 'Abrir Ajustes',
    fallo: 'No se pudo mandar la orden. Suele ser un corte de internet de esta computadora: revisá la conexión y reintentá.',
  },
  borrar: {
    titulo: (nombre: string) => `Borrar el teléfono de ${nombre}`,
    intro: 'El teléfono se restablece de fábrica. Al borrarlo:',
    puntos: [
      'Se borra todo lo que tiene adentro: cuentas, apps, fotos y archivos.',
      'Deja de estar administrado por la empresa y ya no lo vas a poder bloquear ni ubicar.',
    ],
    sinDeshacer: 'No se puede deshacer',
    sinDeshacerTexto: 'Para volver a usarlo en la empresa hay que darlo de alta por cable otra vez, con el aparato en la mano.',
    confirmar: (nombre: string) => `Para confirmar, escribí ${nombre}`,
    confirmarSerie: (seis: string) =>
      `Este equipo no tiene nombre, así que para confirmar escribí los últimos seis caracteres de su número de serie: ${seis}`,
    boton: 'Borrar el teléfono',
    enviando: 'Borrando…',
    exito: 'El borrado va en camino',
    exitoTexto:
      'La orden salió hacia el teléfono. En cuanto el equipo la confirme se restablece de fábrica y pasa a la pestaña «De baja».',
    mientras: 'Mientras tanto',
    mientrasTexto:
      'El equipo sigue administrado hasta que confirme. Si el teléfono está apagado o sin señal, la orden lo espera y se aplica sola cuando prenda.',
    fallo: 'No se pudo borrar el equipo',
    falloTexto: 'La orden no salió. Puede ser que se haya cortado la conexión con el servidor.',
    estadoActual: 'Estado actual',
    nadaCambio:
      'No se cambió nada: el equipo sigue administrado y lo podés seguir bloqueando como siempre. Podés reintentar ahora o más tarde.',
    incierto:
      'No llegó la respuesta del servidor, así que no se sabe si la orden salió: puede que sí. Si reintentás, no se manda dos veces.',
  },
  retirar: {
    titulo: (persona: string) => `Retirar el equipo de ${persona}`,
    intro: 'El teléfono no se borra. Al retirarlo:',
    puntos: (persona: string) => [
      `Deja de estar asignado a ${persona} y desde ese momento no se registra nada de esa persona.`,
      'Se le quitan las políticas de su grupo y queda «Sin asignar», listo para darlo a otra persona.',
      'Sigue administrado por la empresa: lo podés bloquear o borrar después.',
    ],
    datos: (persona: string) => `Los datos de ${persona}`,
    datosTexto: 'Se conservan el tiempo que dicen los ajustes de privacidad de la empresa y después se borran solos.',
    confirmar: (persona: string) => `Para confirmar, escribí ${persona}`,
    boton: 'Retirar el equipo',
    enviando: 'Retirando…',
    exito: 'El retiro va en camino',
    exitoTexto: (persona: string) =>
      `Desde ahora no se registra nada de ${persona} con este teléfono. En cuanto el equipo confirme la orden se le quitan las políticas y pasa a «Sin asignar».`,
    mientras: 'Mientras tanto',
    mientrasTexto: 'El teléfono sigue administrado. Si está apagado o sin señal, la orden lo espera y se aplica sola cuando prenda.',
    fallo: 'No se pudo retirar el equipo',
    falloTexto: 'La orden no salió. Puede ser que se haya cortado la conexión con el servidor.',
    estadoActual: 'Estado actual',
    nadaCambio: (persona: string) => `No se cambió nada: el teléfono sigue asignado a ${persona}. Podés reintentar ahora o más tarde.`,
    incierto:
      'No llegó la respuesta del servidor, así que no se sabe si la orden salió: puede que sí. Si reintentás, no se manda dos veces.',
  },
  baja: {
    titulo: (nombre: string) => `Dar de baja ${nombre}`,
    intro: 'Para un teléfono que no va a volver a contestar: se restableció de fábrica, se perdió o se reemplazó por otro.',
    puntos: [
      'Sale de la lista de equipos administrados.',
      'Si el mismo teléfono vuelve restablecido, se da de alta por cable como un equipo nuevo.',
      'No se le manda nada al teléfono. Si todavía tiene la app de Vantel, queda como está y ya no recibe ninguna orden, ni para desbloquearlo: en ese caso, esperá a que tenga señal y usá «Borrar el teléfono».',
    ],
    tilde: 'Confirmo que este teléfono se restableció, se perdió o ya no está en la empresa',
    boton: 'Dar de baja',
    enviando: 'Dando de baja…',
    fallo: 'No se pudo',
    falloRed: 'No se pudo dar de baja. Revisá la conexión y volvé a intentar.',
  },
  aprobacion: {
    tituloPerdido: (nombre: string) => `Declarar perdido ${nombre}`,
    subtitulo: 'Lo tiene que aprobar otra persona. Hasta entonces no pasa nada.',
    perdidoTexto:
      'Si otra persona lo aprueba, el equipo queda declarado perdido por 2 horas: se puede pedir su ubicación aunque esté fuera del horario laboral, y a quien lo tenga le llega un aviso en el teléfono.',
    nota: 'Lo aprueba alguien con permiso de aprobar que no seas vos, en los próximos 30 minutos; si nadie lo decide, vence. Si en tu empresa hay una sola persona que administra, nadie más lo puede aprobar: hace falta sumar otra en Ajustes, Usuarios.',
    pedir: 'Pedir la aprobación',
    pidiendo: 'Pidiendo…',
    pedido: (hora: string | null) =>
      hora
        ? `Pedido. Espera la aprobación de otra persona hasta las ${hora}; si nadie lo decide, vence.`
        : 'Pedido. Espera la aprobación de otra persona.',
    fallo: 'No se pudo',
  },
  asignar: {
    titulo: (nombre: string) => `Asignar ${nombre}`,
    tituloPersona: (persona: string) => `Darle un equipo a ${persona}`,
    cualEquipo: 'Qué equipo le das',
    sinGrupo: 'Sin grupo',
    buscando: 'Buscando los equipos sin asignar…',
    ninguno:
      'No hay ningún equipo sin asignar. Un equipo queda libre al retirárselo a otra persona; uno nuevo se da de alta por cable desde Flota, y ahí mismo se elige a quién va.',
    nota: 'El equipo pasa al grupo de la persona y recibe su política de apps. Antes de registrar nada, el teléfono le muestra un aviso con lo que se registra y lo tiene que confirmar.',
    boton: 'Asignar',
    enviando: 'Asignando…',
    sinEquipo: 'Elegí el equipo que le das.',
    sinPersona: 'Elegí a quién se lo das: buscala en la nómina o agregala como nueva.',
    fallo: 'No se pudo',
  },
  motivo: {
    etiqueta: 'Motivo',
    primera: 'Elegí por qué la necesitás',
    detalleOtro: 'Contalo en pocas palabras',
    detalle: 'Detalle (opcional)',
    marcadorOtro: 'Por ejemplo: revisión de la ruta de hoy',
    marcador: 'Por ejemplo: ruta norte',
    nota: 'El motivo queda registrado con tu nombre, y a la persona le llega un aviso en el teléfono con los dos.',
    sinMotivo: 'Elegí por qué necesitás la ubicación.',
    otroCorto: 'Contá en pocas palabras por qué la necesitás.',
  },
  // The orders a single row has, given to several selected devices at once.
  enGrupo: {
    titulo: (orden: 'bloquear' | 'desbloquear' | 'aviso', n: number) =>
      orden === 'aviso' ? `Mandar un aviso a ${n} ${plural(n, 'teléfono', 'teléfonos')}` : `${orden === 'bloquear' ? 'Bloquear' : 'Desbloquear'} ${n} ${plural(n, 'equipo', 'equipos')}`,
    cadaUno: 'Cada equipo recibe la misma orden que le mandarías desde su fila, de a unos pocos por vez.',
    boton: (orden: 'bloquear' | 'desbloquear' | 'aviso', n: number) =>
      orden === 'aviso' ? `Mandar el aviso a ${n}` : `${orden === 'bloquear' ? 'Bloquear' : 'Desbloquear'} ${n} ${plural(n, 'equipo', 'equipos')}`,
    enviando: (hechos: number, total: number) => `Enviando… ${hechos} de ${total}`,
    omitidosTitulo: (n: number) => `No se les manda a ${n}`,
    omision: {
      'ya-bloqueado': 'ya está bloqueado',
      'ya-activo': 'ya está activo',
      'no-administrado': 'ya no se administra',
      esperando: 'espera que el teléfono confirme el borrado',
    },
    ninguno: 'Ninguno de los equipos elegidos necesita esta orden.',
    resumenTitulo: 'Cómo salió la orden',
    salieron: (n: number) => `Salió a ${n} ${plural(n, 'equipo', 'equipos')}`,
    salieronTexto: 'Cada teléfono la aplica en cuanto la recibe; la lista lo muestra en unos segundos.',
    ningunaSalio: 'No salió a ningún equipo',
    fallaron: (n: number) => `No salió a ${n} ${plural(n, 'equipo', 'equipos')}`,
    noSeMando: (n: number) => `No se les mandó a ${n}`,
    yMas: (n: number) => ` y ${n} más`,
    falloRed: 'No se pudo mandar la orden. Puede ser que se haya cortado la conexión con el servidor.',
  },
  contacto: {
    titulo: 'Prueba de contacto',
    esperando: 'Le estamos preguntando al teléfono si está ahí. Si contesta por el camino rápido tarda unos segundos.',
    contesto: (t: string) => `Contestó en ${t}.`,
    rapido: 'El teléfono está escuchando. Una orden de bloqueo le va a llegar en el momento.',
    lento:
      'El teléfono contestó, pero tardó de más: la respuesta no vino por el aviso instantáneo sino por la consulta que el equipo hace de a ratos. Se puede bloquear igual, pero puede tardar horas en aplicarse. Cuando tengas el equipo en la mano, conectalo por cable y volvé a darlo de alta.',
    sinRespuesta: 'El teléfono no contestó dentro del minuto. Puede estar apagado, sin datos, o con nuestra aplicación frenada por el ahorro de energía.',
    queSignifica: 'Qué significa',
    queSignificaTexto: 'La orden no se perdió: queda esperando y se aplica sola en cuanto el equipo aparezca. Lo que no se puede prometer es que sea ahora.',
    noSalio: 'No se pudo mandar la prueba. Revisá la conexión y volvé a intentar.',
    otraVez: 'Probar otra vez',
  },
};
