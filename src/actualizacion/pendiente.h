// The pending program update: the one piece of state the shell holds for the core. A check
// leaves its offer here and an install takes it.
#pragma once
#include <mutex>
#include <optional>

#include "lib/json.h"

namespace vantel {

struct Pendiente {
  std::mutex cerrojo;
  std::optional<Json> actualizacion;
};

}  // namespace vantel
