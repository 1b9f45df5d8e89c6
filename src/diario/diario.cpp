#include "diario/diario.h"

#include "lib/texto.h"
#include "vantel/ajustes.h"

namespace vantel {

bool diario_habilitado() { return !texto::recortar(ajustes::credencial_diario).empty(); }

void iniciar_diario(const ManejadorAplicacion&) {
  if (!diario_habilitado()) return;  // no credential: no records, no hook, no sender
}

void diario_registrar(Nivel, std::string_view, const Json&) {
  if (!diario_habilitado()) return;
}

}  // namespace vantel
