// The file name the page proposes for an export: what is kept is a name the Downloads folder can
// hold, and cleaning it again changes nothing.
#include "apoyo.h"
#include "backend/descargas.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
  auto limpio = vantel::limpiar_nombre_de_archivo(vantel::fuzz::texto(datos, largo));
  if (!limpio) return 0;
  VANTEL_FUZZ_EXIGIR(!limpio->empty() && limpio->size() <= 255);
  VANTEL_FUZZ_EXIGIR(limpio->find('/') == std::string::npos && limpio->find('\0') == std::string::npos);
  VANTEL_FUZZ_EXIGIR(*limpio != "." && *limpio != "..");
  VANTEL_FUZZ_EXIGIR(vantel::limpiar_nombre_de_archivo(*limpio) == limpio);
  return 0;
}
