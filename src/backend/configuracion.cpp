/*
 * Turns the configuration file into a record and back. Reading checks the text in steps (UTF-8, no
 * repeated keys, member types), then resolves the address and drops a blank session; a failed
 * check gives up the whole text, not just the bad member. Saving writes the record to a temporary
 * file and renames that over the real one. Changes read, edit and save under one process-wide
 * lock, so an edit starts from what the previous one left. The address rules here serve both the
 * stored address and the default one.
 */
#include "backend/configuracion.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "backend/url.h"
#include "base/json.h"
#include "base/texto.h"
#include "plataforma/archivos.h"
#include "plataforma/plataforma.h"
#include "vantel/ajustes.h"

namespace vantel {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view msg_no_valida = "La direccion del servidor no es valida";
constexpr std::string_view msg_sin_host = "La direccion del servidor no nombra ningun servidor";
constexpr std::string_view msg_https = "La direccion del servidor tiene que empezar con https://";
constexpr std::string_view msg_credenciales = "La direccion del servidor no puede llevar usuario ni clave";
constexpr std::string_view msg_no_vantel = "La direccion del servidor no es la de Vantel";

constexpr int intentos_de_renombrar = 3;
constexpr std::chrono::milliseconds pausa_entre_intentos{60};

// Host names compare without the trailing dots of fully qualified names.
std::string sin_puntos_finales(std::string_view host) { return std::string(texto::sin_finales(host, '.')); }

// The default backend host, compared with hosts of the product domain.
const std::string& host_por_defecto() {
  // Worked out on the first call and then kept. It is empty when the default address does not
  // parse, and then `validar_url_backend` refuses each host of a non-empty product domain.
  static const std::string host = [] {
    auto p = analizar_url(ajustes::url_backend);
    return p ? sin_puntos_finales(texto::minusculas(p->host)) : std::string();
  }();
  return host;
}

// Checks that no object of the text repeats a key: nlohmann keeps the last value silently, and a
// file edited by hand with two `token` members must not be read as either of them.
class SinClavesRepetidas : public nlohmann::json_sax<Json> {
 public:
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override {
    claves_.emplace_back();
    return true;
  }
  // `insert` reports false for a key already in the innermost open object, and returning false
  // stops the parse. Each object has its own set, so `{"token":"a","sesion":{"token":"b"}}` passes
  // while `{"token":"a","token":"b"}` does not.
  bool key(string_t& clave) override { return claves_.back().insert(clave).second; }
  bool end_object() override {
    claves_.pop_back();
    return true;
  }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  std::vector<std::set<std::string>> claves_;
};

// Parses twice: the first pass builds nothing and looks for repeated keys and syntax errors, the
// second builds the value. An exception in the first pass counts as a refused text.
std::optional<Json> json_sin_repetidas(const std::string& texto) {
  SinClavesRepetidas revisor;
  bool bien = false;
  try {
    bien = Json::sax_parse(texto, &revisor);
  } catch (...) {
    bien = false;
  }
  if (!bien) return std::nullopt;
  return leer_json(texto);
}

std::optional<std::string> leer_archivo(const fs::path& ruta) {
  std::ifstream f(ruta, std::ios::binary);
  if (!f) return std::nullopt;
  std::string contenido((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // Reaching the end of the file is normal; `bad` tells a real read error, so a half-read file is
  // not taken for a whole one.
  if (f.bad()) return std::nullopt;
  return contenido;
}

// The file as written, before the address is resolved and a blank session dropped; nullopt when
// it does not have the layout.
std::optional<Configuracion> interpretar(const std::string& contenido) {
  if (!texto::es_utf8_valido(contenido)) return std::nullopt;
  auto json = json_sin_repetidas(contenido);
  if (!json || !json->is_object()) return std::nullopt;
  Configuracion c;
  // A missing address is allowed and stays empty for `resolver_direccion` to fill in, but one of
  // another type rejects the file.
  if (auto it = json->find("urlBackend"); it != json->end()) {
    if (!it->is_string()) return std::nullopt;
    c.urlBackend = it->get<std::string>();
  }
  // An explicit null means signed out, the same as no member. A session lacking one of the four
  // strings rejects the whole file, its address included.
  if (auto it = json->find("sesion"); it != json->end() && !it->is_null()) {
    if (!it->is_object()) return std::nullopt;
    SesionGuardada s;
    for (auto [nombre, campo] : {std::pair{"token", &s.token}, std::pair{"usuarioId", &s.usuarioId},
                                 std::pair{"negocioId", &s.negocioId}, std::pair{"correo", &s.correo}}) {
      auto v = it->find(nombre);
      if (v == it->end() || !v->is_string()) return std::nullopt;
      *campo = v->get<std::string>();
    }
    c.sesion = std::move(s);
  }
  return c;
}

// Tries the stored address first and the default second, each through `validar_url_backend`, so a
// stored address that breaks a rule gives way to the default without an error.
std::string resolver_direccion(std::string_view guardada) {
  for (std::string_view candidata : {texto::recortar(guardada), ajustes::url_backend}) {
    if (candidata.empty()) continue;
    if (auto v = validar_url_backend(candidata)) return *v;
  }
  return std::string(ajustes::url_backend);
}

}  // namespace

bool es_host_local(std::string_view host) {
  return host == "localhost" || host == "127.0.0.1" || host == "[::1]" || host == "::1";
}

Resultado<std::string> validar_url_backend(std::string_view direccion) {
  std::string_view limpia = texto::sin_finales(texto::recortar(direccion), '/');
  auto partes = analizar_url(limpia);
  if (!partes) {
    return unexpected(std::string(partes.error() == ErrorDeUrl::sin_host ? msg_sin_host : msg_no_valida));
  }
  std::string host = texto::minusculas(partes->host);
  if (host.empty()) return unexpected(std::string(msg_sin_host));
  bool local = es_host_local(host);
  if (!(partes->esquema == "https" || (partes->esquema == "http" && local))) return unexpected(std::string(msg_https));
  if (!partes->usuario.empty() || partes->clave) return unexpected(std::string(msg_credenciales));

  std::string dominio = sin_puntos_finales(texto::minusculas(ajustes::dominio_producto));
  std::string h = sin_puntos_finales(host);
  if (!dominio.empty()) {
    // The added dot makes the match end at a label: for a domain `ejemplo.com`, `x.ejemplo.com`
    // belongs to it and `miejemplo.com` does not. Within the domain just the default host passes;
    // hosts outside it are not restricted by this rule.
    bool del_dominio = h == dominio || texto::termina_con(h, "." + dominio);
    if (del_dominio && h != host_por_defecto()) return unexpected(std::string(msg_no_vantel));
  }
  return std::string(limpia);
}

Resultado<fs::path> ubicar_configuracion() {
  fs::path carpeta = plataforma::carpeta_de_configuracion();
  if (carpeta.empty()) {
    return unexpected("no se pudo ubicar la carpeta de configuracion: carpeta desconocida");
  }
  std::error_code ec;
  fs::create_directories(carpeta, ec);
  if (ec) return unexpected("no se pudo crear " + carpeta.string() + ": " + ec.message());
  return carpeta / nombre_archivo_configuracion;
}

Configuracion leer_configuracion(const fs::path& ruta) {
  Configuracion c;
  if (auto contenido = leer_archivo(ruta)) {
    if (auto leida = interpretar(*contenido)) c = std::move(*leida);
  }
  c.urlBackend = resolver_direccion(c.urlBackend);
  // A blank token cannot sign a request, so the whole session goes, not just its token.
  if (c.sesion && texto::recortar(c.sesion->token).empty()) c.sesion.reset();
  return c;
}

Resultado<ConfiguracionUbicada> ubicar_y_leer_configuracion() {
  auto ruta = ubicar_configuracion();
  if (!ruta) return unexpected(ruta.error());
  return ConfiguracionUbicada{*ruta, leer_configuracion(*ruta)};
}

std::string texto_de_configuracion(const Configuracion& c) {
  Json json = Json::object();
  json["urlBackend"] = c.urlBackend;
  if (c.sesion) {
    json["sesion"] = Json{{"token", c.sesion->token},
                          {"usuarioId", c.sesion->usuarioId},
                          {"negocioId", c.sesion->negocioId},
                          {"correo", c.sesion->correo}};
  }
  // With its default handler `dump` throws on invalid UTF-8. Replacing the bad bytes also keeps
  // the file readable, since `interpretar` refuses text that is not valid UTF-8.
  return json.dump(2, ' ', false, Json::error_handler_t::replace);
}

// Recursive because `cambiar_configuracion` holds it while calling `guardar_configuracion`, which
// locks it again; a plain mutex would not allow that.
std::recursive_mutex& cerrojo_de_configuracion() {
  static std::recursive_mutex cerrojo;
  return cerrojo;
}

Hecho guardar_configuracion(const fs::path& ruta, const Configuracion& configuracion) {
  std::string texto = texto_de_configuracion(configuracion);
  fs::path carpeta = ruta.parent_path();
  // The temporary file sits beside the real one so that the rename stays within one file system.
  fs::path temporal = carpeta / nombre_temporal_configuracion;

  // Every save goes through the one temporary file; two at once would mix their bytes.
  std::lock_guard cerrojo(cerrojo_de_configuracion());
  if (!carpeta.empty()) {
    std::error_code ec;
    fs::create_directories(carpeta, ec);
    if (ec) return unexpected("no se pudo crear " + carpeta.string() + ": " + ec.message());
  }
  if (auto escrito = plataforma::escribir_archivo_a_disco(temporal, texto); !escrito) {
    std::error_code ec;
    fs::remove(temporal, ec);
    return unexpected("no se pudo escribir " + temporal.string() + ": " + escrito.error());
  }
  std::string ultimo_error;
  // Each failed attempt is followed by a 60 ms pause with the lock still held, so a save that
  // cannot succeed keeps other saves waiting for at least 180 ms.
  for (int intento = 1; intento <= intentos_de_renombrar; ++intento) {
    auto movido = plataforma::reemplazar_archivo(temporal, ruta);
    if (movido) return {};
    ultimo_error = movido.error();
    // Another program may hold the file for a moment (a virus scanner, a backup).
    std::this_thread::sleep_for(pausa_entre_intentos);
  }
  std::error_code ec;
  fs::remove(temporal, ec);
  return unexpected("no se pudo guardar " + ruta.string() + ": " + ultimo_error);
}

// Edits a copy so that the earlier record can be returned. The record comes from
// `leer_configuracion`, so a save also writes the resolved address, and a malformed file is
// replaced by the default address plus the change.
Resultado<Configuracion> cambiar_configuracion(const fs::path& ruta,
                                               const std::function<bool(Configuracion&)>& cambio) {
  std::lock_guard cerrojo(cerrojo_de_configuracion());
  Configuracion antes = leer_configuracion(ruta);
  Configuracion despues = antes;
  if (!cambio(despues)) return antes;
  if (auto guardado = guardar_configuracion(ruta, despues); !guardado) return unexpected(guardado.error());
  return antes;
}

// The comparison runs under the lock, on the file as it is at that moment. If token A is refused
// after a new sign-in has stored B, the two differ and nothing is written.
void olvidar_sesion_si_coincide(const fs::path& ruta, std::string_view token) {
  (void)cambiar_configuracion(ruta, [&](Configuracion& c) {
    if (!c.sesion || c.sesion->token != token) return false;
    c.sesion.reset();
    return true;
  });
}

}  // namespace vantel
