// The stand-in backend's device list of the 300-device demo business (GET /api/devices, signed
// in, on loopback), beside a bare cpp-httplib server answering the same bytes from memory (the
// baseline: same client, same kept-alive connection, no session, no storage, no JSON building).
// Prints the medians of both and the ratio; run in turn, one pair per iteration.
#include <fcntl.h>
#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "apoyo.h"
#include "base/json.h"

extern char** environ;

namespace {

// The stand-in as a child process with a fresh folder; stops when its standard input closes.
class Simulado {
 public:
  // Returns only once the child has printed its first line, a JSON object with its url, so url()
  // can be used straight away; a line without one aborts.
  Simulado() {
    char plantilla[] = "/tmp/vantel-banco-XXXXXX";
    if (!::mkdtemp(plantilla)) std::abort();
    carpeta_ = plantilla;
    std::string binario = std::string(VANTEL_CARPETA_BUILD) + "/tools/servidor-simulado/servidor-simulado";
    std::vector<std::string> args = {binario, "--datos", carpeta_ + "/datos", "--sembrar", "demo"};
    int entrada[2], salida[2];
    // Close-on-exec leaves the child only the copies made below. If it also inherited the write
    // end of its own input, closing entrada_ would never reach it as end of file.
    if (::pipe2(entrada, O_CLOEXEC) != 0 || ::pipe2(salida, O_CLOEXEC) != 0) std::abort();
    posix_spawn_file_actions_t a;
    posix_spawn_file_actions_init(&a);
    posix_spawn_file_actions_adddup2(&a, entrada[0], 0);
    posix_spawn_file_actions_adddup2(&a, salida[1], 1);
    posix_spawn_file_actions_addopen(&a, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    // argv points into the strings of args, which must stay unchanged until the spawn.
    for (auto& s : args) argv.push_back(s.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &a, nullptr, argv.data(), environ) != 0) std::abort();
    posix_spawn_file_actions_destroy(&a);
    ::close(entrada[0]);
    ::close(salida[1]);
    entrada_ = entrada[1];
    // Read byte by byte up to the newline. The parent's copy of the write end is already closed,
    // so a child that exits early ends the loop instead of leaving it blocked.
    std::string linea;
    char c;
    while (::read(salida[0], &c, 1) == 1 && c != '\n') linea += c;
    ::close(salida[0]);
    auto j = vantel::leer_json(linea);
    if (!j || !j->contains("url")) std::abort();
    url_ = (*j)["url"].get<std::string>();
  }
  ~Simulado() {
    ::close(entrada_);
    // The wait must follow the close above, which is what tells the child to stop; the folder goes
    // last, once the process is gone.
    int estado = 0;
    ::waitpid(pid_, &estado, 0);
    std::error_code ec;
    std::filesystem::remove_all(carpeta_, ec);
  }
  const std::string& url() const { return url_; }

 private:
  std::string carpeta_, url_;
  pid_t pid_ = -1;
  int entrada_ = -1;
};

void BM_ListaDeEquipos(benchmark::State& state) {
  Simulado simulado;
  httplib::Client cliente(simulado.url());
  cliente.set_keep_alive(true);
  auto entrada = cliente.Post("/api/auth/entrar", R"({"correo":"dueno@vantel-demo.test","clave":"vantel-demo"})",
                              "application/json");
  if (!entrada || entrada->status != 200) {
    state.SkipWithError("no se pudo entrar al servidor simulado");
    return;
  }
  std::string token = vantel::leer_json(entrada->body)->at("token").get<std::string>();
  httplib::Headers cabeceras{{"Authorization", "Bearer " + token}, {"X-Vantel", "1"}};
  // Fetched before timing, so that the baseline can serve the very same bytes and cliente has
  // already made its first requests when the loop starts.
  auto primera = cliente.Get("/api/devices", cabeceras);
  if (!primera || primera->status != 200) {
    state.SkipWithError("la lista de equipos no contestó");
    return;
  }
  const std::string cuerpo = primera->body;

  // The baseline: the same bytes, from memory.
  httplib::Server desnudo;
  desnudo.Get("/api/devices", [&](const httplib::Request&, httplib::Response& r) { r.set_content(cuerpo, "application/json"); });
  int puerto = desnudo.bind_to_any_port("127.0.0.1");
  // listen_after_bind blocks until stop(), hence the thread; the wait below keeps the first
  // request from running ahead of it.
  std::thread hilo([&] { desnudo.listen_after_bind(); });
  while (!desnudo.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  httplib::Client base("127.0.0.1", puerto);
  base.set_keep_alive(true);

  vantel::banco::Pares pares;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    auto b = base.Get("/api/devices");
    auto t1 = std::chrono::steady_clock::now();
    auto m = cliente.Get("/api/devices", cabeceras);
    auto t2 = std::chrono::steady_clock::now();
    if (!b || !m || m->status != 200 || m->body.size() != cuerpo.size()) {
      state.SkipWithError("una respuesta no llegó entera");
      break;
    }
    pares.anotar(t0, t1, t2);
  }
  state.counters["bytes"] = static_cast<double>(cuerpo.size());
  if (!pares.medido.empty()) {
    // mediana reorders its argument, so a copy keeps the pairs in pares aligned. Of 60 values it
    // takes the one at index 30, the upper of the middle two; 2500 us prints as 2.5 ms.
    auto medido = pares.medido;
    std::printf("lista de equipos (%zu bytes): %.1f ms de mediana en el servidor simulado\n", cuerpo.size(),
                vantel::banco::mediana(medido) / 1000.0);
  }
  vantel::banco::informar_comparacion(state, pares, "simulado", "GET /api/devices frente a cpp-httplib con los mismos bytes",
                                      "pedido");
  // stop() makes listen_after_bind return, and only then can join finish. A thread destroyed while
  // still joinable would end the program; the early returns above happen before hilo exists.
  desnudo.stop();
  hilo.join();
}
BENCHMARK(BM_ListaDeEquipos)->Iterations(60)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
