// What the fuzz targets share: the input as text, and a private folder for the readers that
// read files. Each target is one libFuzzer binary; none touches the user's folders.
#pragma once
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace vantel::fuzz {

inline std::string_view texto(const std::uint8_t* datos, std::size_t largo) {
  return {reinterpret_cast<const char*>(datos), largo};
}

// A fresh folder for this process, removed at exit; in memory (/dev/shm) when the system has it,
// as the targets that read files write one on every run. The XDG folders point into it too, so
// any code that looks up the user's folders stays inside.
inline const std::filesystem::path& carpeta_privada() {
  static const std::filesystem::path carpeta = [] {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0
                                     ? std::filesystem::path("/dev/shm")
                                     : std::filesystem::temp_directory_path();
    std::string plantilla = (base / "vantel-fuzz-XXXXXX").string();
    if (::mkdtemp(plantilla.data()) == nullptr) std::abort();
    std::filesystem::path p = plantilla;
    for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_DOWNLOAD_DIR"}) {
      std::filesystem::create_directories(p / v);
      ::setenv(v, (p / v).c_str(), 1);
    }
    static std::filesystem::path borrar;
    borrar = p;
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(borrar, ec);
    });
    return p;
  }();
  return carpeta;
}

inline void escribir(const std::filesystem::path& ruta, std::string_view contenido) {
  std::ofstream f(ruta, std::ios::binary | std::ios::trunc);
  f.write(contenido.data(), static_cast<std::streamsize>(contenido.size()));
}

// A broken expectation of the target itself: abort, so libFuzzer keeps the input as a crash.
#define VANTEL_FUZZ_EXIGIR(condicion)                                                         \
  do {                                                                                        \
    if (!(condicion)) {                                                                       \
      std::fprintf(stderr, "%s:%d: no se cumple: %s\n", __FILE__, __LINE__, #condicion);     \
      std::abort();                                                                           \
    }                                                                                         \
  } while (false)

}  // namespace vantel::fuzz
