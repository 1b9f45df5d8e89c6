/*
 * Converts between text and JSON values: malformed input gives nullopt, and invalid UTF-8 is
 * replaced on output instead of throwing.
 */
#include "lib/json.h"

namespace vantel {

std::optional<Json> leer_json(std::string_view texto) {
  Json valor = Json::parse(texto.begin(), texto.end(), nullptr, /*allow_exceptions=*/false);
  if (valor.is_discarded()) return std::nullopt;
  return valor;
}

std::string escribir_json(const Json& valor) {
  return valor.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace vantel
