// The stand-in backend's device list of the 300-device demo business (GET /api/devices) and the
// small session reply (GET /api/auth/yo, where a Nagle wait would show as ~40 ms), signed in, on
// loopback, each beside a bare cpp-httplib server answering the same bytes from memory (the
// baseline: same client, same kept-alive connection, no session, no storage, no JSON building).
// Prints the medians of both and the ratio; run in turn, one pair per iteration.
#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "apoyo.h"
#include "apoyo_simulado.h"
#include "base/json.h"

namespace {

using vantel::banco::Simulado;

void comparar(benchmark::State& state, const char* ruta, const char* que, const char* titulo) {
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
  auto primera = cliente.Get(ruta, cabeceras);
  if (!primera || primera->status != 200) {
    state.SkipWithError("la ruta no contestó");
    return;
  }
  const std::string cuerpo = primera->body;

  // The baseline: the same bytes, from memory.
  httplib::Server desnudo;
  desnudo.set_tcp_nodelay(true);  // as the stand-in: else its small replies wait for a delayed ACK
  desnudo.Get(ruta, [&](const httplib::Request&, httplib::Response& r) { r.set_content(cuerpo, "application/json"); });
  int puerto = desnudo.bind_to_any_port("127.0.0.1");
  std::thread hilo([&] { desnudo.listen_after_bind(); });
  while (!desnudo.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  httplib::Client base("127.0.0.1", puerto);
  base.set_keep_alive(true);

  vantel::banco::Pares pares;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    auto b = base.Get(ruta);
    auto t1 = std::chrono::steady_clock::now();
    auto m = cliente.Get(ruta, cabeceras);
    auto t2 = std::chrono::steady_clock::now();
    if (!b || !m || m->status != 200 || m->body.size() != cuerpo.size()) {
      state.SkipWithError("una respuesta no llegó entera");
      break;
    }
    pares.anotar(t0, t1, t2);
  }
  state.counters["bytes"] = static_cast<double>(cuerpo.size());
  if (!pares.medido.empty()) {
    auto medido = pares.medido;
    std::printf("%s (%zu bytes): %.2f ms de mediana en el servidor simulado\n", que, cuerpo.size(),
                vantel::banco::mediana(medido) / 1000.0);
  }
  vantel::banco::informar_comparacion(state, pares, "simulado", titulo, "pedido");
  desnudo.stop();
  hilo.join();
}
void BM_ListaDeEquipos(benchmark::State& state) {
  comparar(state, "/api/devices", "lista de equipos", "GET /api/devices frente a cpp-httplib con los mismos bytes");
}
BENCHMARK(BM_ListaDeEquipos)->Iterations(60)->Unit(benchmark::kMillisecond);

void BM_SesionEnConexionReusada(benchmark::State& state) {
  comparar(state, "/api/auth/yo", "sesión", "GET /api/auth/yo frente a cpp-httplib con los mismos bytes");
}
BENCHMARK(BM_SesionEnConexionReusada)->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
