import { describe, expect, it } from 'vitest';

import { ErrorApi, errorDeHttp, errorDelNucleo, leerFalloDelNucleo, mensajeDeEspera, mensajeParaFormulario, MENSAJES_POR_DEFECTO, palabrasDelFallo } from './errores';

describe('errores de una respuesta HTTP', () => {
  it.each([
    [401, '{"error":"token_vencido"}', 'sesion', 'token_vencido'],
    [401, '', 'sesion', ''],
    [401, '{"error":"credenciales","mensaje":"Correo o contraseña incorrectos."}', 'rechazado', 'credenciales'],
    [401, '{"error":"segundo_factor"}', 'rechazado', 'segundo_factor'],
    [401, '{"error":"segundo_factor_invalido"}', 'rechazado', 'segundo_factor_invalido'],
    [426, '{"error":"version"}', 'actualizar', 'version'],
    [400, '{"error":"datos_invalidos","mensaje":"Falta el nombre."}', 'rechazado', 'datos_invalidos'],
    [429, '{"error":"espera","segundos":30}', 'rechazado', 'espera'],
    [500, '', 'servidor', ''],
    [502, '<html>Bad gateway</html>', 'servidor', ''],
    [302, '', 'servidor', ''],
  ])('%i %s → %s', (estado, cuerpo, tipo, codigo) => {
    const e = errorDeHttp(estado, cuerpo);
    expect(e.tipo).toBe(tipo);
    expect(e.codigo).toBe(codigo);
    expect(e.estadoHttp).toBe(estado);
  });

  it('el mensaje del servidor manda; sin él, el de su tipo', () => {
    expect(errorDeHttp(400, '{"mensaje":"Ese grupo ya existe."}').mensaje).toBe('Ese grupo ya existe.');
    expect(errorDeHttp(500, '<html>').mensaje).toBe(MENSAJES_POR_DEFECTO.servidor);
    expect(errorDeHttp(401, '').mensaje).toBe('Tu sesión se cerró. Entrá de nuevo para seguir.');
  });

  it('el detalle es el cuerpo entero ya leído', () => {
    expect(errorDeHttp(429, '{"error":"espera","segundos":30}').detalle).toEqual({ error: 'espera', segundos: 30 });
    expect(errorDeHttp(500, 'no es json').detalle).toBeNull();
  });
});

describe('errores del núcleo', () => {
  it.each([
    ['la palabra sin-conexion', 'sin-conexion', 'sin-conexion', ''],
    ['una respuesta de estado', '{"cuerpo":"{\\"error\\":\\"sin_sesion\\"}","estado":401}', 'sesion', 'sin_sesion'],
    ['una respuesta de estado 426', '{"cuerpo":"","estado":426}', 'actualizar', ''],
    ['una respuesta de error', '{"error":"peticion_invalida","mensaje":"No se pudo hacer."}', 'rechazado', 'peticion_invalida'],
    ['sin_sesion como error', '{"error":"sin_sesion","mensaje":"Tu sesión se cerró."}', 'sesion', 'sin_sesion'],
    ['un texto con sin sesión', 'El programa está Sin Sesión ahora', 'sesion', ''],
    ['sin_sesion en un texto', 'falló: sin_sesion', 'sesion', ''],
    ['sin-sesion en un texto', 'estado sin-sesion', 'sesion', ''],
    ['un texto cualquiera', 'El teléfono se desconectó.', 'sin-conexion', ''],
    ['un texto que empieza con llave y no es JSON', '{roto', 'sin-conexion', ''],
    ['un objeto de estado', { estado: 503, cuerpo: '' }, 'servidor', ''],
    ['un objeto con error', { error: 'no_se_guardo', mensaje: 'No se pudo guardar.' }, 'rechazado', 'no_se_guardo'],
    ['nada', undefined, 'sin-conexion', ''],
    ['un número', 42, 'sin-conexion', ''],
  ])('%s', (_n, fallo, tipo, codigo) => {
    const e = errorDelNucleo(fallo);
    expect(e.tipo).toBe(tipo);
    expect(e.codigo).toBe(codigo);
  });

  it('el detalle de un error del núcleo es su objeto', () => {
    expect(errorDelNucleo('{"error":"configuracion","mensaje":"x"}').detalle).toEqual({ error: 'configuracion', mensaje: 'x' });
  });
});

