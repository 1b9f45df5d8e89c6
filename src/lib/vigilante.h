// The phone watcher: a background thread that follows the cable and tells the page.
#pragma once
#include "lib/aplicacion.h"

namespace vantel {

void iniciar_vigilante(const ManejadorAplicacion& app);

}  // namespace vantel
