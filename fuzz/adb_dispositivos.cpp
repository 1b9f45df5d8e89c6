// `adb devices -l` as the adb client prints it: every line, its model and its serial's look-up,
// then each phone's serial checks and the situation row the listing would show for it.
#include "adb/dispositivos_lectura.h"
#include "adb/telefonos.h"
#include "apoyo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
  using namespace vantel::adb;
  const auto salida = vantel::fuzz::texto(datos, largo);
  for (const auto& linea : leer_dispositivos(salida)) {
    VANTEL_FUZZ_EXIGIR(!linea.serial.empty() && !linea.estado.empty());
    (void)linea.propiedad("model");
    VANTEL_FUZZ_EXIGIR(modelo_listado(linea).find('_') == std::string::npos);
    auto encontrada = buscar_dispositivo(salida, linea.serial);
    VANTEL_FUZZ_EXIGIR(encontrada && encontrada->serial == linea.serial);
    (void)es_telefono_usb(linea.serial);
    if (serial_valido(linea.serial)) VANTEL_FUZZ_EXIGIR(linea.serial.size() <= 64);
    for (std::uint64_t segundos : {0ull, 30ull, 40ull}) {
      Situacion s = situacion_de(linea.serial, linea.estado, true, segundos);
      VANTEL_FUZZ_EXIGIR(!s.codigo.empty());
    }
  }
  return 0;
}
