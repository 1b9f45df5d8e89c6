// The journal records of the session commands, the relay and the export, in-process with a
// journal of the test's own (the program's build has no journal credential).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <future>

#include "apoyo/backend_simulado.h"
#include "apoyo/secretos.h"
#include "backend/relevo.h"
#include "base/comandos.h"
#include "diario/diario.h"
#include "diario/diario_apoyo.h"
#include "diario/nucleo.h"
#include "sesion/sesion.h"

namespace vantel {
namespace {

namespace fs = std::filesystem;
using prueba::BackendSimulado;
using prueba::RespuestaSimulada;

// Commands run here by direct calls on the dispatcher, with no child process. Members are
// destroyed in reverse order, so the dispatcher and the journal go before the backend and the
// temporary folders they use.
class DiarioDeSesion : public ::testing::Test {
 protected:
  void SetUp() override {
    // The configuration folder of the test's own; the variable is put back afterwards.
    if (const char* v = std::getenv("XDG_CONFIG_HOME")) anterior_ = v;
    ::setenv("XDG_CONFIG_HOME", configuracion_.ruta().c_str(), 1);
    diario::ConfiguracionDiario c;
    c.credencial = prueba::secreto("credencial-diario", "9f8f60264a92a01d2fe69c38d4d41e0760795e47a187fcc9762d21e1f6ef75f2");
    // Records go under a folder separate from the configuration, so rewriting one never disturbs
    // the other.
    c.carpeta = fs::path(registros_.ruta()) / "logs";
    diario_ = std::make_shared<diario::Diario>(std::move(c));
    // The journal is installed for the whole process, while diario_ keeps a reference so that
    // nuevos() can ask for its path. TearDown takes it out again; otherwise the next test would
    // start with this one's journal.
    usar_diario_del_proceso(diario_);
    registrar_comandos_sesion(despachador_);
    registrar_comandos_api(despachador_);
  }
  void TearDown() override {
    usar_diario_del_proceso(nullptr);
    // The optional tells a variable that was absent from one that was set but empty: the first is
    // removed again, the second goes back to being empty.
    if (anterior_) {
      ::setenv("XDG_CONFIG_HOME", anterior_->c_str(), 1);
    } else {
      ::unsetenv("XDG_CONFIG_HOME");
    }
  }

  fs::path archivo_configuracion() const {
    return fs::path(configuracion_.ruta()) / "work.dolvar.vantel" / "configuracion.json";
  }
  void escribir_configuracion(const Json& c) const {
    fs::create_directories(archivo_configuracion().parent_path());
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before the next command reads it.
    std::ofstream(archivo_configuracion(), std::ios::binary | std::ios::trunc) << c.dump(2);
  }

  // Rewrites the whole file, so calling it without a token also drops a session left by an earlier
  // step.
  void configurar(const std::optional<std::string>& token) {
    Json c = {{"urlBackend", backend_.url()}};
    if (token) c["sesion"] = {{"token", *token}, {"usuarioId", "u-ana"}, {"negocioId", "n-ana"}, {"correo", "a@b.c"}};
    escribir_configuracion(c);
  }

  // Turns the callback into a plain return value, whichever thread the reply comes on. The lambda
  // holds p by reference, which is valid because get() blocks until the value is set; there is no
  // time limit, so a command that never replies hangs the test.
  Respuesta llamar(const std::string& comando, const Json& argumentos = Json::object()) {
    std::promise<Respuesta> p;
    EXPECT_TRUE(despachador_.despachar(comando, argumentos, [&](Respuesta r) { p.set_value(std::move(r)); }));
    return p.get_future().get();
  }

  // The records written since the last call.
  std::vector<Json> nuevos() {
    std::vector<Json> todos;
    // A missing file counts as no records, which is what a test sees before anything has been
    // journalled.
    if (fs::exists(diario_->ruta_pendiente())) todos = prueba::registros_de(diario_->ruta_pendiente());
    // Skips the records handed out by earlier calls: with 2 seen and 3 in the file, just the third
    // comes back. This needs a file that only grows during the test.
    std::vector<Json> r(todos.begin() + static_cast<std::ptrdiff_t>(vistos_), todos.end());
    vistos_ = todos.size();
    // The sequence number and the time change from run to run, so they are removed to let tests
    // compare records exactly.
    for (auto& j : r) {
      j.erase("seq");
      j.erase("t");
    }
    return r;
  }

  // A record with its `ms` checked (a number) and taken out, to compare the rest exactly.
  static Json sin_ms(Json registro) {
    // Indexing a missing member yields null, so a record without `ms` fails this check instead of
    // throwing.
    EXPECT_TRUE(registro["datos"]["ms"].is_number_integer()) << registro;
    registro["datos"].erase("ms");
    return registro;
  }

