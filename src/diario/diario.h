// The event journal: records kept on disk and uploaded to the backend.
#pragma once
#include <string_view>

#include "lib/aplicacion.h"

namespace vantel {

// True when the build carries a journal credential; without one nothing is recorded.
bool diario_habilitado();

// Start-up: turns the journal on or off and starts its sender when on.
void iniciar_diario(const ManejadorAplicacion& app);

}  // namespace vantel
