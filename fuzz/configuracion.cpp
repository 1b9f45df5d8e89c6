// `configuracion.json` as the program finds it at start, and the backend address rules applied
// to the same text. A record read back is written and read again to the same record.
#include "apoyo.h"
#include "backend/configuracion.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
  using namespace vantel;
  static const std::filesystem::path ruta = fuzz::carpeta_privada() / "configuracion.json";
  std::string_view contenido = fuzz::texto(datos, largo);
  fuzz::escribir(ruta, contenido);
  Configuracion leida = leer_configuracion(ruta);
  VANTEL_FUZZ_EXIGIR(validar_url_backend(leida.urlBackend).has_value());
  fuzz::escribir(ruta, texto_de_configuracion(leida));
  VANTEL_FUZZ_EXIGIR(leer_configuracion(ruta) == leida);
  if (auto u = validar_url_backend(contenido)) VANTEL_FUZZ_EXIGIR(validar_url_backend(*u) == u);
  return 0;
}
