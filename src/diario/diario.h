// The event journal: records kept on disk and uploaded to the backend.
#pragma once
#include <string_view>

#include "diario/nivel.h"
#include "lib/aplicacion.h"
#include "lib/json.h"

namespace vantel {

// True when the build carries a journal credential; without one nothing is recorded.
bool diario_habilitado();

// Start-up: turns the journal on or off and starts its sender when on.
void iniciar_diario(const ManejadorAplicacion& app);

// Records one journal event; does nothing while the journal is off.
void diario_registrar(Nivel nivel, std::string_view evento, const Json& datos);

}  // namespace vantel
