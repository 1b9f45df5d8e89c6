// Texts shared by several guide steps: the help lists, the notes and the shared settings steps.
// Every text here is shown to the operator as it stands.
import type { Aviso, Pregunta } from './tipos.ts';

export const AYUDA_BUSCAR: readonly Pregunta[] = [
  {
    pregunta: 'No llego al final de la lista',
    respuesta: 'Deslizá con el dedo desde el medio de la pantalla hacia arriba, varias veces seguidas.',
  },
  {
    pregunta: 'Mi lista se ve distinta a la del dibujo',
    respuesta:
      'Es normal: cada marca ordena distinto. Buscá cualquier opción que empiece con «Acerca», «Información» o «Mi teléfono».',
  },
  {
    pregunta: 'Hay un buscador arriba de todo',
    respuesta: 'Tocalo y escribí lo que estás buscando. Te lleva directo al lugar.',
  },
];

export const AYUDA_INTERRUPTOR: readonly Pregunta[] = [
  {
    pregunta: 'No veo ese interruptor',
    respuesta:
      'Deslizá la lista hacia abajo: en Opciones de desarrollador hay muchas opciones y esa queda en el medio.',
  },
  {
    pregunta: 'El interruptor está gris y no se deja tocar',
    respuesta:
      'Fijate que el interruptor de arriba de todo, el que enciende las Opciones de desarrollador, esté prendido.',
  },
];

export const AYUDA_SIETE_TOQUES: readonly Pregunta[] = [
  {
    pregunta: 'Toqué muchas veces y no pasa nada',
    respuesta: 'Tocá más rápido, sin pausas entre toque y toque. Si te pasás no hay problema: se puede repetir.',
  },
  { pregunta: 'Dice que ya soy desarrollador', respuesta: 'Perfecto, ese paso ya estaba hecho. Tocá Siguiente.' },
];

export const QUE_PASA_SIETE_TOQUES =
  'Después del séptimo toque el teléfono muestra un mensaje abajo: «Ya eres desarrollador». Eso es exactamente lo que queremos.';

export const AVISO_BLOQUEADOR: Aviso = {
  titulo: 'Por qué hay que apagarlo',
  texto:
    'El Bloqueador automático impide instalar aplicaciones que no vengan de la tienda oficial, y bloquearía la nuestra. El resto de la protección del teléfono sigue funcionando igual, y se puede volver a encender cuando termines.',
};

export const AYUDA_BLOQUEADOR: readonly Pregunta[] = [
  {
    pregunta: 'No encuentro el Bloqueador automático',
    respuesta:
      'Está en dos sitios distintos según la versión: dentro de «Seguridad y privacidad» a la vista, o un nivel más adentro, en «Ajustes de seguridad adicionales». Si tu equipo no lo tiene, tocá Siguiente: no hace falta.',
  },
  {
    pregunta: 'Se volvió a encender solo',
    respuesta:
      'Los Samsung más nuevos lo vuelven a prender a la media hora. Si el alta se cortó por eso, apagalo de nuevo y seguí sin demorarte.',
  },
];

export const ABRIR_AJUSTES = {
  titulo: 'Agarrá el teléfono y abrí Ajustes',
  instruccion: 'Buscá el ícono del engranaje en la pantalla del teléfono y tocalo.',
  variantes:
    'El engranaje puede estar en la pantalla principal o dentro del cajón de aplicaciones. También podés deslizar hacia abajo desde el borde de arriba y tocarlo ahí.',
  ayuda: [
    {
      pregunta: 'No encuentro el engranaje',
      respuesta: 'Deslizá hacia abajo desde el borde superior de la pantalla: el engranaje aparece arriba a la derecha.',
    },
    {
      pregunta: 'El teléfono está bloqueado',
      respuesta: 'Desbloquealo con el PIN o el patrón. Si el equipo es nuevo y no tiene, deslizá hacia arriba.',
    },
  ] as readonly Pregunta[],
};

