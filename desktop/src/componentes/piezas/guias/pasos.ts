// The steps of every guide layer: the phone's factory welcome first, then the settings that turn
// on USB debugging, and last the three steps every layer shares (cable mode, authorisation,
// accounts). Menu names are written as each skin shows them in Spanish.
import {
  ABRIR_AJUSTES,
  AUTORIZACION,
  AVISO_BLOQUEADOR,
  AVISO_GOOGLE,
  AVISO_LISTO,
  AVISO_TRES_INTERRUPTORES,
  AYUDA_BLOQUEADOR,
  AYUDA_BUSCAR,
  AYUDA_CUENTA_MARCA,
  AYUDA_INTERRUPTOR,
  AYUDA_SIETE_TOQUES,
  CUENTA_HUAWEI,
  CUENTAS,
  INSTRUCCION_GOOGLE,
  INSTRUCCION_LISTO,
  INSTRUCCION_TRES_INTERRUPTORES,
  MODO_CABLE,
  QUE_PASA_SIETE_TOQUES,
  cuentaMarca,
} from './textos.ts';
import type { Paso, PasosPorCapa, Pregunta } from './tipos.ts';

type Inicial = Omit<Paso, 'inicial' | 'comprobacion' | 'ayuda'> & { ayuda?: readonly Pregunta[] };
const inicial = (p: Inicial): Paso => ({ inicial: true, comprobacion: null, ayuda: [], ...p });

// ---------------------------------------------------------------- factory welcome, shared steps

const AYUDA_NO_VEO_BOTON: Pregunta = {
  pregunta: 'No veo el botón que dice el paso',
  respuesta:
    'Suele estar abajo de todo, a veces en letras chicas y sin recuadro. Si el teclado lo tapa, tocá la flecha de atrás para esconderlo.',
};

