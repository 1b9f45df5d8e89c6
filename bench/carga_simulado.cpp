// A bounded load on the stand-in backend over loopback: 1, 8, 32 and 100 clients at once, each
// with its own kept-alive connection, for a fixed time (10 s; VANTEL_CARGA_SEGUNDOS changes it)
// and at most 100,000 requests a client, on sign-in (each client its own account, so the
// 5-failure wait never counts one client against another) and on the device list of the
// 300-device demo business. Prints requests per second, p50, p99 and errors of each run.
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "apoyo.h"
#include "apoyo_simulado.h"
#include "base/json.h"

namespace {

using Reloj = std::chrono::steady_clock;
using vantel::banco::Simulado;

constexpr int kMaximoPorCliente = 100000;

std::chrono::seconds duracion() {
  const char* s = std::getenv("VANTEL_CARGA_SEGUNDOS");
  int n = s ? std::atoi(s) : 10;
  return std::chrono::seconds(std::clamp(n, 1, 60));
}

// The stand-in, started once for every run, with an account per possible client.
Simulado& simulado() {
  static Simulado* s = [] {
    auto* nuevo = new Simulado();
    httplib::Client c(nuevo->url());
    for (int i = 0; i < 100; ++i) {
      vantel::Json registro{
          {"empresa", {{"razonSocial", "Carga " + std::to_string(i) + " S.A."}, {"pais", "SV"}, {"documentoFiscal", "0614-" + std::to_string(10000 + i)}}},
          {"administrador", {{"nombre", "Cliente de carga"}, {"correo", "carga" + std::to_string(i) + "@banco.test"}, {"clave", "clave-de-carga"}}},
          {"aceptaTerminos", {{"version", "2026-10-18"}}},
          {"declaraTelefonosDeLaEmpresa", true}};
      auto r = c.Post("/api/registro", vantel::escribir_json(registro), "application/json");
      if (!r || r->status != 200) std::abort();
    }
    return nuevo;
  }();
  return *s;
}

struct Medida {
  std::vector<double> ms;
  int errores = 0;
};

// `pedir(cliente, n)` makes one request of client `n`; true when it was answered as expected.
template <class Pedir>
void cargar(benchmark::State& state, const char* que, Pedir pedir) {
  const int clientes = static_cast<int>(state.range(0));
  const auto plazo = duracion();
  for (auto _ : state) {
    std::vector<Medida> medidas(static_cast<std::size_t>(clientes));
    std::atomic<int> listos{0};
    std::atomic<bool> empezar{false};
    Reloj::time_point fin;
    std::vector<std::thread> hilos;
    for (int n = 0; n < clientes; ++n)
      hilos.emplace_back([&, n] {
        httplib::Client c(simulado().url());
        c.set_keep_alive(true);
        c.set_connection_timeout(5);
        c.set_read_timeout(15);
        Medida& m = medidas[static_cast<std::size_t>(n)];
        m.ms.reserve(4096);
        ++listos;
        while (!empezar) std::this_thread::yield();
        for (int i = 0; i < kMaximoPorCliente && Reloj::now() < fin; ++i) {
          auto t0 = Reloj::now();
          bool bien = pedir(c, n);
          auto t1 = Reloj::now();
          if (bien)
            m.ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
          else
            ++m.errores;
        }
      });
    while (listos < clientes) std::this_thread::yield();
    auto inicio = Reloj::now();
    fin = inicio + plazo;
    empezar = true;
    for (auto& h : hilos) h.join();
    double segundos = std::chrono::duration<double>(Reloj::now() - inicio).count();

    std::vector<double> todas;
    int errores = 0;
    for (auto& m : medidas) {
      todas.insert(todas.end(), m.ms.begin(), m.ms.end());
      errores += m.errores;
    }
    std::sort(todas.begin(), todas.end());
    auto percentil = [&](double p) { return todas.empty() ? 0.0 : todas[std::min(todas.size() - 1, static_cast<std::size_t>(p * todas.size()))]; };
    double porSegundo = static_cast<double>(todas.size()) / segundos;
    state.counters["pedidos_s"] = porSegundo;
    state.counters["p50_ms"] = percentil(0.50);
    state.counters["p99_ms"] = percentil(0.99);
    state.counters["errores"] = errores;
    std::printf("%-16s %3d clientes: %8.0f pedidos/s, p50 %7.2f ms, p99 %7.2f ms, %d errores (%.1f s)\n", que, clientes,
                porSegundo, percentil(0.50), percentil(0.99), errores, segundos);
    std::fflush(stdout);
  }
}

void BM_Entrar(benchmark::State& state) {
  cargar(state, "entrar", [](httplib::Client& c, int n) {
    std::string cuerpo = R"({"correo":"carga)" + std::to_string(n) + R"(@banco.test","clave":"clave-de-carga"})";
    auto r = c.Post("/api/auth/entrar", cuerpo, "application/json");
    return r && r->status == 200;
  });
}
BENCHMARK(BM_Entrar)->Arg(1)->Arg(8)->Arg(32)->Arg(100)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

void BM_ListaDeEquipos(benchmark::State& state) {
  static const std::string token = [] {
    httplib::Client c(simulado().url());
    auto r = c.Post("/api/auth/entrar", R"({"correo":"dueno@vantel-demo.test","clave":"vantel-demo"})", "application/json");
    if (!r || r->status != 200) std::abort();
    return vantel::leer_json(r->body)->at("token").get<std::string>();
  }();
  const httplib::Headers cabeceras{{"Authorization", "Bearer " + token}, {"X-Vantel", "1"}};
  cargar(state, "lista de equipos", [&](httplib::Client& c, int) {
    auto r = c.Get("/api/devices", cabeceras);
    return r && r->status == 200 && r->body.size() > 1000;
  });
}
BENCHMARK(BM_ListaDeEquipos)->Arg(1)->Arg(8)->Arg(32)->Arg(100)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
