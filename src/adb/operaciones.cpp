/*
 * Composes adb commands for one phone, picked by its serial, and judges each run by what it
 * printed and not just by its exit code. Install, uninstall and device-owner runs need the word
 * Success, while broadcasts answer with a number parsed out of the text. Ticket delivery repeats
 * the broadcast until a definite answer comes, waiting for the phone when the connection drops.
 * The explaining functions work on text alone, so a caller first turns an ErrorAdb into text and
 * then passes it to the table for that step. Nothing is remembered between calls except the
 * constant tables.
 */
#include "adb/operaciones.h"

#include <limits>
#include <vector>

#include "adb/agente.h"
#include "adb/telefonos.h"
#include "base/texto.h"
#include "diario/bitacora.h"

namespace vantel::adb {

using namespace std::chrono_literals;

namespace {

// The limits are seconds for a single adb run. An install that is repeated without "-g" runs
// twice, so instalar_agente can take about 600 seconds.
constexpr unsigned limite_instalar = 300;
constexpr unsigned limite_desinstalar = 60;
constexpr unsigned limite_dueno = 120;
constexpr unsigned limite_difusion = 60;
constexpr unsigned espera_tras_desinstalar = 30;
constexpr unsigned espera_del_cable = 90;
// The waits add up: three broadcasts that each use their 60 seconds, each followed by a cable wait
// of up to 90, keep entregar_boleto busy for about 450 seconds.
constexpr unsigned intentos_de_entrega = 3;
constexpr auto pausa_entre_entregas = 2s;

constexpr std::string_view texto_esperando_cable =
    "Se cortó la conexión con el teléfono. Volvé a conectar el cable: seguimos solos.";

// One row of an explanation table: any keyword found in the lower-cased text picks the row.
struct Fila {
  std::vector<std::string_view> claves;
  std::string_view texto;
};

// Rows are tried from top to bottom and the first hit wins, so the order of a table decides when a
// text matches several rows. Keys must be written in lower case or they can't match the lowered
// text. Without a hit the generic text is returned.
std::string explicar(std::string_view texto, const std::vector<Fila>& tabla, std::string_view generico) {
  std::string bajo = texto::minusculas(texto);
  for (const auto& fila : tabla)
    for (auto clave : fila.claves)
      if (bajo.find(clave) != std::string::npos) return std::string(fila.texto);
  return std::string(generico);
}

// "Failure [INSTALL_FAILED_INSUFFICIENT_STORAGE]" is lowered, contains "insufficient_storage" and
// picks the first row. The connection row stays last because keys such as "closed" are broad and
// could hide a more exact cause found in the same text.
const std::vector<Fila>& tabla_de_instalacion() {
  static const std::vector<Fila> t = {
      {{"insufficient_storage", "no space left on device"},
       "El teléfono no tiene espacio libre para instalar la aplicación.\n\nBorrá fotos o aplicaciones hasta liberar "
       "unos 200 MB y volvé a intentar."},
      {{"user_restricted", "install_failed_user_restricted"},
       "El teléfono está bloqueando las instalaciones por cable.\n\nEn Opciones de desarrollador prendé «Instalar vía "
       "USB». En los Xiaomi hay que prender además «Depuración USB (Ajustes de seguridad)», y para eso el equipo pide "
       "la cuenta Mi y un chip con datos."},
      {{"verification", "install_failed_verification_failure"},
       "El verificador de aplicaciones del teléfono está bloqueando la instalación.\n\nEn Opciones de desarrollador "
       "apagá «Verificar aplicaciones por USB» y volvé a intentar."},
      {{"auto blocker", "autoblocker"},
       "El Bloqueador automático de Samsung está impidiendo la instalación.\n\nEntrá en Ajustes > Seguridad y "
       "privacidad > Bloqueador automático y apagalo. Cuando termines el alta lo podés volver a encender."},
      {{"update_incompatible", "signatures do not match", "version_downgrade"},
       "El teléfono tiene puesta otra versión de nuestra aplicación y no se deja reemplazar.\n\nDesinstalala a mano "
       "desde Ajustes > Aplicaciones > Equipo administrado, y volvé a intentar."},
      {{"older_sdk", "deprecated_sdk_version", "requires newer sdk"},
       "Este teléfono tiene una versión de Android demasiado vieja: hace falta Android 10 o más nuevo.\n\nPodés verlo "
       "en Ajustes > Acerca del teléfono > Versión de Android."},
      {{"no_matching_abis", "test_only", "invalid_apk", "failed to stat"},
       "La aplicación que traemos no sirve para este teléfono.\n\nAvisale a Dolvar con la marca y el modelo del "
       "equipo: hay que prepararle una versión aparte."},
      {{"device unauthorized", "unauthorized"},
       "El teléfono retiró el permiso en medio de la instalación.\n\nMirá su pantalla y aceptá el cartel de depuración "
       "USB, marcando «Permitir siempre desde esta computadora». Después volvé a empezar el alta."},
      {{"' not found", "device offline", "closed", "protocol fault", "connection reset"},
       "Se cortó la conexión con el teléfono mientras se instalaba.\n\nEl equipo quedó como estaba. Revisá el cable, "
       "probá con otro puerto USB y volvé a empezar el alta."},
  };
  return t;
}

constexpr std::string_view instalacion_generica =
    "No se pudo instalar la aplicación en el teléfono.\n\nProbá en este orden: desconectá y volvé a conectar el cable; "
    "reiniciá el teléfono; revisá que en Opciones de desarrollador esté prendido «Instalar vía USB». Si sigue igual, "
    "avisale a Dolvar: el detalle quedó guardado en el archivo de diagnóstico.";

// The order carries meaning here. "Not allowed to set the device owner because there are already
// some accounts on the device" matches both the accounts row and the "already set up" row; the
// accounts row comes first, so the operator is told to remove the accounts and not to reset the
// phone. Specific causes must stay above the row that holds "not allowed to set the device owner".
const std::vector<Fila>& tabla_de_dueno() {
  static const std::vector<Fila> t = {
      {{"already some accounts", "accounts on the device"},
       "El teléfono tiene una cuenta puesta (Google, Samsung o Mi) y por eso Android no deja administrarlo.\n\nQuitá "
       "todas las cuentas en Ajustes > Cuentas y volvé a intentar. Si el equipo es usado, lo más seguro es "
       "restablecerlo de fábrica y no iniciar sesión en ninguna cuenta durante el asistente de bienvenida."},
      {{"several users", "already some users", "more than one user"},
       "El teléfono tiene más de un usuario creado, por ejemplo un perfil de invitado, y Android no permite "
       "administrarlo así.\n\nEntrá en Ajustes > Usuarios, borrá todos menos el usuario principal, y volvé a "
       "intentar."},
      {{"profile owner", "managed profile", "work profile"},
       "El teléfono tiene un perfil de trabajo de otro sistema de administración.\n\nQuitalo desde Ajustes > Cuentas > "
       "Perfil de trabajo > Eliminar. Si no aparece o no se deja borrar, hay que restablecer el equipo de fábrica."},
      {{"device owner is already set", "already has a device owner", "device owner already"},
       "Este teléfono ya tiene un administrador instalado.\n\nSi es uno nuestro, retiralo primero desde la lista de "
       "equipos. Si no, hay que restablecerlo de fábrica y no iniciar sesión en ninguna cuenta durante el asistente "
       "de bienvenida."},
      {{"user already setup", "already been provisioned", "already set-up", "already set up",
        "not allowed to set the device owner"},
       "El teléfono ya terminó su configuración inicial y por eso no permite administrarlo.\n\nHay que restablecerlo "
       "de fábrica y, en el asistente de bienvenida, no iniciar sesión en ninguna cuenta ni conectarse al wifi hasta "
       "llegar al final."},
      {{"unknown admin", "bad admin", "component not found", "unknown package"},
       "La aplicación se instaló, pero el teléfono todavía no la reconoce.\n\nDesconectá y volvé a conectar el cable, "
       "y empezá el alta de nuevo. Si vuelve a pasar, reiniciá el teléfono antes de intentarlo."},
      {{"securityexception", "manage_device_admins", "manage_profile_and_device_owners"},
       "El teléfono no nos dejó tocar la administración del equipo. Suele pasar cuando hay abierto un usuario que no "
       "es el principal.\n\nDesbloqueá la pantalla del teléfono, fijate que esté abierto el usuario principal y no el "
       "de invitado, y volvé a intentar."},
      {{"unknown command", "dpm: not found", "inaccessible or not found"},
       "Este teléfono es demasiado viejo para administrarlo: hace falta Android 10 o más nuevo.\n\nPodés verlo en "
       "Ajustes > Acerca del teléfono > Versión de Android."},
      {{"' not found", "device offline", "closed", "protocol fault", "connection reset"},
       "Se cortó la conexión con el teléfono justo al final.\n\nRevisá que el cable esté firme en los dos extremos, "
       "que el teléfono esté encendido y desbloqueado, y volvé a empezar el alta."},
  };
  return t;
}

constexpr std::string_view dueno_generico =
    "No se pudo administrar este teléfono.\n\nProbá en este orden: reiniciá el teléfono y repetí el alta; si falla otra "
    "vez, restablecelo de fábrica y, en el asistente de bienvenida, no inicies sesión en ninguna cuenta. Si sigue "
    "igual, avisale a Dolvar: el detalle quedó guardado en el archivo de diagnóstico.";

std::vector<std::string> con_serial(std::string_view serial, std::initializer_list<std::string_view> resto) {
  // "-s" is an option of adb itself and must come before the command word. It ties the run to one
  // phone, since adb refuses to choose when several are connected.
  std::vector<std::string> args{"-s", std::string(serial)};
  for (auto a : resto) args.emplace_back(a);
  return args;
}

// Both streams are searched, so it does not matter on which one the word was printed. The match is
// case sensitive.
bool dice_success(const SalidaAdb& salida) { return salida_unida(salida).find("Success") != std::string::npos; }

// adb joins the words after "shell" into one command line for the phone's shell. A value that is
// not plain text is quoted, so it stays one word and can never become a command of its own.
std::string para_el_shell(std::string_view valor) {
  // An empty value is not simple: it becomes a pair of quotes, so it still fills its place in the
  // command line and the words after it do not shift.
  bool simple = !valor.empty();
  for (char c : valor) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              std::string_view("-_=+./:,@%").find(c) != std::string_view::npos;
    if (!ok) simple = false;
  }
  if (simple) return std::string(valor);
  std::string r = "'";
  for (char c : valor) {
    if (c == '\'') {
      // Nothing can be escaped inside single quotes, so the quoting is closed, an escaped quote is
      // added and the quoting is opened again: it's becomes 'it'\''s'.
      r += "'\\''";
    } else {
      r.push_back(c);
    }
  }
  return r + "'";
}

// An optional "-" and the longest run of digits after `pos`, as a signed 32-bit number.
std::optional<std::int32_t> numero_en(std::string_view texto, std::size_t pos) {
  bool negativo = pos < texto.size() && texto[pos] == '-';
  if (negativo) ++pos;
  // The negative range reaches one further than the positive one.
  const std::int64_t tope = std::int64_t{std::numeric_limits<std::int32_t>::max()} + (negativo ? 1 : 0);
  std::int64_t valor = 0;
  std::size_t digitos = 0;
  while (pos < texto.size() && texto[pos] >= '0' && texto[pos] <= '9') {
    valor = valor * 10 + (texto[pos] - '0');
    // Testing after each digit keeps the 64-bit value far from overflow however long the run of
    // digits is. "2147483648" is refused, while "-2147483648" is accepted.
    if (valor > tope) return std::nullopt;
    ++pos;
    ++digitos;
  }
  // No digits, as in "-" alone or "result=ok", means that there is no number, which is different
  // from 0.
  if (digitos == 0) return std::nullopt;
  return static_cast<std::int32_t>(negativo ? -valor : valor);
}

// A missing code and a code outside the three named ones both count as no answer, which makes
// entregar_boleto try again.
Entrega entrega_de_codigo(std::optional<std::int32_t> codigo) {
  if (!codigo) return Entrega::sin_respuesta;
  switch (*codigo) {
    case agente::entrega::entregado: return Entrega::entregado;
    case agente::entrega::ya_registrado: return Entrega::ya_registrado;
    case agente::entrega::boleto_invalido: return Entrega::boleto_invalido;
    default: return Entrega::sin_respuesta;
  }
}

// The quoted value after `data="`, up to the next double quote.
std::optional<std::string_view> datos_de_difusion(std::string_view texto) {
  auto pos = texto.find("data=\"");
  if (pos == std::string_view::npos) return std::nullopt;
  // Skips the six characters of the marker. From data="abc" the result is abc, a view into the
  // caller's text, so that text must outlive it.
  pos += 6;
  auto fin = texto.find('"', pos);
  if (fin == std::string_view::npos) return std::nullopt;
  return texto.substr(pos, fin - pos);
}

}  // namespace

