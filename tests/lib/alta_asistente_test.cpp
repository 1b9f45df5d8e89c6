// The assistant's view of a phone and the pre-check: reading the combined probe, every reduced
// form, the probe memory that keeps the cable log quiet, and the two reads of the pre-check.
#include <gtest/gtest.h>

#include "alta_apoyo.h"
#include "base/estado.h"
#include "lib/asistente.h"

namespace vantel {
namespace {

using E = EstadoAsistente;
const std::string S = "R58M1234";

E autorizado_sin_datos() { return {true, "device", true, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}; }
// On the cable in that state, nothing else known.
E visto(const char* estado) { return {true, estado, false, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}; }

TEST(SondaDelAsistente, Lectura) {
  struct Caso {
    const char* salida;
    std::optional<E> estado;
    const char* entrada;
  };
  const Caso casos[] = {
      {"1@@mtp,adb@@@@0@@2", E{true, "device", true, true, true, std::nullopt, false, 2u},
       "asistente.sonda serial=R58M1234 setup=1 mtp=true adbinstall=? adbinput=0 cuentas=2"},
      {"0@@adb@@1@@1@@x", E{true, "device", true, false, false, true, true, std::nullopt},
       "asistente.sonda serial=R58M1234 setup=0 mtp=false adbinstall=1 adbinput=1 cuentas=x"},
      // As the phone prints it: one answer per line.
      {"1\n@@\nmtp\n@@\n\n@@\n\n@@\n0\n", E{true, "device", true, true, true, std::nullopt, std::nullopt, 0u},
       "asistente.sonda serial=R58M1234 setup=1 mtp=true adbinstall=? adbinput=? cuentas=0"},
      {"null@@@@2@@ 1 @@4294967295", E{true, "device", true, false, false, std::nullopt, true, 4294967295u},
       "asistente.sonda serial=R58M1234 setup=null mtp=false adbinstall=2 adbinput=1 cuentas=4294967295"},
      {"01@@MTP@@@@@@4294967296", E{true, "device", true, false, false, std::nullopt, std::nullopt, std::nullopt},
       "asistente.sonda serial=R58M1234 setup=01 mtp=false adbinstall=? adbinput=? cuentas=4294967296"},
      {"1@@mtp@@1@@1@@-1", E{true, "device", true, true, true, true, true, std::nullopt}, nullptr},
      {"1@@mtp@@1@@1@@+3", E{true, "device", true, true, true, true, true, std::nullopt}, nullptr},
      {"1@@mtp@@1@@1", std::nullopt, nullptr},
      {"", std::nullopt, nullptr},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.salida);
    auto l = leer_sonda_del_asistente(S, c.salida);
    ASSERT_EQ(l.has_value(), c.estado.has_value());
    if (!l) continue;
    EXPECT_EQ(l->estado, *c.estado) << escribir_json(a_json(l->estado));
    if (c.entrada) {
      EXPECT_EQ(l->entrada, c.entrada);
    }
  }
}

TEST(SondaDelAsistente, RegistroConMiembrosEnOrden) {
  // Compared as text, so the order of the members counts. Unknown values are written as null and
  // not left out, which keeps them apart from false and from zero accounts.
  EXPECT_EQ(escribir_json(a_json(E{})),
            R"({"visible":false,"estado":"","autorizado":false,"setupTerminado":null,"modoArchivos":null,"instalarViaUsb":null,"depuracionSeguridad":null,"cuentas":null})");
  EXPECT_EQ(escribir_json(a_json(E{true, "device", true, true, false, true, std::nullopt, 0u})),
            R"({"visible":true,"estado":"device","autorizado":true,"setupTerminado":true,"modoArchivos":false,"instalarViaUsb":true,"depuracionSeguridad":null,"cuentas":0})");
  EXPECT_EQ(escribir_json(a_json(RevisionPrevia{true, std::nullopt})), R"({"oemDesbloqueado":true,"bateria":null})");
  // The highest value the 8-bit battery field can hold has to come out as a number and not as a
  // character.
  EXPECT_EQ(escribir_json(a_json(RevisionPrevia{false, 255})), R"({"oemDesbloqueado":false,"bateria":255})");
}

// A phone ready for enrollment, with no adbinput property, so depuracionSeguridad stays unknown.
// The members of extra replace those of the same name whole, nested objects included.
Json telefono(Json extra = Json::object()) {
  Json t = {{"serial", S}, {"propiedades", {{"sys.usb.state", "mtp,adb"}, {"persist.security.adbinstall", "1"}}},
            {"ajustes", {{"secure/user_setup_complete", "1"}}}, {"volcados", {{"account", "0\n"}}}};
  t.update(extra);
  return t;
}

Json con_sonda(Json respuesta) {
  // Ties the reply to the exact probe command. The listing and the echo still come from the
  // simulated phone, so the case fails at the probe and not earlier.
  respuesta["args"] = {"-s", S, "shell", std::string(sonda_del_asistente)};
  return {{"telefonos", {telefono()}}, {"comandos", {respuesta}}};
}

TEST(EstadoAsistente, FormasSegunElTelefono) {
  struct Caso {
    const char* nombre;
    Json escenario;
    E estado;
  };
  const std::vector<Caso> casos = {
      {"listo para el alta", {{"telefonos", {telefono()}}}, E{true, "device", true, true, true, true, std::nullopt, 0u}},
      {"no esta en la lista", {{"telefonos", {telefono({{"serial", "OTRO"}})}}}, E{}},
      {"desenchufado", {{"telefonos", {telefono({{"estado", "ausente"}})}}}, E{}},
      {"sin permiso", {{"telefonos", {telefono({{"estado", "unauthorized"}})}}}, visto("unauthorized")},
      {"apagandose", {{"telefonos", {telefono({{"estado", "offline"}})}}}, visto("offline")},
      {"adb falla", {{"telefonos", {telefono()}}, {"comandos", {{{"args", {"devices"}}, {"codigo", 1}, {"errores", "error: protocol fault"}}}}}, E{}},
      {"no contesta al eco",
       {{"telefonos", {telefono()}},
        {"comandos", {{{"args", {"-s", S, "shell", "echo", "ok"}}, {"codigo", 1}, {"errores", "error: closed"}}}}},
       visto("device")},
      {"la sonda falla", con_sonda({{"codigo", 255}, {"errores", "error: closed"}}), autorizado_sin_datos()},
      {"la sonda contesta a medias", con_sonda({{"salida", "1\n@@\nmtp\n"}}), autorizado_sin_datos()},
      // `grep -c` ends with code 1 when it counts nothing: the answers are still read.
      {"sin cuentas, grep termina con 1", con_sonda({{"codigo", 1}, {"salida", "1\n@@\nmtp,adb\n@@\n0\n@@\n1\n@@\n0\n"}}),
       E{true, "device", true, true, true, false, true, 0u}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    prueba::AdbSimulado adb(c.escenario);
    EXPECT_EQ(estado_asistente(S), c.estado) << escribir_json(a_json(estado_asistente(S)));
  }
}

TEST(EstadoAsistente, LaSondaVaEnUnSoloArgumento) {
  prueba::AdbSimulado adb(Json{{"telefonos", {telefono()}}});
  estado_asistente(S);
  auto llamadas = adb.llamadas();
  // One listing, one echo and one probe. The assistant may ask often, so an added call would be
  // repeated on every look.
  ASSERT_EQ(llamadas.size(), 3u);
  EXPECT_EQ(llamadas[0], (std::vector<std::string>{"devices"}));
  EXPECT_EQ(llamadas[2], (std::vector<std::string>{"-s", S, "shell", std::string(sonda_del_asistente)}));
}

TEST(EstadoAsistente, LaMemoriaAnotaSoloLosCambios) {
  const std::string serial = "MEMORIA1";  // a serial of its own: the memory lasts the whole process
  auto con = [&](const char* salida) {
    return Json{{"telefonos", {{{"serial", serial}}}},
                {"comandos", {{{"args", {"-s", serial, "shell", std::string(sonda_del_asistente)}}, {"salida", salida}}}}};
  };
  // Counts by prefix, so entries for this serial count whatever values they carry, and those of
  // other serials do not.
  auto sondas = [&](const prueba::BitacoraDesde& log) {
    std::size_t n = 0;
    for (const auto& e : log.entradas())
      if (e.starts_with("asistente.sonda serial=" + serial)) ++n;
    return n;
  };
  // Made once for the three blocks, so the counts add up: one, two and three entries.
  prueba::BitacoraDesde log;
  {
    prueba::AdbSimulado adb(con("0@@mtp@@@@@@1"));
    estado_asistente(serial);
    estado_asistente(serial);
    // Two equal readings leave a single entry; the second is compared with the remembered one and
    // not written.
    EXPECT_EQ(sondas(log), 1u);
    EXPECT_EQ(log.entradas().back(), "asistente.sonda serial=MEMORIA1 setup=0 mtp=true adbinstall=? adbinput=? cuentas=1");
  }
  {
    // The account is gone: noted again, then quiet again.
    prueba::AdbSimulado adb(con("0@@mtp@@@@@@0"));
    estado_asistente(serial);
    estado_asistente(serial);
    EXPECT_EQ(sondas(log), 2u);
  }
  {
    // Back to the first answer: it differs from the last one noted.
    prueba::AdbSimulado adb(con("0@@mtp@@@@@@1"));
    estado_asistente(serial);
    // Three and not two: only the last answer is remembered, so a value seen earlier is noted
    // again when it returns.
    EXPECT_EQ(sondas(log), 3u);
  }
}

TEST(EstadoAsistente, DuranteUnAltaNoUsaAdb) {
  prueba::AdbSimulado adb(Json{{"telefonos", {telefono()}}});
  {
    AltaEnCurso en_curso;
    // During an enrollment the answer equals that of a phone that is not connected, and it is
    // given without even listing the phones.
    EXPECT_EQ(estado_asistente(S), E{});
    EXPECT_TRUE(adb.llamadas().empty());
  }
  // The same phone is read normally once the enrollment object is gone, so the empty answer above
  // came from the enrollment and not from the scenario.
  EXPECT_TRUE(estado_asistente(S).autorizado);
}

TEST(RevisarAntesDelAlta, DesbloqueoYBateria) {
  struct Caso {
    const char* nombre;
    Json telefono;
    bool oem;
    std::optional<std::uint8_t> bateria;
  };
  // The unlock setting counts only when it is "1" once blanks are trimmed: "1 " is true and "01"
  // is false. The last two phones hold "1" and 50 but cannot be read, so they give false and no
  // level. False therefore does not tell a locked phone from an unreadable one.
  const std::vector<Caso> casos = {
      {"uno con blanco", {{"serial", S}, {"oem_desbloqueo", "1 "}, {"bateria", 14}}, true, 14},
      {"cero uno", {{"serial", S}, {"oem_desbloqueo", "01"}, {"bateria", 100}}, false, 100},
      {"sin ajuste ni nivel", {{"serial", S}, {"bateria", nullptr}}, false, std::nullopt},
      {"telefono ido", {{"serial", S}, {"estado", "ausente"}, {"oem_desbloqueo", "1"}, {"bateria", 50}}, false, std::nullopt},
      {"sin permiso", {{"serial", S}, {"estado", "unauthorized"}, {"oem_desbloqueo", "1"}, {"bateria", 50}}, false,
       std::nullopt},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    prueba::AdbSimulado adb(Json{{"telefonos", {c.telefono}}});
    prueba::BitacoraDesde log;
    auto r = revisar_antes_del_alta(S);
    EXPECT_EQ(r.oemDesbloqueado, c.oem);
    EXPECT_EQ(r.bateria, c.bateria);
    // The pre-check writes nothing to the cable log, not even when the phone is gone or has not
    // given permission.
    EXPECT_TRUE(log.nuevo().empty()) << log.nuevo();
  }
}

}  // namespace
}  // namespace vantel
