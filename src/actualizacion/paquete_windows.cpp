// On Windows the program is updated by its installer, not by a package of files put in place by
// the program: the tar package is refused with a clear error, and nothing installed is touched.
// Undoing an update and finishing one at start are the installer's side (instalador_windows.cpp).
#include "actualizacion/paquete.h"

namespace vantel::actualizacion {

namespace fs = std::filesystem;

namespace {
constexpr std::string_view solo_instalador = "en Windows el programa se actualiza con su instalador, no con este paquete";
}

std::vector<fs::path> destinos_del_paquete(const fs::path& instalado) { return {instalado}; }

Hecho desempacar_paquete(const fs::path&, const fs::path&, fs::perms) { return unexpected(std::string(solo_instalador)); }

Resultado<void, FalloAlColocar> colocar_paquete(const fs::path&, const fs::path&, const Reemplazo&) {
  return unexpected(FalloAlColocar{std::string(solo_instalador), true});
}

}  // namespace vantel::actualizacion
