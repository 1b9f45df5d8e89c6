// `agente-version.json`, the record beside the agent package.
#include "adb/paquete_agente.h"
#include "apoyo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
  auto meta = vantel::adb::leer_meta_agente(vantel::fuzz::texto(datos, largo));
  if (!meta) VANTEL_FUZZ_EXIGIR(!meta.error().empty());
  return 0;
}
