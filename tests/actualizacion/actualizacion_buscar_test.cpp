// `buscar_actualizacion` against an HTTPS stand-in for the backend's manifest.
#include <gtest/gtest.h>

#include "actualizacion/actualizacion_apoyo.h"
#include "apoyo/backend_simulado.h"

namespace vantel {
namespace {

using prueba::PruebaDeActualizacion;

// Checks what a search for a new version asks of the backend, what it answers to the page and
// which offer it leaves pending. The fixture tests set an offer with ofrecer(), in some cases
// spoil the reply or the environment, run the command, and compare its answer with
// version_pendiente() and the journal. The last test makes the same kind of call against the
// program running as a process of its own.
class BuscarActualizacion : public PruebaDeActualizacion {};

// The failed searches below all answer with this one text; what went wrong is told only in the
// journal.
const std::string sin_conexion_buscar =
    R"({"error":"sin-conexion","mensaje":"No se pudo buscar si hay una versión nueva."})";

// The configuration holds plain http only for this computer (anything else falls back to the
// default https address); the stand-in backend there is asked like the backend client asks it.
TEST_F(BuscarActualizacion, UnBackendHttpEnEsteEquipoSeConsultaComoElCliente) {
  prueba::BackendSimulado http;
  // The lambda reads manifiesto_ when the request arrives, so it serves the offer made after it
  // was registered.
  http.manejar("GET", ruta_manifiesto, [&](const prueba::PedidoRecibido&) {
    prueba::RespuestaSimulada r;
    r.cuerpo = manifiesto_.dump();
    return r;
  });
  ofrecer("1.1.0", "paquete", nullptr);
  // Replaces the HTTPS address that SetUp() configured.
  configurar_backend(http.url());
  auto r = buscar();
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->value("version", ""), "1.1.0");
  // Exactly one request: the search neither repeats itself nor fetches the package.
  ASSERT_EQ(http.pedidos().size(), 1u);
  EXPECT_EQ(http.pedidos()[0].ruta, ruta_manifiesto);
  EXPECT_EQ(version_pendiente(), "1.1.0");
}

TEST_F(BuscarActualizacion, PideLaConsultaConSusMarcadoresYGuardaLaOferta) {
  ofrecer("1.1.0", "paquete", nullptr, Json{{"obligatoria", true}});
  auto r = buscar();
  ASSERT_TRUE(r) << r.error();
  // Comparing the dumped text fixes the order of the keys as well as their values.
  EXPECT_EQ(r->dump(), R"({"version":"1.1.0","obligatoria":true,"novedades":[]})");
  ASSERT_EQ(destinos_.size(), 1u);
  // The whole target is compared, so a missing, additional or reordered parameter fails too.
  EXPECT_EQ(destinos_[0], "/api/escritorio/actualizacion?version=1.0.0&variante=normal&target=" +
                              actualizacion::sistema_actual() + "&arch=" + actualizacion::arquitectura_actual());
  EXPECT_EQ(cabecera_version_[0], "1.0.0");
  EXPECT_EQ(cabecera_marca_[0], "1");
  EXPECT_EQ(version_pendiente(), "1.1.0");
  // Comparing the full list also proves that the search left a single update record.
  EXPECT_EQ(registros(), (std::vector<Json>{Json{{"nivel", "info"},
                                                 {"evento", "actualizacion.disponible"},
                                                 {"datos", {{"actual", "1.0.0"}, {"nueva", "1.1.0"}, {"obligatoria", true}}}}}));
}

TEST_F(BuscarActualizacion, LosCamposDelProgramaSeLeenSoloConSuTipo) {
  // The field "extra" must not reach the page: the expected answers list only version, date and
  // notes.
  Json entrada = {{"version", "1.1.0"}, {"fecha", "2026-03-01"}, {"notas", "Arreglos"}, {"extra", 1}};
  // Has no "notas", which makes the entry incomplete.
  Json incompleta = {{"version", "1.0.5"}, {"fecha", "2026-02-01"}};
  struct Caso {
    const char* nombre;
    Json extra;
    std::string respuesta;
  };
  // A field of the wrong type counts as absent: the text "true" gives false. One incomplete entry
  // empties the whole list, including the good entry beside it.
  const Caso casos[] = {
      {"obligatoria como texto", {{"obligatoria", "true"}}, R"({"version":"1.1.0","obligatoria":false,"novedades":[]})"},
      {"sin obligatoria ni novedades", Json::object(), R"({"version":"1.1.0","obligatoria":false,"novedades":[]})"},
      {"novedades completas", {{"obligatoria", false}, {"novedades", {entrada}}},
       R"({"version":"1.1.0","obligatoria":false,"novedades":[{"version":"1.1.0","fecha":"2026-03-01","notas":"Arreglos"}]})"},
      {"novedades que no son lista", {{"novedades", "Arreglos"}}, R"({"version":"1.1.0","obligatoria":false,"novedades":[]})"},
      {"una novedad incompleta", {{"novedades", {entrada, incompleta}}},
       R"({"version":"1.1.0","obligatoria":false,"novedades":[]})"},
  };
  for (const Caso& c : casos) {
    ofrecer("1.1.0", "paquete", nullptr, c.extra);
    auto r = buscar();
    ASSERT_TRUE(r) << c.nombre << ": " << r.error();
    EXPECT_EQ(r->dump(), c.respuesta) << c.nombre;
  }
}

TEST_F(BuscarActualizacion, SinVersionNuevaContestaNuloYVaciaLaOferta) {
  // Three ways of having nothing new: status 204 wins even with 2.0.0 on offer, 1.0.0 equals the
  // running version, and 1.0.0-rc.1 is a pre-release that ranks below it.
  for (auto [estado, version] : {std::pair{204, "2.0.0"}, std::pair{200, "1.0.0"}, std::pair{200, "1.0.0-rc.1"}}) {
    ofrecer("1.1.0", "paquete");
    // Leaves an offer pending first, since otherwise the emptying checked below would prove
    // nothing.
    ASSERT_TRUE(buscar());
    ASSERT_EQ(version_pendiente(), "1.1.0");
    ofrecer(version, "paquete");
    estado_manifiesto_ = estado;
    auto r = buscar();
    ASSERT_TRUE(r) << r.error();
    EXPECT_TRUE(r->is_null()) << version;
    EXPECT_EQ(version_pendiente(), std::nullopt) << version;
    // ofrecer() does not touch the status, and the next round begins with a search that must
    // succeed.
    estado_manifiesto_ = 200;
  }
}

TEST_F(BuscarActualizacion, UnaBusquedaFallidaEsSinConexionYElDiarioGuardaElMotivo) {
  struct Caso {
    const char* nombre;
    // Receives the test, to change what the server answers, and the round's own copy of the
    // environment.
    std::function<void(BuscarActualizacion&, EntornoDeActualizacion&)> preparar;
    const char* evento;
    const char* motivo;
  };
  // An unusable public key is logged under its own event, "actualizacion.preparar"; the other
  // failures belong to "actualizacion.buscar".
  const Caso casos[] = {
      {"estado 500", [](auto& t, auto&) { t.estado_manifiesto_ = 500; }, "actualizacion.buscar", "500"},
      {"sin paquete para esta plataforma",
       [](auto& t, auto&) { t.manifiesto_["plataformas"] = Json::object(); }, "actualizacion.buscar", "paquete"},
      {"certificado del servidor no confiable", [](auto&, auto& e) { e.certificados.reset(); }, "actualizacion.buscar",
       ""},
      {"clave publica vacia", [](auto&, auto& e) { e.clave_publica.clear(); }, "actualizacion.preparar", ""},
  };
  for (const Caso& c : casos) {
    // Renews the manifest that an earlier case may have emptied, and the search that follows shows
    // that the setup works before it is spoiled.
    ofrecer("1.1.0", "paquete");
    ASSERT_TRUE(buscar());
    EntornoDeActualizacion e = entorno();
    c.preparar(*this, e);
    // Counted after the good search, which writes a record of its own, so the difference belongs
    // to the failing one.
    std::size_t antes = registros().size();
    // Called directly because buscar() would build a fresh, unspoiled environment.
    auto r = buscar_actualizacion(app_, e);
    ASSERT_FALSE(r) << c.nombre;
    EXPECT_EQ(r.error(), sin_conexion_buscar) << c.nombre;
    auto despues = registros();
    ASSERT_EQ(despues.size(), antes + 1) << c.nombre;
    EXPECT_EQ(despues.back()["nivel"], "warn") << c.nombre;
    EXPECT_EQ(despues.back()["evento"], c.evento) << c.nombre;
    EXPECT_NE(despues.back()["datos"]["error"].get<std::string>().find(c.motivo), std::string::npos)
        << c.nombre << ": " << despues.back().dump();
    estado_manifiesto_ = 200;
  }
}

}  // namespace
}  // namespace vantel

