#include "base/json.h"

namespace vantel {

namespace {

// Deeper than any message of ours. Parsing is iterative, but writing a value and walking it are
// recursive: a text nested a million deep from a peer would exhaust the stack.
constexpr int kProfundidadMaxima = 512;

bool demasiado_profundo(std::string_view texto) {
  int profundidad = 0;
  bool en_texto = false, escapado = false;
  for (char c : texto) {
    if (en_texto) {
      if (escapado) {
        escapado = false;
      } else if (c == '\\') {
        escapado = true;
      } else if (c == '"') {
        en_texto = false;
      }
    } else if (c == '"') {
      en_texto = true;
    } else if (c == '[' || c == '{') {
      if (++profundidad > kProfundidadMaxima) return true;
    } else if (c == ']' || c == '}') {
      --profundidad;
    }
  }
  return false;
}

}  // namespace

std::optional<Json> leer_json(std::string_view texto) {
  if (demasiado_profundo(texto)) return std::nullopt;
  Json valor = Json::parse(texto.begin(), texto.end(), nullptr, /*allow_exceptions=*/false);
  if (valor.is_discarded()) return std::nullopt;
  return valor;
}

std::string escribir_json(const Json& valor) {
  return valor.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace vantel
