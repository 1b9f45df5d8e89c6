/*
 * Holds the text rules for the page: which addresses belong to it, and the policy and headers its
 * replies carry. The navigation test builds on the prefix test, and the headers take in the
 * policy, which is put together once from a fixed base and the backend's origin.
 */
#include "ventana/pagina.h"

#include "base/texto.h"
#include "vantel/ajustes.h"

namespace vantel::ventana {

namespace {

// `connect-src` has to stay last: `politica_de_contenido` appends the backend's origin to the end
// of this text, and it would otherwise widen another directive.
constexpr std::string_view politica_base =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; "
    "font-src 'self'; object-src 'none'; base-uri 'self'; form-action 'none'; frame-ancestors 'none'; "
    "connect-src 'self'";

}  // namespace

bool es_de_la_pagina(std::string_view uri) { return uri.starts_with(prefijo_de_la_pagina); }

std::string ruta_de_la_pagina(std::string_view uri) {
  if (!es_de_la_pagina(uri)) return {};
  // Starting one character before the prefix ends keeps its slash, so the path begins with "/";
  // the bare prefix gives "/".
  std::string_view resto = uri.substr(prefijo_de_la_pagina.size() - 1);
  return std::string(resto.substr(0, resto.find_first_of("?#")));
}

bool navegacion_permitida(std::string_view uri) { return es_de_la_pagina(uri) || uri == "about:srcdoc"; }

std::string origen_https(std::string_view url) {
  auto esquema = url.find("://");
  std::string_view resto = esquema == std::string_view::npos ? url : url.substr(esquema + 3);
  // The path goes before the user part is sought, so an "@" inside a path or query is not taken
  // for one.
  resto = resto.substr(0, resto.find_first_of("/?#"));
  if (auto arroba = resto.rfind('@'); arroba != std::string_view::npos) resto = resto.substr(arroba + 1);
  std::string anfitrion = texto::minusculas(texto::recortar(resto));
  if (anfitrion.empty() || anfitrion.front() == ':') return {};
  // 443 is the default port of https, so an origin leaves it out; other ports stay.
  if (anfitrion.ends_with(":443")) anfitrion.resize(anfitrion.size() - 4);
  return "https://" + anfitrion;
}

const std::string& politica_de_contenido() {
  static const std::string politica = [] {
    std::string p(politica_base);
    std::string origen = origen_https(ajustes::url_backend);
    if (!origen.empty()) p += " " + origen;
    return p;
  }();
  return politica;
}

std::string cabeceras_de_la_pagina(std::string_view tipo) {
  return "Content-Type: " + std::string(tipo) + "\r\nContent-Security-Policy: " + politica_de_contenido() +
         "\r\nX-Content-Type-Options: nosniff\r\nCache-Control: no-store";
}

}  // namespace vantel::ventana
