// The factory welcome's screens, as each skin shows them (in the phone's own Spanish).
import type { Bloque, Descripcion, Pantalla } from './tipos.ts';

export interface Voz {
  /** The first screen's greeting. */
  hola: string;
  comenzar: string;
  siguiente: string;
  omitir: string;
  bloqueo: string;
  terminos: string;
}

export const VOZ_GOOGLE: Voz = {
  hola: 'Te damos la bienvenida',
  comenzar: 'Comenzar',
  siguiente: 'Siguiente',
  omitir: 'Omitir',
  bloqueo: 'Configura el bloqueo de pantalla',
  terminos: 'Términos y condiciones',
};

const REDES: Bloque = {
  tipo: 'redes',
  redes: [
    { texto: 'Oficina', sub: 'Protegida', objetivo: true },
    { texto: 'Oficina-Invitados', sub: 'Abierta' },
    { texto: 'Depósito 5G', sub: 'Protegida' },
    { texto: 'Agregar red' },
  ],
};

const d = (pantalla: string, paso: string, dibujo: Pantalla, aviso?: string): Descripcion => ({
  pantalla,
  paso,
  dibujo,
  ...(aviso ? { aviso } : {}),
});

/** The welcome screens every skin shares, in its own words. */
export function bienvenidaComun(v: Voz): Record<string, Descripcion> {
  return {
    'oobe-idioma': d('oobe-idioma', 'Primera pantalla: idioma y «Comenzar»', {
      tipo: 'asistente',
      glifo: 'acerca',
      titulo: v.hola,
      cuerpo: [{ tipo: 'opciones', opciones: [{ texto: 'Español (Latinoamérica)', elegida: true }] }],
      derecha: { texto: v.comenzar, objetivo: true },
    }),
    'oobe-sim': d('oobe-sim', 'Sin chip: «Omitir»', {
      tipo: 'asistente',
      glifo: 'sim',
      titulo: 'Inserta una tarjeta SIM',
      texto: 'Para hacer llamadas y usar datos móviles, inserta una tarjeta SIM.',
      cuerpo: [],
      izquierda: { texto: v.omitir, objetivo: true },
      derecha: { texto: v.siguiente },
    }),
    'oobe-wifi': d('oobe-wifi', 'Lista de redes Wi-Fi', {
      tipo: 'asistente',
      glifo: 'wifi',
      titulo: 'Conectarse a Wi-Fi',
      cuerpo: [REDES],
      derecha: { texto: v.siguiente },
    }),
    'oobe-copiar': d('oobe-copiar', 'Copiar datos: «No copiar»', {
      tipo: 'asistente',
      glifo: 'apps',
      titulo: 'Copiar apps y datos',
      texto: 'Puedes transferir apps, fotos, contactos, cuentas y más desde otro dispositivo.',
      cuerpo: [],
      izquierda: { texto: 'No copiar', objetivo: true },
      derecha: { texto: v.siguiente },
    }),
    'oobe-google': d(
      'oobe-google',
      'Acceso a Google: «Omitir»',
      {
        tipo: 'asistente',
        glifo: 'google',
        titulo: 'Acceder',
        texto: 'con tu Cuenta de Google. Esta cuenta se usará en tu dispositivo.',
        cuerpo: [
          { tipo: 'campo', texto: 'Correo electrónico o teléfono' },
          { tipo: 'enlace', texto: '¿Olvidaste el correo electrónico?' },
          { tipo: 'enlace', texto: 'Crear cuenta' },
        ],
        izquierda: { texto: 'Omitir', objetivo: true },
        derecha: { texto: 'Siguiente' },
      },
      'El botón de color inicia sesión: el que hay que tocar es «Omitir».',
    ),
    'oobe-servicios': d('oobe-servicios', 'Servicios de Google: «Aceptar»', {
      tipo: 'asistente',
      glifo: 'google',
      titulo: 'Servicios de Google',
      texto: 'Toca para obtener más información sobre cada servicio.',
      cuerpo: [
        {
          tipo: 'interruptores',
          filas: [
            { texto: 'Usar ubicación', sub: 'Permite que las apps usen la ubicación', on: true },
            { texto: 'Permitir la búsqueda', sub: 'Buscar redes Wi-Fi y dispositivos', on: true },
            { texto: 'Enviar datos de uso y diagnóstico', on: true },
          ],
        },
      ],
      derecha: { texto: 'Aceptar', objetivo: true },
    }),
    'oobe-bloqueo': d('oobe-bloqueo', 'Bloqueo de pantalla: «Omitir»', {
      tipo: 'asistente',
      glifo: 'candado',
      titulo: v.bloqueo,
      cuerpo: [
        {
          tipo: 'opciones',
          opciones: [{ texto: 'Huella dactilar' }, { texto: 'PIN' }, { texto: 'Patrón' }, { texto: 'Contraseña' }],
        },
      ],
      izquierda: { texto: v.omitir, objetivo: true },
    }),
    'oobe-google-extras': d('oobe-google-extras', 'Ofertas de Google: «No, gracias»', {
      tipo: 'asistente',
      glifo: 'google',
      titulo: 'Accede a Google con tu voz',
      texto: 'Usa Voice Match para que el Asistente de Google reconozca tu voz.',
      cuerpo: [],
      izquierda: { texto: 'No, gracias', objetivo: true },
      derecha: { texto: 'Acepto' },
    }),
    'oobe-listo': d('oobe-listo', 'Pantalla de inicio: el Wi-Fi arriba a la derecha', { tipo: 'inicio', objetivo: 'wifi' }),
    'oobe-region': d('oobe-region', 'País: «Siguiente»', {
      tipo: 'asistente',
      glifo: 'ubicacion',
      titulo: 'País o región',
      cuerpo: [
        {
          tipo: 'opciones',
          opciones: [{ texto: 'Argentina', elegida: true }, { texto: 'Bolivia' }, { texto: 'Chile' }, { texto: 'Colombia' }],
        },
      ],
      derecha: { texto: v.siguiente, objetivo: true },
    }),
    'oobe-privacidad': d('oobe-privacidad', 'Datos y privacidad: «Aceptar»', {
      tipo: 'asistente',
      glifo: 'privacidad',
      titulo: 'Datos y privacidad',
      texto:
        'Para ofrecerte servicios básicos, el sistema necesita conectarse a internet y usar información del dispositivo.',
      cuerpo: [{ tipo: 'enlace', texto: 'Más información' }],
      izquierda: { texto: 'Cancelar' },
      derecha: { texto: 'Aceptar', objetivo: true },
    }),
    'oobe-fecha-hora': d('oobe-fecha-hora', 'Fecha y hora: «Siguiente»', {
      tipo: 'asistente',
      glifo: 'actualizar',
      titulo: 'Fecha y hora',
      cuerpo: [
        {
          tipo: 'interruptores',
          filas: [
            { texto: 'Fecha y hora automáticas', sub: 'lunes, 14 de julio · 10:24', on: true },
            { texto: 'Zona horaria automática', sub: 'GMT-03:00', on: true },
          ],
        },
      ],
      derecha: { texto: v.siguiente, objetivo: true },
    }),
    'oobe-navegacion': d('oobe-navegacion', 'Navegación: «Siguiente»', {
      tipo: 'asistente',
      glifo: 'pantalla',
      titulo: 'Navegación del sistema',
      cuerpo: [
        {
          tipo: 'opciones',
          opciones: [
            { texto: 'Navegación por gestos', sub: 'Desliza desde el borde' },
            { texto: 'Navegación con 3 botones', sub: 'Atrás, Inicio y Recientes', elegida: true },
          ],
        },
      ],
      derecha: { texto: v.siguiente, objetivo: true },
    }),
    'oobe-terminos': d('oobe-terminos', 'Términos: «Aceptar»', {
      tipo: 'asistente',
      glifo: 'acerca',
      titulo: v.terminos,
      cuerpo: [
        {
          tipo: 'casillas',
          casillas: [
            { texto: 'Acepto el Contrato de licencia de usuario final', marcada: true },
            { texto: 'Acepto la Política de privacidad', marcada: true },
            { texto: 'Información de diagnóstico (opcional)', marcada: false },
          ],
        },
      ],
      derecha: { texto: 'Aceptar', objetivo: true },
    }),
  };
}