export const MODO_CABLE = {
  titulo: 'Poné el cable en modo de transferencia de archivos',
  instruccion:
    'En el teléfono, deslizá desde el borde de arriba, tocá el aviso del USB y elegí «Transferir archivos».',
  variantes:
    'El aviso puede decir «Cargando este dispositivo por USB», «Sistema Android · USB» o «Preferencias de USB». La opción puede aparecer como «Transferir archivos», «MTP» o «Android Auto».',
  aviso: {
    titulo: 'Por qué importa el modo del cable',
    texto:
      'Muchos teléfonos conectan en «Solo cargar», y así la computadora ve el cable pero no puede hablar con el equipo. No da ningún error: simplemente no pasa nada, y se pierde un rato buscando el problema donde no está.',
  } as Aviso,
  ayuda: [
    {
      pregunta: 'No me aparece ningún aviso del USB',
      respuesta:
        'Desconectá y volvé a conectar el cable con el teléfono desbloqueado. Si aun así no sale, entrá en Ajustes y buscá «USB».',
    },
    { pregunta: 'Ya está en «Transferir archivos»', respuesta: 'Perfecto, no hay nada que cambiar. Tocá Siguiente.' },
  ] as readonly Pregunta[],
};

export const AUTORIZACION = {
  titulo: 'Aceptá el permiso que apareció en el teléfono',
  instruccion: 'Marcá la casilla y tocá «Permitir» en la pantalla del teléfono.',
  variantes: 'El cartel puede decir «¿Permitir la depuración USB?» o «Autorizar a esta computadora».',
  aviso: {
    titulo: 'Importante',
    texto:
      'Marcá «Permitir siempre desde esta computadora». Si no lo marcás, el teléfono va a volver a preguntar cada vez que lo conectes.',
  } as Aviso,
  ayuda: [
    {
      pregunta: 'No apareció ningún cartel',
      respuesta: 'Desconectá el cable y volvé a conectarlo. El cartel sale en el teléfono, no en la computadora.',
    },
    { pregunta: 'Le di a Cancelar sin querer', respuesta: 'Desconectá y reconectá el cable: el cartel vuelve a salir.' },
  ] as readonly Pregunta[],
};

export const CUENTAS = {
  titulo: 'Quitá todas las cuentas del teléfono',
  instruccion: 'Entrá en Ajustes, buscá «Cuentas» y sacá todas las que aparezcan.',
  variantes: 'Puede llamarse «Cuentas y copia de seguridad», «Usuarios y cuentas» o «Cuentas y sincronización».',
  variantesXiaomi:
    'En Xiaomi: Configuración → «Configuración adicional» → «Cuentas y sincronización». Si usaste una cuenta Mi para el tercer interruptor, se saca desde «Cuenta Mi» en la lista principal, con «Salir de la cuenta» al final.',
  aviso: {
    titulo: 'Sin esto Vantel no se puede instalar',
    texto:
      'Es la causa más común de que un alta falle. Si en este teléfono iniciaste sesión con una cuenta Mi para activar la depuración, esa también hay que sacarla ahora.',
  } as Aviso,
  ayuda: [
    { pregunta: 'No hay ninguna cuenta puesta', respuesta: 'Perfecto, es justo lo que queremos. Tocá Terminar.' },
    {
      pregunta: 'Es un equipo usado y no me deja sacar la cuenta',
      respuesta:
        'Hay que restablecerlo de fábrica y, en el asistente de bienvenida del teléfono, no iniciar sesión en ninguna cuenta ni conectarse al wifi hasta llegar al final.',
    },
    {
      pregunta: 'Saqué las cuentas y el alta igual falla',
      respuesta:
        'Fijate en Ajustes > Usuarios que no haya un perfil de invitado creado: Android tampoco deja instalar Vantel con más de un usuario.',
    },
  ] as readonly Pregunta[],
};

export const INSTRUCCION_GOOGLE =
  'Va a aparecer una pantalla pidiendo un correo de Google. No escribas nada. Buscá «Omitir», abajo a la izquierda, y tocalo.';

export const AVISO_GOOGLE: Aviso = {
  titulo: 'Es el error más caro de toda la configuración',
  texto:
    'Si acá se inicia sesión con una cuenta de Google, Vantel NO se puede instalar, y la única salida es borrar el teléfono de fábrica y empezar todo de nuevo. Android no deja poner un administrador en un equipo que ya tiene cuenta. El botón grande y de color es justamente el que NO hay que tocar.',
};

export const INSTRUCCION_LISTO =
  'Antes de seguir, mirá arriba a la derecha que el WiFi esté conectado. Y si en algún momento iniciaste sesión con alguna cuenta, decilo ahora y no después.';