const OOBE: Record<string, Paso> = {
  'oobe-idioma': inicial({
    pantalla: 'oobe-idioma',
    titulo: 'Elegí el idioma y tocá «Comenzar»',
    instruccion:
      'En la primera pantalla del teléfono fijate que diga «Español». Si dice otro idioma, tocalo y elegí el español de tu país; después tocá «Comenzar».',
    variantes: 'El botón puede decir «Empezar», «Iniciar» o ser una flecha.',
    queVaAPasar: 'Aparece la pantalla de la tarjeta SIM o la del WiFi.',
    ayuda: [
      {
        pregunta: 'La pantalla está en otro idioma',
        respuesta: 'Tocá el nombre del idioma, en el medio de la pantalla, y buscá «Español» en la lista.',
      },
      AYUDA_NO_VEO_BOTON,
    ],
  }),
  'oobe-sim': inicial({
    pantalla: 'oobe-sim',
    titulo: 'Si te pide la tarjeta SIM, tocá «Omitir»',
    instruccion:
      'Si el teléfono no tiene el chip puesto, te pide insertarlo. No hace falta: tocá «Omitir». Si ya tiene el chip, esta pantalla no aparece.',
    variantes: 'Puede decir «Saltar» u «Omitir por ahora».',
    queVaAPasar: 'Sigue la lista de redes WiFi.',
    ayuda: [AYUDA_NO_VEO_BOTON],
  }),
  'oobe-wifi': inicial({
    pantalla: 'oobe-wifi',
    titulo: 'Conectá el teléfono al WiFi',
    instruccion:
      'Tocá el nombre de tu red, escribí la contraseña y tocá «Conectar». Cuando debajo del nombre diga «Conectado», tocá «Siguiente».',
    variantes: 'La pantalla puede llamarse «Conectarse a Wi-Fi», «WLAN» o «Redes».',
    aviso: {
      titulo: 'Este paso NO se saltea',
      texto:
        'Sin internet el teléfono no termina de prepararse y Vantel no lo puede registrar. Si no ves tu red, acercate al router o usá los datos del chip.',
    },
    ayuda: [
      {
        pregunta: 'No aparece mi red',
        respuesta: 'Acercate al router y esperá unos segundos: la lista se actualiza sola. Si es una red oculta, tocá «Agregar red».',
      },
      {
        pregunta: 'Dice «Contraseña incorrecta»',
        respuesta: 'Tocá la red de nuevo y escribila despacio: distingue mayúsculas de minúsculas.',
      },
    ],
  }),
  'oobe-copiar': inicial({
    pantalla: 'oobe-copiar',
    titulo: 'Cuando pregunte si copiar datos, elegí «No copiar»',
    instruccion:
      'El teléfono ofrece traer apps y datos de otro teléfono o de una copia en la nube. No elijas ninguna opción: tocá «No copiar», abajo a la izquierda.',
    variantes: 'Puede decir «No copiar nada», «Configurar como nuevo» u «Omitir».',
    aviso: {
      titulo: 'Copiar datos te mete una cuenta sin avisar',
      texto:
        'Para copiar, el teléfono te hace iniciar sesión con la cuenta del otro equipo, y esa cuenta queda puesta en este. Con una cuenta puesta Vantel no se puede instalar.',
    },
    ayuda: [AYUDA_NO_VEO_BOTON],
  }),
  'oobe-google': inicial({
    pantalla: 'oobe-google',
    titulo: 'NO inicies sesión con Google: tocá «Omitir»',
    instruccion: INSTRUCCION_GOOGLE,
    variantes:
      'Puede decir «Omitir», «Saltar» u «Omitir por ahora». Si después pregunta «¿Omitir la configuración de la cuenta?», tocá «Omitir» otra vez.',
    queVaAPasar: 'Aparecen los servicios de Google, que no piden ninguna cuenta.',
    aviso: AVISO_GOOGLE,
    ayuda: AYUDA_CUENTA_MARCA,
  }),
  'oobe-servicios': inicial({
    pantalla: 'oobe-servicios',
    titulo: 'En los servicios de Google, aceptá y seguí',
    instruccion:
      'Es una lista de interruptores (ubicación, búsqueda de redes, diagnóstico). Da igual cómo queden: bajá hasta el final y tocá «Aceptar».',
    variantes: 'Mientras no llegues al final, el botón dice «Más».',
    queVaAPasar: 'Sigue el bloqueo de pantalla.',
    ayuda: [
      {
        pregunta: 'El botón dice «Más» y no «Aceptar»',
        respuesta: 'Tocá «Más» hasta llegar al final de la lista: ahí cambia a «Aceptar».',
      },
    ],
  }),
  'oobe-bloqueo': inicial({
    pantalla: 'oobe-bloqueo',
    titulo: 'Saltá el bloqueo de pantalla',
    instruccion:
      'El teléfono ofrece poner huella, rostro, PIN o patrón. Tocá «Omitir» y, si pregunta de nuevo, «Omitir de todos modos». El bloqueo lo pone después quien lo va a usar.',
    variantes: 'Puede decir «Ahora no», «Saltar» u «Omitir configuración».',
    ayuda: [
      {
        pregunta: 'Quiero dejarle un PIN puesto',
        respuesta:
          'Se puede, a Vantel no le molesta. Pero anotalo: lo vas a necesitar para desbloquear el teléfono en los pasos que siguen.',
      },
    ],
  }),
  'oobe-google-extras': inicial({
    pantalla: 'oobe-google-extras',
    titulo: 'Saltá todos los extras de Google',
    instruccion:
      'Pueden aparecer varias pantallas seguidas: el Asistente de Google, «Voice Match», apps adicionales, pagos. En cada una tocá «Omitir», «Ahora no» o «No, gracias».',
    variantes: 'También puede decir «Saltar» o «Más tarde».',
    aviso: {
      titulo: 'Ninguna de estas pantallas te pide una cuenta',
      texto:
        'Son ofrecimientos que se pueden saltar sin perder nada. Si alguna te pide un correo, no lo escribas: es que hay que tocar «Omitir».',
    },
    ayuda: [AYUDA_NO_VEO_BOTON],
  }),
  'oobe-listo': inicial({
    pantalla: 'oobe-listo',
    titulo: 'Llegaste a la pantalla de inicio: comprobá dos cosas',
    instruccion: INSTRUCCION_LISTO,
    queVaAPasar: 'Ahora viene la parte de Ajustes: encender las opciones de desarrollador y la depuración por USB.',
    aviso: AVISO_LISTO,
    ayuda: [
      {
        pregunta: 'Inicié sesión con una cuenta sin querer',
        respuesta:
          'Se puede sacar en el último paso de esta guía, desde Ajustes → Cuentas. Si no te deja, hay que restablecer el teléfono de fábrica.',
      },
    ],
  }),
  'oobe-region': inicial({
    pantalla: 'oobe-region',
    titulo: 'Elegí el país y tocá «Siguiente»',
    instruccion: 'Buscá tu país en la lista, tocalo para marcarlo y después tocá «Siguiente».',
    variantes: 'La pantalla puede llamarse «País o región» o «Región».',
    ayuda: [
      {
        pregunta: 'Mi país no aparece a la vista',
        respuesta: 'La lista va en orden alfabético: deslizá hacia arriba o usá la lupa para buscarlo.',
      },
    ],
  }),
  'oobe-privacidad': inicial({
    pantalla: 'oobe-privacidad',
    titulo: 'En «Datos y privacidad», aceptá y seguí',
    instruccion: 'El teléfono explica qué datos usa el sistema para conectarse a internet. Tocá «Aceptar».',
    variantes: 'Puede decir «Acepto» o «Siguiente».',
    aviso: {
      titulo: 'Acá no hay ninguna cuenta de por medio',
      texto: 'Es el aviso de privacidad del sistema. Aceptarlo no pone ninguna cuenta en el teléfono.',
    },
  }),
  'oobe-fecha-hora': inicial({
    pantalla: 'oobe-fecha-hora',
    titulo: 'Comprobá la fecha y la hora',
    instruccion:
      'Fijate que la fecha, la hora y la zona horaria sean las de tu país. Si están bien, tocá «Siguiente»; si no, tocalas para corregirlas.',
    aviso: {
      titulo: 'Esta sí conviene dejarla bien',
      texto:
        'Con la fecha o la hora mal, la conexión segura con el servidor falla y el alta no se puede registrar.',
    },
  }),
  'oobe-navegacion': inicial({
    pantalla: 'oobe-navegacion',
    titulo: 'Elegí cómo se navega y seguí',
    instruccion:
      'El teléfono pregunta si usar gestos o los tres botones de abajo. Elegí el que te resulte cómodo (los botones son lo más fácil) y tocá «Siguiente».',
    variantes: 'Puede llamarse «Navegación del sistema» o «Navegación».',
  }),
  'oobe-terminos': inicial({
    pantalla: 'oobe-terminos',
    titulo: 'Aceptá los términos y condiciones',
    instruccion:
      'Marcá la casilla de los términos (las opcionales, como «Información de diagnóstico», se pueden dejar sin marcar) y tocá «Aceptar».',
    variantes: 'El botón puede decir «Acepto», «Aceptar todo» o «Siguiente».',
  }),
  'oobe-red-movil': inicial({
    pantalla: 'oobe-red-movil',
    titulo: 'En «Red móvil», tocá «Configurar más tarde en Ajustes»',
    instruccion:
      'Si el teléfono no tiene chip, ofrece configurar la red móvil o una eSIM. No hace falta ahora: tocá «Configurar más tarde en Ajustes», abajo.',
    variantes: 'Puede decir «Omitir» o «Más tarde».',
  }),
  'oobe-terminos-marca': inicial({
    pantalla: 'oobe-terminos-marca',
    titulo: 'Aceptá los términos de Samsung y seguí',
    instruccion:
      'Samsung muestra sus propias condiciones. Marcá solo las obligatorias (las que no dicen «opcional») y tocá «Aceptar».',
    variantes: 'El botón puede decir «Siguiente» o «Acepto».',
  }),
  'oobe-modo-pantalla': inicial({
    pantalla: 'oobe-modo-pantalla',
    titulo: 'Elegí el modo «Claro» de pantalla',
    instruccion: 'Tocá el dibujo de la pantalla blanca, que dice «Claro», y después tocá «Siguiente».',
    aviso: {
      titulo: 'Por qué pedimos «Claro» y no da lo mismo',
      texto:
        'Todos los dibujos de esta guía muestran las pantallas en modo claro. En modo oscuro los menús se ven distintos y cuesta mucho más encontrar cada opción.',
    },
  }),
};

