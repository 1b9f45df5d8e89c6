#include "lib/registro.h"

namespace vantel {

void registrar_comandos(Despachador& d) {
  registrar_comandos_nucleo(d);
}

}  // namespace vantel
