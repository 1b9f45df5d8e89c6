// Start-up of the whole program, measured from outside as an operator sees it:
//  - headless: from process start to the first reply on standard output;
//  - window: from process start to the page's first bridge call (the shell reports it on
//    standard error when VANTEL_TRAZA_ARRANQUE is set), and the peak resident memory of the
//    window process plus its web-engine processes.
// Baseline named in the ratios: starting /bin/true (the cost of any process start here), and,
// for the window, the headless start and a bare WebKitGTK program showing the same built page with
// the same sandbox (bench/desnuda/, taking turns with ours when bench/arranque.sh built it);
// the figures are medians. The window benchmarks need a
// display: run bench/arranque.sh, which provides a virtual one when there is none.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Reloj = std::chrono::steady_clock;

// Benchmarks never touch the user's folders.
const fs::path& carpeta_temporal() {
  static const fs::path c = [] {
    std::string plantilla = (fs::temp_directory_path() / "vantel-banco-XXXXXX").string();
    char* hecha = mkdtemp(plantilla.data());
    fs::path p = hecha ? fs::path(hecha) : fs::temp_directory_path();
    for (const char* sub : {"config", "datos", "descargas", "cache"}) fs::create_directories(p / sub);
    return p;
  }();
  return c;
}

std::vector<std::string> entorno(const std::vector<std::string>& extra) {
  std::vector<std::string> e;
  const fs::path& c = carpeta_temporal();
  std::map<std::string, std::string> propias{
      {"XDG_CONFIG_HOME", (c / "config").string()},
      {"XDG_DATA_HOME", (c / "datos").string()},
      {"XDG_DOWNLOAD_DIR", (c / "descargas").string()},
      {"XDG_CACHE_HOME", (c / "cache").string()},
  };
  for (char** v = environ; *v; ++v) {
    std::string s = *v;
    if (!propias.contains(s.substr(0, s.find('=')))) e.push_back(s);
  }
  for (const auto& [k, v] : propias) e.push_back(k + "=" + v);
  for (const auto& x : extra) e.push_back(x);
  return e;
}

struct Proceso {
  pid_t pid = -1;
  int entrada = -1;  // its standard input
  int salida = -1;   // its standard output
  int errores = -1;  // its standard error
};

Proceso lanzar(const std::vector<std::string>& argv, const std::vector<std::string>& extra_entorno) {
  int in[2], out[2], err[2];
  if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC)) return {};
  posix_spawn_file_actions_t acciones;
  posix_spawn_file_actions_init(&acciones);
  posix_spawn_file_actions_adddup2(&acciones, in[0], 0);
  posix_spawn_file_actions_adddup2(&acciones, out[1], 1);
  posix_spawn_file_actions_adddup2(&acciones, err[1], 2);
  posix_spawnattr_t atributos;
  posix_spawnattr_init(&atributos);
  posix_spawnattr_setflags(&atributos, POSIX_SPAWN_SETPGROUP);  // its own group, ended as one
  posix_spawnattr_setpgroup(&atributos, 0);
  std::vector<char*> a;
  for (const auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
  a.push_back(nullptr);
  auto e_textos = entorno(extra_entorno);
  std::vector<char*> e;
  for (auto& s : e_textos) e.push_back(s.data());
  e.push_back(nullptr);
  Proceso p;
  if (posix_spawn(&p.pid, a[0], &acciones, &atributos, a.data(), e.data()) != 0) p.pid = -1;
  posix_spawn_file_actions_destroy(&acciones);
  posix_spawnattr_destroy(&atributos);
  close(in[0]);
  close(out[1]);
  close(err[1]);
  p.entrada = in[1];
  p.salida = out[0];
  p.errores = err[0];
  return p;
}

// Every process there is, from /proc/<pid>/stat: its state, parent and process group.
struct EnProc {
  pid_t pid;
  char estado;
  pid_t padre;
  pid_t grupo;
};

std::vector<EnProc> procesos() {
  std::vector<EnProc> todos;
  if (DIR* d = opendir("/proc")) {
    while (dirent* e = readdir(d)) {
      pid_t pid = static_cast<pid_t>(std::atol(e->d_name));
      if (pid <= 0) continue;
      std::ifstream stat("/proc/" + std::string(e->d_name) + "/stat");
      std::string linea;
      std::getline(stat, linea);
      auto fin = linea.rfind(')');
      if (fin == std::string::npos) continue;
      char estado = 0;
      int padre = 0, grupo = 0;
      if (std::sscanf(linea.c_str() + fin + 2, "%c %d %d", &estado, &padre, &grupo) == 3)
        todos.push_back({pid, estado, static_cast<pid_t>(padre), static_cast<pid_t>(grupo)});
    }
    closedir(d);
  }
  return todos;
}

// Whether a process of group `grupo` is still alive (zombies, already dead, do not count).
bool queda_del_grupo(pid_t grupo) {
  auto todos = procesos();
  return std::any_of(todos.begin(), todos.end(), [grupo](const EnProc& p) { return p.grupo == grupo && p.estado != 'Z'; });
}

