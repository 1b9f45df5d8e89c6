#include "lib/vigilante.h"

namespace vantel {

void iniciar_vigilante(const ManejadorAplicacion&) {
  // The watcher thread is started here once the phone listing exists to feed it.
}

}  // namespace vantel
