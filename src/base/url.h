// Absolute URLs parsed and serialised the way browsers do (the WHATWG URL Standard), so that the
// address we check is the address the opener will see. Covers what the external links need:
// special schemes with hosts (http, https, ws, wss, ftp) and non-special schemes with an opaque
// path or an opaque host (mailto:, tel:, ...). Relative references (no base URL) and `file:` are
// not handled, and hosts that would need IDNA processing (non-ASCII, or a label starting with
// `xn--`) fail to parse rather than be guessed at.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/resultado.h"

namespace vantel::url {

// The URL record. Every text is already in its serialised (percent-encoded) form.
struct Url {
  std::string esquema;  // lower case, without the ':'
  std::string usuario;
  std::string clave;
  std::optional<std::string> host;     // serialised: domain, dotted IPv4, "[IPv6]" or opaque host
  std::optional<std::uint16_t> puerto;  // absent when not given or the scheme's default
  bool ruta_opaca = false;
  std::string opaca;                    // the path when `ruta_opaca`
  std::vector<std::string> segmentos;   // the path otherwise
  std::optional<std::string> consulta;  // without the '?'
  std::optional<std::string> fragmento;  // without the '#'

  bool especial() const;
  // The path's serialisation.
  std::string ruta() const;
  // The whole URL's serialisation (the normalised address).
  std::string serializar() const;
};

// Parses an absolute URL. The error text says briefly why it is not one.
Resultado<Url> analizar_url(std::string_view entrada);

// Splits at every `separador`, keeping empty parts (as query members and host labels are split).
std::vector<std::string_view> partir(std::string_view texto, char separador);

// Percent-decodes bytes: every "%XX" with two hex digits becomes that byte; anything else stays.
std::string decodificar_porcentajes(std::string_view entrada);

}  // namespace vantel::url
