// The operator texts of "Cuentas de rescate", and the sentence that tells where a saved list went.
export const TEXTOS_DE_RESCATE = {
  titulo: 'Cuentas de rescate de la empresa',
  texto:
    'Si las conectás, un equipo restablecido de fábrica va a exigir una de estas cuentas de Google para volver a usarse. Es lo que hace que un teléfono robado o perdido no le sirva a nadie. Valen para toda la empresa: se aplican a cada equipo que des de alta, y cada vez que cambiás esta lista se les manda también a los que ya están en uso.',
  sinPermiso: 'Las cuentas de rescate las cambia un administrador de la empresa.',
  principal: 'Cuenta principal de la empresa',
  principalTexto: 'La que usa TI para reactivar un equipo con el teléfono en la mano.',
  respaldo: 'Cuenta de respaldo',
  respaldoTexto: 'Una cuenta distinta, que no uses nunca. Existe solo para el día que se pierda la principal.',
  adicional: (n: number) => `Cuenta adicional ${n}`,
  adicionalTexto: 'Otra cuenta más que también va a poder reactivar un equipo restablecido.',
  cuentaDeGoogle: 'Cuenta de Google',
  conectadaEl: (fecha: string) => `conectada el ${fecha}`,
  quitar: 'Quitar',
  noSeQuita: 'No se puede quitar',
  entiendoQue: 'Entiendo que ',
  entiendoNegrita: 'si pierdo el acceso a estas cuentas, los equipos que se restablezcan quedan inservibles para siempre',
  entiendoCola: ', y que no los recupera nadie: ni yo, ni Dolvar, ni Google.',
  marcaLaCasilla: 'Marcá la casilla de arriba',
  conectar: 'Conectar',
  esperando: 'Esperando el navegador…',
  cancelar: 'Cancelar',
  soloPrograma:
    'Conectar una cuenta de rescate se hace con el programa instalado en una computadora, que abre la página de Google para entrar con la cuenta de la empresa.',
  descargar: 'Descargar Vantel',
  maximo: (n: number) => `Vantel guarda hasta ${n} cuentas. Quitá una para agregar otra.`,
  repetida: (correo: string) => `Esa cuenta (${correo}) ya está puesta. La segunda tiene que ser una cuenta distinta: si son la misma, no hay repuesto.`,
  ningunoEnUso: 'Todavía no hay ningún equipo en la calle al que mandársela. Los que des de alta de ahora en más salen con esta lista.',
  unoEnUso: 'Se le mandó al equipo que tenés en la calle',
  variosEnUso: (n: number) => `Se les mandó a los ${n} equipos que tenés en la calle`,
  colaEnUso: '. Los que estén apagados o sin internet la aplican en cuanto se conecten, y mientras tanto aparecen como pendientes en la lista de equipos.',
  unoSinSoporte: ' Un equipo es anterior a Android 11 y no admite esta protección: queda como estaba.',
  variosSinSoporte: (n: number) => ` ${n} equipos son anteriores a Android 11 y no admiten esta protección: quedan como estaban.`,
  falloGuardar:
    'No se pudo guardar en el servidor. Como la cuenta es de la empresa y no de esta computadora, hace falta internet para cambiarla. Probá de nuevo en un momento.',
  falloLeer: 'No se pudieron leer las cuentas de rescate de la empresa. Puede ser que esta computadora no tenga internet en este momento.',
  unaSola: 'Tenés una sola cuenta y no hay repuesto. ',
  unaSolaNegrita: 'Si se pierde el acceso a esa cuenta de Google, todos los equipos que se restablezcan quedan inservibles para siempre.',
  unaSolaCola:
    ' Conectá la segunda, que tiene que ser una cuenta distinta y que no uses todos los días, con su contraseña y sus códigos de respaldo guardados en papel, en otro lugar. Y si la vas a crear ahora, esperá 72 horas antes de usarla: Google puede no aceptar como cuenta de rescate a una recién creada.',
  porEso:
    'Por eso tampoco se puede quitar la única que hay: si querés cambiarla, conectá primero la nueva y recién después quitá la vieja. Así ningún teléfono se queda sin protección en el medio.',
  lasDos: 'Las dos cuentas están puestas, que es lo que recomendamos. ',
  hayN: (n: number) => `Hay ${n} cuentas puestas. `,
  aceptada: (fecha: string) => `Queda registrado que se aceptó el ${fecha}.`,
  deMas: ' Cada cuenta de más es otra puerta que cuidar: cualquiera de ellas abre un equipo restablecido de la flota.',
};

// Where a saved list went, from the backend's `propagacion`.
export function textoDePropagacion(encolados: number, sinSoporte: number): string {
  const T = TEXTOS_DE_RESCATE;
  if (encolados <= 0 && sinSoporte <= 0) return T.ningunoEnUso;
  const base = encolados <= 0 ? '' : (encolados === 1 ? T.unoEnUso : T.variosEnUso(encolados)) + T.colaEnUso;
  const viejos = sinSoporte <= 0 ? '' : sinSoporte === 1 ? T.unoSinSoporte : T.variosSinSoporte(sinSoporte);
  return (base + viejos).trim();
}