// ---- Progress ----

Json a_json(const ProgresoAlta& p) {
  Json j = Json::object();
  j["serial"] = p.serial;
  j["etapa"] = p.etapa;
  j["texto"] = p.texto;
  j["intento"] = p.intento;
  return j;
}

AvisoDeProgreso avisar_por_evento(ManejadorAplicacion app) {
  // The returned function keeps the handle for as long as it lives. With an empty handle each
  // notice is dropped silently.
  return [app = std::move(app)](const ProgresoAlta& p) {
    if (app) app->emitir("alta-progreso", a_json(p));
  };
}

// ---- Package ----

Resultado<void, ErrorAdb> instalar_agente(std::string_view serial, const std::filesystem::path& ruta_apk) {
  const std::string ruta = ruta_apk.string();
  auto r = ejecutar_adb(con_serial(serial, {"install", "-t", "-r", "-g", ruta}), limite_instalar);
  if (!r) {
    std::string bajo = texto::minusculas(texto_de_error(r.error()));
    // Two signs that "-g" was not understood: an "unknown option" message, or a usage text that
    // mentions "-g". Other failures go back at once, without a second install.
    bool sin_g = bajo.find("unknown option") != std::string::npos ||
                 (bajo.find("-g") != std::string::npos && bajo.find("usage") != std::string::npos);
    if (!sin_g) return unexpected(r.error());
    r = ejecutar_adb(con_serial(serial, {"install", "-t", "-r", ruta}), limite_instalar);
    if (!r) return unexpected(r.error());
  }
  // A run that ended with code 0 but without Success is wrapped as Termino, so texto_de_error
  // gives its printed output and the explanation table can search it.
  if (!dice_success(*r)) return unexpected(ErrorAdb(Termino{*r}));
  return {};
}