export const BIENVENIDA_SAMSUNG = (): Record<string, Descripcion> => ({
  ...bienvenidaComun({
    hola: '¡Hola!',
    comenzar: 'Comenzar',
    siguiente: 'Siguiente',
    omitir: 'Omitir',
    bloqueo: 'Proteger el teléfono',
    terminos: 'Antes de comenzar',
  }),
  'oobe-red-movil': d('oobe-red-movil', 'Red móvil: «Configurar más tarde en Ajustes»', {
    tipo: 'asistente',
    glifo: 'red',
    titulo: 'Red móvil',
    texto: 'Inserta una tarjeta SIM o descarga una eSIM para usar la red móvil.',
    cuerpo: [
      { tipo: 'opciones', opciones: [{ texto: 'Descargar una eSIM' }, { texto: 'Transferir una SIM' }] },
      { tipo: 'enlace', texto: 'Configurar más tarde en Ajustes', objetivo: true },
    ],
  }),
  'oobe-cuenta-marca': d(
    'oobe-cuenta-marca',
    'Samsung account: «Omitir»',
    {
      tipo: 'asistente',
      glifo: 'marca',
      marca: 'Samsung account',
      titulo: 'Inicia sesión en tu Samsung account',
      cuerpo: [
        { tipo: 'campo', texto: 'Correo electrónico o número de teléfono' },
        { tipo: 'enlace', texto: 'Crear cuenta' },
      ],
      izquierda: { texto: 'Omitir', objetivo: true },
      derecha: { texto: 'Siguiente' },
    },
    'Segunda pantalla de cuenta, después de la de Google.',
  ),
  'oobe-terminos-marca': d('oobe-terminos-marca', 'Términos de Samsung: «Aceptar»', {
    tipo: 'asistente',
    glifo: 'marca',
    marca: 'SAMSUNG',
    titulo: 'Términos y condiciones de Samsung',
    cuerpo: [
      {
        tipo: 'casillas',
        casillas: [
          { texto: 'Acepto los Términos y condiciones', marcada: true },
          { texto: 'Acepto la Política de privacidad', marcada: true },
          { texto: 'Recibir información de marketing (opcional)', marcada: false },
        ],
      },
    ],
    derecha: { texto: 'Aceptar', objetivo: true },
  }),
  'oobe-modo-pantalla': d('oobe-modo-pantalla', 'Modo de pantalla: «Claro»', {
    tipo: 'asistente',
    titulo: 'Modo de pantalla',
    cuerpo: [
      {
        tipo: 'vistas',
        vistas: [
          { texto: 'Claro', oscura: false, objetivo: true },
          { texto: 'Oscuro', oscura: true, elegida: true },
        ],
      },
    ],
    derecha: { texto: 'Siguiente' },
  }),
});

