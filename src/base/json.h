// One JSON type for the whole core. Member order is kept as written, because records are
// serialised with their members in a fixed order.
#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace vantel {

using Json = nlohmann::ordered_json;

// The value, or null when there is none.
template <class T>
Json valor_o_nulo(const std::optional<T>& v) {
  return v ? Json(*v) : Json(nullptr);
}

// Parses without throwing; nullopt when the text is not JSON or nests deeper than 512 levels.
std::optional<Json> leer_json(std::string_view texto);

// Compact text of a value; invalid UTF-8 inside texts is replaced rather than thrown on.
std::string escribir_json(const Json& valor);

}  // namespace vantel
