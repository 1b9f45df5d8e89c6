// The enrollment query and the two follow-up retries against simulated phones.
#include <gtest/gtest.h>

#include "alta_apoyo.h"
#include "lib/consulta_alta.h"

namespace vantel {
namespace {

// Expected log entries spell this serial out literally, so changing it here means changing those
// strings too.
const std::string S = "R58M1234";
// Shared by two paths: the query gives it for an unplugged phone, and the retries give it for an
// unplugged or unauthorized phone, a failed device listing and a serial the listing does not
// contain.
const std::string ido = "El teléfono ya no está conectado. Volvé a enchufar el cable y probá de nuevo.";

// `update` replaces whole top-level keys, so `{"serial", "-x"}` overrides `S`, and passing an
// `agente` object would drop the default version and owner flag instead of merging with them.
Json con_agente(Json extra = Json::object()) {
  Json t = {{"serial", S}, {"agente", {{"instalado", true}, {"version", 120}, {"dueno", true}}}};
  t.update(extra);
  return t;
}

TEST(ConsultarAlta, Respuestas) {
  struct Caso {
    const char* nombre;
    Json telefono;
    Json comandos;
    std::string respuesta;  // the record as JSON, or the failure text
    bool ok;
    const char* entrada;
  };
  auto consulta = [](Json item) { return Json{{"difusion", {{"consulta", {item}}}}}; };
  const std::string motivo64(64, 'a');
  const std::vector<Caso> casos = {
      {"registrado", con_agente({{"registrado", true}}), Json::array(), R"({"estado":"registrado"})", true,
       "alta.consulta serial=R58M1234 resultado=registrado"},
      {"sin registro", con_agente(), Json::array(), R"({"estado":"sin-registro"})", true,
       "alta.consulta serial=R58M1234 resultado=sin-registro"},
      {"rechazado con motivo", con_agente(consulta({{"resultado", 4}, {"datos", "rechazado:negocio_inactivo"}})),
       Json::array(), R"({"estado":"sin-registro","motivo":"negocio_inactivo"})", true,
       "alta.consulta serial=R58M1234 resultado=sin-registro rechazo=negocio_inactivo"},
      {"motivo de 64", con_agente(consulta({{"resultado", 4}, {"datos", "rechazado:" + motivo64}})), Json::array(),
       R"({"estado":"sin-registro","motivo":")" + motivo64 + "\"}", true, nullptr},
      {"motivo vacio", con_agente(consulta({{"resultado", 4}, {"datos", "rechazado:"}})), Json::array(),
       R"({"estado":"sin-registro"})", true, "alta.consulta serial=R58M1234 resultado=sin-registro"},
      {"motivo de 65", con_agente(consulta({{"resultado", 4}, {"datos", "rechazado:" + motivo64 + "b"}})),
       Json::array(), R"({"estado":"sin-registro"})", true, nullptr},
      {"motivo con guion", con_agente(consulta({{"resultado", 4}, {"datos", "rechazado:negocio-inactivo"}})),
       Json::array(), R"({"estado":"sin-registro"})", true, nullptr},
      {"sin agente", {{"serial", S}}, Json::array(), R"({"estado":"sin-agente"})", true,
       "alta.consulta serial=R58M1234 resultado=sin-agente"},
      {"codigo desconocido", con_agente(consulta(9)), Json::array(), R"({"estado":"sin-agente"})", true, nullptr},
      {"telefono desenchufado", con_agente({{"estado", "ausente"}}), Json::array(), ido, false,
       "alta.consulta serial=R58M1234 error=error: device 'R58M1234' not found"},
      {"otra falla de adb", con_agente(),
       {{{"args", {"-s", S, "shell", "**"}}, {"codigo", 255}, {"errores", "java.lang.SecurityException: denied"}}},
       "No pudimos preguntarle al teléfono. Desconectá y volvé a conectar el cable, y probá de nuevo.", false,
       "alta.consulta serial=R58M1234 error=java.lang.SecurityException: denied"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    prueba::AdbSimulado adb(Json{{"telefonos", {c.telefono}}, {"comandos", c.comandos}});
    prueba::BitacoraDesde log;
    auto r = consultar_alta(S);
    ASSERT_EQ(r.has_value(), c.ok);
    EXPECT_EQ(r ? escribir_json(a_json(*r)) : r.error(), c.respuesta);
    auto entradas = log.entradas();
    ASSERT_EQ(entradas.size(), 1u) << log.nuevo();
    if (c.entrada) {
      EXPECT_EQ(entradas[0], c.entrada);
    }
  }
}

// The simulated phone really has the serial `-x`, so the refusal comes from its shape and not from
// a failed lookup. The empty call list shows that it happens before adb runs.
TEST(ConsultarAlta, SerialInutilizableSinAdb) {
  prueba::AdbSimulado adb(Json{{"telefonos", {con_agente({{"serial", "-x"}})}}});
  auto r = consultar_alta("-x");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Este teléfono informa un número de serie que no podemos usar.");
  EXPECT_TRUE(adb.llamadas().empty());
}

TEST(Reintentos, PermisoDeUsoYExencionDeAhorro) {
  using Reintento = Resultado<bool, std::string> (*)(std::string_view);
  struct Caso {
    const char* nombre;
    Json telefono;
    Json comandos;
    // Three outcomes per retry: true when the phone took the setting, false when it answered but
    // did not take it, and an error text when it could not be reached.
    Resultado<bool, std::string> uso, ahorro;
  };
  // The whitelist answer names just another package, so the exemption reads as not granted
  // although the command itself works.
  const Json sin_lista = {{{"args", {"-s", S, "shell", "dumpsys", "deviceidle", "whitelist"}},
                           {"salida", "system,com.android.shell,2000\n"}}};
  const std::vector<Caso> casos = {
      {"concedidos", con_agente(), Json::array(), true, true},
      {"el telefono no los toma", con_agente({{"appops", {{"nombres", Json::array()}}}}), sin_lista, false, false},
      {"sin permiso", con_agente({{"estado", "unauthorized"}}), Json::array(), unexpected(ido), unexpected(ido)},
      {"desenchufado", con_agente({{"estado", "ausente"}}), Json::array(), unexpected(ido), unexpected(ido)},
      {"adb falla", con_agente(), {{{"args", {"devices"}}, {"codigo", 1}, {"errores", "error: protocol fault"}}},
       unexpected(ido), unexpected(ido)},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Each retry gets its own simulator, otherwise the `devices` call of the first would be
    // counted against the second.
    for (auto [reintento, esperado, entrada] :
         {std::tuple<Reintento, Resultado<bool, std::string>, std::string>{reintentar_permiso_de_uso, c.uso,
                                                                         "permiso_uso.reintento concedido="},
          {reintentar_exencion_de_ahorro, c.ahorro, "ahorro_energia.reintento exento="}}) {
      prueba::AdbSimulado adb(Json{{"telefonos", {c.telefono}}, {"comandos", c.comandos}});
      prueba::BitacoraDesde log;
      auto r = reintento(S);
      EXPECT_EQ(r, esperado);
      EXPECT_EQ(adb.contar({"devices"}), 1u);
      auto entradas = log.entradas();
      if (r) {
        ASSERT_FALSE(entradas.empty());
        // Looks at the last entry because others may come before it. A false result is logged just
        // like a true one.
        EXPECT_EQ(entradas.back(), entrada + (*r ? "true" : "false"));
      } else {
        EXPECT_TRUE(entradas.empty()) << log.nuevo();
        // The one call is the `devices` listing, so after a failure no shell command was sent to
        // the phone.
        EXPECT_EQ(adb.llamadas().size(), 1u);
      }
    }
  }
}

// Unlike the query, the retry does not refuse a leading dash up front: it lists the devices, finds
// no such serial and gives the ordinary reconnect text. The exact call list proves that `-s` never
// reached a shell command.
TEST(Reintentos, SerialConGuionFallaTrasUnDevices) {
  prueba::AdbSimulado adb(Json{{"telefonos", {con_agente()}}});
  auto r = reintentar_permiso_de_uso("-s");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), ido);
  EXPECT_EQ(adb.llamadas(), (std::vector<std::vector<std::string>>{{"devices"}}));
}

}  // namespace
}  // namespace vantel
