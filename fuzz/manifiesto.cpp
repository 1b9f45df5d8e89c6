// The update manifest the backend answers with 200, read by an updater set up as this build's
// would be, and the semantic versions it compares (each line of the input against the next).
#include "actualizacion/actualizador.h"
#include "apoyo.h"
#include "vantel/ajustes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
  using namespace vantel;
  static const actualizacion::Actualizador actualizador = [] {
    actualizacion::Ajustes a;
    a.destino = "https://api.dolvar.work/actualizaciones/{{target}}/{{arch}}/{{current_version}}";
    a.clave_publica = std::string(ajustes::clave_publica_actualizacion);
    a.version_actual = "1.0.0";
    a.sistema = "linux";
    a.arquitectura = "x86_64";
    a.instalado = fuzz::carpeta_privada() / "vantel";
    auto r = actualizacion::Actualizador::configurar(std::move(a));
    if (!r) std::abort();
    return *std::move(r);
  }();
  std::string_view cuerpo = fuzz::texto(datos, largo);
  auto r = actualizador.leer_manifiesto(cuerpo);
  if (r && *r) {
    VANTEL_FUZZ_EXIGIR(actualizacion::comparar_versiones((*r)->version, "1.0.0") == 1);
    VANTEL_FUZZ_EXIGIR(!(*r)->direccion.empty());
  }
  std::size_t fin = cuerpo.find('\n');
  std::string_view a = cuerpo.substr(0, fin), b = fin == std::string_view::npos ? a : cuerpo.substr(fin + 1);
  auto ab = actualizacion::comparar_versiones(a, b);
  auto ba = actualizacion::comparar_versiones(b, a);
  VANTEL_FUZZ_EXIGIR(ab.has_value() == ba.has_value());
  if (ab) VANTEL_FUZZ_EXIGIR(*ab == -*ba);
  return 0;
}
