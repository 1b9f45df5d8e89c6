// Start-up: the setup step run once the shell is up, and the start-up failure message.
#pragma once
#include <string>
#include <string_view>

#include "base/aplicacion.h"

namespace vantel {

struct OpcionesDeArranque {
  bool con_vigilante = true;
};

// Starts the journal and then the phone watcher; it has no failure of its own.
void paso_de_preparacion(const ManejadorAplicacion& app, const OpcionesDeArranque& opciones);

// The text shown when the window cannot be built or started. The web-engine hint is added when
// the shell's error mentions the web view.
std::string mensaje_de_fallo_de_arranque(std::string_view error);

}  // namespace vantel