// The whole group goes, and the next start waits for it: a web engine still tearing down its
// memory would slow whichever program starts next.
void terminar(Proceso& p) {
  if (p.pid > 0) {
    kill(-p.pid, SIGKILL);
    waitpid(p.pid, nullptr, 0);
    auto limite = Reloj::now() + std::chrono::seconds(5);
    while (queda_del_grupo(p.pid) && Reloj::now() < limite) usleep(5 * 1000);
  }
  for (int fd : {p.entrada, p.salida, p.errores})
    if (fd >= 0) close(fd);
  p = {};
}

// Reads `fd` until a line containing `buscado` arrives; false on end of stream or time-out.
// `leido` keeps what earlier waits on the same `fd` read past their own line.
bool esperar_linea(int fd, const std::string& buscado, std::chrono::seconds limite, std::string& leido) {
  if (leido.find(buscado) != std::string::npos) return true;
  auto fin = Reloj::now() + limite;
  char buf[4096];
  while (Reloj::now() < fin) {
    pollfd pf{fd, POLLIN, 0};
    int ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(fin - Reloj::now()).count());
    if (poll(&pf, 1, ms) <= 0) return false;
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    leido.append(buf, static_cast<size_t>(n));
    if (leido.find(buscado) != std::string::npos) return true;
  }
  return false;
}

bool esperar_linea(int fd, const std::string& buscado, std::chrono::seconds limite) {
  std::string leido;
  return esperar_linea(fd, buscado, limite, leido);
}

// Peak resident set (VmHWM) of `pid` and of every process below it, in KiB.
long memoria_pico_kib(pid_t raiz) {
  std::map<pid_t, std::vector<pid_t>> hijos;
  for (const EnProc& p : procesos()) hijos[p.padre].push_back(p.pid);
  long total = 0;
  std::vector<pid_t> pendientes{raiz};
  while (!pendientes.empty()) {
    pid_t pid = pendientes.back();
    pendientes.pop_back();
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string l; std::getline(status, l);) {
      if (l.rfind("VmHWM:", 0) == 0) total += std::atol(l.c_str() + 6);
    }
    for (pid_t h : hijos[pid]) pendientes.push_back(h);
  }
  return total;
}

double segundos(Reloj::duration d) { return std::chrono::duration<double>(d).count(); }

double medir_true() {
  auto t0 = Reloj::now();
  Proceso p = lanzar({"/bin/true"}, {});
  if (p.pid > 0) waitpid(p.pid, nullptr, 0);
  auto d = Reloj::now() - t0;
  p.pid = -1;
  terminar(p);
  return segundos(d);
}

std::optional<double> medir_sin_ventana() {
  auto t0 = Reloj::now();
  Proceso p = lanzar({VANTEL_BINARIO, "--sin-ventana", "--sin-vigilante"}, {});
  if (p.pid <= 0) return std::nullopt;
  const std::string pedido = R"({"id":1,"comando":"ritmo_vigilante","argumentos":{"activa":true}})" "\n";
  bool ok = write(p.entrada, pedido.data(), pedido.size()) == static_cast<ssize_t>(pedido.size()) &&
            esperar_linea(p.salida, R"("id":1)", std::chrono::seconds(20));
  auto d = Reloj::now() - t0;
  terminar(p);
  if (!ok) return std::nullopt;
  return segundos(d);
}

struct MedidaVentana {
  double primera_llamada;
  long memoria_kib;
  std::optional<double> primera_pantalla;  // only ours draws one: the bare bridge never answers
};

std::optional<MedidaVentana> medir_ventana(const std::vector<std::string>& programa, bool con_pantalla) {
  auto t0 = Reloj::now();
  Proceso p = lanzar(programa, {"VANTEL_TRAZA_ARRANQUE=1"});
  if (p.pid <= 0) return std::nullopt;
  std::string leido;
  bool ok = esperar_linea(p.errores, "vantel: traza primera-llamada", std::chrono::seconds(60), leido);
  auto d = Reloj::now() - t0;
  std::optional<MedidaVentana> m;
  if (ok) {
    std::optional<double> pantalla;
    if (con_pantalla && esperar_linea(p.errores, "vantel: traza primera-pantalla", std::chrono::seconds(20), leido)) {
      pantalla = segundos(Reloj::now() - t0);
    }
    // The page is up; let it settle (fonts, first paint) before reading the peaks.
    usleep(1500 * 1000);
    m = MedidaVentana{segundos(d), memoria_pico_kib(p.pid), pantalla};
  }
  terminar(p);
  return m;
}

double mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The middle half of `v` (its quartiles), in milliseconds: how still the figure held.
std::string dispersion_ms(std::vector<double> v) {
  if (v.empty()) return "-";
  std::sort(v.begin(), v.end());
  char t[64];
  std::snprintf(t, sizeof t, "%.1f-%.1f", v[v.size() / 4] * 1000, v[(v.size() * 3) / 4] * 1000);
  return t;
}

double base_sin_ventana = 0;
double base_true = 0;

