// Levels shared by the cable log and the journal.
#pragma once
#include <string_view>

namespace vantel {

enum class Nivel { info, warn, error };

constexpr std::string_view nombre_nivel(Nivel n) {
  switch (n) {
    case Nivel::info: return "info";
    case Nivel::warn: return "warn";
    case Nivel::error: return "error";
  }
  return "info";
}

}  // namespace vantel
