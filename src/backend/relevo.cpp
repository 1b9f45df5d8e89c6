#include "backend/relevo.h"

#include <chrono>
#include <variant>
#include <vector>

#include "backend/cliente.h"
#include "backend/configuracion.h"
#include "backend/descargas.h"
#include "backend/url.h"
#include "base/json.h"
#include "base/texto.h"
#include "base/url.h"
#include "diario/diario.h"
#include "diario/nucleo.h"

namespace vantel {

namespace {

using reloj = std::chrono::steady_clock;
constexpr std::size_t kTopeRelevo = 20 * MiB;
constexpr auto kLimiteRelevo = std::chrono::seconds(15);
// Importing a staff list takes the backend a while.
constexpr auto kLimiteImportacion = std::chrono::seconds(120);
constexpr std::string_view kRutaImportacion = "/api/empleados/importar";
// Entries must be lower case and without a trailing slash, because es_ruta_reservada reduces the
// path to that form before comparing.
constexpr std::string_view kRutasReservadas[] = {"/api/registro", "/api/auth/entrar", "/api/auth/cambiar-negocio"};

// Operator texts of this command.
constexpr ErrorCompartido error_ruta_rechazada{
    "peticion_invalida", "No se pudo hacer. Cerrá Vantel y volvé a abrirlo; si sigue igual, avisale a Dolvar."};
constexpr ErrorCompartido error_ruta_reservada{"ruta_reservada",
                                               "Para entrar o registrar tu empresa usá la pantalla de entrar."};
constexpr ErrorCompartido error_peticion_local{"peticion_invalida",
                                               "No se pudo hacer. Volvé a intentar; si sigue igual, avisale a Dolvar."};

// The path as a server routes it, for a path that starts with `/`: RFC 3986 dot segments
// removed, and, as many servers do, empty segments merged and `;parameters` dropped.
std::string ruta_enrutada(std::string_view ruta) {
  std::vector<std::string_view> segmentos;
  bool barra_final = false;
  std::size_t desde = 1;
  // With <= a trailing slash still yields one last, empty segment. For example
  // /api/x/..//auth;v=1/entrar/ leaves api, auth and entrar with barra_final set, and comes out as
  // /api/auth/entrar/.
  while (desde <= ruta.size()) {
    std::size_t barra = ruta.find('/', desde);
    std::string_view s = ruta.substr(desde, barra == std::string_view::npos ? std::string_view::npos : barra - desde);
    bool ultimo = barra == std::string_view::npos;
    // Parameters are cut before the comparisons below, so ..;x still climbs one level and ;x alone
    // counts as empty.
    s = s.substr(0, s.find(';'));
    if (s.empty()) {
      barra_final = ultimo;
    } else if (s == ".") {
      barra_final = ultimo;
    } else if (s == "..") {
      // Climbing above the root is ignored: /../api gives /api.
      if (!segmentos.empty()) segmentos.pop_back();
      barra_final = ultimo;
    } else {
      segmentos.push_back(s);
      barra_final = false;
    }
    if (ultimo) break;
    desde = barra + 1;
  }
  std::string r;
  for (auto s : segmentos) {
    r.push_back('/');
    r += s;
  }
  if (barra_final || r.empty()) r.push_back('/');
  return r;
}

void borrar_apariciones(std::string& texto, const std::string& buscado) {
  for (std::size_t pos; (pos = texto.find(buscado)) != std::string::npos;) texto.erase(pos, buscado.size());
}

// Members and list items that hold exactly the token go, at any depth; any other trace of it in a
// text or a member's name is cut out. It works on the parsed value, so an escaped spelling of the
// token (\u0074...) is caught as the page's own parser would read it.
void quitar_token(Json& valor, const std::string& token) {
  if (valor.is_object()) {
    Json limpio = Json::object();
    for (auto it = valor.begin(); it != valor.end(); ++it) {
      if (it->is_string() && it->get_ref<const std::string&>() == token) continue;
      std::string nombre = it.key();
      borrar_apariciones(nombre, token);
      quitar_token(*it, token);
      limpio[nombre] = std::move(*it);
    }
    valor = std::move(limpio);
  } else if (valor.is_array()) {
    for (auto& v : valor) {
      if (v.is_string() && v.get_ref<const std::string&>() == token) {
        v = nullptr;
      } else {
        quitar_token(v, token);
      }
    }
  } else if (valor.is_string()) {
    borrar_apariciones(valor.get_ref<std::string&>(), token);
  }
}

// What a JSON reader makes of `cuerpo`'s escapes, for a body this program's reader refused (too
// deep, say) that a more lenient one might still take: \uXXXX and the one-letter escapes decoded,
// everything else as it is.
std::string con_escapes_leidos(std::string_view cuerpo) {
  std::string r;
  for (std::size_t i = 0; i < cuerpo.size(); ++i) {
    if (cuerpo[i] != '\\' || i + 1 == cuerpo.size()) {
      r.push_back(cuerpo[i]);
      continue;
    }
    char c = cuerpo[++i];
    if (c == 'u' && i + 4 < cuerpo.size()) {
      char32_t punto = 0;
      bool hex = true;
      for (std::size_t k = 1; k <= 4 && hex; ++k) {
        char d = cuerpo[i + k];
        int v = (d >= '0' && d <= '9') ? d - '0' : (d >= 'a' && d <= 'f') ? d - 'a' + 10 : (d >= 'A' && d <= 'F') ? d - 'A' + 10 : -1;
        hex = v >= 0;
        punto = punto * 16 + static_cast<char32_t>(v < 0 ? 0 : v);
      }
      if (hex) {
        texto::agregar_utf8(r, punto);
        i += 4;
        continue;
      }
    }
    switch (c) {
      case 'n': r.push_back('\n'); break;
      case 't': r.push_back('\t'); break;
      case 'r': r.push_back('\r'); break;
      case 'b': r.push_back('\b'); break;
      case 'f': r.push_back('\f'); break;
      default: r.push_back(c);
    }
  }
  return r;
}

// The session token never reaches the page, whichever route hands it back (a session read, say),
// however the backend spells it. A body that does not read as JSON loses the token's plain
// occurrences; if an escaped spelling still holds it, nothing of that body is relayed.
std::string sin_token(std::string cuerpo, const std::optional<std::string>& token) {
  if (!token || token->empty()) return cuerpo;
  if (auto j = leer_json(cuerpo)) {
    if (cuerpo.find('\\') == std::string::npos && cuerpo.find(*token) == std::string::npos) return cuerpo;
    quitar_token(*j, *token);
    return escribir_json(*j);
  }
  borrar_apariciones(cuerpo, *token);
  if (cuerpo.find('\\') != std::string::npos && con_escapes_leidos(cuerpo).find(*token) != std::string::npos) return {};
  return cuerpo;
}

Respuesta peticion_api(const Argumentos& a, const ManejadorAplicacion& app) {
  auto ubicada = ubicar_y_leer_configuracion();
  if (!ubicada) return unexpected(error_configuracion.respuesta());
  const std::string ruta = a.texto("ruta");
  auto metodo_dado = a.texto_opcional("metodo");
  const std::string metodo = metodo_dado ? texto::mayusculas(*metodo_dado) : std::string("GET");

  auto direccion = url_de_ruta(ubicada->configuracion.urlBackend, ruta);
  Resultado<PartesDeUrl, ErrorDeUrl> partes = unexpected(ErrorDeUrl::invalida);
  if (direccion) partes = analizar_url(*direccion);
  if (!direccion || !partes) {
    diario_registrar(Nivel::warn, "api.ruta_rechazada",
                     Json{{"ruta", diario::ruta_para_el_diario(ruta)},
                          {"motivo", direccion ? std::string("ruta invalida") : direccion.error()}});
    return unexpected(error_ruta_rechazada.respuesta());
  }
  if (es_ruta_reservada(partes->ruta)) return unexpected(error_ruta_reservada.respuesta());

  PeticionBackend peticion;
  peticion.direccion = *direccion;
  peticion.metodo = metodo;
  peticion.cuerpo = a.texto_opcional("cuerpo");
  peticion.tiempo_limite = texto::sin_finales(partes->ruta, '/') == kRutaImportacion ? kLimiteImportacion : kLimiteRelevo;
  peticion.tope_respuesta = kTopeRelevo;
  if (const auto& sesion = ubicada->configuracion.sesion) peticion.token = sesion->token;

  auto [resultado, ms] = enviar_y_contar(peticion, ruta, app);
  if (std::holds_alternative<FalloLocal>(resultado)) return unexpected(error_peticion_local.respuesta());
  if (std::holds_alternative<FalloDeConexion>(resultado)) return unexpected(std::string(sin_conexion));
  const auto& respuesta = std::get<RespuestaBackend>(resultado);
  Json r = Json::object();
  r["estado"] = respuesta.estado;
  // Bytes that are not UTF-8 are replaced first, so the scrub reads the text the page will read.
  r["cuerpo"] = sin_token(texto::utf8_con_reemplazo(respuesta.cuerpo), peticion.token);
  return r;
}

}  // namespace

EnvioContado enviar_y_contar(const PeticionBackend& peticion, std::string_view ruta, const ManejadorAplicacion& app) {
  auto inicio = reloj::now();
  EnvioContado e{enviar(peticion), 0};
  // Taken before the journal and session work, so ms covers the sending alone. The steady clock
  // keeps it unaffected by changes to the system time.
  e.ms = std::chrono::duration_cast<std::chrono::milliseconds>(reloj::now() - inicio).count();
  if (const auto* respuesta = std::get_if<RespuestaBackend>(&e.resultado)) {
    contar_llamada_api(peticion.metodo, ruta, true, respuesta->estado, e.ms);
    // Passes the token this request carried, since the saved session may have changed while the
    // call was under way.
    if (respuesta->estado == 401) sesion_vencida(app, peticion.token);
  } else {
    const std::string& descripcion = std::holds_alternative<FalloLocal>(e.resultado)
                                         ? std::get<FalloLocal>(e.resultado).descripcion
                                         : std::get<FalloDeConexion>(e.resultado).descripcion;
    contar_llamada_api(peticion.metodo, ruta, false, 0, e.ms, descripcion);
  }
  return e;
}

// The order matters: decoding first turns %2e%2e and %2f into real dots and slashes that
// ruta_enrutada can resolve. /API/auth/x/%2e%2e/Entrar/ becomes /API/auth/Entrar/, then
// /api/auth/entrar, and matches.
bool es_ruta_reservada(std::string_view ruta) {
  // A backend decodes percent-escapes, dot segments and more before routing; so must the check.
  std::string normal = texto::minusculas(texto::sin_finales(ruta_enrutada(url::decodificar_porcentajes(ruta)), '/'));
  for (std::string_view reservada : kRutasReservadas)
    if (normal == reservada) return true;
  return false;
}

void registrar_comandos_api(Despachador& d) {
  d.registrar({"peticion_api",
               Hilo::tarea,
               {{"ruta", Tipo::texto}, {"metodo", Tipo::texto, false}, {"cuerpo", Tipo::texto, false}},
               peticion_api});
  d.registrar({"exportar_a_descargas",
               Hilo::tarea,
               {{"ruta", Tipo::texto}, {"nombre", Tipo::texto}, {"contenido", Tipo::texto, false}},
               [](const Argumentos& a, const ManejadorAplicacion& app) {
                 return exportar_a_descargas(a.texto("ruta"), a.texto("nombre"), app, a.texto_opcional("contenido"));
               }});
}

}  // namespace vantel