const cuentaDeMarca = (marca: string): Paso =>
  inicial({ pantalla: 'oobe-cuenta-marca', ...cuentaMarca(marca), ayuda: AYUDA_CUENTA_MARCA });

const CUENTA_HUAWEI_PASO: Paso = inicial({
  pantalla: 'oobe-cuenta-marca',
  titulo: CUENTA_HUAWEI.titulo,
  instruccion: CUENTA_HUAWEI.instruccion,
  variantes: CUENTA_HUAWEI.variantes,
  queVaAPasar: 'Sigue la pantalla final de bienvenida.',
  aviso: CUENTA_HUAWEI.aviso,
  ayuda: [CUENTA_HUAWEI.ayudaPropia, ...AYUDA_CUENTA_MARCA],
});

// A shared welcome step, with the skin's own button or menu names where they differ.
const oobe = (clave: string, cambios: Partial<Paso> = {}): Paso => ({ ...OOBE[clave], ...cambios });

// ---------------------------------------------------------------- factory welcome, Xiaomi

const OOBE_XIAOMI: Paso[] = [
  inicial({
    pantalla: 'oobe-bienvenida',
    titulo: 'Prendé el teléfono y tocá la flecha',
    instruccion:
      'Mantené apretado el botón de encendido hasta que aparezca el logo. En la pantalla de bienvenida, tocá la flecha del medio.',
    queVaAPasar: 'Aparece la lista de idiomas.',
  }),
  inicial({
    pantalla: 'oobe-idioma',
    titulo: 'Elegí el idioma y tocá «Siguiente»',
    instruccion: 'Tocá «Español» en la lista (bajando si hace falta) y después «Siguiente».',
    ayuda: [
      { pregunta: 'No encuentro «Español»', respuesta: 'La lista es larga: deslizá hacia arriba despacio. Está ordenada por el nombre de cada idioma.' },
    ],
  }),
  oobe('oobe-region', { titulo: 'Elegí el país y tocá «Siguiente»', variantes: 'La pantalla se llama «Seleccionar región».' }),
  inicial({
    pantalla: 'oobe-terminos',
    titulo: 'Marcá la casilla y aceptá los términos',
    instruccion:
      'Xiaomi muestra el «Acuerdo de usuario» y la «Política de privacidad». Marcá la casilla de abajo y tocá «Aceptar».',
    variantes: 'El botón puede decir «Siguiente» o «Acepto».',
  }),
  inicial({
    pantalla: 'oobe-copiar',
    titulo: 'En «Configurar con otro dispositivo», tocá «Omitir»',
    instruccion:
      'Xiaomi ofrece copiar todo desde otro teléfono Android. No lo uses: tocá «Omitir», abajo.',
    aviso: OOBE['oobe-copiar'].aviso,
    ayuda: [AYUDA_NO_VEO_BOTON],
  }),
  oobe('oobe-wifi', {
    instruccion:
      'En «Conectar a una red Wi-Fi», tocá el nombre de tu red, escribí la contraseña y tocá «Conectar». Cuando diga «Conectado», tocá «Siguiente».',
  }),
  inicial({
    pantalla: 'oobe-quien',
    titulo: 'Cuando pregunte para quién es, tocá «Para mí»',
    instruccion:
      'HyperOS pregunta si el teléfono es para vos o para un chico. Tocá «Para mí»: la otra opción pone controles parentales y pide la cuenta de un adulto.',
  }),
  oobe('oobe-google'),
  inicial({
    pantalla: 'oobe-bloqueo',
    titulo: 'Saltá el bloqueo de pantalla: tocá «Saltar»',
    instruccion:
      'En «Proteger tu teléfono», tocá «Saltar» abajo y confirmá con «Saltar» otra vez. La huella o el PIN los pone después quien lo va a usar.',
    variantes: 'Puede decir «Omitir» o «Ahora no».',
  }),
  inicial({
    pantalla: 'oobe-servicios',
    titulo: 'En «Servicios de Google», bajá con «Más» y aceptá',
    instruccion:
      'Tocá «Más» hasta que el botón cambie a «Aceptar», y tocá «Aceptar». Los interruptores pueden quedar como están.',
  }),
  inicial({
    pantalla: 'oobe-apps-play',
    titulo: 'En «Revisar apps adicionales», tocá «Aceptar»',
    instruccion:
      'Google Play propone instalar algunas apps. No importa cuáles queden marcadas: tocá «Aceptar».',
    variantes: 'Puede decir «Instalar» o «Siguiente».',
  }),
  inicial({
    pantalla: 'oobe-ajustes-basicos',
    titulo: 'En «Ajustes básicos», bajá y tocá «Siguiente»',
    instruccion:
      'Es una lista de opciones de Xiaomi (actualizaciones automáticas, ubicación, diagnóstico). Bajá hasta el final y tocá «Siguiente».',
  }),
  inicial({
    pantalla: 'oobe-fuente',
    titulo: 'En «Ajustes de fuente», tocá «Siguiente»',
    instruccion: 'Podés agrandar la letra con la barra si te resulta cómodo. Después tocá «Siguiente».',
  }),
  inicial({
    pantalla: 'oobe-launcher',
    titulo: 'Elegí «Cajón de aplicaciones» y tocá «Siguiente»',
    instruccion:
      'Con el cajón, las apps quedan todas juntas y el engranaje de «Configuración» es más fácil de encontrar. Tocá «Cajón de aplicaciones» y después «Siguiente».',
    variantes: 'La otra opción se llama «Clásico».',
  }),
  inicial({
    pantalla: 'oobe-apps-getapps',
    titulo: 'DESTILDÁ las «Aplicaciones recomendadas» y tocá «Siguiente»',
    instruccion:
      'Xiaomi marca de antemano varias apps para instalar desde su tienda. Tocá cada casilla marcada para destildarla y después tocá «Siguiente».',
    aviso: {
      titulo: 'Destildalas aunque parezca que no importa',
      texto: 'Esas apps se bajan solas durante el alta, ocupan la conexión y pueden mostrar carteles encima de los pasos que siguen.',
    },
  }),
  inicial({
    pantalla: 'oobe-navegacion',
    titulo: 'Elegí cómo se navega y tocá «Siguiente»',
    instruccion: 'Elegí «Botones» o «Gestos» (con botones es lo más fácil) y tocá «Siguiente».',
  }),
  inicial({
    pantalla: 'oobe-recientes',
    titulo: 'En «Diseño de Recientes», tocá «Siguiente»',
    instruccion: 'Da igual si elegís la vista vertical u horizontal. Tocá «Siguiente».',
  }),
  oobe('oobe-listo'),
];

