// What the adb runner adds to a run: `ejecutar_adb` of a program that exits at once, against a
// bare spawn-and-wait of the same program. Prints the ratio and the microseconds added
// (`comparacion`: medians of the two run in turn).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>
#include <string>

#include "adb/ejecutor.h"
#include "apoyo.h"

extern char** environ;

namespace {

// `adb` is /bin/true, first on PATH, so both sides run the same program found the same way; both
// call it without arguments (with one, GNU true sets up its locale, which costs more than the
// runner does).
struct Preparacion {
  std::filesystem::path carpeta;
  Preparacion() {
    std::string plantilla = (std::filesystem::temp_directory_path() / "vantel-banco-XXXXXX").string();
    if (!::mkdtemp(plantilla.data())) std::abort();
    carpeta = plantilla;
    std::filesystem::create_symlink("/bin/true", carpeta / "adb");
    std::string path = carpeta.string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "");
    ::setenv("PATH", path.c_str(), 1);
  }
  ~Preparacion() {
    std::error_code ec;
    std::filesystem::remove_all(carpeta, ec);
  }
};

// The baseline: start the program and wait for it, nothing else.
bool lanzar_y_esperar() {
  char nombre[] = "adb";
  char* argv[] = {nombre, nullptr};
  pid_t pid;
  if (::posix_spawnp(&pid, "adb", nullptr, nullptr, argv, environ) != 0) return false;
  int estado;
  ::waitpid(pid, &estado, 0);
  return true;
}

void BM_EspawnYEspera(benchmark::State& state) {
  for (auto _ : state) {
    if (!lanzar_y_esperar()) {
      state.SkipWithError("posix_spawnp");
      break;
    }
  }
}
BENCHMARK(BM_EspawnYEspera)->Name("base/lanzar_y_esperar")->UseRealTime()->MinTime(1.0);

void BM_EjecutarAdb(benchmark::State& state) {
  for (auto _ : state) {
    auto r = vantel::adb::ejecutar_adb({}, 12);
    if (!r) {
      state.SkipWithError(vantel::adb::texto_de_error(r.error()).c_str());
      break;
    }
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_EjecutarAdb)->Name("ejecutar_adb")->UseRealTime()->MinTime(1.0);

// Both sides in turn, each iteration one of each, so a machine whose load changes while the
// benchmark runs weighs on both alike; medians leave out the odd slow start.
void BM_Comparacion(benchmark::State& state) {
  vantel::banco::Pares pares;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    if (!lanzar_y_esperar()) {
      state.SkipWithError("posix_spawnp");
      break;
    }
    auto t1 = std::chrono::steady_clock::now();
    auto r = vantel::adb::ejecutar_adb({}, 12);
    auto t2 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(r);
    pares.anotar(t0, t1, t2);
  }
  vantel::banco::informar_comparacion(state, pares, "ejecutar_adb", "ejecutar_adb / lanzar_y_esperar", "corrida");
}
BENCHMARK(BM_Comparacion)->Name("comparacion")->Iterations(1000)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  Preparacion preparacion;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
