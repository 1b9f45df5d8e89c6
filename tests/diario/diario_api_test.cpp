// API call accounting: the route as journaled, which calls are recorded, and the five-minute
// summary.
#include <gtest/gtest.h>

#include "apoyo/sin_ventana.h"
#include "diario/diario.h"
#include "diario/diario_apoyo.h"
#include "diario/nucleo.h"

namespace vantel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using diario::LlamadaApi;

// Feeds API calls to the journal and reads back what reached its pending file. A route first loses
// its query and fragment, and a long segment mixing letters and digits becomes :id. Quick, good
// GETs leave no record of their own but still count in the running window. The first call made 300
// seconds or more after the window opened closes it with a summary. The clock moves only when a
// test advances it, so these limits are hit to the millisecond.
TEST(DiarioApi, LaRutaPierdeConsultaEIdentificadores) {
  struct Caso {
    const char* ruta;
    const char* queda;
  } casos[] = {
      {"/api/empleados/a1b2c3d4e5f6/horario?x=1", "/api/empleados/:id/horario"},
      {"/api/empleados/123456789012/horario", "/api/empleados/123456789012/horario"},  // no letter
      {"/api/empleados/a1b2c3", "/api/empleados/a1b2c3"},                              // too short
      {"/api/dispositivos/abcdefghijkl", "/api/dispositivos/abcdefghijkl"},            // no digit
      {"/api/x/0f8fad5b-d9cb-469f-a165-70867728950e/y#z", "/api/x/:id/y"},
      {"/api/a/A1B2C3D4E5F6G7/b/ZZ99ZZ99ZZ99", "/api/a/:id/b/:id"},
      {"/api/auth/cambiar-negocio", "/api/auth/cambiar-negocio"},
      {"/api/x#frag?no", "/api/x"},
      {"/api/altas/", "/api/altas/"},
      {"", ""},
  };
  for (const auto& caso : casos) EXPECT_EQ(diario::ruta_para_el_diario(caso.ruta), caso.queda) << caso.ruta;
}

// The folder is declared before the journal, so it is destroyed after it. The clock is shared with
// the journal, so advancing it here moves the journal's time as well.
struct Cuenta {
  prueba::CarpetaTemporal base;
  std::shared_ptr<prueba::RelojDePrueba> reloj = std::make_shared<prueba::RelojDePrueba>();
  std::unique_ptr<diario::Diario> d;
  Cuenta() {
    diario::ConfiguracionDiario c;
    c.credencial = "ab";
    c.carpeta = base.ruta();
    c.reloj = reloj;
    d = std::make_unique<diario::Diario>(std::move(c));
  }
  std::vector<Json> registros() const {
    fs::path p = fs::path(base.ruta()) / diario::nombre_pendiente;
    // The file is missing until something is recorded, so its absence counts as no records.
    return fs::exists(p) ? prueba::registros_de(p) : std::vector<Json>{};
  }
};

