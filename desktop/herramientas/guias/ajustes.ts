// The settings screens of every skin, with the menu names each one shows.
import type { Capa } from '../../src/componentes/piezas/guias/capas.ts';
import type { Descripcion, Fila, Pantalla } from './tipos.ts';

const d = (pantalla: string, paso: string, dibujo: Pantalla, aviso?: string): Descripcion => ({
  pantalla,
  paso,
  dibujo,
  ...(aviso ? { aviso } : {}),
});

const SUB_DEPURACION = 'Modo de depuración cuando el USB esté conectado';
const HUELLA_RSA = 'La huella digital de la clave RSA de la computadora es: 3F:9A:52:C1:7E:08:BD:44:91:6A:2E:D3:70:1B:C8:5F';

const permitir = (titulo = '¿Permitir la depuración por USB?'): Descripcion =>
  d('07-permitir-depuracion', 'El cartel de permiso del cable', {
    tipo: 'dialogo',
    detras: 'inicio',
    titulo,
    texto: HUELLA_RSA,
    casilla: { texto: 'Permitir siempre desde esta computadora', objetivo: true },
    botones: [{ texto: 'Cancelar' }, { texto: 'Permitir', objetivo: true }],
  });

const usb = (titulo: string, texto: string, transferir: string, otras: string[]): Descripcion =>
  d('08-usb', 'El aviso del USB: «Transferir archivos»', {
    tipo: 'notificacion',
    titulo,
    texto,
    opciones: [
      { texto: transferir, objetivo: true },
      ...otras.map((o, i) => ({ texto: o, elegida: i === otras.length - 1 })),
    ],
  });

const cuentas = (titulo: string, agregar = 'Agregar cuenta'): Descripcion =>
  d('09-cuentas', 'Cuentas: no tiene que quedar ninguna', {
    tipo: 'lista',
    titulo,
    atras: true,
    filas: [
      { texto: 'Google', sub: 'ventas07.empresa@gmail.com', glifo: 'cuentas', objetivo: true, seccion: 'Cuentas' },
      { texto: agregar, glifo: 'mas' },
      { texto: 'Sincronizar datos automáticamente', interruptor: true, corte: true },
    ],
  });

// ------------------------------------------------------------------------- skins close to stock

interface Cercano {
  ajustes: Fila[];
  acercaTitulo: string;
  acerca: Fila[];
  sistema: string;
  sistemaFilas: Fila[];
  opciones: string;
  maestro: string;
  depuracion: string;
  extras?: Fila[];
  usb: [string, string, string, string[]];
  cuentas: string;
}

const cercano = (c: Cercano): Descripcion[] => [
  d('01-ajustes', `Ajustes, al final: «${c.acercaTitulo}»`, { tipo: 'lista', titulo: 'Ajustes', desplazada: true, filas: c.ajustes }),
  d('02-acerca', '«Número de compilación», siete toques', {
    tipo: 'lista',
    titulo: c.acercaTitulo,
    atras: true,
    desplazada: true,
    filas: c.acerca,
  }),
  d('04b-llegar-a-opciones', `«${c.sistema}» → «${c.opciones}»`, {
    tipo: 'lista',
    titulo: c.sistema,
    atras: true,
    filas: c.sistemaFilas,
  }),
  d('05-opciones-desarrollador', `«${c.depuracion}»`, {
    tipo: 'lista',
    titulo: c.opciones,
    atras: true,
    filas: [
      { texto: c.maestro, interruptor: true, destacada: true },
      { texto: 'Memoria', sub: 'Uso promedio de memoria: 2,1 GB' },
      { texto: 'Informe de errores' },
      { texto: c.depuracion, sub: SUB_DEPURACION, interruptor: false, objetivo: true, seccion: 'Depuración' },
      ...(c.extras ?? [{ texto: 'Revocar autorizaciones de depuración por USB' }, { texto: 'Depuración inalámbrica', interruptor: false }]),
    ],
  }),
  usb(...c.usb),
  permitir(),
  cuentas(c.cuentas),
];

