// A fuzz target's inputs run once each, without libFuzzer: the sanitizer build replays the
// corpora with it (scripts/fuzz --repetir-con), so checking them needs no second compiler.
//   repetir_<target> <file or folder>...
// A folder's files run in name order. The last line says how many ran, as libFuzzer's does.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));

namespace {

bool correr(const std::filesystem::path& archivo) {
  std::ifstream f(archivo, std::ios::binary);
  if (!f) {
    std::fprintf(stderr, "repetir: no se pudo leer %s\n", archivo.c_str());
    return false;
  }
  std::vector<char> datos{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  // A copy of its own, exactly its length, so reading past the input is caught.
  std::vector<std::uint8_t> entrada(datos.begin(), datos.end());
  // The input about to run, for the report of one that crashes.
  std::fprintf(stderr, "entrada: %s\n", archivo.c_str());
  LLVMFuzzerTestOneInput(entrada.empty() ? nullptr : entrada.data(), entrada.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  std::size_t corridas = 0;
  bool bien = true;
  for (int i = 1; i < argc; ++i) {
    std::error_code ec;
    std::filesystem::path ruta = argv[i];
    std::vector<std::filesystem::path> archivos;
    if (std::filesystem::is_directory(ruta, ec)) {
      for (const auto& e : std::filesystem::directory_iterator(ruta, ec))
        if (e.is_regular_file()) archivos.push_back(e.path());
      if (ec) {
        std::fprintf(stderr, "repetir: no se pudo leer la carpeta %s: %s\n", argv[i], ec.message().c_str());
        bien = false;
      }
      std::sort(archivos.begin(), archivos.end());
    } else {
      archivos.push_back(ruta);
    }
    for (const auto& a : archivos) {
      if (!correr(a)) bien = false;
      else ++corridas;
    }
  }
  std::printf("stat::number_of_executed_units: %zu\n", corridas);
  return bien ? 0 : 1;
}
