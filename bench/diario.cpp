// Cost of recording one journal record, from one thread and from sixteen at once (median of the
// repetitions, per record). Baseline: the same line appended to a file under one mutex with
// open/write/close and nothing else, the plain way to write every record at once. The journal
// builds the record (JSON), looks at the path (it keeps the file open between records, so it
// does not open and close it), writes, and rotates the file, amortised: the pending file fills
// and is halved over and over, as it would with the backend unreachable.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "base/json.h"
#include "diario/nucleo.h"

namespace {

namespace fs = std::filesystem;
using vantel::Json;

fs::path carpeta_temporal() {
  std::string plantilla = (fs::temp_directory_path() / "vantel-banco-diario-XXXXXX").string();
  if (::mkdtemp(plantilla.data()) == nullptr) std::abort();
  return plantilla;
}

struct Banco {
  fs::path carpeta = carpeta_temporal();
  std::unique_ptr<vantel::diario::Diario> diario;
  std::mutex mutex_base;
  std::string linea_base;
  Banco() {
    vantel::diario::ConfiguracionDiario c;
    c.credencial = "banco";
    c.carpeta = carpeta;
    diario = std::make_unique<vantel::diario::Diario>(std::move(c));
    linea_base = vantel::diario::texto_de_registro(12345, 1767225600000, vantel::Nivel::info, "adb.arranque", datos()) + "\n";
  }
  ~Banco() {
    diario.reset();
    std::error_code ec;
    fs::remove_all(carpeta, ec);
  }
  // A typical record: the journal event of a cable-log entry.
  static Json datos() { return Json{{"ok", "true"}, {"version", "41"}, {"causa", ""}, {"detalle", ""}}; }
};

Banco& banco() {
  static Banco b;
  return b;
}

void BM_registrar(benchmark::State& estado) {
  Banco& b = banco();
  Json datos = Banco::datos();
  for (auto _ : estado) b.diario->registrar(vantel::Nivel::info, "adb.arranque", datos);
  estado.SetItemsProcessed(estado.iterations());
}

void BM_base_agregar_con_cerrojo(benchmark::State& estado) {
  Banco& b = banco();
  fs::path ruta = b.carpeta / "base.ndjson";
  for (auto _ : estado) {
    std::lock_guard cerrojo(b.mutex_base);
    int fd = ::open(ruta.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    benchmark::DoNotOptimize(::write(fd, b.linea_base.data(), b.linea_base.size()));
    ::close(fd);
  }
  estado.SetItemsProcessed(estado.iterations());
  if (estado.thread_index() == 0) {
    std::error_code ec;
    fs::remove(ruta, ec);
  }
}

BENCHMARK(BM_registrar)->Threads(1)->Threads(16)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_base_agregar_con_cerrojo)->Threads(1)->Threads(16)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

// Prints the ratio of each journal median to the baseline median with the same thread count.
class Informe : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& corridas) override {
    ConsoleReporter::ReportRuns(corridas);
    for (const Run& r : corridas) {
      if (r.aggregate_name != "median") continue;
      // Google Benchmark reports the wall time over the iterations of all threads together: the
      // time per record of the process as a whole. Times the threads, the wait of one call.
      medianas_[{r.run_name.function_name, r.threads}] = r.GetAdjustedRealTime();
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (int hilos : {1, 16}) {
      auto d = medianas_.find({"BM_registrar", hilos});
      auto b = medianas_.find({"BM_base_agregar_con_cerrojo", hilos});
      if (d == medianas_.end() || b == medianas_.end()) continue;
      std::printf(
          "diario, %2d hilo(s): %.2f us por registro (mediana), %.2f us de espera por llamada; %.2fx la base (%.2f us por registro)\n",
          hilos, d->second / 1000.0, d->second * hilos / 1000.0, d->second / b->second, b->second / 1000.0);
    }
  }

 private:
  std::map<std::pair<std::string, int>, double> medianas_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Informe informe;
  benchmark::RunSpecifiedBenchmarks(&informe);
  benchmark::Shutdown();
  return 0;
}