const AJUSTES_STOCK = (acerca: string, sistema = 'Sistema'): Fila[] => [
  { texto: 'Redes e Internet', sub: 'Wi-Fi, datos móviles', glifo: 'wifi' },
  { texto: 'Dispositivos conectados', sub: 'Bluetooth, vinculación', glifo: 'bluetooth' },
  { texto: 'Apps', sub: 'Apps recientes, apps predeterminadas', glifo: 'apps' },
  { texto: 'Notificaciones', sub: 'Historial de notificaciones, conversaciones', glifo: 'notificaciones' },
  { texto: 'Batería', sub: '85 %', glifo: 'bateria' },
  { texto: 'Almacenamiento', sub: '38 % usado · 79 GB libres', glifo: 'almacenamiento' },
  { texto: 'Sonido y vibración', sub: 'Volumen, tono', glifo: 'sonido' },
  { texto: 'Pantalla', sub: 'Tema oscuro, tamaño de fuente, brillo', glifo: 'pantalla' },
  { texto: 'Fondo de pantalla y estilo', sub: 'Colores, cuadrícula de apps', glifo: 'fondo' },
  { texto: 'Seguridad y privacidad', sub: 'Bloqueo de apps, seguridad del dispositivo', glifo: 'seguridad' },
  { texto: 'Ubicación', sub: 'Activada', glifo: 'ubicacion' },
  { texto: 'Seguridad y emergencia', sub: 'SOS en emergencias, información médica', glifo: 'notificaciones' },
  { texto: 'Contraseñas y cuentas', sub: 'Contraseñas guardadas, autocompletar', glifo: 'cuentas' },
  { texto: sistema, sub: 'Idiomas, gestos, hora, copia de seguridad', glifo: 'sistema' },
  { texto: acerca, sub: 'Nombre del dispositivo, número de compilación', glifo: 'acerca', objetivo: true },
];

const ACERCA_STOCK = (modelo: string, compilacion: string, version = '14'): Fila[] => [
  { texto: 'Nombre del dispositivo', sub: modelo },
  { texto: 'Número de teléfono', sub: 'Desconocido' },
  { texto: 'Información legal' },
  { texto: 'Versión de Android', sub: version, seccion: 'Dispositivo' },
  { texto: 'Dirección IP', sub: '192.168.0.23' },
  { texto: 'Número de compilación', sub: compilacion, objetivo: true },
];

const SISTEMA_STOCK = (opciones: string): Fila[] => [
  { texto: 'Idiomas', sub: 'Idiomas del sistema, idiomas de apps', glifo: 'acerca' },
  { texto: 'Teclado', sub: 'Teclado en pantalla, herramientas', glifo: 'apps' },
  { texto: 'Gestos', glifo: 'pantalla' },
  { texto: 'Fecha y hora', sub: 'GMT-03:00', glifo: 'actualizar' },
  { texto: 'Copia de seguridad', glifo: 'almacenamiento' },
  { texto: opciones, glifo: 'desarrollo', objetivo: true },
  { texto: 'Opciones de restablecimiento', glifo: 'actualizar' },
];

const USB_STOCK: [string, string, string, string[]] = [
  'Sistema Android · USB',
  'Cargando este dispositivo por USB',
  'Transferir archivos / Android Auto',
  ['Compartir conexión por USB', 'MIDI', 'PTP', 'Sin transferencia de datos'],
];

const ANDROID = cercano({
  ajustes: AJUSTES_STOCK('Acerca del teléfono'),
  acercaTitulo: 'Acerca del teléfono',
  acerca: ACERCA_STOCK('Pixel 9', 'AP2A.240805.005'),
  sistema: 'Sistema',
  sistemaFilas: SISTEMA_STOCK('Opciones para desarrolladores'),
  opciones: 'Opciones para desarrolladores',
  maestro: 'Usar Opciones para desarrolladores',
  depuracion: 'Depuración por USB',
  usb: USB_STOCK,
  cuentas: 'Contraseñas y cuentas',
});

const MOTOROLA = cercano({
  ajustes: AJUSTES_STOCK('Acerca del teléfono'),
  acercaTitulo: 'Acerca del teléfono',
  acerca: ACERCA_STOCK('moto g24', 'U1TDS34.94-12-7'),
  sistema: 'Sistema',
  sistemaFilas: SISTEMA_STOCK('Opciones de desarrollador'),
  opciones: 'Opciones de desarrollador',
  maestro: 'Usar Opciones de desarrollador',
  depuracion: 'Depuración por USB',
  usb: USB_STOCK,
  cuentas: 'Contraseñas y cuentas',
});

