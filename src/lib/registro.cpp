#include "lib/registro.h"

#include "adb/servidor.h"
#include "diario/bitacora.h"

namespace vantel {

void registrar_comandos(Despachador& d) {
  registrar_comandos_nucleo(d);
  adb::registrar_comandos_servidor_adb(d);
  registrar_comandos_bitacora(d);
}

}  // namespace vantel