  prueba::CarpetaTemporal configuracion_;
  std::optional<std::string> anterior_;
  BackendSimulado backend_;
  prueba::CarpetaTemporal registros_;
  std::shared_ptr<diario::Diario> diario_;
  Despachador despachador_{std::make_shared<Aplicacion>(nullptr)};
  // How many records nuevos() has already returned; it starts again at 0 with each test's new
  // fixture.
  std::size_t vistos_ = 0;
};

RespuestaSimulada respuesta(int estado, std::string cuerpo) {
  RespuestaSimulada r;
  r.estado = estado;
  r.cuerpo = std::move(cuerpo);
  return r;
}

// Builds the expected record in the shape nuevos() leaves it, without `seq` and `t`.
Json registro(const char* nivel, const char* evento, Json datos) {
  return Json{{"nivel", nivel}, {"evento", evento}, {"datos", std::move(datos)}};
}

TEST_F(DiarioDeSesion, CadaComandoDeSesionAnotaSuResultadoYSuDuracion) {
  configurar(std::nullopt);
  ASSERT_TRUE(llamar("iniciar_sesion", {{"correo", "ana@ejemplo.com"}, {"clave", "clave-ana"}}));
  ASSERT_FALSE(llamar("iniciar_sesion", {{"correo", "ana@ejemplo.com"}, {"clave", "mal"}}));
  // A 200 whose body has a token but no user or business is still a failed sign-in, journalled
  // with a word and not with the status.
  backend_.fijar("POST", "/api/auth/entrar", respuesta(200, R"({"token":"t"})"));
  ASSERT_FALSE(llamar("iniciar_sesion", {{"correo", "ana@ejemplo.com"}, {"clave", "clave-ana"}}));
  ASSERT_FALSE(llamar("registrar_negocio", {{"datos", "no"}}));
  // The session opened by the first call is still saved, since the failures in between did not
  // touch it. Closing it here is what makes the next command fail with 401.
  ASSERT_TRUE(llamar("cerrar_sesion"));
  ASSERT_FALSE(llamar("cambiar_negocio", {{"negocioId", "n"}}));
  auto r = nuevos();
  ASSERT_EQ(r.size(), 6u);
  EXPECT_EQ(sin_ms(r[0]), registro("info", "sesion.entrar", {{"resultado", "ok"}}));
  EXPECT_EQ(sin_ms(r[1]), registro("warn", "sesion.entrar", {{"resultado", 401}}));
  EXPECT_EQ(sin_ms(r[2]), registro("warn", "sesion.entrar", {{"resultado", "respuesta_invalida"}}));
  EXPECT_EQ(sin_ms(r[3]), registro("warn", "sesion.registro", {{"resultado", "datos_invalidos"}}));
  EXPECT_EQ(sin_ms(r[4]), registro("info", "sesion.salir", {{"resultado", "ok"}}));
  EXPECT_EQ(sin_ms(r[5]), registro("warn", "sesion.cambiar_negocio", {{"resultado", 401}}));
  // Sorted keys would put `ms` first, so finding `resultado` here shows that the written order was
  // kept.
  EXPECT_EQ(std::string(r[0]["datos"].begin().key()), "resultado");  // `resultado` then `ms`
}

TEST_F(DiarioDeSesion, SesionActualSoloAnotaLoInesperado) {
  configurar(std::nullopt);
  ASSERT_TRUE(llamar("sesion_actual"));  // no session: no call, no record
  configurar(backend_.abrir_sesion("u-ana", "n-ana"));
  ASSERT_TRUE(llamar("sesion_actual"));  // active: nothing
  backend_.fijar("GET", "/api/auth/yo", respuesta(503, ""));
  ASSERT_TRUE(llamar("sesion_actual"));
  backend_.fijar("GET", "/api/auth/yo", respuesta(404, ""));
  ASSERT_FALSE(llamar("sesion_actual"));
  backend_.fijar("GET", "/api/auth/yo", respuesta(401, ""));
  ASSERT_TRUE(llamar("sesion_actual"));  // expected: the session is over, no record
  // Five calls leave two records. The 503 is a successful reply and the 404 a failed one, yet both
  // are journalled as "error".
  EXPECT_EQ(nuevos(), (std::vector<Json>{registro("warn", "sesion.actual", {{"resultado", "error"}}),
                                         registro("warn", "sesion.actual", {{"resultado", "error"}})}));
  {
    // The backend dies with this block and its address stays in the configuration, so later calls
    // find nobody there.
    BackendSimulado apagado;
    escribir_configuracion(Json{{"urlBackend", apagado.url()}, {"sesion", {{"token", "t"}, {"usuarioId", "u"}, {"negocioId", "n"}, {"correo", ""}}}});
  }
  ASSERT_TRUE(llamar("sesion_actual"));
  // Compared without sin_ms, because this record carries no duration; the sign-in record below
  // does.
  EXPECT_EQ(nuevos(), (std::vector<Json>{registro("warn", "sesion.actual", {{"resultado", "sin-conexion"}})}));
  ASSERT_FALSE(llamar("iniciar_sesion", {{"correo", "a"}, {"clave", "b"}}));
  EXPECT_EQ(sin_ms(nuevos().at(0)), registro("warn", "sesion.entrar", {{"resultado", "sin-conexion"}}));
}

// Seven calls give five records: the refused route, the unsupported method, the POST, and two for
// the final 401, one for the call and one for the expired session.
TEST_F(DiarioDeSesion, ElRelevoAnotaRutasRechazadasYLlamadasQueMerecenVerse) {
  std::string token = backend_.abrir_sesion("u-ana", "n-ana");
  configurar(token);
  ASSERT_FALSE(llamar("peticion_api", {{"ruta", "/otra/a1b2c3d4e5f6g7?x=1"}}));
  ASSERT_FALSE(llamar("peticion_api", {{"ruta", "/api/registro"}, {"metodo", "POST"}}));  // no record
  ASSERT_TRUE(llamar("peticion_api", {{"ruta", "/api/eco"}}));                             // quick GET: no record
  ASSERT_FALSE(llamar("peticion_api", {{"ruta", "/api/eco"}, {"metodo", "trace"}}));
  ASSERT_TRUE(llamar("peticion_api", {{"ruta", "/api/eco/a1b2c3d4e5f6g7"}, {"metodo", "post"}}));
  backend_.fijar("GET", "/api/empleados", respuesta(401, "{}"));
  ASSERT_TRUE(llamar("peticion_api", {{"ruta", "/api/empleados"}}));

  auto r = nuevos();
  ASSERT_EQ(r.size(), 5u) << Json(r).dump();
  // The identifier-like segment is written as `:id` and the query is dropped, so
  // "/otra/a1b2c3d4e5f6g7?x=1" becomes "/otra/:id".
  EXPECT_EQ(r[0], registro("warn", "api.ruta_rechazada", {{"ruta", "/otra/:id"}, {"motivo", "ruta invalida"}}));
  // `estado` is null because the method was turned down before any answer existed. The method is
  // journalled in capitals although it was given as "trace".
  EXPECT_EQ(sin_ms(r[1]), registro("warn", "api",
                                   {{"metodo", "TRACE"}, {"ruta", "/api/eco"}, {"estado", nullptr},
                                    {"error", "metodo HTTP no soportado: TRACE"}, {"lento", false}}));
  EXPECT_EQ(sin_ms(r[2]), registro("info", "api", {{"metodo", "POST"}, {"ruta", "/api/eco/:id"}, {"estado", 200},
                                                   {"error", nullptr}, {"lento", false}}));
  // The relay hands a 401 back as a successful reply, so the warning level is what marks it in the
  // journal.
  EXPECT_EQ(sin_ms(r[3]), registro("warn", "api", {{"metodo", "GET"}, {"ruta", "/api/empleados"}, {"estado", 401},
                                                   {"error", nullptr}, {"lento", false}}));
  EXPECT_EQ(r[4], registro("warn", "sesion.vencida", nullptr));
  // Searches the raw text of the file, so a token in any member of any record would be found.
  EXPECT_EQ(prueba::leer_archivo(diario_->ruta_pendiente()).find(token), std::string::npos);
}

TEST_F(DiarioDeSesion, LaExportacionAnotaLoGuardadoYLoQueNoSePudoGuardar) {
  std::string token = backend_.abrir_sesion("u-ana", "n-ana");
  configurar(token);
  prueba::CarpetaTemporal descargas;
  std::string anterior = std::getenv("XDG_DOWNLOAD_DIR") ? std::getenv("XDG_DOWNLOAD_DIR") : "";
  ::setenv("XDG_DOWNLOAD_DIR", descargas.ruta().c_str(), 1);
  RespuestaSimulada archivo = respuesta(200, "col1;col2\n1;2\n");
  backend_.fijar("GET", "/api/informes/a1b2c3d4e5f6g7", archivo);
  auto hecho = llamar("exportar_a_descargas", {{"ruta", "/api/informes/a1b2c3d4e5f6g7?desde=2026"}, {"nombre", "i.csv"}});
  ASSERT_TRUE(hecho) << hecho.error();

  // A regular file stands where the download folder should be, so nothing can be created beneath
  // it and the save fails although the backend answers.
  std::string ocupado = descargas.ruta() + "/archivo";
  std::ofstream(ocupado) << "x";
  ::setenv("XDG_DOWNLOAD_DIR", ocupado.c_str(), 1);
  ASSERT_FALSE(llamar("exportar_a_descargas", {{"ruta", "/api/informes/a1b2c3d4e5f6g7"}, {"nombre", "i.csv"}}));
  ::setenv("XDG_DOWNLOAD_DIR", anterior.c_str(), 1);

  auto r = nuevos();
  ASSERT_EQ(r.size(), 2u) << Json(r).dump();
  // 14 is the size of the body: "col1;col2\n" is 10 bytes and "1;2\n" is 4.
  EXPECT_EQ(sin_ms(r[0]), registro("info", "exportar.ok", {{"ruta", "/api/informes/:id"}, {"bytes", 14}}));
  EXPECT_EQ(r[1]["evento"], "exportar.no_se_guardo");
  EXPECT_EQ(r[1]["nivel"], "warn");
  // The wording of the error is left open; it just has to be a text that is not empty.
  EXPECT_TRUE(r[1]["datos"]["error"].is_string() && !r[1]["datos"]["error"].get<std::string>().empty()) << r[1];
}

}  // namespace
}  // namespace vantel