// ---------------------------------------------------------------- settings

type Ajuste = Omit<Paso, 'inicial' | 'comprobacion'> & { comprobacion?: Paso['comprobacion'] };
const ajuste = (p: Ajuste): Paso => ({ inicial: false, comprobacion: 'depuracion', ...p });

const abrirAjustes = (instruccion = ABRIR_AJUSTES.instruccion): Paso =>
  ajuste({
    pantalla: '01-ajustes',
    titulo: ABRIR_AJUSTES.titulo,
    instruccion,
    variantes: ABRIR_AJUSTES.variantes,
    ayuda: ABRIR_AJUSTES.ayuda,
  });

const entrar = (pantalla: string, titulo: string, instruccion: string, variantes?: string): Paso =>
  ajuste({ pantalla, titulo, instruccion, ...(variantes ? { variantes } : {}), ayuda: AYUDA_BUSCAR });

const sieteToques = (pantalla: string, titulo: string, instruccion: string, variantes?: string): Paso =>
  ajuste({
    pantalla,
    titulo,
    instruccion,
    ...(variantes ? { variantes } : {}),
    queVaAPasar: QUE_PASA_SIETE_TOQUES,
    repeticiones: 7,
    ayuda: AYUDA_SIETE_TOQUES,
  });

const interruptor = (titulo: string, instruccion: string, variantes?: string, extra: Partial<Paso> = {}): Paso =>
  ajuste({
    pantalla: '05-opciones-desarrollador',
    titulo,
    instruccion,
    ...(variantes ? { variantes } : {}),
    queVaAPasar: 'El teléfono pregunta si permitir la depuración por USB: tocá «Aceptar».',
    ayuda: AYUDA_INTERRUPTOR,
    ...extra,
  });