const TRANSSION = cercano({
  ajustes: [
    { texto: 'Seguridad y privacidad', glifo: 'seguridad' },
    { texto: 'Batería', glifo: 'bateria' },
    { texto: 'Usuarios y cuentas', glifo: 'cuentas' },
    { texto: 'Sistema', glifo: 'sistema' },
    { texto: 'Mi teléfono', sub: 'Modelo, versión de HiOS', glifo: 'acerca', objetivo: true, corte: true },
  ],
  acercaTitulo: 'Mi teléfono',
  acerca: [
    { texto: 'TECNO SPARK 20', sub: 'Nombre del dispositivo', destacada: true },
    { texto: 'Versión de Android', sub: '14' },
    { texto: 'Versión de HiOS', sub: 'HiOS 14.0.0' },
    { texto: 'Procesador', sub: 'Helio G85' },
    { texto: 'Número de compilación', sub: 'KJ5-H696ABCD-U-OP-240618', objetivo: true },
  ],
  sistema: 'Sistema',
  sistemaFilas: [
    { texto: 'Idioma y entrada', glifo: 'acerca' },
    { texto: 'Fecha y hora', glifo: 'actualizar' },
    { texto: 'Copia de seguridad', glifo: 'almacenamiento' },
    { texto: 'Opciones de desarrollador', glifo: 'desarrollo', objetivo: true, corte: true },
    { texto: 'Restablecer opciones', glifo: 'actualizar' },
  ],
  opciones: 'Opciones de desarrollador',
  maestro: 'Opciones de desarrollador',
  depuracion: 'Depuración por USB',
  extras: [
    { texto: 'Instalar vía USB', sub: 'Permitir instalar apps por USB', interruptor: false, objetivo: true },
    { texto: 'Depuración USB (ajustes de seguridad)', sub: 'Permitir cambiar permisos por USB', interruptor: false, objetivo: true },
  ],
  usb: ['Android System', 'Carga por USB activada', 'Transferir archivos', ['PTP', 'MIDI', 'Solo cargar']],
  cuentas: 'Usuarios y cuentas',
});

const emuiMagic = (marca: 'HUAWEI' | 'HONOR'): Descripcion[] =>
  cercano({
    ajustes: [
      { texto: 'Seguridad', glifo: 'seguridad' },
      { texto: 'Privacidad', glifo: 'privacidad' },
      { texto: 'Usuarios y cuentas', glifo: 'cuentas' },
      { texto: 'Sistema y actualizaciones', glifo: 'sistema', corte: true },
      { texto: 'Acerca del teléfono', glifo: 'acerca', objetivo: true },
    ],
    acercaTitulo: 'Acerca del teléfono',
    acerca: [
      { texto: 'Nombre del dispositivo', valor: marca === 'HUAWEI' ? 'nova 11i' : 'HONOR X8b' },
      { texto: 'Modelo', valor: marca === 'HUAWEI' ? 'MAO-LX9' : 'LLY-LX3' },
      { texto: marca === 'HUAWEI' ? 'Versión de EMUI' : 'Versión de MagicOS', valor: marca === 'HUAWEI' ? '13.0.0' : '8.0' },
      { texto: 'Número de compilación', sub: marca === 'HUAWEI' ? '13.0.0.215(C605E5R1P2)' : '8.0.0.152(C605E3R1P2)', objetivo: true },
      { texto: 'Versión de Android', valor: '13', corte: true },
    ],
    sistema: 'Sistema y actualizaciones',
    sistemaFilas: [
      { texto: 'Actualización de software', glifo: 'actualizar' },
      { texto: 'Idioma y entrada', glifo: 'acerca' },
      { texto: 'Fecha y hora', glifo: 'actualizar' },
      { texto: 'Copia de seguridad y restablecimiento', glifo: 'almacenamiento' },
      { texto: marca === 'HUAWEI' ? 'Opciones de desarrollador' : 'Opciones del desarrollador', glifo: 'desarrollo', objetivo: true, corte: true },
    ],
    opciones: marca === 'HUAWEI' ? 'Opciones de desarrollador' : 'Opciones del desarrollador',
    maestro: marca === 'HUAWEI' ? 'Opciones de desarrollador' : 'Opciones del desarrollador',
    depuracion: 'Depuración por USB',
    extras: [
      { texto: 'Permitir depuración ADB en modo Solo carga', interruptor: false },
      { texto: 'Revocar autorizaciones de depuración por USB' },
    ],
    usb: ['Sistema Android', 'Cargando por USB', 'Transferir archivos', ['Transferir fotos', 'MIDI', 'Solo cargar']],
    cuentas: 'Usuarios y cuentas',
  });