// Each start is measured right after a start of /bin/true, and the ratio is of the medians: on a
// busy machine both see the same load, so the figure holds still.
void BM_PrimeraRespuestaSinVentana(benchmark::State& state) {
  std::vector<double> propias, de_true;
  for (auto _ : state) {
    de_true.push_back(medir_true());
    auto s = medir_sin_ventana();
    if (!s) {
      state.SkipWithError("el programa no contestó");
      return;
    }
    state.SetIterationTime(*s);
    propias.push_back(*s);
  }
  double media = mediana(propias);
  base_sin_ventana = media;
  base_true = mediana(de_true);
  state.counters["ms"] = media * 1000;
  state.counters["ms_bin_true"] = base_true * 1000;
  state.counters["x_bin_true"] = media / base_true;
  std::printf("sin ventana: %.2f ms (cuartiles %s) frente a /bin/true %.2f ms (%s): %.2fx\n", media * 1000,
              dispersion_ms(propias).c_str(), base_true * 1000, dispersion_ms(de_true).c_str(), media / base_true);
  std::fflush(stdout);
}
BENCHMARK(BM_PrimeraRespuestaSinVentana)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

// Ours and the bare program (bench/arranque.sh builds it) take turns, each going first every other
// round, after one unmeasured start of each: the first window of a session also starts the
// session's accessibility bus and fills the file caches, which only one side would otherwise pay.
void BM_PrimeraLlamadaDelPuente(benchmark::State& state) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    state.SkipWithError("sin pantalla: correr bench/arranque.sh");
    return;
  }
  const char* desnuda = std::getenv("VANTEL_VENTANA_DESNUDA");
  const bool con_desnuda = desnuda != nullptr && *desnuda != '\0';
  const std::vector<std::string> nuestra{VANTEL_BINARIO, "--sin-vigilante"};
  const std::vector<std::string> la_desnuda{con_desnuda ? desnuda : "", std::string(VANTEL_CARPETA_BUILD) + "/pagina"};
  if (!medir_ventana(nuestra, true) || (con_desnuda && !medir_ventana(la_desnuda, false))) {
    state.SkipWithError("la primera ventana no llamó al puente");
    return;
  }
  std::vector<double> propias, desnudas, pantallas;
  long pico = 0, pico_desnuda = 0;
  bool desnuda_primero = true;
  for (auto _ : state) {
    auto medir_desnuda = [&] {
      if (!con_desnuda) return true;
      auto d = medir_ventana(la_desnuda, false);
      if (!d) return false;
      desnudas.push_back(d->primera_llamada);
      pico_desnuda = std::max(pico_desnuda, d->memoria_kib);
      return true;
    };
    if (desnuda_primero && !medir_desnuda()) {
      state.SkipWithError("la ventana desnuda no llamó");
      return;
    }
    auto m = medir_ventana(nuestra, true);
    if (!m) {
      state.SkipWithError("la página no llamó al puente");
      return;
    }
    if (!desnuda_primero && !medir_desnuda()) {
      state.SkipWithError("la ventana desnuda no llamó");
      return;
    }
    desnuda_primero = !desnuda_primero;
    state.SetIterationTime(m->primera_llamada);
    propias.push_back(m->primera_llamada);
    if (m->primera_pantalla) pantallas.push_back(*m->primera_pantalla);
    pico = std::max(pico, m->memoria_kib);
  }
  double media = mediana(propias);
  state.counters["ms"] = media * 1000;
  if (base_sin_ventana > 0) state.counters["x_sin_ventana"] = media / base_sin_ventana;
  state.counters["memoria_pico_MiB"] = static_cast<double>(pico) / 1024.0;
  std::printf("ventana: %.1f ms (cuartiles %s)", media * 1000, dispersion_ms(propias).c_str());
  if (!desnudas.empty()) {
    double base = mediana(desnudas);
    state.counters["ms_desnuda"] = base * 1000;
    state.counters["x_desnuda"] = media / base;
    state.counters["memoria_x_desnuda"] = static_cast<double>(pico) / static_cast<double>(pico_desnuda);
    std::printf(" frente a la desnuda con sandbox %.1f ms (%s): %.3fx; memoria pico %.0f MiB, %.2fx la desnuda",
                base * 1000, dispersion_ms(desnudas).c_str(), media / base, static_cast<double>(pico) / 1024.0,
                static_cast<double>(pico) / static_cast<double>(pico_desnuda));
  }
  if (!pantallas.empty()) {
    state.counters["ms_primera_pantalla"] = mediana(pantallas) * 1000;
    std::printf("; primera pantalla %.1f ms (%s)", mediana(pantallas) * 1000, dispersion_ms(pantallas).c_str());
  }
  if (base_sin_ventana > 0 && base_true > 0) {
    std::printf("; sin ventana %.2f ms, /bin/true %.2f ms", base_sin_ventana * 1000, base_true * 1000);
  }
  std::printf("\n");
  std::fflush(stdout);
}
BENCHMARK(BM_PrimeraLlamadaDelPuente)->UseManualTime()->Iterations(16)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code e;
  fs::remove_all(carpeta_temporal(), e);
  return 0;
}
