// The pending program update and the installing flag. A check leaves its offer in `Pendiente` (a
// state registered with the shell at start-up) and an install takes it out; the flag keeps a
// second installation from starting while one runs.
#pragma once
#include <atomic>
#include <mutex>
#include <optional>

#include "actualizacion/actualizador.h"

namespace vantel {

struct Pendiente {
  std::mutex cerrojo;
  // The update the last check found, as the updater returned it; nothing when that check found
  // none, or once an install has taken it.
  std::optional<actualizacion::Actualizacion> actualizacion;
};

// True while an installation runs (set and cleared by `instalar_actualizacion`).
inline std::atomic<bool> instalando_actualizacion{false};

}  // namespace vantel