const finales = (variantesCuentas = CUENTAS.variantes): Paso[] => [
  ajuste({ pantalla: '08-usb', comprobacion: 'modo-archivos', ...MODO_CABLE }),
  ajuste({ pantalla: '07-permitir-depuracion', comprobacion: 'autorizado', ...AUTORIZACION }),
  ajuste({
    pantalla: '09-cuentas',
    comprobacion: 'sin-cuentas',
    titulo: CUENTAS.titulo,
    instruccion: CUENTAS.instruccion,
    variantes: variantesCuentas,
    aviso: CUENTAS.aviso,
    ayuda: CUENTAS.ayuda,
  }),
];

// The settings of a skin close to stock Android: About phone, seven taps, System, the switch.
interface Cercano {
  tituloAcerca: string;
  instruccionAcerca: string;
  tituloToques: string;
  instruccionToques: string;
  variantesToques?: string;
  tituloOpciones: string;
  instruccionOpciones: string;
  variantesOpciones?: string;
  tituloInterruptor: string;
  instruccionInterruptor: string;
  extraInterruptor?: Partial<Paso>;
}

const cercano = (c: Cercano): Paso[] => [
  abrirAjustes(),
  entrar('01-ajustes', c.tituloAcerca, c.instruccionAcerca),
  sieteToques('02-acerca', c.tituloToques, c.instruccionToques, c.variantesToques),
  entrar('04b-llegar-a-opciones', c.tituloOpciones, c.instruccionOpciones, c.variantesOpciones),
  interruptor(c.tituloInterruptor, c.instruccionInterruptor, undefined, c.extraInterruptor),
  ...finales(),
];

const TOQUES_TITULO = 'Tocá 7 veces seguidas en «Número de compilación»';
const TOQUES_BAJA = 'Bajá hasta «Número de compilación» y tocalo 7 veces';

const ACERCA_DEL_TELEFONO = 'Bajá hasta el final y entrá en «Acerca del teléfono»';

const AJUSTES_ANDROID = cercano({
  tituloAcerca: ACERCA_DEL_TELEFONO,
  instruccionAcerca: 'La lista de Ajustes es larga: deslizá hacia arriba hasta el final y tocá «Acerca del teléfono».',
  tituloToques: TOQUES_TITULO,
  instruccionToques:
    'Bajá hasta el final de «Acerca del teléfono». El último renglón es «Número de compilación»: tocalo 7 veces seguidas, rápido. Si pide el PIN, escribilo.',
  tituloOpciones: 'Entrá en «Sistema» y después en «Opciones para desarrolladores»',
  instruccionOpciones:
    'Volvé a la lista de Ajustes, entrá en «Sistema» y bajá hasta «Opciones para desarrolladores», que apareció recién.',
  variantesOpciones: 'En algunos equipos está directamente en la lista principal de Ajustes.',
  tituloInterruptor: 'Encendé «Depuración por USB»',
  instruccionInterruptor: 'Bajá hasta la sección «Depuración» y tocá el interruptor de «Depuración por USB».',
});

const AJUSTES_MOTOROLA = cercano({
  tituloAcerca: ACERCA_DEL_TELEFONO,
  instruccionAcerca: 'Deslizá la lista de Ajustes hacia arriba hasta el final y tocá «Acerca del teléfono».',
  tituloToques: TOQUES_TITULO,
  instruccionToques:
    'En «Acerca del teléfono», bajá hasta el final: el último renglón es «Número de compilación». Tocalo 7 veces seguidas, rápido.',
  tituloOpciones: 'Entrá en «Sistema» y después en «Opciones de desarrollador»',
  instruccionOpciones: 'Volvé a Ajustes, entrá en «Sistema» y tocá «Opciones de desarrollador», casi al final.',
  variantesOpciones: 'Puede llamarse «Opciones para desarrolladores».',
  tituloInterruptor: 'Encendé «Depuración por USB»',
  instruccionInterruptor: 'Bajá hasta la sección «Depuración» y tocá el interruptor de «Depuración por USB».',
});

