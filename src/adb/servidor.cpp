/*
 * Brings up the adb server and reduces whatever goes wrong to one status record with texts for the
 * operator. A start first looks at who listens on the port, then runs `start-server`, then
 * `version`, and stops at the first step that fails. The other entry points build on that
 * sequence: preparing flattens its record to a version or a text, and retrying kills the server
 * and empties the phone cache before going through it again. The one piece of mutable state kept
 * here is the registered emptying callback, behind its own mutex.
 */
#include "adb/servidor.h"

#include <array>
#include <charconv>
#include <mutex>
#include <thread>

#include "base/texto.h"
#include "diario/bitacora.h"
#include "plataforma/plataforma.h"

namespace vantel::adb {

namespace {

// Views into string literals, so the constants own nothing; `falla` turns them into the owned
// strings of a record.
struct Textos {
  std::string_view causa, titulo, texto, que_hacer;
};

// The operator's texts of each cause.
constexpr Textos puerto_tomado{
    "puerto-tomado", "Otro programa está usando el cable",
    "Hay otro programa en esta computadora hablando con los teléfonos, y nos deja afuera. Casi siempre es un "
    "emulador de Android.",
    "Cerrá BlueStacks, MEmu, LDPlayer, NoxPlayer o Android Studio si están abiertos, incluso los que quedan junto "
    "al reloj, y tocá Reintentar."};
constexpr Textos sin_programa{
    "sin-programa", "Falta el programa que habla con los teléfonos",
    "Vantel trae adentro la herramienta que se comunica con los teléfonos por cable, y en esta computadora no está.",
    "Volvé a instalar Vantel. Si el antivirus mostró un aviso cuando lo instalaste, hay que permitirlo y "
    "reinstalarlo."};
constexpr Textos colgado{
    "colgado", "El cable dejó de responder",
    "La herramienta que habla con los teléfonos se quedó trabada y hubo que cortarla.",
    "Desconectá todos los cables USB, cerrá los emuladores de Android que tengas abiertos y tocá Reintentar."};
constexpr Textos no_responde{
    "no-responde", "No pudimos hablar con los teléfonos",
    "La herramienta que se comunica por cable devolvió un error.",
    "Desconectá y volvé a conectar el cable y tocá Reintentar. Si sigue igual, cerrá Vantel y volvé a abrirlo."};

// What adb prints when something else holds its port, tested in this order.
constexpr std::array<std::string_view, 7> marcas_de_conflicto = {
    "doesn't match this client",        "cannot bind",              "address already in use",
    "failed to start daemon",           "could not read ok from adb server", "cannot connect to daemon",
    "protocol fault",
};

// adb's own port when no override is set.
constexpr std::uint16_t puerto_por_defecto = 5037;

// For `start-server` and `kill-server`, which act on the server process; `version` gets the
// shorter limit.
constexpr unsigned limite_servidor = 60;
constexpr unsigned limite_version = 12;

// Failure records in this file are all built here, which keeps `version` empty whenever `ok` is
// false.
EstadoAdb falla(const Textos& t, std::string detalle) {
  EstadoAdb e;
  e.ok = false;
  e.causa = t.causa;
  e.titulo = t.titulo;
  e.texto = t.texto;
  e.queHacer = t.que_hacer;
  e.detalle = std::move(detalle);
  return e;
}

// Guards `olvidar_telefonos`, which may be registered on one thread while a retry reads it on
// another.
std::mutex mutex_olvido;
std::function<void()> olvidar_telefonos;

// A listener on the adb port that is not an adb server (say a program serving something else
// there) leaves every adb client talking to the wrong program: some answers read as a protocol
// fault, a silent listener would only show as a hung client after a minute. The kernel's socket
// table tells it at once. A listener we cannot see (another user's) is left to adb.
std::optional<EstadoAdb> puerto_ocupado_por_otro() {
  std::uint16_t puerto = puerto_por_defecto;
  if (const auto& texto = puerto_adb()) {
    unsigned valor = 0;
    auto [fin, error] = std::from_chars(texto->data(), texto->data() + texto->size(), valor);
    // An override of "5038" passes. "5038x" stops before the end of the text, and "0" and "70000"
    // are out of range; each of these skips the check.
    if (error != std::errc() || fin != texto->data() + texto->size() || valor == 0 || valor > 65535)
      return std::nullopt;  // not a port adb could use either; adb says why
    puerto = static_cast<std::uint16_t>(valor);
  }
  auto escucha = plataforma::quien_escucha_en(puerto);
  // A program name such as "adb" or "adb.exe" counts as a real server. In all these cases
  // `start-server` goes ahead and settles the matter.
  if (!escucha || escucha->pid == 0 || escucha->programa.starts_with("adb")) return std::nullopt;
  return falla(puerto_tomado, "el puerto " + std::to_string(puerto) + " lo ocupa " + escucha->programa + " (pid " +
                                  std::to_string(escucha->pid) + "), que no es un servidor de adb");
}

void anotar_arranque_fallido(const EstadoAdb& e) {
  anotar(Nivel::error, "adb.arranque causa=" + e.causa + " detalle=" + e.detalle);
}

}  // namespace

Json a_json(const EstadoAdb& e) {
  return Json{{"ok", e.ok},           {"causa", e.causa},     {"titulo", e.titulo}, {"texto", e.texto},
              {"queHacer", e.queHacer}, {"detalle", e.detalle}, {"version", e.version}};
}

std::optional<EstadoAdb> detectar_conflicto(std::string_view texto) {
  // The marks are written in lower case, so the search runs on a lowered copy while `detalle`
  // keeps the original capitals. "ADB server version (41) doesn't match this client (39)" hits the
  // first mark; which one matched does not show in the record.
  const std::string bajo = texto::minusculas(texto);
  for (auto marca : marcas_de_conflicto) {
    if (bajo.find(marca) != std::string::npos) return falla(puerto_tomado, std::string(texto::recortar(texto)));
  }
  return std::nullopt;
}

EstadoAdb fallo_de_adb(const ErrorAdb& error) {
  std::string texto = texto_de_error(error);
  // Tested before the kind of error, because a conflict message would otherwise be reported as a
  // plain failure or a hang. The text is still intact afterwards and moves into whichever record
  // is chosen below.
  if (auto conflicto = detectar_conflicto(texto)) return *conflicto;
  if (std::holds_alternative<NoSeLanzo>(error)) return falla(sin_programa, std::move(texto));
  if (std::holds_alternative<SinRespuesta>(error)) return falla(colgado, std::move(texto));
  return falla(no_responde, std::move(texto));
}

EstadoAdb asegurar_servidor() {
  if (auto ocupado = puerto_ocupado_por_otro()) {
    anotar_arranque_fallido(*ocupado);
    return *ocupado;
  }
  auto arranque = ejecutar_adb({"start-server"}, limite_servidor);
  if (!arranque) {
    EstadoAdb e = fallo_de_adb(arranque.error());
    anotar_arranque_fallido(e);
    return e;
  }
  auto version = ejecutar_adb({"version"}, limite_version);
  if (!version) return fallo_de_adb(version.error());
  // A `version` run that succeeds can still print a conflict, so its joined output is searched as
  // well.
  if (auto conflicto = detectar_conflicto(salida_unida(*version))) return *conflicto;

  EstadoAdb listo;
  listo.ok = true;
  listo.causa = "listo";
  const std::string& salida = version->stdout_;
  // Keeps only the text before the first newline. Without a newline `find` gives npos and `substr`
  // takes the whole output.
  listo.version = std::string(texto::recortar(texto::utf8_con_reemplazo(salida.substr(0, salida.find('\n')))));
  return listo;
}

std::string texto_de_fallo(const EstadoAdb& e) {
  return std::string(texto::recortar(e.texto + "\n\n" + e.queHacer));
}

// Only the operator's text survives a failure here; callers that need `causa` or `detalle` use
// `asegurar_servidor`.
Resultado<std::string, std::string> preparar_adb() {
  EstadoAdb e = asegurar_servidor();
  if (e.ok) return e.version;
  return unexpected(texto_de_fallo(e));
}

// The result of `kill-server` is dropped, since it also fails when no server is running and the
// start at the end decides the answer. The cache is emptied between the stop and the start, so
// phones seen through the old server do not linger.
Resultado<std::string, std::string> reintentar_adb() {
  anotar(Nivel::info, "adb.reintento pedido por el operador");
  (void)ejecutar_adb({"kill-server"}, limite_servidor);
  std::function<void()> olvidar;
  {
    // Only the copy is made under the lock. The callback runs after its release, so it may take
    // its time or register another callback without deadlocking on this mutex.
    std::lock_guard candado(mutex_olvido);
    olvidar = olvidar_telefonos;
  }
  // Nothing may have been registered yet, and calling an empty `std::function` throws.
  if (olvidar) olvidar();
  // Gives the old server a moment to let go of its port.
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  return preparar_adb();
}

// A retry that has already copied the previous callback can still call it after the replacement,
// so whatever that callback captured must stay alive.
void al_reiniciar_el_servidor(std::function<void()> olvidar) {
  std::lock_guard candado(mutex_olvido);
  olvidar_telefonos = std::move(olvidar);
}

void registrar_comandos_servidor_adb(Despachador& d) {
  d.registrar(Comando{"estado_adb", Hilo::tarea, {},
                      [](const Argumentos&, const ManejadorAplicacion&) -> Respuesta {
                        // A broken link is still a successful reply here, with `ok` false inside
                        // the JSON; the other two commands answer with an error instead.
                        return a_json(asegurar_servidor());
                      }});
  d.registrar(Comando{"preparar_adb", Hilo::tarea, {},
                      [](const Argumentos&, const ManejadorAplicacion&) -> Respuesta {
                        auto r = preparar_adb();
                        if (!r) return unexpected(r.error());
                        return Json(*r);
                      }});
  d.registrar(Comando{"reintentar_adb", Hilo::tarea, {},
                      [](const Argumentos&, const ManejadorAplicacion&) -> Respuesta {
                        auto r = reintentar_adb();
                        if (!r) return unexpected(r.error());
                        return Json(*r);
                      }});
}

}  // namespace vantel::adb