const tclZteNokia = (modelo: string, compilacion: string, acerca = 'Acerca del teléfono', cuentasTitulo = 'Usuarios y cuentas', opciones = 'Opciones de desarrollador'): Descripcion[] =>
  cercano({
    ajustes: [
      { texto: 'Batería', glifo: 'bateria' },
      { texto: 'Almacenamiento', glifo: 'almacenamiento' },
      { texto: 'Seguridad', glifo: 'seguridad' },
      { texto: cuentasTitulo, glifo: 'cuentas' },
      { texto: 'Sistema', glifo: 'sistema' },
      { texto: acerca, glifo: 'acerca', objetivo: true },
    ],
    acercaTitulo: acerca,
    acerca: ACERCA_STOCK(modelo, compilacion, '13'),
    sistema: 'Sistema',
    sistemaFilas: SISTEMA_STOCK(opciones),
    opciones,
    maestro: `Usar ${opciones}`,
    depuracion: 'Depuración por USB',
    usb: USB_STOCK,
    cuentas: cuentasTitulo,
  });

// ------------------------------------------------------------------------- Samsung

const samsung = (version: 6 | 7): Descripcion[] => {
  const ajustesFinal: Fila[] = [
    { texto: 'Cuidado del dispositivo y la batería', glifo: 'bateria' },
    { texto: 'Aplicaciones', glifo: 'apps' },
    { texto: 'Administración general', sub: 'Idioma y teclado, fecha y hora', glifo: 'sistema', corte: true },
    { texto: 'Accesibilidad', glifo: 'cuentas' },
    { texto: 'Actualización de software', glifo: 'actualizar', corte: true },
    { texto: 'Consejos y manual del usuario', glifo: 'notificaciones' },
  ];
  const pantallas: Descripcion[] = [
    d('01-ajustes', 'Ajustes, al final: «Acerca del teléfono»', {
      tipo: 'lista',
      titulo: 'Ajustes',
      desplazada: true,
      filas: [...ajustesFinal, { texto: 'Acerca del teléfono', sub: 'Estado, información legal, nombre', glifo: 'acerca', objetivo: true, corte: true }],
    }),
    d('02-acerca', '«Información del software»', {
      tipo: 'lista',
      titulo: 'Acerca del teléfono',
      atras: true,
      filas: [
        { texto: 'Galaxy A15', sub: 'Editar', destacada: true },
        { texto: 'Número de teléfono', sub: 'Desconocido', corte: true },
        { texto: 'Información de estado', sub: 'Ver número de serie, IMEI y más' },
        { texto: 'Información legal' },
        { texto: 'Información del software', sub: `Ver la versión de One UI, Android y más`, objetivo: true, corte: true },
        { texto: 'Información de la batería' },
      ],
    }),
    d('03-info-software', '«Número de compilación», siete toques', {
      tipo: 'lista',
      titulo: 'Información del software',
      atras: true,
      filas: [
        { texto: 'Versión de One UI', sub: version === 6 ? '6.1' : '7.0' },
        { texto: 'Versión de Android', sub: version === 6 ? '14' : '15' },
        { texto: 'Versión de banda base', sub: 'A155MUBU3BXE1' },
        { texto: 'Versión de kernel', sub: '5.15.123-android13-8' },
        { texto: 'Número de compilación', sub: version === 6 ? 'UP1A.231005.007.A155MUBU3BXE1' : 'AP3A.240905.015.A155MUBU5CYB2', objetivo: true },
        { texto: 'Estado de SE para Android', sub: 'Enforcing' },
      ],
    }),
    d('04b-llegar-a-opciones', 'Ajustes, al final: «Opciones de desarrollador»', {
      tipo: 'lista',
      titulo: 'Ajustes',
      desplazada: true,
      filas: [
        ...ajustesFinal.slice(2),
        { texto: 'Acerca del teléfono', glifo: 'acerca', corte: true },
        { texto: 'Opciones de desarrollador', glifo: 'desarrollo', objetivo: true },
      ],
    }),
    d('05-opciones-desarrollador', '«Depuración USB»', {
      tipo: 'lista',
      titulo: 'Opciones de desarrollador',
      atras: true,
      filas: [
        { texto: 'Activado', interruptor: true, destacada: true },
        { texto: 'Informe de errores' },
        { texto: 'Contraseña de copia de seguridad', sub: 'Las copias de seguridad completas no están protegidas' },
        { texto: 'Depuración USB', sub: SUB_DEPURACION, interruptor: false, objetivo: true, seccion: 'Depuración' },
        { texto: 'Revocar autorizaciones de depuración USB' },
      ],
    }),
  ];
  const seguridadBase: Fila[] = [
    { texto: 'Pantalla de bloqueo', sub: 'Deslizar', glifo: 'candado' },
    { texto: 'Cuentas', sub: 'Samsung account', glifo: 'cuentas' },
    { texto: 'Encontrar mi móvil', glifo: 'ubicacion' },
    { texto: 'Permisos de la app', glifo: 'privacidad', corte: true },
  ];
  if (version === 6) {
    pantallas.push(
      d('06-seguridad', '«Bloqueador automático» en Seguridad y privacidad', {
        tipo: 'lista',
        titulo: 'Seguridad y privacidad',
        atras: true,
        filas: [...seguridadBase, { texto: 'Bloqueador automático', sub: 'Activado', glifo: 'seguridad', objetivo: true, corte: true }, { texto: 'Más ajustes de seguridad', glifo: 'mas' }],
      }),
    );
  } else {
    pantallas.push(
      d('06-seguridad', '«Ajustes de seguridad adicionales»', {
        tipo: 'lista',
        titulo: 'Seguridad y privacidad',
        atras: true,
        filas: [...seguridadBase, { texto: 'Ajustes de seguridad adicionales', glifo: 'seguridad', objetivo: true, corte: true }],
      }),
      d(
        '06b-auto-blocker',
        'El interruptor del «Bloqueador automático»',
        {
          tipo: 'lista',
          titulo: 'Bloqueador automático',
          atras: true,
          filas: [
            { texto: 'Activado', interruptor: true, destacada: true, objetivo: true },
            { texto: 'Bloquear apps de fuentes no autorizadas', sub: 'Solo permite apps de Galaxy Store y Play Store', corte: true },
            { texto: 'Bloquear comandos por cable USB', sub: 'Protege el teléfono al cargarlo' },
          ],
        },
        'Samsung lo vuelve a encender solo al rato.',
      ),
    );
  }
  pantallas.push(
    usb('Sistema Android', 'Cargando este dispositivo por USB', 'Transferir archivos / Android Auto', ['Transferir imágenes', 'MIDI', 'Solo cargar el teléfono']),
    permitir('¿Permitir depuración USB?'),
    cuentas('Administrar cuentas'),
  );
  return pantallas;
};