const cuentaConBoton = (marca: string, titulo: string): Descripcion =>
  d('oobe-cuenta-marca', `${marca}: «Omitir»`, {
    tipo: 'asistente',
    glifo: 'marca',
    marca,
    titulo,
    cuerpo: [
      { tipo: 'campo', texto: 'Número de teléfono o correo' },
      { tipo: 'campo', texto: 'Contraseña' },
      { tipo: 'enlace', texto: 'Registrarse' },
    ],
    izquierda: { texto: 'Omitir', objetivo: true },
    derecha: { texto: 'Iniciar sesión' },
  });

export const CUENTA_HONOR = () => cuentaConBoton('HONOR', 'Inicia sesión con tu ID de HONOR');

export const CUENTA_HUAWEI = (): Descripcion =>
  d(
    'oobe-cuenta-marca',
    'HUAWEI ID: el menú con «Quizás más tarde»',
    {
      tipo: 'asistente',
      glifo: 'marca',
      marca: 'HUAWEI ID',
      titulo: 'Inicia sesión con tu HUAWEI ID',
      cuerpo: [
        { tipo: 'campo', texto: 'Número de teléfono o correo' },
        { tipo: 'campo', texto: 'Contraseña' },
        { tipo: 'enlace', texto: '¿No tenés una cuenta o olvidaste la contraseña?' },
      ],
      derecha: { texto: 'Iniciar sesión' },
      menu: {
        opciones: [{ texto: 'Registrarse' }, { texto: 'Olvidé la contraseña' }, { texto: 'Quizás más tarde', objetivo: true }],
      },
    },
    'No hay «Omitir» a la vista: la salida está dentro del menú.',
  );

