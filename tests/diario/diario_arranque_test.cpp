// Start-up of the journal. A build without a journal credential (the default build): the journal
// never starts. No record, no hook, no sender thread, no `diario-*` file, and `diario_registrar`
// still answers null. With a credential: `app.arranque`, the crash hooks, and a sender that
// uploads to the backend.
#include <gtest/gtest.h>
#include <signal.h>

#include <sys/wait.h>

#include <exception>
#include <fstream>
#include <thread>

#include "apoyo/backend_simulado.h"
#include "apoyo/secretos.h"
#include "apoyo/sin_ventana.h"
#include "diario/diario.h"
#include "diario/nucleo.h"
#include "lib/arranque.h"
#include "lib/envio_diario.h"

namespace vantel {
namespace {

namespace fs = std::filesystem;

// Judges the start of the journal by its traces in the process: the number of threads, the
// terminate handler, the SIGSEGV action and the files on disk. Without a credential, these are
// compared before and after the start in this process, and the real program is then run and its
// folders searched. With one, a child process starts the journal against a simulated backend,
// follows one batch until it is answered, and reports the first failed check as its exit status.
std::size_t hilos_del_proceso() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/task")) ++n;
  return n;
}

// Searches every level below the folder and goes by the prefix alone, so a journal file counts
// wherever it lies. The folder must exist, or the iterator throws.
std::vector<fs::path> archivos_del_diario(const fs::path& carpeta) {
  std::vector<fs::path> encontrados;
  for (const auto& e : fs::recursive_directory_iterator(carpeta)) {
    if (e.path().filename().string().starts_with("diario-")) encontrados.push_back(e.path());
  }
  return encontrados;
}

TEST(DiarioSinCredencial, ElArranqueNoEnciendeNada) {
  if (diario_habilitado()) GTEST_SKIP() << "this build carries a journal credential";
  prueba::CarpetaTemporal datos;
  const char* anterior = std::getenv("XDG_DATA_HOME");
  // Copied because setenv may invalidate the pointer that getenv returned.
  std::optional<std::string> guardado = anterior ? std::optional<std::string>(anterior) : std::nullopt;
  setenv("XDG_DATA_HOME", datos.ruta().c_str(), 1);

  std::terminate_handler terminar_antes = std::get_terminate();
  struct sigaction segv_antes {};
  // With no new action given, sigaction only reports the current one.
  sigaction(SIGSEGV, nullptr, &segv_antes);
  // Counted before the application object exists, so a thread started by it or by the journal
  // would show in the comparison.
  std::size_t hilos_antes = hilos_del_proceso();

  auto app = std::make_shared<Aplicacion>(nullptr);
  iniciar_diario(app);
  // An error record and a slow failed call are both things a running journal would record; here
  // they must vanish without a trace.
  diario_registrar(Nivel::error, "prueba.error", Json{{"x", 1}});
  contar_llamada_api("GET", "/api/x", false, 0, 5000, std::string("sin red"));

  EXPECT_EQ(diario_del_proceso(), nullptr);
  EXPECT_EQ(hilos_del_proceso(), hilos_antes);
  EXPECT_EQ(std::get_terminate(), terminar_antes);
  struct sigaction segv_despues {};
  sigaction(SIGSEGV, nullptr, &segv_despues);
  EXPECT_EQ(segv_despues.sa_sigaction, segv_antes.sa_sigaction);
  // Stricter than looking for journal files: nothing at all may appear in the data folder.
  EXPECT_TRUE(fs::is_empty(datos.ruta()));

  // The environment belongs to the whole process, and later tests would otherwise point at a
  // deleted folder.
  if (guardado) setenv("XDG_DATA_HOME", guardado->c_str(), 1); else unsetenv("XDG_DATA_HOME");
}

TEST(DiarioSinCredencial, ElProgramaContestaNullYNoEscribeArchivosDelDiario) {
  if (diario_habilitado()) GTEST_SKIP() << "this build carries a journal credential";
  prueba::CarpetaTemporal base;
  // All three folders lie under one base, so a single search at the end covers them.
  std::map<std::string, std::string> entorno = {
      {"XDG_CONFIG_HOME", base.ruta() + "/config"},
      {"XDG_DATA_HOME", base.ruta() + "/datos"},
      {"XDG_DOWNLOAD_DIR", base.ruta() + "/descargas"},
  };
  prueba::ProcesoSinVentana programa({"--sin-vigilante"}, entorno);
  for (Json argumentos : {Json{{"nivel", "error"}, {"evento", "ventana.error"}, {"datos", {{"mensaje", "x"}}}},
                          Json{{"nivel", "info"}, {"evento", "ventana.abierta"}}}) {
    Json r = programa.llamar("diario_registrar", argumentos);
    ASSERT_TRUE(r.contains("resultado")) << r;
    EXPECT_TRUE(r["resultado"].is_null()) << r;
  }
  // Without a level the command is refused, even though nothing would be recorded.
  EXPECT_FALSE(programa.llamar("diario_registrar", Json{{"evento", "x"}}).contains("resultado"));
  EXPECT_EQ(programa.cerrar(), 0);
  // Checked after the program has ended, so files written on the way out count too.
  EXPECT_TRUE(archivos_del_diario(base.ruta()).empty());
}

// The child's checks; its exit status says which failed (0: none).
int arranque_con_credencial() {
  prueba::BackendSimulado backend;
  prueba::RespuestaSimulada bien;
  bien.cuerpo = "{}";
  // The answer is set before the journal starts, so the first upload already finds it.
  backend.fijar("POST", "/api/diario", bien);
  prueba::CarpetaTemporal base;
  fs::path carpeta = fs::path(base.ruta()) / "logs";
  const std::string credencial =
      prueba::secreto("credencial-diario", "3a79ef8306615e880ed3f33e6eed33c3ad1c436cfe6669b831dba88341330729");

  diario::ConfiguracionDiario c;
  c.credencial = credencial;
  c.carpeta = carpeta;
  c.datos_de_envio = [&] {
    return diario::DatosDeEnvio{backend.url(), "n-ana", "van_0123456789ab", "s_0123456789abcdef", "1.0.0", "b", "so"};
  };
  c.subir = subir_lote_al_backend;
  std::terminate_handler terminar_antes = std::get_terminate();
  struct sigaction segv_antes {};
  sigaction(SIGSEGV, nullptr, &segv_antes);
  iniciar_diario_con(c);
  struct sigaction segv {};
  sigaction(SIGSEGV, nullptr, &segv);
  // Both hooks must have changed; one left as it was is enough to fail.
  if (std::get_terminate() == terminar_antes || segv.sa_sigaction == segv_antes.sa_sigaction) return 2;

  // The sender waits 30 s; an error record wakes it at once.
  diario_registrar(Nivel::error, "prueba.error", Json{{"x", 1}});
  // The limit of 20 s is shorter than the sender's 30 s wait, so a batch arriving in time shows
  // that the error record woke it.
  auto pedido = backend.esperar_pedido("POST", "/api/diario", std::chrono::seconds(20));
  if (!pedido) return 3;
  Json lineas = pedido->json()["lineas"];
  // Both records must travel in the same batch, the start first with number 0 and null data.
  if (lineas.size() != 2 || lineas[0]["seq"] != 0 || lineas[0]["evento"] != "app.arranque" ||
      lineas[0]["nivel"] != "info" || !lineas[0]["datos"].is_null() || lineas[1]["evento"] != "prueba.error") {
    return 4;
  }
  if (pedido->token() != credencial) return 5;
  if (!backend.esperar_respondido("POST", "/api/diario")) return 6;
  auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The batch file goes away only some time after the answer, so its removal is polled for.
  while (fs::exists(carpeta / diario::nombre_enviando) && std::chrono::steady_clock::now() < fin) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (fs::exists(carpeta / diario::nombre_enviando) || fs::exists(carpeta / diario::nombre_pendiente)) return 7;
  // The upload left no journal file behind; this record puts one back, so the search below has
  // something to look through.
  diario_registrar(Nivel::info, "prueba.despues", nullptr);
  for (const auto& e : fs::recursive_directory_iterator(base.ruta())) {
    if (!e.is_regular_file()) continue;
    std::ifstream f(e.path());
    std::string contenido((std::istreambuf_iterator<char>(f)), {});
    // The credential may travel in the request but must not appear in any file under the base
    // folder.
    if (contenido.find(credencial) != std::string::npos) return 8;
  }
  return 0;
}

TEST(DiarioConCredencial, ElArranqueRegistraInstalaLosGanchosYElRemitenteSube) {
  // Process-wide and once per run: the start runs in a child process, a fresh run of the test
  // program (forking this many-threaded one could inherit a held lock).
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // _Exit ends the child at once, without exit handlers or static destructors, so its status is
  // exactly the number returned.
  EXPECT_EXIT(std::_Exit(arranque_con_credencial()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vantel
