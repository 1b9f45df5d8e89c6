// The JSON reader every peer's answer goes through: what it accepts is written and read back to
// the same value.
#include "apoyo.h"
#include "base/json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
  using namespace vantel;
  auto valor = leer_json(fuzz::texto(datos, largo));
  if (!valor) return 0;
  std::string escrito = escribir_json(*valor);
  auto otra_vez = leer_json(escrito);
  VANTEL_FUZZ_EXIGIR(otra_vez.has_value());
  VANTEL_FUZZ_EXIGIR(escribir_json(*otra_vez) == escrito);
  return 0;
}
