// What the enrollment assistant's screens say, exactly.

export const TELEFONO_SIN_CONECTAR = {
  problema: 'El teléfono todavía no se ve por el cable.',
  queHacer: 'Es lo esperable en un equipo nuevo: los pasos de la guía lo hacen aparecer.',
} as const;

// The brands offered when the phone cannot yet say its maker: key, label, the manufacturer the
// guide is given.
export const MARCAS = [
  { clave: 'samsung', nombre: 'Samsung', fabricante: 'samsung' },
  { clave: 'xiaomi', nombre: 'Xiaomi · Redmi · POCO', fabricante: 'Xiaomi' },
  { clave: 'motorola', nombre: 'Motorola', fabricante: 'motorola' },
  { clave: 'tecno', nombre: 'Tecno · Infinix · itel', fabricante: 'TECNO' },
  { clave: 'huawei', nombre: 'Huawei', fabricante: 'HUAWEI' },
  { clave: 'honor', nombre: 'Honor', fabricante: 'HONOR' },
  { clave: 'alcatel', nombre: 'Alcatel · TCL', fabricante: 'Alcatel' },
  { clave: 'zte', nombre: 'ZTE', fabricante: 'ZTE' },
  { clave: 'blu', nombre: 'BLU', fabricante: 'BLU' },
  { clave: 'nokia', nombre: 'Nokia', fabricante: 'Nokia' },
  { clave: 'android', nombre: 'Otra marca (Android)', fabricante: '' },
] as const;
export type ClaveMarca = (typeof MARCAS)[number]['clave'];

export const DETECCION = {
  tituloNuevo: 'Teléfono detectado',
  tituloRetomar: 'Teléfono sin registrar',
  sinIdentificar: 'Equipo sin identificar',
  android: (version: string) => `Android ${version} · `,
  serie: (serial: string) => `Serie ${serial}`,
  duplicado: {
    titulo: 'Hay dos teléfonos con el mismo número de serie',
    texto: 'Así no hay manera de saber a cuál le estamos hablando. Desconectá todos menos el que estás configurando y volvé a intentar.',
  },
  noListo: {
    titulo: 'Todavía no se puede configurar este teléfono',
    texto: 'Desconectá el cable, esperá cinco segundos y volvé a conectarlo.',
  },
  yaConfigurado: {
    titulo: 'Este equipo ya está configurado por vos',
    texto: 'Ya lo estás administrando y aparece en tu lista de equipos. Si lo querés volver a dar de alta, primero borralo desde la lista.',
  },
  otroAdministrador: {
    titulo: 'Este teléfono ya tiene otro programa de administración',
    texto: 'Android no permite dos. Hay que restablecerlo de fábrica y, en el asistente de bienvenida, no iniciar sesión en ninguna cuenta.',
  },
  sinPreparar:
    'Si el teléfono es nuevo o nunca se preparó, esto es lo esperable: todavía no tiene encendida la Depuración USB. La guía de abajo te lleva desde la pantalla de bienvenida hasta dejarlo listo, paso por paso y con dibujos de tu marca.',
  entendido: 'Entendido',
  etiqueta: '¿Cómo querés identificar este equipo?',
  etiquetaEjemplo: 'Ej. Ventas 07',
  etiquetaAyuda:
    'Un nombre para reconocer el equipo, por ejemplo el código de inventario de la empresa. Solo lo ve la empresa, y lo podés cambiar cuando quieras.',
  reemplazo: {
    titulo: (nombre: string) => `Este teléfono ya está en tu lista como «${nombre}»`,
    texto: 'Seguramente se restableció de fábrica. Al configurarlo de nuevo reemplaza a ese equipo y conserva su historial.',
    sinPermiso: 'Volver a configurar un teléfono que ya está en tu lista lo hace un administrador de la empresa.',
  },
  elegirEquipo: {
    titulo: 'Este teléfono ya está en tu lista',
    texto:
      'El servidor no lo registró como nuevo porque ya es uno de tus equipos, pero su número de serie no coincide con el de ninguno. Elegí cuál es: al configurarlo de nuevo reemplaza a ese equipo y conserva su historial.',
    pregunta: '¿Cuál de tus equipos es este teléfono?',
    elegi: 'Elegí el equipo',
    ninguno: 'No hay equipos en tu lista',
    serie: (serial: string) => `serie ${serial}`,
    falta: 'Elegí cuál de tus equipos es este teléfono',
  },
  impedimento: 'Hoy no se pueden dar de alta equipos',
  marca: '¿De qué marca es?',
  marcaTexto: 'El teléfono todavía no puede decírnoslo (falta aceptar el permiso del cable), y la guía cambia según la marca.',
  bateria: {
    titulo: (n: number) => `El teléfono tiene ${n} % de batería`,
    texto:
      'Conviene dejarlo cargando un rato antes de empezar. La configuración tarda varios minutos, y si el equipo se apaga en el medio hay que arrancar de nuevo. El cable carga mientras tanto, pero despacio.',
  },
  noDesconectes: 'No desconectes el cable',
  ahoraNo: 'Ahora no',
  volverAConfigurar: 'Volver a configurarlo',
  retomarAlta: 'Retomar el alta',
  verComoPreparar: 'Ver cómo preparar el teléfono',
  comenzar: 'Comenzar configuración',
  faltaEtiqueta: 'Escribí un nombre para el equipo.',
  faltaMarca: 'Elegí la marca del teléfono.',
} as const;