export const BIENVENIDA_XIAOMI = (): Record<string, Descripcion> => {
  const comun = bienvenidaComun({
    hola: 'Idioma',
    comenzar: 'Siguiente',
    siguiente: 'Siguiente',
    omitir: 'Omitir',
    bloqueo: 'Proteger tu teléfono',
    terminos: 'Acuerdo de usuario',
  });
  const siguiente = { texto: 'Siguiente', objetivo: true };
  return {
    ...comun,
    'oobe-bienvenida': d('oobe-bienvenida', 'Bienvenida: la flecha', {
      tipo: 'asistente',
      glifo: 'marca',
      marca: 'Xiaomi HyperOS',
      titulo: 'Hola',
      cuerpo: [{ tipo: 'flecha', objetivo: true }],
    }),
    'oobe-idioma': d('oobe-idioma', 'Idioma: «Español» y «Siguiente»', {
      tipo: 'asistente',
      titulo: 'Idioma',
      cuerpo: [
        {
          tipo: 'opciones',
          opciones: [{ texto: 'English' }, { texto: 'Español', elegida: true }, { texto: 'Português (Brasil)' }, { texto: 'Français' }],
        },
      ],
      derecha: siguiente,
    }),
    'oobe-region': d('oobe-region', 'Región: «Siguiente»', {
      ...(comun['oobe-region'].dibujo as Extract<Pantalla, { tipo: 'asistente' }>),
      titulo: 'Seleccionar región',
    }),
    'oobe-terminos': d('oobe-terminos', 'Acuerdo de usuario: casilla y «Aceptar»', {
      tipo: 'asistente',
      glifo: 'acerca',
      titulo: 'Acuerdo de usuario',
      texto: 'Lee el Acuerdo de usuario y la Política de privacidad de Xiaomi.',
      cuerpo: [
        {
          tipo: 'casillas',
          casillas: [{ texto: 'Leí y acepto el Acuerdo de usuario y la Política de privacidad', marcada: false, objetivo: true }],
        },
      ],
      derecha: { texto: 'Aceptar', objetivo: true },
    }),
    'oobe-copiar': d('oobe-copiar', 'Configurar con otro dispositivo: «Omitir»', {
      tipo: 'asistente',
      glifo: 'apps',
      titulo: 'Configurar con otro dispositivo',
      texto: 'Copia apps y datos desde tu dispositivo Android anterior.',
      cuerpo: [],
      izquierda: { texto: 'Omitir', objetivo: true },
      derecha: { texto: 'Continuar' },
    }),
    'oobe-quien': d('oobe-quien', '¿Para quién es?: «Para mí»', {
      tipo: 'asistente',
      glifo: 'cuentas',
      titulo: '¿Quién usará este dispositivo?',
      cuerpo: [
        {
          tipo: 'opciones',
          opciones: [
            { texto: 'Para mí', objetivo: true },
            { texto: 'Para mi hijo', sub: 'Con controles parentales' },
          ],
        },
      ],
    }),
    'oobe-bloqueo': d('oobe-bloqueo', 'Proteger tu teléfono: «Saltar»', {
      ...(comun['oobe-bloqueo'].dibujo as Extract<Pantalla, { tipo: 'asistente' }>),
      izquierda: { texto: 'Saltar', objetivo: true },
    }),
    'oobe-servicios': d('oobe-servicios', 'Servicios de Google: «Más» y «Aceptar»', {
      ...(comun['oobe-servicios'].dibujo as Extract<Pantalla, { tipo: 'asistente' }>),
      derecha: { texto: 'Más', objetivo: true },
    }),
    'oobe-apps-play': d('oobe-apps-play', 'Revisar apps adicionales: «Aceptar»', {
      tipo: 'asistente',
      glifo: 'apps',
      titulo: 'Revisar apps adicionales',
      cuerpo: [
        {
          tipo: 'casillas',
          casillas: [
            { texto: 'Spotify', marcada: true },
            { texto: 'Netflix', marcada: true },
            { texto: 'TikTok', marcada: true },
          ],
        },
      ],
      derecha: { texto: 'Aceptar', objetivo: true },
    }),
    'oobe-ajustes-basicos': d('oobe-ajustes-basicos', 'Ajustes básicos: «Siguiente»', {
      tipo: 'asistente',
      titulo: 'Ajustes básicos',
      cuerpo: [
        {
          tipo: 'interruptores',
          filas: [
            { texto: 'Actualizaciones automáticas', sub: 'Descargar por Wi-Fi', on: true },
            { texto: 'Servicios de ubicación', on: true },
            { texto: 'Programa de experiencia de usuario', on: false },
            { texto: 'Enviar informes de diagnóstico', on: false },
          ],
        },
      ],
      derecha: siguiente,
    }),
    'oobe-fuente': d('oobe-fuente', 'Ajustes de fuente: «Siguiente»', {
      tipo: 'asistente',
      titulo: 'Ajustes de fuente',
      texto: 'Arrastra el control para cambiar el tamaño del texto.',
      cuerpo: [{ tipo: 'barra', izquierda: 'A', derecha: 'A' }],
      derecha: siguiente,
    }),
    'oobe-launcher': d('oobe-launcher', 'Pantalla de inicio: «Cajón de aplicaciones»', {
      tipo: 'asistente',
      titulo: 'Estilo de pantalla de inicio',
      cuerpo: [
        {
          tipo: 'vistas',
          vistas: [
            { texto: 'Clásico', oscura: false, elegida: true },
            { texto: 'Cajón de aplicaciones', oscura: false, objetivo: true },
          ],
        },
      ],
      derecha: siguiente,
    }),
    'oobe-apps-getapps': d('oobe-apps-getapps', 'Aplicaciones recomendadas: destildar y «Siguiente»', {
      tipo: 'asistente',
      glifo: 'apps',
      titulo: 'Aplicaciones recomendadas',
      cuerpo: [
        {
          tipo: 'casillas',
          casillas: [
            { texto: 'Aplicaciones recomendadas', marcada: true, objetivo: true },
            { texto: 'Juegos populares', marcada: true },
            { texto: 'Herramientas', marcada: true },
          ],
        },
      ],
      derecha: siguiente,
    }),
    'oobe-navegacion': d('oobe-navegacion', 'Navegación: «Siguiente»', {
      tipo: 'asistente',
      titulo: 'Navegación del sistema',
      cuerpo: [
        {
          tipo: 'opciones',
          opciones: [
            { texto: 'Botones', elegida: true },
            { texto: 'Gestos en pantalla completa' },
          ],
        },
      ],
      derecha: siguiente,
    }),
    'oobe-recientes': d('oobe-recientes', 'Diseño de Recientes: «Siguiente»', {
      tipo: 'asistente',
      titulo: 'Diseño de Recientes',
      cuerpo: [
        {
          tipo: 'vistas',
          vistas: [
            { texto: 'Vertical', oscura: false, elegida: true },
            { texto: 'Horizontal', oscura: false },
          ],
        },
      ],
      derecha: siguiente,
    }),
  };
};
