// Absolute addresses and relative references (RFC 3986), parsed with libcurl's URL parser, for
// the backend address rules and the request address builder.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "base/resultado.h"

namespace vantel {

struct PartesDeUrl {
  std::string completa;  // the whole address, as the parser writes it back
  std::string esquema;   // lower case
  std::string host;      // as written; IPv6 literals in brackets
  std::string puerto;    // explicit or the scheme's default ("" when the scheme has none)
  std::string usuario;   // "" when absent
  std::optional<std::string> clave;
  std::string ruta;      // the path, dot segments removed
};

enum class ErrorDeUrl { invalida, sin_host };

// Parses an absolute address.
Resultado<PartesDeUrl, ErrorDeUrl> analizar_url(std::string_view direccion);

// Resolves `referencia` against the absolute address `base`.
Resultado<PartesDeUrl, ErrorDeUrl> resolver_url(std::string_view base, std::string_view referencia);

}  // namespace vantel
