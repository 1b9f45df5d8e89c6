// On Windows the program is updated by its installer, not by a package of files put in place by
// the program: the tar package is refused with a clear error, and nothing installed is touched.
#include "actualizacion/paquete.h"

namespace vantel::actualizacion {

namespace fs = std::filesystem;

std::vector<fs::path> destinos_del_paquete(const fs::path& instalado) { return {instalado}; }

Hecho desempacar_paquete(const fs::path&, const fs::path&, fs::perms) {
  return unexpected(std::string("en Windows el programa se actualiza con su instalador, no con este paquete"));
}

Hecho colocar_paquete(const fs::path&, const fs::path&, const Reemplazo&) {
  return unexpected(std::string("en Windows el programa se actualiza con su instalador, no con este paquete"));
}

}  // namespace vantel::actualizacion