namespace vantel {
namespace {

// The commands as the page reaches them, in the real program.
TEST(ActualizacionSinVentana, LosDosComandosResponden) {
  prueba::BackendSimulado http;
  http.manejar("GET", "/api/escritorio/actualizacion", [](const prueba::PedidoRecibido&) {
    prueba::RespuestaSimulada r;
    r.estado = 204;
    return r;
  });
  prueba::EntornoDePrueba entorno;
  entorno.configurar(http.url());
  prueba::ProcesoSinVentana programa({"--sin-vigilante"}, entorno.variables());
  EXPECT_EQ(programa.llamar("buscar_actualizacion")["resultado"], Json(nullptr));
  // The search just before found nothing, so there is no pending offer to install.
  EXPECT_EQ(programa.llamar("instalar_actualizacion")["fallo"],
            R"({"error":"sin_actualizacion","mensaje":"No encontramos la versión nueva. Cerrá Vantel y volvé a abrirlo."})");
  // The program has ended before the requests are counted, so none can still arrive.
  EXPECT_EQ(programa.cerrar(), 0);
  // The one request is the check, to the stand-in on this computer.
  ASSERT_EQ(http.pedidos().size(), 1u);
  EXPECT_EQ(http.pedidos()[0].ruta, "/api/escritorio/actualizacion");
  EXPECT_EQ(http.pedidos()[0].cabecera("x-vantel-version"), "1.0.0");
}

}  // namespace
}  // namespace vantel