// ------------------------------------------------------------------------- Xiaomi

const XIAOMI: Descripcion[] = [
  d('01-ajustes', '«Configuración»: «Acerca del teléfono» arriba', {
    tipo: 'lista',
    titulo: 'Configuración',
    buscador: true,
    filas: [
      { texto: 'Acerca del teléfono', sub: 'Xiaomi HyperOS 1.0', glifo: 'acerca', destacada: true, objetivo: true },
      { texto: 'Cuenta Mi', sub: 'Iniciar sesión', glifo: 'cuentas', corte: true },
      { texto: 'Tarjetas SIM y redes móviles', glifo: 'red', corte: true },
      { texto: 'Wi-Fi', valor: 'Oficina', glifo: 'wifi' },
      { texto: 'Bluetooth', valor: 'Desactivado', glifo: 'bluetooth' },
      { texto: 'Pantalla de bloqueo', glifo: 'candado', corte: true },
    ],
  }),
  d('02-acerca', '«Versión del sistema operativo», siete toques', {
    tipo: 'lista',
    titulo: 'Acerca del teléfono',
    atras: true,
    filas: [
      { texto: 'Versión del sistema operativo', sub: 'Xiaomi HyperOS 1.0.5.0.UGPMIXM', destacada: true, objetivo: true },
      { texto: 'Nombre del dispositivo', valor: 'Redmi 13C', corte: true },
      { texto: 'Procesador', valor: 'Helio G85' },
      { texto: 'RAM', valor: '8,0 GB' },
      { texto: 'Almacenamiento', valor: '256 GB' },
      { texto: 'Especificaciones detalladas', corte: true },
    ],
  }),
  d('04a-config-adicional', '«Configuración adicional»', {
    tipo: 'lista',
    titulo: 'Configuración',
    desplazada: true,
    filas: [
      { texto: 'Aplicaciones', glifo: 'apps' },
      { texto: 'Configuración adicional', glifo: 'mas', objetivo: true },
      { texto: 'Bienestar digital y controles parentales', glifo: 'cuentas', corte: true },
      { texto: 'Funciones especiales', glifo: 'pantalla' },
      { texto: 'Cuentas y sincronización', glifo: 'actualizar', corte: true },
      { texto: 'Privacidad', glifo: 'privacidad' },
    ],
  }),
  d('04b-llegar-a-opciones', '«Opciones para desarrolladores»', {
    tipo: 'lista',
    titulo: 'Configuración adicional',
    atras: true,
    filas: [
      { texto: 'Fecha y hora' },
      { texto: 'Idiomas e introducción de texto' },
      { texto: 'Accesibilidad', corte: true },
      { texto: 'Atajos de botones' },
      { texto: 'Copia de seguridad y restauración', corte: true },
      { texto: 'Opciones para desarrolladores', objetivo: true, corte: true },
    ],
  }),
  d(
    '05-opciones-desarrollador',
    'Los TRES interruptores de Xiaomi',
    {
      tipo: 'lista',
      titulo: 'Opciones para desarrolladores',
      atras: true,
      desplazada: true,
      filas: [
        { texto: 'Depuración por USB', sub: SUB_DEPURACION, interruptor: false, objetivo: true, seccion: 'Depuración' },
        { texto: 'Revocar autorizaciones de depuración USB' },
        { texto: 'Instalar vía USB', sub: 'Permitir instalar aplicaciones vía USB', interruptor: false, objetivo: true },
        { texto: 'Depuración USB (ajustes de seguridad)', sub: 'Permitir que la depuración USB cambie permisos', interruptor: false, objetivo: true },
      ],
    },
    'El tercer interruptor pide una cuenta Mi y datos móviles.',
  ),
  d('05b-peligro', 'El cartel rojo «Peligro»: «Aceptar»', {
    tipo: 'dialogo',
    detras: 'ajustes',
    peligro: true,
    titulo: 'Peligro',
    texto:
      'Las apps instaladas por USB no se revisan. Activar esta opción puede exponer tu dispositivo y tus datos a riesgos de seguridad.',
    botones: [{ texto: 'Rechazar' }, { texto: 'Aceptar', objetivo: true }],
  }),
  usb('Sistema Android', 'Cargando el dispositivo vía USB', 'Transferir archivos / Android Auto', ['Transferir fotos (PTP)', 'MIDI', 'Sin transferencia de datos']),
  permitir(),
  cuentas('Cuentas y sincronización'),
];

export const AJUSTES: Record<Capa, Descripcion[]> = {
  android: ANDROID,
  oneui6: samsung(6),
  oneui7: samsung(7),
  hyperos: XIAOMI,
  myux: MOTOROLA,
  hios: TRANSSION,
  emui: emuiMagic('HUAWEI'),
  magicos: emuiMagic('HONOR'),
  alcatel: tclZteNokia('Alcatel 3', 'T3-TCLV7A-240301'),
  myos: tclZteNokia('ZTE Blade A54', 'MyOS13.0.2_P731F50', 'Acerca del teléfono', 'Cuentas'),
  blu: tclZteNokia('BLU G53', 'BLU_G0390WW_V12', 'Acerca del dispositivo', 'Contraseñas y cuentas'),
  nokia: tclZteNokia('Nokia G21', '00WW_3_280', 'Acerca del teléfono', 'Contraseñas y cuentas'),
};
