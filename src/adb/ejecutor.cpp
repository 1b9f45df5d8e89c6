#include "adb/ejecutor.h"

#include <algorithm>
#include <array>
#include <mutex>

#include "base/texto.h"
#include "plataforma/plataforma.h"

namespace vantel::adb {

namespace {

// How long each output stream may stay open after the client exits: an adb client that starts
// the server leaves the server holding the pipes it inherited.
constexpr std::chrono::seconds gracia_de_flujos{3};

}  // namespace

std::string ruta_adb_en(const std::optional<std::filesystem::path>& carpeta) {
  if (carpeta) {
    auto junto = *carpeta / "adb" / plataforma::nombre_de_programa("adb");
    std::error_code ec;
    if (std::filesystem::exists(junto, ec)) return junto.string();
  }
  return plataforma::nombre_de_programa("adb");
}

std::string ruta_adb() { return ruta_adb_en(plataforma::carpeta_del_programa()); }

std::optional<std::string> puerto_de_variable(const std::optional<std::string>& valor) {
  if (!valor) return std::nullopt;
  std::string_view v = texto::recortar(*valor);
  if (v.empty()) return std::nullopt;
  if (!std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  return std::string(v);
}

const std::optional<std::string>& puerto_adb() {
  static std::once_flag una_vez;
  static std::optional<std::string> puerto;
  // Concurrent first callers wait here until the value is written. After that it is only read, so
  // handing out a reference needs no lock.
  std::call_once(una_vez, [] { puerto = puerto_de_variable(plataforma::variable_de_entorno("VANTEL_PUERTO_ADB")); });
  return puerto;
}

Resultado<SalidaAdb, ErrorAdb> ejecutar_adb(const std::vector<std::string>& args, unsigned limite_segundos) {
  const std::string programa = ruta_adb();
  std::vector<std::pair<std::string, std::string>> entorno;
  if (const auto& puerto = puerto_adb()) entorno.emplace_back("ANDROID_ADB_SERVER_PORT", *puerto);
  // adb's network discovery stays off: phones come only by cable.
  entorno.emplace_back("ADB_MDNS", "0");
  entorno.emplace_back("ADB_MDNS_OPENSCREEN", "0");

  auto fin = plataforma::ejecutar_proceso(programa, args, entorno, std::chrono::seconds(limite_segundos),
                                          gracia_de_flujos);
  if (!fin) {
    const auto& f = fin.error();
    // The program's path is put in front only when the failure came at launch; other failures keep
    // their text alone.
    return unexpected(ErrorAdb{NoSeLanzo{f.al_lanzar ? programa + ": " + f.texto : f.texto}});
  }
  // A time-out arrives as a value, not as an error, so it must be ruled out before the std::get
  // below, which would throw on it.
  if (std::holds_alternative<plataforma::ProcesoVencido>(*fin)) return unexpected(ErrorAdb{SinRespuesta{limite_segundos}});
  auto& p = std::get<plataforma::SalidaProceso>(*fin);
  SalidaAdb salida{std::move(p.salida), std::move(p.errores), static_cast<std::int32_t>(p.codigo)};
  // The output moves into the error, so callers can still search what adb printed for the cause.
  if (salida.codigo != 0) return unexpected(ErrorAdb{Termino{std::move(salida)}});
  return salida;
}

std::string salida_unida(const SalidaAdb& salida) {
  return texto::utf8_con_reemplazo(salida.stdout_) + " " + texto::utf8_con_reemplazo(salida.stderr_);
}

std::string texto_de_error(const ErrorAdb& error) {
  if (const auto* e = std::get_if<NoSeLanzo>(&error)) return "no se pudo ejecutar adb: " + e->texto;
  if (const auto* e = std::get_if<SinRespuesta>(&error))
    return "adb no respondio en " + std::to_string(e->segundos) + " segundos";
  const auto& s = std::get<Termino>(error).salida;
  std::string unida = salida_unida(s);
  std::string_view limpio = texto::recortar(unida);
  // The blank that salida_unida puts between the streams is trimmed away, so a silent run with
  // code 1 gives "adb termino con codigo 1 y sin decir nada".
  if (limpio.empty()) return "adb termino con codigo " + std::to_string(s.codigo) + " y sin decir nada";
  return std::string(limpio);
}

bool es_corte_de_transporte(std::string_view texto) {
  // Fragments must be lower case, because they are searched in lowered text. The last one matches
  // the time-out sentence of texto_de_error: rewording that sentence alone would stop time-outs
  // from counting as a cut connection.
  static constexpr std::array<std::string_view, 10> fragmentos = {
      "' not found",      "device offline",   "no devices/emulators found", "device still connecting",
      "closed",           "connection reset", "protocol fault",             "broken pipe",
      "error: device",    "adb no respondio",
  };
  const std::string bajo = texto::minusculas(texto);
  return std::any_of(fragmentos.begin(), fragmentos.end(),
                     [&](std::string_view f) { return bajo.find(f) != std::string::npos; });
}

}  // namespace vantel::adb
