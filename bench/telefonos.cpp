// Phone listing against the simulated adb, every call of which answers after 30 ms (a slow
// phone on a busy hub):
//   - the first listing of 16 answering phones against the first listing of one (the phones of a
//     listing are probed together, so a full hub must not cost 16 times one phone);
//   - a steady-state listing (every probe fresh in the cache) against a bare `devices -l` run.
// Prints both ratios after the table.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "adb/ejecutor.h"
#include "adb/telefonos.h"
#include "base/json.h"

namespace {

namespace fs = std::filesystem;
using vantel::Json;

// Time stands still, so a steady-state listing finds every probe fresh however long it runs.
class RelojQuieto final : public vantel::adb::Reloj {
 public:
  vantel::adb::Instante ahora() const override { return vantel::adb::Instante{}; }
  void dormir(std::chrono::milliseconds) const override {}
};

// A folder with the simulated adb first on PATH and a scenario of `n` answering phones.
class Cable {
 public:
  explicit Cable(int telefonos) {
    char plantilla[] = "/tmp/vantel-banco-XXXXXX";
    carpeta_ = ::mkdtemp(plantilla);
    fs::create_directories(carpeta_ / "bin");
    fs::create_symlink(std::string(VANTEL_CARPETA_BUILD) + "/tools/adb-simulado/adb-simulado", carpeta_ / "bin/adb");
    Json lista = Json::array();
    for (int i = 0; i < telefonos; ++i) {
      std::string serial = "BANCO" + std::to_string(100 + i);
      lista.push_back({{"serial", serial},
                       {"propiedades",
                        {{"ro.product.manufacturer", "samsung"},
                         {"ro.product.model", "SM-A" + std::to_string(100 + i)},
                         {"ro.build.version.release", "14"}}},
                       {"agente", {{"instalado", true}, {"version", 100}, {"dueno", true}}},
                       {"bateria", 80}});
    }
    Json escenario = {{"telefonos", lista}, {"comandos", {{{"args", {"**"}}, {"demora", 0.030}}}}};
    std::ofstream(carpeta_ / "escenario.json") << vantel::escribir_json(escenario);
    const char* path = std::getenv("PATH");
    path_ = path ? path : "";
    ::setenv("PATH", ((carpeta_ / "bin").string() + ":" + path_).c_str(), 1);
    ::setenv("VANTEL_ADB_ESCENARIO", (carpeta_ / "escenario.json").c_str(), 1);
    ::unsetenv("VANTEL_ADB_LLAMADAS");
    vantel::adb::olvidar_todos_los_telefonos();
  }
  ~Cable() {
    ::setenv("PATH", path_.c_str(), 1);
    ::unsetenv("VANTEL_ADB_ESCENARIO");
    vantel::adb::olvidar_todos_los_telefonos();
    std::error_code ec;
    fs::remove_all(carpeta_, ec);
  }

 private:
  fs::path carpeta_;
  std::string path_;
};

void listar_o_fallar(benchmark::State& state) {
  auto r = vantel::adb::listar_telefonos_adb();
  if (!r) state.SkipWithError(("la lista falló: " + r.error().detalle).c_str());
}

void BM_PrimeraLista(benchmark::State& state) {
  Cable cable(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    vantel::adb::olvidar_todos_los_telefonos();
    state.ResumeTiming();
    listar_o_fallar(state);
  }
  state.SetLabel(std::to_string(state.range(0)) + " teléfonos");
}
BENCHMARK(BM_PrimeraLista)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);

void BM_ListaEstable(benchmark::State& state) {
  Cable cable(16);
  vantel::adb::cambiar_reloj(std::make_shared<RelojQuieto>());
  listar_o_fallar(state);
  for (auto _ : state) listar_o_fallar(state);
  vantel::adb::cambiar_reloj(nullptr);
}
BENCHMARK(BM_ListaEstable)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

void BM_DevicesSolo(benchmark::State& state) {
  Cable cable(16);
  for (auto _ : state) {
    auto r = vantel::adb::ejecutar_adb({"devices", "-l"}, 12);
    if (!r) state.SkipWithError("devices -l falló");
  }
}
BENCHMARK(BM_DevicesSolo)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

// Keeps each benchmark's time per iteration, for the ratios printed at the end.
class ConCocientes : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs)
      if (r.iterations > 0) tiempos_[r.benchmark_name()] = r.real_accumulated_time / static_cast<double>(r.iterations);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    cociente("primera lista de 16 / primera lista de 1 (meta < 2.5)", "BM_PrimeraLista/16/iterations:6/real_time",
             "BM_PrimeraLista/1/iterations:6/real_time");
    cociente("lista estable de 16 / devices -l solo (meta < 1.1)", "BM_ListaEstable/iterations:30/real_time",
             "BM_DevicesSolo/iterations:30/real_time");
  }

 private:
  void cociente(const char* que, const std::string& a, const std::string& b) {
    auto ia = tiempos_.find(a), ib = tiempos_.find(b);
    if (ia == tiempos_.end() || ib == tiempos_.end() || ib->second <= 0) return;
    std::printf("%s: %.2f (%.1f ms / %.1f ms)\n", que, ia->second / ib->second, ia->second * 1e3, ib->second * 1e3);
  }
  std::map<std::string, double> tiempos_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  ConCocientes informe;
  benchmark::RunSpecifiedBenchmarks(&informe);
  benchmark::Shutdown();
  return 0;
}