std::string explicar_fallo_de_instalacion(std::string_view texto) {
  return explicar(texto, tabla_de_instalacion(), instalacion_generica);
}

bool pide_desinstalar_primero(std::string_view texto) {
  std::string bajo = texto::minusculas(texto);
  // This list is separate from tabla_de_instalacion, so a key added to one must be considered for
  // the other. A duplicate permission, for instance, asks for removal here but has no row of its
  // own there.
  for (std::string_view clave : {"install_failed_update_incompatible", "install_failed_version_downgrade",
                                 "signatures do not match", "install_failed_duplicate_permission"})
    if (bajo.find(clave) != std::string::npos) return true;
  return false;
}

bool desinstalar_agente(std::string_view serial) {
  auto r = ejecutar_adb(con_serial(serial, {"uninstall", agente::paquete}), limite_desinstalar);
  // An adb error and an output without Success both give false, so the caller can't tell an absent
  // package from a lost phone.
  return r && dice_success(*r);
}

bool desinstalar_agente_con_espera(std::string_view serial) {
  if (desinstalar_agente(serial)) return true;
  // The wait follows any failed first attempt, whatever its cause. If the phone does not appear in
  // time there is no second uninstall; at worst the call takes about 60 + 30 + 60 = 150 seconds.
  if (!esperar_telefono(serial, espera_tras_desinstalar)) return false;
  return desinstalar_agente(serial);
}

