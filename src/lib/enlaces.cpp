/*
 * Decides which addresses may be opened and passes accepted ones to the user's default program.
 * `enlace_a_abrir` trims and screens the raw text, then picks a checker by scheme: phone, e-mail
 * or web. Each checker returns an address rebuilt from the parts it accepted, not the text it was
 * given, and its refusals share one message. Map addresses skip the host list because they are
 * built from two checked numbers and a build setting. Both commands end in `abrir_url`, which
 * screens the final text once more.
 */
#include "lib/enlaces.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/texto.h"
#include "base/url.h"
#include "plataforma/plataforma.h"
#include "vantel/ajustes.h"

namespace vantel {

namespace {

// Counted in bytes after trimming: 4096 still passes, 4097 is refused.
constexpr std::size_t kLargoMaximo = 4096;

Resultado<std::string> rechazo() { return unexpected(std::string(textos_enlaces::enlace_rechazado)); }

// Takes a whole code point, so digits of other scripts do not count and the later cast to `char`
// loses nothing.
bool es_digito(char32_t c) { return c >= '0' && c <= '9'; }
// Plain ASCII ranges keep the answer independent of the locale, and bytes of multi-byte characters
// fail.
bool es_alfanumerico(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// `tel:` + the number: digits with blanks, brackets, dashes and dots as the user wrote them,
// and a leading '+'. Opened as the digits alone.
Resultado<std::string> enlace_de_telefono(std::string_view resto) {
  resto = texto::recortar(resto);
  std::string digitos;
  bool internacional = false;
  // Marks the first code point after trimming, the one place where '+' is accepted. "+54 (11)
  // 4444-5555" becomes "tel:+541144445555", while "(+54) 11" is refused because '+' comes second.
  bool primero = true;
  for (std::size_t pos = 0; pos < resto.size(); primero = false) {
    char32_t c = texto::siguiente_punto(resto, pos);
    if (es_digito(c)) {
      digitos += static_cast<char>(c);
    } else if (c == '+') {
      if (!primero) return rechazo();
      internacional = true;
    } else if (c != '(' && c != ')' && c != '-' && c != '.' && !texto::es_blanco(c)) {
      return rechazo();
    }
  }
  // Only digits are counted, so separators and the '+' do not use up the limit of 20.
  if (digitos.size() < 3 || digitos.size() > 20) return rechazo();
  return std::string("tel:") + (internacional ? "+" : "") + digitos;
}

bool usuario_de_correo_valido(std::string_view u) {
  if (u.empty() || u.size() > 64) return false;
  return std::all_of(u.begin(), u.end(), [](char c) {
    return es_alfanumerico(c) || c == '%' || c == '+' || c == '-' || c == '.' || c == '_';
  });
}

bool dominio_de_correo_valido(std::string_view d) {
  // The search for a dot also rejects an empty domain, and it must stay ahead of `front()` and
  // `back()`, which are undefined on an empty view.
  if (d.size() > 253 || d.find('.') == std::string_view::npos || d.front() == '.' || d.back() == '.') return false;
  return std::all_of(d.begin(), d.end(), [](char c) { return es_alfanumerico(c) || c == '-' || c == '.'; });
}

Resultado<std::string> enlace_de_correo(std::string_view texto_url) {
  auto u = url::analizar_url(texto_url);
  if (!u || u->esquema != "mailto") return rechazo();
  std::string ruta = u->ruta();
  auto arroba = ruta.find('@');
  if (arroba == std::string::npos) return rechazo();
  if (!usuario_de_correo_valido(std::string_view(ruta).substr(0, arroba)) ||
      !dominio_de_correo_valido(std::string_view(ruta).substr(arroba + 1)))
    return rechazo();
  if (u->consulta) {
    for (auto miembro : url::partir(*u->consulta, '&')) {
      if (miembro.empty()) continue;
      // The name is decoded before comparing, so "s%75bject" counts as "subject". Other names,
      // "cc" and "bcc" among them, refuse the whole link, and the comparison is case-sensitive.
      // Values are not examined here.
      std::string nombre = url::decodificar_porcentajes(miembro.substr(0, miembro.find('=')));
      if (nombre != "subject" && nombre != "body") return rechazo();
    }
  }
  return u->serializar();
}

Resultado<std::string> enlace_web(std::string_view texto_url, const std::vector<std::string>& hosts) {
  auto u = url::analizar_url(texto_url);
  if (!u || u->esquema != "https") return rechazo();
  // The default port was already dropped by the parser: any port left is another one.
  if (!u->usuario.empty() || !u->clave.empty() || u->puerto) return rechazo();
  if (!u->host || std::find(hosts.begin(), hosts.end(), *u->host) == hosts.end()) return rechazo();
  return u->serializar();
}

// Fixed notation with six decimals, independent of the process locale (GTK sets it from the
// environment, and a decimal comma would break the query).
std::string seis_decimales(double v) {
  // Large enough because `direccion_de_mapa` checks the range first: the longest text is
  // "-180.000000", 11 characters. A caller with unbounded values would need a larger buffer.
  char buffer[64];
  auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 6);
  return std::string(buffer, r.ptr);
}

}  // namespace

std::vector<std::string> hosts_de_enlaces() {
  std::vector<std::string> hosts;
  // Blanks around entries and empty entries are dropped, so "a.com; b.com;;" gives two hosts.
  for (auto h : url::partir(ajustes::hosts_enlaces, ';')) {
    h = texto::recortar(h);
    if (!h.empty()) hosts.emplace_back(h);
  }
  return hosts;
}

Resultado<std::string> enlace_a_abrir(std::string_view url, const std::vector<std::string>& hosts_permitidos) {
  std::string_view t = texto::recortar(url);
  if (t.empty() || t.size() > kLargoMaximo || t.find('"') != std::string_view::npos || texto::tiene_control(t))
    return rechazo();
  // The lower-case copy serves only to recognise the scheme. The checkers get the text as written,
  // since paths, queries and message bodies can depend on case.
  const std::string copia = texto::minusculas(t);
  // Phone links are tested before the seven-character minimum, so a short one is judged by its
  // digit count.
  if (copia.starts_with("tel:")) return enlace_de_telefono(t.substr(4));
  if (t.size() < 7) return rechazo();
  if (copia.starts_with("mailto:")) return enlace_de_correo(t);
  if (copia.starts_with("https://")) return enlace_web(t, hosts_permitidos);
  return rechazo();
}

Resultado<std::string> direccion_de_mapa(double lat, double lon, std::string_view base) {
  // NaN needs the finite test, because every range comparison with it is false and it would pass
  // as valid.
  if (!std::isfinite(lat) || !std::isfinite(lon) || std::fabs(lat) > 90.0 || std::fabs(lon) > 180.0)
    return unexpected(std::string(textos_enlaces::posicion_invalida));
  // Trailing slashes go so that the path added next does not start with a double one. For -34.6
  // and -58.38 the query ends in "-34.600000,-58.380000".
  std::string r(texto::sin_finales(base, '/'));
  r += "/maps/search/?api=1&query=";
  r += seis_decimales(lat);
  r += ',';
  r += seis_decimales(lon);
  return r;
}

Hecho abrir_url(std::string_view direccion) {
  // Applies to both commands, so a map base or a serialised link containing a quote or line break
  // stops here, before reaching the system.
  if (direccion.find_first_of("\"\r\n") != std::string_view::npos)
    return unexpected(std::string(textos_enlaces::caracteres_invalidos));
  if (auto r = plataforma::abrir_con_programa_predeterminado(direccion); !r)
    return unexpected(std::string(textos_enlaces::sin_navegador) + r.error());
  return {};
}

void registrar_comandos_enlaces(Despachador& d) {
  d.registrar({"abrir_enlace", Hilo::principal, {{"url", Tipo::texto}},
               [](const Argumentos& a, const ManejadorAplicacion&) -> Respuesta {
                 // Built on the first call and kept for the life of the process, so the setting is
                 // split only once.
                 static const std::vector<std::string> hosts = hosts_de_enlaces();
                 auto direccion = enlace_a_abrir(a.texto("url"), hosts);
                 if (!direccion) return unexpected(direccion.error());
                 if (auto r = abrir_url(*direccion); !r) return unexpected(r.error());
                 return Json(nullptr);
               }});
  d.registrar({"abrir_en_navegador", Hilo::principal, {{"lat", Tipo::numero}, {"lon", Tipo::numero}},
               [](const Argumentos& a, const ManejadorAplicacion&) -> Respuesta {
                 auto direccion = direccion_de_mapa(a.numero("lat"), a.numero("lon"), ajustes::url_mapas);
                 if (!direccion) return unexpected(direccion.error());
                 if (auto r = abrir_url(*direccion); !r) return unexpected(r.error());
                 return Json(nullptr);
               }});
}

}  // namespace vantel