export const IMPEDIMENTOS = {
  pendiente:
    'La empresa todavía está en revisión. Cuando la aprobemos vas a poder dar de alta teléfonos; mientras tanto podés cargar grupos, empleados y políticas.',
  rechazada: 'No pudimos verificar los datos de la empresa',
  rechazadaFin: ' Escribinos para revisarlo; hasta entonces no se pueden dar de alta teléfonos.',
  correoConPermiso:
    'Falta verificar el correo de la empresa. Escribí el código que te mandamos por correo (lo podés pedir de nuevo desde la banda de arriba).',
  correoSinPermiso:
    'Falta que el administrador titular verifique el correo de la empresa. Hasta entonces no se pueden dar de alta equipos.',
  suspendida:
    'La empresa está suspendida. Los equipos que ya tenés siguen administrados, pero no se pueden dar de alta nuevos hasta que se reactive.',
  sinAltas: 'Hoy el servidor no está aceptando altas nuevas para esta empresa.',
} as const;

export const SIN_TELEFONO = {
  titulo: 'Conectá un teléfono, o empezá la guía sin él',
  texto: 'No vemos ningún teléfono conectado. Si conectás uno con el cable USB y ya tiene la depuración encendida, el aviso salta solo.',
  nuevo: '¿El equipo es nuevo, recién sacado de la caja?',
  nuevoTexto:
    'Es normal que la computadora no lo vea: un teléfono sin configurar no puede hablar por el cable hasta que la propia guía lo habilita. Elegí la marca y empezá igual; cuando el teléfono aparezca, la guía lo reconoce sola.',
  empezar: 'Empezar la guía',
} as const;

export const GUIA = {
  ruta: 'Vantel / Configurar equipo',
  android: (version: string) => ` · Android ${version}`,
  paso: (n: number, total: number) => `Paso ${n} de ${total}`,
  detectado: 'Listo, lo detectamos desde el cable. Pasando al siguiente paso…',
  variantes: 'También puede llamarse',
  queVaAPasar: 'Qué va a pasar',
  telefonoNuevo: 'Teléfono nuevo',
  noEncuentro: 'No encuentro esta opción',
  saltear: '¿Seguís sin encontrarla? Saltear este paso y avisarnos',
  saltarFabrica: {
    titulo: '¿El teléfono ya está configurado y llegaste a la pantalla de inicio?',
    texto: (n: number) => `Podés saltarte las ${n} pantallas del asistente de fábrica, pero solo si estas tres cosas son verdad:`,
    condiciones: [
      'NO iniciar sesión en ninguna cuenta: ni Google, ni Samsung, ni Xiaomi/Mi.',
      'SÍ conectar el WiFi.',
      'Todo lo demás (idioma, país, huella, gestos) da igual.',
    ],
    boton: 'Saltar esa parte',
  },
  noContesta: 'El teléfono todavía no contesta por cable.',
  noContestaFin:
    ' Revisá el paso de la Depuración USB y el permiso en la pantalla del teléfono. En cuanto conteste, este botón se enciende solo.',
  unaCuenta: 'El teléfono contesta, pero todavía vemos una cuenta puesta. Sacalas antes de Terminar o el alta va a fallar.',
  variasCuentas: (n: number) =>
    `El teléfono contesta, pero todavía vemos ${n} cuentas puestas. Sacalas antes de Terminar o el alta va a fallar.`,
  sinCuentas: 'El teléfono ya contesta y no le quedan cuentas puestas',
  contesta: 'El teléfono ya contesta',
  cancelar: 'Cancelar configuración',
  atras: 'Atrás',
  siguiente: 'Siguiente',
  terminar: 'Terminar',
  pedirDatos: {
    titulo: 'Antes de configurar: quién lo usa y la constancia',
    texto:
      'El teléfono queda registrado con la persona que lo va a usar y lo que marcó de la constancia de entrega. Marcá la constancia para seguir; si todavía no la firmó, imprimila ahora.',
    cancelar: 'Cancelar',
    configurar: 'Configurar el equipo',
  },
} as const;