// ---- Device owner ----

Resultado<std::string, ErrorAdb> hacer_dueno(std::string_view serial) {
  auto r = ejecutar_adb(con_serial(serial, {"shell", "dpm", "set-device-owner", agente::receptor_de_administracion}),
                        limite_dueno);
  if (!r) return unexpected(r.error());
  // The exit code was 0 at this point, yet the phone did not confirm. Its output travels in the
  // error so that explicar_fallo_de_dueno can find the cause once it is text.
  if (!dice_success(*r)) return unexpected(ErrorAdb(Termino{*r}));
  return std::string(texto::recortar(texto::utf8_con_reemplazo(r->stdout_)));
}

std::string explicar_fallo_de_dueno(std::string_view texto) { return explicar(texto, tabla_de_dueno(), dueno_generico); }

// ---- The enrollment receiver ----

Resultado<SalidaAdb, ErrorAdb> enviar_al_agente(std::string_view serial, const std::array<std::string, 3>& extras) {
  // Android holds a freshly installed application that was not opened yet in the stopped state,
  // and broadcasts skip such applications by default. Without "--include-stopped-packages" the
  // agent would not hear the first message.
  std::vector<std::string> args = con_serial(serial, {"shell", "am", "broadcast", "-a", agente::accion_de_alta, "-n",
                                                      agente::receptor_de_alta, "--include-stopped-packages"});
  // Each extra is quoted separately, so a value with blanks or shell characters reaches the
  // receiver as one argument.
  for (const auto& e : extras) args.push_back(para_el_shell(e));
  return ejecutar_adb(args, limite_difusion);
}

std::optional<std::int32_t> leer_resultado_de_difusion(std::string_view texto) {
  // The full phrase goes first so that a "result=" printed earlier in the text does not win over
  // the real one. The short marker is the fallback, also when no valid number follows the phrase.
  for (std::string_view marca : {"Broadcast completed: result=", "result="}) {
    auto pos = texto.find(marca);
    if (pos == std::string_view::npos) continue;
    if (auto n = numero_en(texto, pos + marca.size())) return n;
  }
  return std::nullopt;
}

