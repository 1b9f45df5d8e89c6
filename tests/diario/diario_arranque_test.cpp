// A build without a journal credential (the default build): the journal never starts. No record,
// no hook, no sender thread, no `diario-*` file, and `diario_registrar` still answers null.
#include <gtest/gtest.h>
#include <signal.h>

#include <exception>

#include "apoyo/sin_ventana.h"
#include "diario/diario.h"
#include "lib/arranque.h"

namespace vantel {
namespace {

namespace fs = std::filesystem;

std::size_t hilos_del_proceso() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/task")) ++n;
  return n;
}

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
  std::optional<std::string> guardado = anterior ? std::optional<std::string>(anterior) : std::nullopt;
  setenv("XDG_DATA_HOME", datos.ruta().c_str(), 1);

  std::terminate_handler terminar_antes = std::get_terminate();
  struct sigaction segv_antes {};
  sigaction(SIGSEGV, nullptr, &segv_antes);
  std::size_t hilos_antes = hilos_del_proceso();

  auto app = std::make_shared<Aplicacion>(nullptr);
  iniciar_diario(app);
  diario_registrar(Nivel::error, "prueba.error", Json{{"x", 1}});
  contar_llamada_api("GET", "/api/x", false, 0, 5000, std::string("sin red"));

  EXPECT_EQ(diario_del_proceso(), nullptr);
  EXPECT_EQ(hilos_del_proceso(), hilos_antes);
  EXPECT_EQ(std::get_terminate(), terminar_antes);
  struct sigaction segv_despues {};
  sigaction(SIGSEGV, nullptr, &segv_despues);
  EXPECT_EQ(segv_despues.sa_sigaction, segv_antes.sa_sigaction);
  EXPECT_TRUE(fs::is_empty(datos.ruta()));

  if (guardado) setenv("XDG_DATA_HOME", guardado->c_str(), 1); else unsetenv("XDG_DATA_HOME");
}

TEST(DiarioSinCredencial, ElProgramaContestaNullYNoEscribeArchivosDelDiario) {
  if (diario_habilitado()) GTEST_SKIP() << "this build carries a journal credential";
  prueba::CarpetaTemporal base;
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
  EXPECT_FALSE(programa.llamar("diario_registrar", Json{{"evento", "x"}}).contains("resultado"));
  EXPECT_EQ(programa.cerrar(), 0);
  EXPECT_TRUE(archivos_del_diario(base.ruta()).empty());
}

}  // namespace
}  // namespace vantel