describe('el texto de fallo del núcleo, leído en un solo lugar', () => {
  const SIN_RED = MENSAJES_POR_DEFECTO['sin-conexion'];
  it.each<[string, unknown, string, string | null]>([
    ['la palabra sola', 'sin-conexion', 'sin-conexion', SIN_RED],
    ['la palabra con espacios', ' sin-conexion\n', 'sin-conexion', SIN_RED],
    ['una respuesta de error', '{"error":"configuracion","mensaje":"No se pudo preparar la conexión."}', 'error', 'No se pudo preparar la conexión.'],
    ['una respuesta de error sin mensaje', '{"error":"configuracion"}', 'error', null],
    ['una respuesta de estado con mensaje', '{"estado":400,"cuerpo":"{\\"error\\":\\"x\\",\\"mensaje\\":\\"Falta el nombre.\\"}"}', 'estado', 'Falta el nombre.'],
    ['una respuesta de estado sin mensaje', '{"estado":502,"cuerpo":"<html>"}', 'estado', null],
    ['el objeto de una respuesta de error', { error: 'no_se_guardo', mensaje: 'No se pudo guardar.' }, 'error', 'No se pudo guardar.'],
    ['una frase del núcleo', 'No hay un programa para abrir mapas en esta computadora.', 'texto', 'No hay un programa para abrir mapas en esta computadora.'],
    ['una frase que empieza con llave', '{roto', 'texto', '{roto'],
    ['JSON que no es respuesta', '{"a":1}', 'ajeno', null],
    ['un texto vacío', '  ', 'ajeno', null],
    ['nada', undefined, 'ajeno', null],
    ['una falla del script', new TypeError('x is undefined'), 'ajeno', null],
  ])('%s', (_n, fallo, forma, palabras) => {
    const f = leerFalloDelNucleo(fallo);
    expect(f.forma).toBe(forma);
    expect(palabrasDelFallo(f)).toBe(palabras);
  });

  it('una frase que habla de la sesión cerrada la avisa', () => {
    expect(leerFalloDelNucleo('El programa está sin sesión')).toEqual({ forma: 'texto', texto: 'El programa está sin sesión', sinSesion: true });
  });
});

describe('mensajes de espera', () => {
  const espera = (segundos: unknown) => new ErrorApi('rechazado', { codigo: 'espera', detalle: segundos === undefined ? {} : { segundos } });
  it.each([
    [30, 'Por seguridad hay que esperar 30 segundos antes de volver a intentar.'],
    [0.2, 'Por seguridad hay que esperar 1 segundos antes de volver a intentar.'],
    [59.1, 'Por seguridad hay que esperar 1 minuto antes de volver a intentar.'],
    [59, 'Por seguridad hay que esperar 59 segundos antes de volver a intentar.'],
    [60, 'Por seguridad hay que esperar 1 minuto antes de volver a intentar.'],
    [61, 'Por seguridad hay que esperar 2 minutos antes de volver a intentar.'],
    [900, 'Por seguridad hay que esperar 15 minutos antes de volver a intentar.'],
    [undefined, 'Por seguridad hay que esperar 1 minuto antes de volver a intentar.'],
    [-5, 'Por seguridad hay que esperar 1 segundos antes de volver a intentar.'],
  ])('%s segundos', (s, texto) => {
    expect(mensajeDeEspera(espera(s))).toBe(texto);
  });

  it('un formulario muestra la espera, el mensaje propio o el suyo', () => {
    expect(mensajeParaFormulario(new ErrorApi('rechazado', { codigo: 'demasiados_intentos', detalle: { segundos: 120 } }), 'x')).toBe(
      'Por seguridad hay que esperar 2 minutos antes de volver a intentar.',
    );
    expect(mensajeParaFormulario(errorDeHttp(401, '{"error":"credenciales","mensaje":"La clave no coincide."}'), 'x')).toBe('La clave no coincide.');
    expect(mensajeParaFormulario(new ErrorApi('sin-conexion'), 'No se pudo entrar.')).toBe('No se pudo entrar.');
    // A refused version is never told as a connection problem, even in the type's own words.
    expect(mensajeParaFormulario(errorDeHttp(426, '{"error":"version_vieja","mensaje":"Hay una versión nueva de Vantel. Descargala para seguir trabajando."}'), 'No se pudo entrar. Revisá la conexión y volvé a intentar.')).toBe(
      'Hay una versión nueva de Vantel. Descargala para seguir trabajando.',
    );
    expect(mensajeParaFormulario(new Error('otra cosa'), 'No se pudo.')).toBe('No se pudo.');
  });

  // Only a lost connection takes the form's words: any other fault without a message of its own
  // is told in its type's words, never as a connection problem.
  it.each([
    ['un 500 con HTML', errorDeHttp(500, '<html><body>Internal Server Error</body></html>'), MENSAJES_POR_DEFECTO.servidor],
    ['un 502 sin cuerpo', errorDeHttp(502, ''), MENSAJES_POR_DEFECTO.servidor],
    ['un 500 con error y sin mensaje', errorDeHttp(500, '{"error":"interno"}'), MENSAJES_POR_DEFECTO.servidor],
    ['un 400 sin mensaje', errorDeHttp(400, '{"error":"datos"}'), MENSAJES_POR_DEFECTO.rechazado],
    ['una sesión vencida', errorDeHttp(401, '{"error":"sin_sesion"}'), MENSAJES_POR_DEFECTO.sesion],
    ['el núcleo sin red', errorDelNucleo('connection refused'), 'No se pudo entrar. Revisá la conexión y volvé a intentar.'],
  ])('un formulario ante %s', (_n, e, texto) => {
    expect(mensajeParaFormulario(e, 'No se pudo entrar. Revisá la conexión y volvé a intentar.')).toBe(texto);
  });
});