export const AVISO_LISTO: Aviso = {
  titulo: 'Las dos cosas que tienen que ser verdad',
  texto:
    '1. No quedó NINGUNA cuenta puesta, ni de Google ni de la marca. 2. El WiFi está conectado y el teléfono tiene internet. Si alguna de las dos falla, se arregla ahora: más adelante el alta falla y hay que volver acá igual.',
};

export const INSTRUCCION_TRES_INTERRUPTORES =
  'Bajá hasta la sección «Depuración» y prendé «Depuración por USB», «Instalar vía USB» y «Depuración USB (ajustes de seguridad)».';

export const AVISO_TRES_INTERRUPTORES: Aviso = {
  titulo: 'Xiaomi te va a pedir dos cosas',
  texto:
    'Para encender el tercer interruptor, el teléfono puede pedir iniciar sesión con una cuenta Mi y tener el chip con datos activos. Usá una cuenta creada para la empresa, nunca la de quien lo va a usar. Cuando termine la configuración hay que quitar esa cuenta del teléfono: te lo recordamos en la última pantalla.',
};

// The brand's own account screen (Samsung, HONOR); HUAWEI has a wording of its own below.
export const cuentaMarca = (marca: string) => ({
  titulo: `NO inicies sesión con la cuenta ${marca}: tocá «Omitir»`,
  instruccion: `El teléfono te va a pedir AHORA una cuenta ${marca}. Es una pantalla distinta de la de Google, y hay que hacer lo mismo: no escribas nada y tocá «Omitir».`,
  variantes: 'Puede decir «Saltar», «Ahora no» o «Continuar sin cuenta».',
  queVaAPasar: 'Sigue al bloqueo de pantalla, y ya falta poco para la pantalla de inicio.',
  aviso: {
    titulo: 'Son DOS pantallas de cuenta, no una',
    texto: `Mucha gente saltea bien la de Google, se relaja, y cae en esta. Cualquier cuenta puesta en el equipo hace fallar la instalación de Vantel, sea de Google o de ${marca}.`,
  } as Aviso,
});

export const CUENTA_HUAWEI = {
  titulo: 'NO inicies sesión con tu HUAWEI ID: buscá «Quizás más tarde»',
  instruccion:
    'El teléfono te va a pedir AHORA una cuenta HUAWEI. Acá NO hay un botón «Omitir» a la vista: tenés que tocar «¿No tenés una cuenta o olvidaste la contraseña?» abajo, y en el menú que se abre elegir «Quizás más tarde».',
  variantes:
    'El menú puede decir «Maybe later» si el equipo todavía está en inglés. También puede aparecer «Más tarde» o «Ahora no».',
  aviso: {
    titulo: 'En este teléfono esta es la ÚNICA pantalla de cuenta, y por eso es la peligrosa',
    texto:
      'Los Huawei nuevos no traen los servicios de Google, así que nunca te pidieron una cuenta de Google. Toda la atención va acá. Y encima es la más difícil de saltar de todas las marcas, porque el botón para no iniciar sesión está dentro de un menú.',
  } as Aviso,
  ayudaPropia: {
    pregunta: 'No encuentro «Quizás más tarde» por ningún lado',
    respuesta:
      'No es un botón suelto. Abajo del formulario hay un texto que dice «¿No tenés una HUAWEI ID o olvidaste la contraseña?». Tocá ahí: se abre un menú con tres opciones y la última es «Quizás más tarde».',
  } as Pregunta,
};

// Help of every account screen of the factory welcome.
export const AYUDA_CUENTA_MARCA: readonly Pregunta[] = [
  {
    pregunta: 'Ya escribí el correo o la contraseña',
    respuesta:
      'Si todavía no tocaste «Siguiente» o «Iniciar sesión», borrá lo escrito y buscá «Omitir». Si ya entraste, hay que restablecer el teléfono de fábrica y empezar de nuevo: con una cuenta puesta el alta falla.',
  },
  {
    pregunta: 'No sé si esta cuenta es de Google o de la marca',
    respuesta: 'Da igual: ninguna de las dos se escribe. En las dos pantallas se toca «Omitir» o el botón que no inicia sesión.',
  },
];