// A call goes unrecorded only if it is a GET in capitals, answered with 200 to 299, in under 2000
// ms and without an error. Slowness sets "lento" but not the level: a good GET of 2000 ms is
// "info", while a bad status or an error gives "warn".
TEST(DiarioApi, SoloLosGetRapidosYBuenosNoSeRegistran) {
  struct Caso {
    LlamadaApi llamada;
    const char* nivel;  // nullptr: nothing recorded
    bool lento;
  } casos[] = {
      {{"GET", "/api/empleados", true, 200, 1999, std::nullopt}, nullptr, false},
      {{"GET", "/api/empleados", true, 299, 0, std::nullopt}, nullptr, false},
      {{"GET", "/api/empleados", true, 200, 2000, std::nullopt}, "info", true},
      {{"POST", "/api/empleados", true, 201, 40, std::nullopt}, "info", false},
      {{"get", "/api/empleados", true, 200, 40, std::nullopt}, "info", false},  // only GET as written
      {{"GET", "/api/empleados", true, 300, 40, std::nullopt}, "warn", false},
      {{"GET", "/api/empleados", true, 404, 40, std::nullopt}, "warn", false},
      {{"GET", "/api/empleados", true, 200, 40, "cuerpo ilegible"}, "warn", false},
      {{"DELETE", "/api/empleados/x", false, 0, 15000, "tiempo agotado"}, "warn", true},
  };
  for (const auto& caso : casos) {
    // A new journal for each case keeps records and window counts from carrying over.
    Cuenta c;
    c.d->contar_llamada_api(caso.llamada);
    auto r = c.registros();
    std::string que = caso.llamada.metodo + " " + std::to_string(caso.llamada.estado) + " " +
                      std::to_string(caso.llamada.ms);
    if (caso.nivel == nullptr) {
      EXPECT_TRUE(r.empty()) << que;
      continue;
    }
    ASSERT_EQ(r.size(), 1u) << que;
    EXPECT_EQ(r[0]["evento"], "api");
    EXPECT_EQ(r[0]["nivel"], caso.nivel) << que;
    Json esperado = Json::object();
    esperado["metodo"] = caso.llamada.metodo;
    esperado["ruta"] = caso.llamada.ruta;
    // A call that got no answer records a null status, not the 0 it was passed with.
    esperado["estado"] = caso.llamada.respondio ? Json(caso.llamada.estado) : Json(nullptr);
    esperado["ms"] = caso.llamada.ms;
    esperado["error"] = caso.llamada.error ? Json(*caso.llamada.error) : Json(nullptr);
    esperado["lento"] = caso.lento;
    // Comparing the text also checks the order of the members and that absent values are written
    // as null.
    EXPECT_EQ(r[0]["datos"].dump(), esperado.dump()) << que;
  }
}

TEST(DiarioApi, ElRegistroLlevaLaRutaReducida) {
  Cuenta c;
  c.d->contar_llamada_api({"PUT", "/api/empleados/a1b2c3d4e5f6/horario?x=1", true, 200, 12, std::nullopt});
  EXPECT_EQ(c.registros().at(0)["datos"]["ruta"], "/api/empleados/:id/horario");
}

// The window opens with the first call. The later ones fall at 120 s, 299.999 s and 300 s, and the
// last is counted in the summary it sets off.
TEST(DiarioApi, ElResumenLoEscribeLaPrimeraLlamadaPasadosCincoMinutos) {
  Cuenta c;
  auto get = [&](int estado, std::int64_t ms) { c.d->contar_llamada_api({"GET", "/api/x", true, estado, ms, std::nullopt}); };
  get(200, 100);
  c.reloj->avanzar(120s);
  get(200, 300);
  c.reloj->avanzar(179999ms);  // 299.999 s into the window
  get(200, 51);
  EXPECT_TRUE(c.registros().empty());
  c.reloj->avanzar(1ms);
  get(200, 50);
  auto r = c.registros();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0]["evento"], "api.resumen");
  EXPECT_EQ(r[0]["nivel"], "info");
  // The times add up to 501 over four calls, and the mean of 125.25 is cut to 125.
  EXPECT_EQ(r[0]["datos"].dump(), R"({"peticiones":4,"fallos":0,"msMedia":125,"msMax":300})");

  // The next call opens a new window; an idle program writes no summary.
  c.reloj->avanzar(10min);
  get(503, 7);
  c.reloj->avanzar(299s);
  get(200, 10);
  c.reloj->avanzar(1s);
  get(200, 11);
  // The 503 came ten minutes after the summary yet wrote none, so the window starts at that call
  // and not at the last summary. It closes 300 s later with 7, 10 and 11 ms: 28 over 3 gives 9.
  // One failure is enough to raise the summary to "warn".
  r = c.registros();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[1]["evento"], "api");
  EXPECT_EQ(r[2]["evento"], "api.resumen");
  EXPECT_EQ(r[2]["nivel"], "warn");
  EXPECT_EQ(r[2]["datos"].dump(), R"({"peticiones":3,"fallos":1,"msMedia":9,"msMax":11})");
}

}  // namespace
}  // namespace vantel