const AJUSTES_TRANSSION = cercano({
  tituloAcerca: 'Bajá hasta el final y entrá en «Mi teléfono»',
  instruccionAcerca: 'En HiOS y XOS «Acerca del teléfono» se llama «Mi teléfono» y está al final de la lista: bajá y tocalo.',
  tituloToques: TOQUES_TITULO,
  instruccionToques:
    'En «Mi teléfono», bajá hasta «Número de compilación» y tocalo 7 veces seguidas, rápido. A veces está dentro de «Más información» o «Versión de software».',
  tituloOpciones: 'Entrá en «Sistema» y después en «Opciones de desarrollador»',
  instruccionOpciones: 'Volvé a Ajustes, entrá en «Sistema» y tocá «Opciones de desarrollador».',
  variantesOpciones: 'En algunos equipos está en «Ajustes adicionales» o «Más ajustes».',
  tituloInterruptor: 'Encendé los interruptores de depuración que aparezcan',
  instruccionInterruptor:
    'En la sección «Depuración», prendé «Depuración por USB». Si también aparecen «Instalar vía USB» o «Depuración USB (ajustes de seguridad)», prendelos.',
  extraInterruptor: { comprobacion: 'interruptores-extra' },
});

const huaweiHonor = (tituloOpciones: string, opciones: string, marca: string) =>
  cercano({
    tituloAcerca: ACERCA_DEL_TELEFONO,
    instruccionAcerca: 'Deslizá la lista de Ajustes hasta el final y tocá «Acerca del teléfono».',
    tituloToques: TOQUES_TITULO,
    instruccionToques: `Tocá 7 veces seguidas, rápido, el renglón «Número de compilación». ${marca} pide el PIN si el equipo tiene uno.`,
    tituloOpciones,
    instruccionOpciones: `Volvé a Ajustes, entrá en «Sistema y actualizaciones» y tocá «${opciones}», casi al final.`,
    variantesOpciones: 'En versiones anteriores la sección se llama «Sistema».',
    tituloInterruptor: 'Encendé «Depuración por USB»',
    instruccionInterruptor:
      'Tocá el interruptor de «Depuración por USB». Si también aparece «Permitir depuración ADB en modo Solo carga», prendelo.',
  });

const tcl = (opciones: string): Paso[] =>
  cercano({
    tituloAcerca: ACERCA_DEL_TELEFONO,
    instruccionAcerca: 'Deslizá la lista de Ajustes hasta el final y tocá «Acerca del teléfono».',
    tituloToques: TOQUES_BAJA,
    instruccionToques: 'Bajá hasta el renglón «Número de compilación» y tocalo 7 veces seguidas, rápido.',
    tituloOpciones: 'Entrá en «Sistema» y después en «Opciones de desarrollador»',
    instruccionOpciones: `Volvé a Ajustes, entrá en «Sistema» y tocá «${opciones}».`,
    variantesOpciones: 'Puede llamarse «Opciones para desarrolladores».',
    tituloInterruptor: 'Encendé «Depuración por USB»',
    instruccionInterruptor: 'Bajá hasta la sección «Depuración» y tocá el interruptor de «Depuración por USB».',
  });

const AJUSTES_BLU = cercano({
  tituloAcerca: 'Bajá hasta el final y entrá en «Acerca del dispositivo»',
  instruccionAcerca: 'En BLU «Acerca del teléfono» se llama «Acerca del dispositivo»: está al final de la lista de Ajustes.',
  tituloToques: TOQUES_TITULO,
  instruccionToques: 'Bajá hasta «Número de compilación» y tocalo 7 veces seguidas, rápido.',
  tituloOpciones: 'Entrá en «Sistema» y después en «Opciones de desarrollador»',
  instruccionOpciones: 'Volvé a Ajustes, entrá en «Sistema» y tocá «Opciones de desarrollador».',
  tituloInterruptor: 'Encendé «Depuración por USB»',
  instruccionInterruptor: 'Bajá hasta la sección «Depuración» y tocá el interruptor de «Depuración por USB».',
});

const samsungHastaDepuracion: Paso[] = [
  abrirAjustes(),
  entrar(
    '01-ajustes',
    ACERCA_DEL_TELEFONO,
    'La lista de Ajustes de Samsung es larga: deslizá hacia arriba hasta el final y tocá «Acerca del teléfono».',
  ),
  entrar('02-acerca', 'Entrá en «Información del software»', 'Dentro de «Acerca del teléfono», tocá «Información del software».'),
  sieteToques(
    '03-info-software',
    'Tocá 7 veces seguidas en «Número de compilación»',
    'Tocá 7 veces seguidas, rápido, el renglón «Número de compilación». Si pide el PIN o el patrón, ponelo.',
    'Samsung avisa con «Modo de desarrollador activado».',
  ),
  entrar(
    '04b-llegar-a-opciones',
    'Volvé a Ajustes y entrá en «Opciones de desarrollador»',
    'Volvé dos veces atrás hasta la lista de Ajustes y bajá al final: debajo de «Acerca del teléfono» apareció «Opciones de desarrollador».',
  ),
  interruptor('Encendé «Depuración USB»', 'Bajá hasta la sección «Depuración» y tocá el interruptor de «Depuración USB».'),
];