export const VARIOS = {
  titulo: 'Hay más de un teléfono conectado',
  texto: (n: number) =>
    `Hay ${n} teléfonos enchufados y listos al mismo tiempo. Lo más seguro es desconectar todos menos el que estás configurando, y volver a intentar.`,
  serie: (serial: string) => `Serie ${serial}`,
  siSeguis: 'Si seguís',
  siSeguisTexto:
    'La administración se le pone a ESE equipo, el de arriba. Si no es el que tenés en la mano, alguien se va a llevar un teléfono sin administrar.',
  continuar: 'Sí, configurar este',
  cancelar: 'Cancelar',
} as const;

export const REVISION = {
  tituloUno: 'Antes de configurar este equipo',
  tituloVarios: (n: number) => `Antes de configurar: hay ${n} cosas que revisar`,
  intro: (equipo: string) => `${equipo}. La administración se va a instalar igual: lo que sigue es sobre lo que no va a quedar puesto.`,
  ahora: 'Ahora:',
  siLoEntregas: 'Si lo entregás así:',
  arreglable: 'Esto sí se puede arreglar más adelante, a distancia.',
  noArreglable: 'Y esto NO se arregla a distancia: hace falta tener el teléfono de vuelta en la mano.',
  cancelar: 'Cancelar',
  configurarIgual: 'Configurar igual',
  yaLoArregle: 'Ya lo arreglé, revisar',
  revisando: 'Revisando…',
  oem: {
    titulo: 'El «Desbloqueo de OEM» está encendido',
    queEs:
      'Es un interruptor de Opciones de desarrollador. Mientras siga encendido, el sistema ignora entero el muro de cuenta: el equipo va a figurar protegido en tu lista y no lo va a estar. Si alguien lo restablece de fábrica, lo puede volver a usar sin tu cuenta.',
    arreglo: 'En el teléfono, Ajustes → Opciones de desarrollador → apagá «Desbloqueo de OEM». Después tocá «Ya lo arreglé, revisar».',
    consecuencia: 'El equipo queda sin ninguna protección contra el restablecimiento de fábrica.',
  },
  conexion: {
    titulo: 'No hay conexión con el servidor',
    queEs:
      'Antes de tocar el teléfono se le pide al servidor el permiso para que el equipo se registre en tu lista. Sin conexión no se puede pedir, y el alta no va a arrancar.',
    arreglo: 'Revisá el internet de la computadora y tocá «Ya lo arreglé, revisar».',
    consecuencia: 'El alta se detiene antes de instalar nada: el teléfono queda como está y se puede reintentar cuando vuelva internet.',
  },
  bateria: {
    titulo: (n: number) => `El teléfono tiene ${n} % de batería`,
    queEs: 'La configuración tarda varios minutos. Si el equipo se apaga en el medio hay que empezar de nuevo, y el cable carga despacio.',
    arreglo: 'Dejalo cargando un rato y tocá «Ya lo arreglé, revisar».',
    consecuencia: 'Puede que el alta se corte a mitad de camino y haya que rehacerla.',
  },
} as const;

export const PENDIENTE = {
  titulo: 'Quedó una configuración a medias',
  equipo: (etiqueta: string) => `«${etiqueta}»`,
  unEquipo: 'Un equipo',
  fin: '. La guía quedó donde ibas: podés seguirla aunque la computadora todavía no vea el teléfono.',
  descartar: 'Descartar',
  continuar: 'Continuar la guía',
} as const;
