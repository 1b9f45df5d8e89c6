// Builds the command table: every subsystem registers its own commands here.
#pragma once
#include "base/comandos.h"

namespace vantel {

void registrar_comandos(Despachador& despachador);

}  // namespace vantel