const bloqueador = (pantalla: string, instruccion: string): Paso =>
  ajuste({
    pantalla,
    comprobacion: null,
    titulo: 'Apagá el «Bloqueador automático»',
    instruccion,
    aviso: AVISO_BLOQUEADOR,
    ayuda: AYUDA_BLOQUEADOR,
  });

const AJUSTES_ONEUI6: Paso[] = [
  ...samsungHastaDepuracion,
  bloqueador(
    '06-seguridad',
    'Volvé a Ajustes, entrá en «Seguridad y privacidad», tocá «Bloqueador automático» y apagá el interruptor.',
  ),
  ...finales(),
];

const AJUSTES_ONEUI7: Paso[] = [
  ...samsungHastaDepuracion,
  ajuste({
    pantalla: '06-seguridad',
    comprobacion: null,
    titulo: 'Entrá en «Seguridad y privacidad» y después en «Ajustes de seguridad adicionales»',
    instruccion:
      'Volvé a Ajustes y tocá «Seguridad y privacidad». Bajá hasta el final y tocá «Ajustes de seguridad adicionales».',
    aviso: AVISO_BLOQUEADOR,
    ayuda: AYUDA_BLOQUEADOR,
  }),
  bloqueador('06b-auto-blocker', 'Tocá «Bloqueador automático» y apagá el interruptor de arriba.'),
  ...finales(),
];

const AJUSTES_XIAOMI: Paso[] = [
  // Xiaomi's Ajustes is called «Configuración».
  {
    ...abrirAjustes('En Xiaomi, Ajustes se llama «Configuración». Buscá el ícono del engranaje y tocalo.'),
    titulo: 'Agarrá el teléfono y abrí «Configuración»',
  },
  entrar('01-ajustes', 'Entrá en «Acerca del teléfono»', 'Es el primer renglón de «Configuración», arriba de todo.'),
  sieteToques(
    '02-acerca',
    'Tocá 7 veces seguidas en «Versión del sistema operativo»',
    'Tocá 7 veces seguidas, rápido, el recuadro «Versión del sistema operativo». Si pide el PIN, escribilo.',
    'En equipos más viejos se llama «Versión de MIUI»; en algunos, «Versión de HyperOS».',
  ),
  entrar(
    '04a-config-adicional',
    'Volvé atrás y entrá en «Configuración adicional»',
    'Volvé a la lista de «Configuración» y bajá hasta «Configuración adicional».',
    'Puede llamarse «Ajustes adicionales».',
  ),
  entrar('04b-llegar-a-opciones', 'Entrá en «Opciones para desarrolladores»', 'Dentro de «Configuración adicional», bajá y tocá «Opciones para desarrolladores».'),
  interruptor('Encendé los TRES interruptores', INSTRUCCION_TRES_INTERRUPTORES, undefined, {
    comprobacion: 'interruptores-extra',
    aviso: AVISO_TRES_INTERRUPTORES,
    queVaAPasar: 'Al prender cada uno aparece un cartel rojo de advertencia: es el paso que sigue.',
  }),
  ajuste({
    pantalla: '05b-peligro',
    titulo: 'Pasá el cartel rojo que dice «Peligro»',
    instruccion:
      'Xiaomi muestra una advertencia con una cuenta regresiva. Esperá a que el botón se habilite, marcá la casilla si la hay y tocá «Aceptar». Puede aparecer dos o tres veces seguidas.',
    variantes: 'El botón puede decir «Siguiente» mientras queden advertencias.',
    ayuda: [
      {
        pregunta: 'El botón está gris',
        respuesta: 'Es la cuenta regresiva: esperá los segundos que marca y se habilita solo.',
      },
    ],
  }),
  ...finales(CUENTAS.variantesXiaomi),
];

// ---------------------------------------------------------------- factory welcome per skin

const lista = (...claves: string[]) => claves.map((c) => oobe(c));

const OOBE_SAMSUNG: Paso[] = [
  oobe('oobe-idioma', {
    instruccion:
      'En «¡Hola!», fijate que abajo diga «Español». Si dice otro idioma, tocalo y elegí el español de tu país; después tocá «Comenzar».',
  }),
  oobe('oobe-terminos', {
    instruccion:
      'En «Antes de comenzar», marcá «Acepto todo lo anterior» (o solo las obligatorias) y tocá «Aceptar».',
  }),
  oobe('oobe-copiar', {
    instruccion:
      'En «Copiar apps y datos», no conectes ningún otro teléfono: tocá «No copiar», abajo a la izquierda.',
  }),
  oobe('oobe-wifi', {
    instruccion:
      'En «Wi-Fi», tocá el nombre de tu red, escribí la contraseña y tocá «Conectar». Cuando diga «Conectado», tocá «Siguiente».',
  }),
  oobe('oobe-red-movil'),
  oobe('oobe-google'),
  oobe('oobe-servicios'),
  oobe('oobe-bloqueo', {
    instruccion:
      'En «Proteger el teléfono», tocá «Omitir» y confirmá con «Omitir» en el cartel. El bloqueo lo pone después quien lo va a usar.',
  }),
  oobe('oobe-google-extras'),
  cuentaDeMarca('Samsung'),
  oobe('oobe-terminos-marca'),
  oobe('oobe-modo-pantalla'),
  oobe('oobe-listo'),
];

