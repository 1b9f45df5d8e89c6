// The whole test binary runs with its own user folders: the XDG variables point into one fresh
// temporary folder before any test starts, so nothing a test does in-process (the cable log, the
// configuration, downloads) reaches the real user's folders. Child processes inherit them; a test
// that needs other folders passes its own values. While a secrets sweep is on, the folder stays
// for it.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "apoyo/secretos.h"

namespace {

class EntornoAislado {
 public:
  EntornoAislado() {
    std::string plantilla = (std::filesystem::temp_directory_path() / "vantel-pruebas-XXXXXX").string();
    if (::mkdtemp(plantilla.data()) == nullptr) return;
    raiz_ = plantilla;
    poner("XDG_CONFIG_HOME", "config");
    poner("XDG_DATA_HOME", "datos");
    poner("XDG_CACHE_HOME", "cache");
    poner("XDG_DOWNLOAD_DIR", "descargas");
  }
  ~EntornoAislado() {
    if (raiz_.empty() || vantel::prueba::barrido_activo()) return;  // left for the secrets sweep
    std::error_code ec;
    std::filesystem::remove_all(raiz_, ec);
  }

 private:
  void poner(const char* variable, const char* carpeta) {
    std::filesystem::path p = raiz_ / carpeta;
    std::error_code ec;
    std::filesystem::create_directories(p, ec);
    ::setenv(variable, p.c_str(), 1);
  }
  std::filesystem::path raiz_;
};

// Built before main, so before gtest runs anything.
const EntornoAislado entorno_aislado;

}  // namespace
