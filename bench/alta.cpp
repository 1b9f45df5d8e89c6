// One enrollment against a simulated phone that answers every call at once, from the listing to
// the usage-access grant. The phone link's clock records sleeps without sleeping, so no
// prescribed wait is counted. The baseline is the same number of bare adb runs of the same
// simulated adb: what is left over is the run's own work (checks, tables, cable log, events).
// Prints the overhead per run and its share of the run after the table.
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
#include "lib/alta.h"

namespace {

namespace fs = std::filesystem;
using vantel::Json;

class RelojSinEsperas final : public vantel::adb::Reloj {
 public:
  vantel::adb::Instante ahora() const override { return t_; }
  void dormir(std::chrono::milliseconds cuanto) const override { t_ += cuanto; }

 private:
  mutable vantel::adb::Instante t_{std::chrono::hours(1)};
};

// The simulated adb first on PATH, one ready phone, the agent package beside it.
class Telefono {
 public:
  Telefono() {
    char plantilla[] = "/tmp/vantel-banco-alta-XXXXXX";
    carpeta_ = ::mkdtemp(plantilla);
    fs::create_directories(carpeta_ / "bin");
    fs::create_symlink(std::string(VANTEL_CARPETA_BUILD) + "/tools/adb-simulado/adb-simulado", carpeta_ / "bin/adb");
    Json escenario = {
        {"telefonos",
         {{{"serial", "BANCO1"},
           {"propiedades",
            {{"ro.product.manufacturer", "samsung"}, {"ro.product.model", "SM-A515F"}, {"ro.build.version.release", "13"}}},
           {"bateria", 80}}}}};
    std::ofstream(carpeta_ / "escenario.json") << vantel::escribir_json(escenario);
    std::ofstream(carpeta_ / "agente.apk") << "apk";
    std::ofstream(carpeta_ / "agente-version.json") << "{\"versionCode\": 120}";
    const char* path = std::getenv("PATH");
    path_ = path ? path : "";
    ::setenv("PATH", ((carpeta_ / "bin").string() + ":" + path_).c_str(), 1);
    ::setenv("VANTEL_ADB_ESCENARIO", (carpeta_ / "escenario.json").c_str(), 1);
    ::setenv("VANTEL_ADB_ESTADO", estado().c_str(), 1);
    ::setenv("VANTEL_ADB_LLAMADAS", llamadas().c_str(), 1);
    vantel::adb::cambiar_reloj(std::make_shared<RelojSinEsperas>());
  }
  ~Telefono() {
    vantel::adb::cambiar_reloj(nullptr);
    ::setenv("PATH", path_.c_str(), 1);
    for (const char* v : {"VANTEL_ADB_ESCENARIO", "VANTEL_ADB_ESTADO", "VANTEL_ADB_LLAMADAS"}) ::unsetenv(v);
    std::error_code ec;
    fs::remove_all(carpeta_, ec);
  }
  // A fresh phone again, and an empty call log.
  void reiniciar() const {
    std::error_code ec;
    fs::remove(estado(), ec);
    fs::remove(llamadas(), ec);
  }
  std::size_t contar_llamadas() const {
    std::ifstream f(llamadas());
    std::size_t n = 0;
    for (std::string l; std::getline(f, l);) ++n;
    return n;
  }
  vantel::adb::AgenteIncluido agente() const { return {carpeta_ / "agente.apk", 120}; }

 private:
  fs::path estado() const { return carpeta_ / "estado.json"; }
  fs::path llamadas() const { return carpeta_ / "llamadas.ndjson"; }
  fs::path carpeta_;
  std::string path_;
};

std::size_t llamadas_por_alta = 0;

void BM_Alta(benchmark::State& state) {
  Telefono telefono;
  auto agente = telefono.agente();
  vantel::FuenteDelAgente fuente = [agente]() -> vantel::Resultado<vantel::adb::AgenteIncluido, std::string> {
    return agente;
  };
  std::size_t eventos = 0;
  for (auto _ : state) {
    state.PauseTiming();
    telefono.reiniciar();
    vantel::adb::olvidar_todos_los_telefonos();
    state.ResumeTiming();
    auto r = vantel::dar_de_alta({"BANCO1", false, "Zq3v-_9Kx0PaLmNoPqRsTuVwXyZ0123456789abcdEf"},
                                 [&](const vantel::adb::ProgresoAlta&) { ++eventos; }, fuente);
    if (!r || !r->boletoEntregado) {
      state.SkipWithError(r ? "el boleto no se entregó" : r.error().c_str());
      break;
    }
    state.PauseTiming();
    llamadas_por_alta = telefono.contar_llamadas();
    state.ResumeTiming();
  }
  state.counters["llamadas_adb"] = static_cast<double>(llamadas_por_alta);
}
BENCHMARK(BM_Alta)->Name("alta/completa")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// The baseline: as many bare runs of the same simulated adb as one enrollment makes.
void BM_LlamadasSolas(benchmark::State& state) {
  Telefono telefono;
  std::size_t n = llamadas_por_alta > 0 ? llamadas_por_alta : 1;
  for (auto _ : state) {
    state.PauseTiming();
    telefono.reiniciar();
    state.ResumeTiming();
    for (std::size_t i = 0; i < n; ++i) {
      auto r = vantel::adb::ejecutar_adb({"-s", "BANCO1", "shell", "echo", "ok"}, 12);
      if (!r) state.SkipWithError("adb falló");
    }
  }
  state.counters["llamadas_adb"] = static_cast<double>(n);
}
BENCHMARK(BM_LlamadasSolas)->Name("base/llamadas_solas")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

class ConSobrecosto : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs)
      if (r.iterations > 0) tiempos_[r.run_name.function_name] = r.real_accumulated_time / static_cast<double>(r.iterations);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    auto a = tiempos_.find("alta/completa"), b = tiempos_.find("base/llamadas_solas");
    if (a == tiempos_.end() || b == tiempos_.end() || a->second <= 0) return;
    double sobra = a->second - b->second;
    std::printf("sobrecosto propio del alta (meta: unos pocos ms): %.2f ms por alta (%.1f ms el alta, %.1f ms sus "
                "%zu llamadas a adb solas; cociente %.2f)\n",
                sobra * 1e3, a->second * 1e3, b->second * 1e3, llamadas_por_alta, a->second / b->second);
  }

 private:
  std::map<std::string, double> tiempos_;
};

}  // namespace

int main(int argc, char** argv) {
  // The run writes the cable log: keep it out of the user's folders.
  char plantilla[] = "/tmp/vantel-banco-datos-XXXXXX";
  const fs::path datos = ::mkdtemp(plantilla);
  ::setenv("XDG_DATA_HOME", datos.c_str(), 1);
  benchmark::Initialize(&argc, argv);
  ConSobrecosto informe;
  benchmark::RunSpecifiedBenchmarks(&informe);
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(datos, ec);
  return 0;
}