const OOBE_TRANSSION: Paso[] = [
  oobe('oobe-idioma'),
  oobe('oobe-sim'),
  oobe('oobe-wifi'),
  oobe('oobe-terminos', {
    instruccion: 'En «Términos y condiciones», marcá la casilla de abajo y tocá «Aceptar». Las opciones de «Mejorar la experiencia» pueden quedar sin marcar.',
  }),
  oobe('oobe-google'),
  oobe('oobe-servicios'),
  oobe('oobe-google-extras'),
  oobe('oobe-bloqueo'),
  oobe('oobe-copiar', {
    instruccion: 'Al final, HiOS ofrece pasar datos con su app de copia. Tocá «No copiar» o «Omitir».',
  }),
  oobe('oobe-navegacion'),
  oobe('oobe-listo'),
];

const OOBE_HUAWEI: Paso[] = [
  oobe('oobe-idioma', {
    instruccion: 'Tocá «Español» en la lista de idiomas (bajá si hace falta) y después tocá la flecha o «Siguiente».',
    titulo: OOBE['oobe-idioma'].titulo,
  }),
  oobe('oobe-region'),
  oobe('oobe-terminos', {
    instruccion: 'Huawei muestra el «Acuerdo de licencia de usuario final». Tocá «Aceptar» abajo a la derecha.',
  }),
  oobe('oobe-sim'),
  oobe('oobe-wifi'),
  oobe('oobe-privacidad'),
  oobe('oobe-bloqueo', {
    instruccion: 'En «Contraseña de pantalla de bloqueo», tocá «Omitir» abajo y confirmá con «Omitir» otra vez.',
  }),
  CUENTA_HUAWEI_PASO,
  oobe('oobe-listo'),
];

const OOBE_HONOR: Paso[] = [
  oobe('oobe-idioma'),
  oobe('oobe-region'),
  oobe('oobe-terminos', {
    instruccion: 'Honor muestra el «Acuerdo de licencia de usuario final» y el aviso de privacidad. Tocá «Aceptar».',
  }),
  oobe('oobe-sim'),
  oobe('oobe-wifi'),
  oobe('oobe-fecha-hora'),
  oobe('oobe-google'),
  oobe('oobe-servicios'),
  oobe('oobe-bloqueo'),
  cuentaDeMarca('HONOR'),
  oobe('oobe-google-extras'),
  oobe('oobe-listo'),
];

const OOBE_MOTOROLA: Paso[] = [
  ...lista('oobe-idioma', 'oobe-sim', 'oobe-wifi', 'oobe-copiar', 'oobe-google', 'oobe-servicios', 'oobe-bloqueo'),
  oobe('oobe-google-extras', {
    instruccion:
      'Pueden aparecer el Asistente de Google, apps adicionales y las «Experiencias Moto». En cada una tocá «Omitir», «Ahora no» o «No, gracias».',
  }),
  oobe('oobe-navegacion'),
  oobe('oobe-listo'),
];

const OOBE_ANDROID: Paso[] = lista(
  'oobe-idioma',
  'oobe-sim',
  'oobe-wifi',
  'oobe-copiar',
  'oobe-google',
  'oobe-servicios',
  'oobe-bloqueo',
  'oobe-google-extras',
  'oobe-listo',
);

export const PASOS: PasosPorCapa = {
  android: [...OOBE_ANDROID, ...AJUSTES_ANDROID],
  oneui6: [...OOBE_SAMSUNG, ...AJUSTES_ONEUI6],
  oneui7: [...OOBE_SAMSUNG, ...AJUSTES_ONEUI7],
  hyperos: [...OOBE_XIAOMI, ...AJUSTES_XIAOMI],
  myux: [...OOBE_MOTOROLA, ...AJUSTES_MOTOROLA],
  hios: [...OOBE_TRANSSION, ...AJUSTES_TRANSSION],
  emui: [...OOBE_HUAWEI, ...huaweiHonor('Entrá en «Sistema y actualizaciones» y después en «Opciones de desarrollador»', 'Opciones de desarrollador', 'Huawei')],
  magicos: [...OOBE_HONOR, ...huaweiHonor('Entrá en «Sistema y actualizaciones» y después en «Opciones del desarrollador»', 'Opciones del desarrollador', 'Honor')],
  alcatel: [...OOBE_ANDROID, ...tcl('Opciones de desarrollador')],
  myos: [...OOBE_ANDROID, ...tcl('Opciones de desarrollador')],
  blu: [...OOBE_ANDROID, ...AJUSTES_BLU],
  nokia: [...OOBE_ANDROID, ...tcl('Opciones de desarrollador')],
};

/** The ordered guide steps of a layer (a layer not in the table gets stock Android's). */
export function pasosDeCapa(capa: string): readonly Paso[] {
  return (PASOS as Record<string, readonly Paso[]>)[capa] ?? PASOS.android;
}
