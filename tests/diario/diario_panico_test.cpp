// Crash capture: fatal signals, an exception nobody caught, and an exception caught by the
// command dispatcher all leave a `panico` record. The hooks are process-wide, so every case runs
// in a child process (a death test) and the parent reads what the child left in the folder. The
// child is a fresh run of the test program (a bare fork of this many-threaded process could
// inherit a lock some other thread held), told the folder through the environment.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "apoyo/sin_ventana.h"
#include "base/comandos.h"
#include "diario/captura.h"
#include "diario/diario_apoyo.h"
#include "diario/nucleo.h"

namespace vantel {
namespace {

namespace fs = std::filesystem;

// Any end but a clean exit: killed by the signal, or a sanitizer's report and its exit status.
bool murio(int estado) { return !(WIFEXITED(estado) && WEXITSTATUS(estado) == 0); }

constexpr const char* variable_carpeta = "VANTEL_PRUEBA_DIARIO_CARPETA";

class DiarioPanico : public ::testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    if (const char* heredada = std::getenv(variable_carpeta)) {
      carpeta = heredada;  // the child: the parent's folder
      return;
    }
    base = std::make_unique<prueba::CarpetaTemporal>();
    carpeta = fs::path(base->ruta()) / "logs";
    setenv(variable_carpeta, carpeta.c_str(), 1);
  }
  void TearDown() override {
    if (base) unsetenv(variable_carpeta);
  }

  // Runs in the child: a journal on the test's folder with the capture installed.
  std::shared_ptr<diario::Diario> journal_con_captura() {
    diario::ConfiguracionDiario c;
    c.credencial = "f00d";
    c.carpeta = carpeta;
    c.datos_de_envio = [] { return diario::DatosDeEnvio{"http://127.0.0.1:9", "", "van_x", "s_x", "1.0.0", "b", "so"}; };
    c.subir = [this](const std::string&, const std::string& cuerpo, const std::string&) {
      std::ofstream(carpeta / "subida.json") << cuerpo;
      return diario::RespuestaDeSubida{200, {}};
    };
    auto d = std::make_shared<diario::Diario>(std::move(c));
    d->registrar(Nivel::info, "app.arranque", nullptr);
    diario::instalar_captura_de_panicos(d);
    return d;
  }

  std::vector<Json> pendientes() const {
    fs::path p = carpeta / diario::nombre_pendiente;
    return fs::exists(p) ? prueba::registros_de(p) : std::vector<Json>{};
  }

  std::unique_ptr<prueba::CarpetaTemporal> base;
  fs::path carpeta;
};

// A write to a page that allows no access: a real fault, raised by the hardware (and not a null
// store, which the undefined-behaviour sanitizer would stop before it happens).
void escribir_en_pagina_vedada() {
  void* pagina = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (pagina == MAP_FAILED) std::_Exit(90);
  *static_cast<volatile int*>(pagina) = 1;
}

struct Falla {
  const char* nombre;
  const char* como;
  void (*provocar)();
};

class DiarioPanicoPorSenal : public DiarioPanico, public ::testing::WithParamInterface<Falla> {};

TEST_P(DiarioPanicoPorSenal, DejaSuRegistroYTerminaComoAntes) {
  const Falla& falla = GetParam();
  EXPECT_EXIT(
      {
        auto d = journal_con_captura();
        falla.provocar();
      },
      murio, "");
  auto r = pendientes();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[1]["seq"], 1);
  EXPECT_EQ(r[1]["nivel"], "error");
  EXPECT_EQ(r[1]["evento"], "panico");
  EXPECT_EQ(r[1]["datos"].dump(), Json({{"donde", "desconocido"}, {"que", std::string("señal ") + falla.nombre}}).dump());
  EXPECT_GT(r[1]["t"].get<std::int64_t>(), 1700000000000);
}

INSTANTIATE_TEST_SUITE_P(
    DiarioSenales, DiarioPanicoPorSenal,
    ::testing::Values(Falla{"SIGSEGV", "falla_real", escribir_en_pagina_vedada},
                      Falla{"SIGSEGV", "enviada", [] { std::raise(SIGSEGV); }},
                      Falla{"SIGABRT", "abort", [] { std::abort(); }},
                      Falla{"SIGBUS", "enviada", [] { std::raise(SIGBUS); }},
                      Falla{"SIGFPE", "enviada", [] { std::raise(SIGFPE); }},
                      Falla{"SIGILL", "enviada", [] { std::raise(SIGILL); }}),
    [](const ::testing::TestParamInfo<Falla>& i) { return std::string(i.param.nombre) + "_" + i.param.como; });

TEST_F(DiarioPanico, UnaExcepcionSinAtraparSeRegistraYSeSubeAntesDelManejadorAnterior) {
  // The handler that was there before (the runtime's) still speaks: its words are on stderr.
  EXPECT_EXIT(
      {
        auto d = journal_con_captura();
        std::thread([] { throw std::runtime_error("se rompió el índice"); }).join();
      },
      murio, "terminate called after throwing an instance of 'std::runtime_error'");
  // Uploaded from the dying thread; the abort that follows adds no second record.
  Json sobre = *leer_json(prueba::leer_archivo(carpeta / "subida.json"));
  ASSERT_EQ(sobre["lineas"].size(), 2u);
  EXPECT_EQ(sobre["lineas"][1]["evento"], "panico");
  EXPECT_EQ(sobre["lineas"][1]["nivel"], "error");
  EXPECT_EQ(sobre["lineas"][1]["datos"].dump(), R"({"donde":"desconocido","que":"se rompió el índice"})");
  EXPECT_TRUE(pendientes().empty());
  EXPECT_FALSE(fs::exists(carpeta / diario::nombre_enviando));
}

TEST_F(DiarioPanico, UnaExcepcionEnUnComandoSeRegistraYElProcesoSigue) {
  auto que_falla = [](const char* nombre, std::string mensaje) {
    return Comando{nombre, Hilo::principal, {}, [mensaje](const Argumentos&, const ManejadorAplicacion&) -> Respuesta {
                     throw std::runtime_error(mensaje);
                   }};
  };
  EXPECT_EXIT(
      {
        auto d = journal_con_captura();
        auto app = std::make_shared<Aplicacion>(nullptr);
        bool fallaron = !ejecutar_comando(que_falla("estado_asistente", "índice fuera de rango"), Json::object(), app) &&
                        !ejecutar_comando(que_falla("leer_bitacora", ""), Json::object(), app);
        std::_Exit(fallaron ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "falla inesperada en estado_asistente");
  auto r = pendientes();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[1]["evento"], "panico");
  EXPECT_EQ(r[1]["nivel"], "error");
  EXPECT_EQ(r[1]["datos"].dump(), R"({"donde":"estado_asistente","que":"índice fuera de rango"})");
  EXPECT_EQ(r[2]["datos"].dump(), R"({"donde":"leer_bitacora","que":"sin mensaje"})");
}

}  // namespace
}  // namespace vantel