std::string_view nombre_de_entrega(Entrega e) {
  switch (e) {
    case Entrega::entregado: return "entregado";
    case Entrega::ya_registrado: return "ya-registrado";
    case Entrega::boleto_invalido: return "boleto-invalido";
    case Entrega::sin_respuesta: return "sin-respuesta";
  }
  // Reached only by a value outside the enum; it gives that case a defined result too.
  return "sin-respuesta";
}

std::string ocultar_boleto(std::string_view texto, std::string_view boleto) {
  // An empty search text is found at every position and would not move pos forward, so the loop
  // below would not end without this exit.
  if (boleto.empty()) return std::string(texto);
  std::string r;
  std::size_t pos = 0;
  for (;;) {
    auto hallado = texto.find(boleto, pos);
    if (hallado == std::string_view::npos) break;
    r.append(texto.substr(pos, hallado - pos));
    r += "[boleto]";
    // The search goes on after the whole ticket: with ticket "ab", the text "xabyab" becomes
    // "x[boleto]y[boleto]".
    pos = hallado + boleto.size();
  }
  r.append(texto.substr(pos));
  return r;
}

Entrega entregar_boleto(std::string_view serial, std::string_view boleto, const AvisoDeProgreso& avisar) {
  auto r = reloj();
  for (unsigned intento = 1; intento <= intentos_de_entrega; ++intento) {
    auto salida =
        enviar_al_agente(serial, {std::string("--es"), std::string(agente::extra_boleto), std::string(boleto)});
    if (!salida) {
      // The error can carry everything adb printed, so the ticket is masked before the text is
      // logged.
      std::string error = ocultar_boleto(texto_de_error(salida.error()), boleto);
      anotar(Nivel::warn, "alta.boleto intento=" + std::to_string(intento) + " error=" + error);
      // A cut connection is announced to the operator and the wait for the phone replaces the
      // short pause; other errors pause for two seconds. Either way the attempt is spent.
      if (es_corte_de_transporte(error)) {
        if (avisar) avisar({std::string(serial), "esperando-cable", std::string(texto_esperando_cable), intento});
        // A phone that stays away for the whole wait ends the delivery, even when attempts are
        // left.
        if (!esperar_telefono(serial, espera_del_cable)) return Entrega::sin_respuesta;
      } else {
        r->dormir(pausa_entre_entregas);
      }
      continue;
    }
    auto codigo = leer_resultado_de_difusion(salida_unida(*salida));
    Entrega e = entrega_de_codigo(codigo);
    // Just the parsed number and its meaning are logged, not the output, which could repeat the
    // ticket. A "?" marks a broadcast without a readable number.
    anotar(Nivel::info, "alta.boleto intento=" + std::to_string(intento) +
                            " resultado=" + (codigo ? std::to_string(*codigo) : std::string("?")) +
                            " entrega=" + std::string(nombre_de_entrega(e)));
    // A definite answer ends the loop, even a refused ticket; only the lack of one is worth
    // another attempt.
    if (e != Entrega::sin_respuesta) return e;
    r->dormir(pausa_entre_entregas);
  }
  return Entrega::sin_respuesta;
}

Resultado<RespuestaDeAlta, ErrorAdb> preguntar_alta(std::string_view serial) {
  // The question uses the same action and receiver as the ticket delivery. The boolean extra is
  // what tells the two apart.
  auto salida = enviar_al_agente(serial, {std::string("--ez"), std::string(agente::extra_consulta), std::string("true")});
  if (!salida) return unexpected(salida.error());
  std::string texto = salida_unida(*salida);
  auto codigo = leer_resultado_de_difusion(texto);
  RespuestaDeAlta respuesta;
  // Comparing an empty optional with a number gives false, so a missing or unknown code passes
  // both tests and leaves desconocido. That is still a successful result: the error side is kept
  // for adb failures.
  if (codigo == agente::consulta::registrado) {
    respuesta.tipo = RespuestaDeAlta::Tipo::registrado;
  } else if (codigo == agente::consulta::sin_registro) {
    respuesta.tipo = RespuestaDeAlta::Tipo::rechazado;
    // The reason is an extra: without quoted data, or when no reason is recognised in it, the
    // answer stays rechazado with motivo unset. It is stored as a string of its own because datos
    // is a view into the local texto.
    if (auto datos = datos_de_difusion(texto)) {
      auto motivo = agente::motivo_de_rechazo(*datos);
      if (!motivo.empty()) respuesta.motivo = std::string(motivo);
    }
  }
  return respuesta;
}

}  // namespace vantel::adb
