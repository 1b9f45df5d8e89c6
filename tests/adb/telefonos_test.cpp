// Phone discovery: the situation table, the probe cache's reuse rule, and the listing against
// the simulated adb (the `devices` lines themselves: dispositivos_lectura_test.cpp).
#include "adb/telefonos.h"

#include <gtest/gtest.h>

#include <optional>

#include <set>
#include <thread>

#include "adb/adb_simulado_apoyo.h"
#include "adb/paquete_agente.h"
#include "adb/servidor.h"
#include "base/texto.h"

namespace vantel::adb {
namespace {

using namespace std::chrono_literals;

TEST(Situaciones, Tabla) {
  struct Caso {
    const char* serial;
    const char* estado;
    bool contesta;
    std::uint64_t segundos;
    const char* codigo;
    const char* que_hacer_empieza;
  };
  // The serial is judged before the state, so "A?1" is "serial-invalido" even when it answers.
  // Whether the phone answers matters for "device" only. Two states change their advice with time:
  // offline at 25 seconds and unauthorized at 35, so 24 and 34 still give the first text. States
  // are compared with their letter case, and so "Device" ends as "desconocido".
  const Caso casos[] = {
      {"A1", "device", true, 0, "listo", ""},
      {"A1", "device", false, 0, "no-contesta", "Desconectá el cable y volvé a conectarlo."},
      {"A1", "offline", false, 24, "offline", "Esperá unos segundos."},
      {"A1", "offline", false, 25, "offline", "Casi siempre es el cable."},
      {"A1", "unauthorized", false, 34, "sin-permiso", "Mirá la pantalla del teléfono"},
      {"A1", "unauthorized", false, 35, "sin-permiso", "Si no ves ningún cartel"},
      {"A1", "no permissions", false, 0, "sin-controlador", "Desconectá el cable, cerrá"},
      {"A1", "recovery", false, 0, "modo-especial", "Apagalo del todo"},
      {"A1", "rescue", false, 0, "modo-especial", "Apagalo del todo"},
      {"A1", "sideload", false, 0, "modo-especial", "Apagalo del todo"},
      {"A1", "fastboot", false, 0, "modo-especial", "Apagalo del todo"},
      {"A1", "bootloader", false, 0, "modo-especial", "Apagalo del todo"},
      {"A1", "connecting", false, 0, "conectando", "Esperá unos segundos sin tocar el cable."},
      {"A1", "authorizing", false, 0, "conectando", "Esperá unos segundos sin tocar el cable."},
      {"A1", "host", false, 0, "desconocido", "Desconectá el cable, esperá cinco segundos"},
      {"A1", "Device", true, 0, "desconocido", "Desconectá el cable, esperá cinco segundos"},
      {"A?1", "device", true, 0, "serial-invalido", "Probá con otro cable y otro puerto USB."},
      {"-x", "unauthorized", false, 99, "serial-invalido", "Probá con otro cable y otro puerto USB."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.estado) + " " + std::to_string(c.segundos));
    Situacion s = situacion_de(c.serial, c.estado, c.contesta, c.segundos);
    EXPECT_EQ(s.codigo, c.codigo);
    EXPECT_TRUE(s.queHacer.starts_with(c.que_hacer_empieza)) << s.queHacer;
    // The text of the problem is empty exactly when the phone is ready, so a screen can use it to
    // decide whether there is anything to show.
    EXPECT_EQ(s.problema.empty(), std::string_view(c.codigo) == "listo");
  }
  // The exact long texts the operator reads.
  EXPECT_EQ(situacion_de("A1", "unauthorized", false, 35).queHacer,
            "Si no ves ningún cartel en el teléfono: desconectá el cable y volvé a conectarlo. Si aun así no aparece, "
            "entrá en Opciones de desarrollador, tocá «Revocar autorizaciones de depuración USB» y reconectá el cable.");
  EXPECT_EQ(situacion_de("A1", "offline", false, 25).queHacer,
            "Casi siempre es el cable. Probá con otro que sea de datos y no solo de carga, y enchufalo en un puerto de la "
            "computadora, no en un multiplicador. Si sigue igual, apagá y prendé el teléfono.");
  EXPECT_EQ(situacion_de("A1", "offline", false, 0).problema, "El teléfono está enchufado pero no contesta.");
  EXPECT_EQ(situacion_de("A?", "device", true, 0).problema,
            "Este teléfono informa un número de serie que no podemos usar.");
}

TEST(CacheDeSondeos, ReusoSegunEdadYRespuesta) {
  // The time is passed in as an argument, so the edges can be tried to the millisecond without a
  // clock.
  Instante t0{};
  EntradaDeTelefono contesta;
  contesta.estado = "device";
  contesta.contesta = true;
  contesta.sondeado = t0;
  // Copied from the answering entry, so both were probed at t0 and differ only in state and
  // answer.
  EntradaDeTelefono no_contesta = contesta;
  no_contesta.contesta = false;
  no_contesta.estado = "unauthorized";

  // An entry is reused while it is younger than its limit, 45 seconds if the phone answered and 8
  // if not; at exactly the limit it is probed again. "misma_desde" keeps the moment the state
  // began, so the seconds shown go on counting. With no entry or another state the count starts
  // anew, whatever the age, as with "offline" after one second.
  EXPECT_EQ(decidir_reuso(nullptr, "device", t0), Reuso::sondear_nueva_desde);
  EXPECT_EQ(decidir_reuso(&contesta, "device", t0 + 44999ms), Reuso::reusar);
  EXPECT_EQ(decidir_reuso(&contesta, "device", t0 + 45s), Reuso::sondear_misma_desde);
  EXPECT_EQ(decidir_reuso(&contesta, "offline", t0 + 1s), Reuso::sondear_nueva_desde);
  EXPECT_EQ(decidir_reuso(&no_contesta, "unauthorized", t0 + 7999ms), Reuso::reusar);
  EXPECT_EQ(decidir_reuso(&no_contesta, "unauthorized", t0 + 8s), Reuso::sondear_misma_desde);
  EXPECT_EQ(decidir_reuso(&no_contesta, "device", t0 + 1s), Reuso::sondear_nueva_desde);
}

TEST(TelefonoJson, MiembrosEnOrdenYNulos) {
  Telefono t;
  t.serial = "A1";
  t.estado = "device";
  Json j = a_json(t);
  // The members are gathered by walking the object, so this checks their order too. The order is
  // not alphabetical, which means the JSON type must keep the order of insertion.
  std::vector<std::string> claves;
  for (auto it = j.begin(); it != j.end(); ++it) claves.push_back(it.key());
  EXPECT_EQ(claves, (std::vector<std::string>{"serial", "estado", "fabricante", "modelo", "versionAndroid", "situacion",
                                              "problema", "queHacer", "segundosAsi", "yaConfigurado", "versionAgente",
                                              "versionAgenteIncluida", "actualizacionPendiente", "agenteSuelto",
                                              "otroAdministrador", "bateria", "duplicado"}));
  // A value that is not known goes out as null instead of being left out, so the set of members is
  // the same for each phone.
  EXPECT_TRUE(j["versionAgente"].is_null());
  EXPECT_TRUE(j["bateria"].is_null());
  t.bateria = 255;
  t.versionAgenteIncluida = 100;
  j = a_json(t);
  EXPECT_EQ(j["bateria"], 255);
  EXPECT_EQ(j["versionAgenteIncluida"], 100);
}

// ---- The listing against the simulated adb ----

// What each line of the varied cable fixture must become, in adb's order.
struct Esperado {
  // One expected row of the listing. The optional members are those that go out as null when
  // unknown; the texts are empty instead.
  const char* serial;
  const char* estado;
  const char* situacion;
  const char* fabricante;
  const char* modelo;
  const char* version_android;
  bool ya_configurado;
  std::optional<std::uint64_t> version_agente;
  bool agente_suelto;
  const char* otro;
  std::optional<unsigned> bateria;
  bool duplicado;
};

// The table is built at the first call and shared afterwards. Its order matters, because the check
// goes by position and other tests use its indexes. "nombre:abc" is there because letters after a
// colon do not make a network address, and the model of PIXEL7 can come only from the `devices -l`
// line, since no call is made to that phone.
const std::vector<Esperado>& cable_variado() {
  static const std::vector<Esperado> e = {
      {"R58M1234", "device", "listo", "samsung", "Galaxy A51", "13", false, {}, false, "", 85, false},
      // The second line of a duplicated serial reuses the first one's probe.
      {"DUPLI01", "device", "listo", "motorola", "moto g32", "12", false, {}, false, "", 40, true},
      {"DUPLI01", "device", "listo", "motorola", "moto g32", "12", false, {}, false, "", 40, true},
      {"nombre:abc", "unauthorized", "sin-permiso", "", "", "", false, {}, false, "", {}, false},
      {"PIXEL7", "unauthorized", "sin-permiso", "", "Pixel 7 Pro", "", false, {}, false, "", {}, false},
      {"AB?CD", "device", "serial-invalido", "Xiaomi", "Redmi Note 11", "11", false, {}, false, "", {}, false},
      {"SINPERM1", "no permissions", "sin-controlador", "", "", "", false, {}, false, "", {}, false},
      {"NUESTRO90", "device", "listo", "samsung", "SM-A145M", "14", true, 90, false, "", {}, false},
      {"NUESTROSINVER", "device", "listo", "samsung", "SM-A145M", "14", true, {}, false, "", {}, false},
      {"AJENO1", "device", "listo", "TCL", "T671H", "12", false, {}, false, "com.other.mdm", {}, false},
      {"SUELTO1", "device", "listo", "Nokia", "G21", "13", false, {}, true, "", {}, false},
      {"APAGADO1", "offline", "offline", "", "", "", false, {}, false, "", {}, false},
      {"ARRANQUE1", "recovery", "modo-especial", "", "", "", false, {}, false, "", {}, false},
  };
  return e;
}

// Checks a listing (as JSON) against the fixture's expectations, with `incluida` the shipped version.
void revisar_cable_variado(const Json& lista, std::optional<std::uint64_t> incluida) {
  const auto& esperado = cable_variado();
  // These ASSERTs leave this helper and not the test that called it, so a caller goes on after a
  // failure here.
  ASSERT_TRUE(lista.is_array()) << lista.dump();
  ASSERT_EQ(lista.size(), esperado.size()) << lista.dump(1);
  for (std::size_t i = 0; i < esperado.size(); ++i) {
    const auto& e = esperado[i];
    const Json& t = lista[i];
    SCOPED_TRACE(e.serial);
    EXPECT_EQ(t["serial"], e.serial);
    EXPECT_EQ(t["estado"], e.estado);
    EXPECT_EQ(t["situacion"], e.situacion);
    EXPECT_EQ(t["fabricante"], e.fabricante);
    EXPECT_EQ(t["modelo"], e.modelo);
    EXPECT_EQ(t["versionAndroid"], e.version_android);
    EXPECT_EQ(t["yaConfigurado"], e.ya_configurado);
    EXPECT_EQ(t["versionAgente"], e.version_agente ? Json(*e.version_agente) : Json(nullptr));
    EXPECT_EQ(t["versionAgenteIncluida"], incluida ? Json(*incluida) : Json(nullptr));
    // An update is pending only when the agent is ours, both versions are known and the installed
    // one is lower. With 100 shipped, NUESTRO90 (90 < 100) is pending, while NUESTROSINVER, whose
    // version could not be read, is not. Equal versions are not pending either.
    bool pendiente = e.ya_configurado && e.version_agente && incluida && *e.version_agente < *incluida;
    EXPECT_EQ(t["actualizacionPendiente"], pendiente);
    EXPECT_EQ(t["agenteSuelto"], e.agente_suelto);
    EXPECT_EQ(t["otroAdministrador"], e.otro);
    EXPECT_EQ(t["bateria"], e.bateria ? Json(*e.bateria) : Json(nullptr));
    EXPECT_EQ(t["duplicado"], e.duplicado);
    // Holds for a first listing, when the state of each phone has just begun; do not use this
    // helper on a later one.
    EXPECT_EQ(t["segundosAsi"], 0);
    EXPECT_EQ(t["problema"].get<std::string>().empty(), std::string_view(e.situacion) == "listo");
  }
}

// Takes the shipped version from wherever the tests run, so the listing can be checked with an
// agent package present or without one. In the second case the version is expected to be null.
std::optional<std::uint64_t> version_incluida_aqui() {
  auto m = meta_agente();
  return m ? std::optional<std::uint64_t>(m->versionCode) : std::nullopt;
}

TEST(ListarTelefonos, CableVariado) {
  prueba::AdbSimulado adb(prueba::leer_escenario("cable_variado.json"));
  auto r = listar_telefonos_adb();
  ASSERT_TRUE(r.has_value()) << r.error().detalle;
  revisar_cable_variado(a_json(*r), version_incluida_aqui());
  // Phones that are not "device" cost no adb call; the duplicated serial is probed once.
  EXPECT_EQ(adb.contar({"-s", "PIXEL7"}), 0u);
  EXPECT_EQ(adb.contar({"-s", "APAGADO1"}), 0u);
  EXPECT_EQ(adb.contar({"-s", "DUPLI01", "shell", "echo", "ok"}), 1u);
  // The emulator is filtered out before the probes, not merely hidden from the result.
  EXPECT_EQ(adb.contar({"-s", "emulator-5554"}), 0u);
  // The package dump is read only for the phones whose agent is ours.
  EXPECT_EQ(adb.contar({"-s", "NUESTRO90", "shell", "dumpsys", "package"}), 1u);
  // The agent is installed there but is not the owner, so its version is not asked for.
  EXPECT_EQ(adb.contar({"-s", "SUELTO1", "shell", "dumpsys", "package"}), 0u);
}

TEST(ListarTelefonos, FallosDelServidor) {
  struct Caso {
    const char* nombre;
    Json comando;
    const char* causa;
  };
  // The second row ends with code 0: the message about another server version is what reveals that
  // the port is taken, so the exit code must not be the only thing looked at.
  const Caso casos[] = {
      {"sale con error", {{"args", {"devices", "-l"}}, {"codigo", 1}, {"errores", "error: protocol corrupt\n"}},
       "no-responde"},
      {"otro programa en el puerto",
       {{"args", {"devices", "-l"}}, {"codigo", 0}, {"errores", "adb server version (40) doesn't match this client (41)"}},
       "puerto-tomado"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // A phone is plugged in, so the error comes from the command's answer and not from an empty
    // cable.
    prueba::AdbSimulado adb(Json{{"telefonos", Json::array({{{"serial", "A1"}}})}, {"comandos", Json::array({c.comando})}});
    auto r = listar_telefonos_adb();
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().causa, c.causa);
    EXPECT_FALSE(r.error().ok);
  }
  // No adb at all.
  {
    prueba::AdbSimulado adb(Json::object());
    ::setenv("PATH", "/nonexistent", 1);
    // With no adb on the PATH the cause is the missing program, which calls for other advice than
    // a server that does not respond.
    auto r = listar_telefonos_adb();
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().causa, "sin-programa");
  }
}

TEST(ListarTelefonos, UnSondeoQueFallaNoTumbaLaLista) {
  // The "**" makes the failure apply to whatever is asked of CALLADO, while BIEN answers normally.
  Json escenario = {
      {"telefonos",
       {{{"serial", "CALLADO"}, {"propiedades", {{"ro.product.model", "X1"}}}},
        {{"serial", "BIEN"}, {"propiedades", {{"ro.product.model", "X2"}}}, {"bateria", 10}}}},
      {"comandos", {{{"args", {"-s", "CALLADO", "**"}}, {"codigo", 1}, {"errores", "error: closed"}}}}};
  prueba::AdbSimulado adb(escenario);
  auto r = listar_telefonos_adb();
  ASSERT_TRUE(r.has_value());
  ASSERT_EQ(r->size(), 2u);
  EXPECT_EQ((*r)[0].situacion, "no-contesta");
  EXPECT_TRUE((*r)[0].fabricante.empty());
  EXPECT_EQ((*r)[0].modelo, "X1");  // from the `devices -l` line
  EXPECT_FALSE((*r)[0].bateria);
  EXPECT_EQ((*r)[1].situacion, "listo");
  EXPECT_EQ((*r)[1].bateria, 10);
  // Only the echo was tried on the silent phone.
  EXPECT_EQ(adb.contar({"-s", "CALLADO"}), 1u);
}

TEST(CacheDeSondeos, ListadoRepetidoContraUnCableQuietoCuestaUnDevices) {
  // Time moves only when the test advances it, so ages are exact and 40 seconds cost nothing.
  prueba::ConRelojManual reloj;
  prueba::AdbSimulado adb(prueba::leer_escenario("cable_variado.json"));
  ASSERT_TRUE(listar_telefonos_adb());
  // Drops the calls of the first full probe, so that those counted below belong to the repeated
  // listings.
  adb.borrar_llamadas();
  // Every 2 s for 40 s: only `devices -l` each time (every answering phone stays fresh for 45 s,
  // and the others cost nothing to probe).
  for (int i = 0; i < 20; ++i) {
    reloj->avanzar(2s);
    auto r = listar_telefonos_adb();
    ASSERT_TRUE(r);
    if (i == 16) {
      // Round 16 is the seventeenth, 17 x 2 = 34 seconds after the first listing. Index 3 is the
      // unauthorized "nombre:abc", whose probe is renewed every 8 seconds; the count must run on
      // through those renewals.
      EXPECT_EQ((*r)[3].segundosAsi, 34u);
    }
  }
  auto llamadas = adb.llamadas();
  // Twenty listings, twenty calls: one each.
  EXPECT_EQ(llamadas.size(), 20u);
  for (const auto& l : llamadas) EXPECT_EQ(l, (std::vector<std::string>{"devices", "-l"}));
}

TEST(CacheDeSondeos, ReusoYRepeticionDeSondeos) {
  prueba::ConRelojManual reloj;
  // OK1 answers everything and MUDO fails the echo, so the two entries age under different limits
  // within the same listing.
  Json escenario = {{"telefonos",
                     {{{"serial", "OK1"},
                       {"propiedades", {{"ro.product.manufacturer", "samsung"}, {"ro.product.model", "A1"}}},
                       {"agente", {{"instalado", true}, {"version", 101}, {"dueno", true}}},
                       {"bateria", 50}},
                      {{"serial", "MUDO"}}}},
                    {"comandos", {{{"args", {"-s", "MUDO", "shell", "echo", "ok"}}, {"codigo", 1}, {"errores", "error: closed"}}}}};
  prueba::AdbSimulado adb(escenario);
  ASSERT_TRUE(listar_telefonos_adb());
  EXPECT_EQ(adb.contar({"-s", "OK1"}), 8u);  // echo, two getprop, model, packages, policy, battery, package dump
  adb.borrar_llamadas();

  // A phone that did not answer is asked again after 8 s; one that answered after 45 s.
  reloj->avanzar(7999ms);
  ASSERT_TRUE(listar_telefonos_adb());
  // One millisecond before the shorter limit: both entries are reused and the only call is
  // `devices -l`.
  EXPECT_EQ(adb.llamadas().size(), 1u);
  reloj->avanzar(1ms);
  ASSERT_TRUE(listar_telefonos_adb());
  // Now exactly 8 seconds old, MUDO is asked once more, and OK1 is left alone.
  EXPECT_EQ(adb.contar({"-s", "MUDO"}), 1u);
  EXPECT_EQ(adb.contar({"-s", "OK1"}), 0u);
  adb.borrar_llamadas();
  // 8 + 37 = 45 seconds, the exact age at which an answering phone is probed again.
  reloj->avanzar(37s);  // 45 s since OK1's probe
  auto r = listar_telefonos_adb();
  ASSERT_TRUE(r);
  // The strings, the agent and its version are kept; echo and battery are asked again.
  EXPECT_EQ(adb.contar({"-s", "OK1"}), 2u);
  EXPECT_EQ(adb.contar({"-s", "OK1", "shell", "dumpsys", "battery"}), 1u);
  EXPECT_EQ((*r)[0].versionAgente, 101u);
  EXPECT_TRUE((*r)[0].yaConfigurado);
  EXPECT_EQ((*r)[0].segundosAsi, 45u);  // the same state since the first listing

  // olvidar_telefono makes the next listing probe that phone in full.
  adb.borrar_llamadas();
  // The clock does not move here, so the entry is still fresh; the eight calls come from the
  // forgetting alone.
  olvidar_telefono("OK1");
  ASSERT_TRUE(listar_telefonos_adb());
  EXPECT_EQ(adb.contar({"-s", "OK1"}), 8u);
}

TEST(CacheDeSondeos, ElTelefonoQueNoContestaConservaLoQueSeSabia) {
  prueba::ConRelojManual reloj;
  // Kept apart because the same phone goes into three scenarios, with and without the command that
  // fails.
  Json telefono = {{"serial", "OK1"},
                   {"propiedades", {{"ro.product.manufacturer", "samsung"}, {"ro.product.model", "A1"}}},
                   {"agente", {{"instalado", true}, {"version", 101}, {"dueno", true}}},
                   {"bateria", 50}};
  prueba::AdbSimulado adb(Json{{"telefonos", Json::array({telefono})}});
  ASSERT_TRUE(listar_telefonos_adb());
  // It stops answering: the texts and the version stay, the agent becomes unknown.
  adb.escribir_escenario({{"telefonos", Json::array({telefono})},
                          {"comandos", {{{"args", {"-s", "OK1", "**"}}, {"codigo", 1}, {"errores", "error: closed"}}}}});
  // Past the 45 seconds, or the old answer would be reused and the silence would go unnoticed.
  reloj->avanzar(46s);
  auto r = listar_telefonos_adb();
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)[0].situacion, "no-contesta");
  EXPECT_EQ((*r)[0].fabricante, "samsung");
  // What may have changed unseen is withdrawn: whether the agent is the owner, and the battery.
  // The maker's name cannot change, so it stays on the screen.
  EXPECT_FALSE((*r)[0].yaConfigurado);
  EXPECT_FALSE((*r)[0].bateria);
  // Answering again 8 s later: the agent is probed again, the kept version is reused.
  adb.escribir_escenario({{"telefonos", Json::array({telefono})}});
  adb.borrar_llamadas();
  // Eight seconds are enough now, since the last probe had no answer and its entry has the short
  // limit.
  reloj->avanzar(8s);
  r = listar_telefonos_adb();
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)[0].situacion, "listo");
  EXPECT_TRUE((*r)[0].yaConfigurado);
  EXPECT_EQ((*r)[0].versionAgente, 101u);
  // The texts were read before the silence and are not asked again.
  EXPECT_EQ(adb.contar({"-s", "OK1", "shell", "getprop"}), 0u);
  EXPECT_EQ(adb.contar({"-s", "OK1", "shell", "dumpsys", "device_policy"}), 1u);
  // The version shown above is the remembered one; only the policy dump was needed to know that
  // the agent is ours.
  EXPECT_EQ(adb.contar({"-s", "OK1", "shell", "dumpsys", "package"}), 0u);
}

TEST(CacheDeSondeos, ElCartelDePermisoCambiaALos35SYSeReiniciaAlReconectar) {
  prueba::ConRelojManual reloj;
  Json conectado = {{"telefonos", {{{"serial", "SINOK"}, {"estado", "unauthorized"}}}}};
  // The state "ausente" makes the simulated adb leave the phone out of its list, like a pulled
  // cable.
  Json desenchufado = {{"telefonos", {{{"serial", "SINOK"}, {"estado", "ausente"}}}}};
  prueba::AdbSimulado adb(conectado);
  // Both texts come from the situation table, so a change of wording there does not break this
  // test.
  const auto corto = situacion_de("SINOK", "unauthorized", false, 0).queHacer;
  const auto largo = situacion_de("SINOK", "unauthorized", false, 35).queHacer;
  // If the two texts were equal, the checks below would pass without proving anything.
  ASSERT_NE(corto, largo);

  ASSERT_TRUE(listar_telefonos_adb());
  reloj->avanzar(34s);
  auto r = listar_telefonos_adb();
  EXPECT_EQ((*r)[0].queHacer, corto);
  // 34 + 1 = 35 seconds, the first at which the longer advice appears.
  reloj->avanzar(1s);
  r = listar_telefonos_adb();
  EXPECT_EQ((*r)[0].segundosAsi, 35u);
  EXPECT_EQ((*r)[0].queHacer, largo);

  // Unplugged for one listing and plugged back: the count starts again.
  adb.escribir_escenario(desenchufado);
  reloj->avanzar(1s);
  // This listing is part of the test: seeing the phone missing is what drops its entry. Without it
  // the phone would seem never to have left, and the count would go on from 35.
  EXPECT_TRUE(listar_telefonos_adb()->empty());
  adb.escribir_escenario(conectado);
  reloj->avanzar(1s);
  r = listar_telefonos_adb();
  EXPECT_EQ((*r)[0].segundosAsi, 0u);
  EXPECT_EQ((*r)[0].queHacer, corto);

  // A change of state starts the count too.
  reloj->avanzar(30s);
  adb.escribir_escenario({{"telefonos", {{{"serial", "SINOK"}, {"estado", "offline"}}}}});
  // Thirty seconds passed without a listing, but the new state counts from the moment it is first
  // seen, hence the 0 below.
  r = listar_telefonos_adb();
  EXPECT_EQ((*r)[0].situacion, "offline");
  EXPECT_EQ((*r)[0].segundosAsi, 0u);
  // Takes the offline state to its own limit of 25 seconds, where its advice changes.
  reloj->avanzar(25s);
  r = listar_telefonos_adb();
  EXPECT_EQ((*r)[0].queHacer, situacion_de("SINOK", "offline", false, 25).queHacer);
}

// A probe that was under way when the phone was forgotten (an update just replaced its agent) is
// not kept: the next listing asks the phone again instead of showing the old agent for 45 s.
TEST(CacheDeSondeos, UnSondeoEnCursoNoDeshaceUnOlvido) {
  prueba::ConRelojManual reloj;
  // Builds the same phone with a given agent version and a delay, in seconds, for the battery
  // answer. The delay holds a probe open long enough to act in the middle of it.
  auto escenario = [](int version, double demora) {
    return Json{{"telefonos",
                 {{{"serial", "OK1"},
                   {"propiedades", {{"ro.product.manufacturer", "samsung"}, {"ro.product.model", "A1"}}},
                   {"agente", {{"instalado", true}, {"version", version}, {"dueno", true}}},
                   {"bateria", 50}}}},
                {"comandos", {{{"args", {"-s", "OK1", "shell", "dumpsys", "battery"}}, {"demora", demora}}}}};
  };
  prueba::AdbSimulado adb(escenario(100, 1.5));
  // Written by the thread and read only after the join, so it needs no lock.
  std::optional<std::vector<Telefono>> primera;
  std::thread listado([&] {
    if (auto r = listar_telefonos_adb()) primera = std::move(*r);
  });
  // The battery is the last question of a probe: by then the agent version has been read.
  for (int i = 0; i < 200 && adb.contar({"-s", "OK1", "shell", "dumpsys", "battery"}) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The battery question has gone out and its answer is held for 1.5 seconds, so the phone is
  // forgotten while its probe is still running, with the old version already read.
  olvidar_telefono("OK1");
  adb.escribir_escenario(escenario(120, 0));
  // The first listing must be over before the second, since it is its late result that could be
  // stored over the forgetting.
  listado.join();
  ASSERT_TRUE(primera);
  EXPECT_EQ((*primera)[0].versionAgente, 100u);  // what that listing saw

  auto segunda = listar_telefonos_adb();
  ASSERT_TRUE(segunda);
  // The manual clock has not moved, so an entry kept from the first listing would be fresh and
  // would show 100. Getting 120 proves that it was not kept.
  EXPECT_EQ((*segunda)[0].versionAgente, 120u);
}

TEST(CacheDeSondeos, ReintentarAdbOlvidaTodosLosTelefonos) {
  prueba::ConRelojManual reloj;
  prueba::AdbSimulado adb(Json{{"telefonos", {{{"serial", "OK1"}, {"propiedades", {{"ro.product.model", "A1"}}}}}}});
  // The restart hook is connected when the listing's commands are registered.
  Despachador d(std::make_shared<Aplicacion>(nullptr));
  // Needed for its side effect, not to call a command: without it the restart would leave the
  // remembered phones in place.
  registrar_comandos_telefonos(d);
  ASSERT_TRUE(d.existe("listar_telefonos"));
  ASSERT_TRUE(listar_telefonos_adb());
  ASSERT_TRUE(reintentar_adb().has_value());
  adb.borrar_llamadas();
  ASSERT_TRUE(listar_telefonos_adb());
  // No time has passed since the first listing, so this echo is due to the restart alone.
  EXPECT_EQ(adb.contar({"-s", "OK1", "shell", "echo", "ok"}), 1u);
  // The hook is not tied to the dispatcher above, so it is removed by hand to keep it from running
  // in later tests.
  al_reiniciar_el_servidor(nullptr);
}

TEST(ListarTelefonos, SondeaVariosALaVezSinPasarDeOchoYRespetaElOrden) {
  Json telefonos = Json::array();
  // Sixteen phones, twice the limit of eight, so that the second half has to wait its turn.
  for (int i = 0; i < 16; ++i) {
    char serial[16];
    std::snprintf(serial, sizeof serial, "TEL%02d", i);
    telefonos.push_back({{"serial", serial}, {"propiedades", {{"ro.product.model", std::string("Modelo ") + serial}}}});
  }
  // Every phone call is slow, so the order of the calls shows how many phones were in hand.
  prueba::AdbSimulado adb(Json{{"telefonos", telefonos}, {"comandos", {{{"args", {"-s", "**"}}, {"demora", 0.15}}}}});
  auto r = listar_telefonos_adb();
  ASSERT_TRUE(r);
  ASSERT_EQ(r->size(), 16u);
  for (int i = 0; i < 16; ++i) {
    char serial[16];
    std::snprintf(serial, sizeof serial, "TEL%02d", i);
    // The probes may end in any order, but the result must follow that of `devices`, each phone
    // with its own model.
    EXPECT_EQ((*r)[i].serial, serial);
    EXPECT_EQ((*r)[i].modelo, std::string("Modelo ") + serial);
  }
  auto llamadas = adb.llamadas();
  // Only the calls to phones, in the order they were started; the `devices -l` run is left out.
  std::vector<std::vector<std::string>> de_telefono;
  for (auto& l : llamadas)
    if (l.size() > 2 && l[0] == "-s") de_telefono.push_back(l);
  // The first eight calls are eight phones' first question: they were asked at once.
  std::set<std::string> primeros;
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(de_telefono[i][3], "echo");
    primeros.insert(de_telefono[i][1]);
  }
  // Eight different serials, and not one phone asked several times: this is the lower bound, that
  // eight are really handled together.
  EXPECT_EQ(primeros.size(), 8u);
  // The ninth phone is only asked once a phone is done (its battery was read).
  std::size_t noveno = 0, primera_bateria = 0;
  std::size_t ecos = 0;
  for (std::size_t i = 0; i < de_telefono.size(); ++i) {
    // Each phone gets one echo, so the ninth echo belongs to the ninth phone.
    if (de_telefono[i][3] == "echo" && ++ecos == 9) noveno = i;
    // Zero stands for "not found yet". It cannot be confused with a real position, because the
    // call at index 0 was checked above to be an echo.
    if (primera_bateria == 0 && de_telefono[i].size() > 4 && de_telefono[i][4] == "battery") primera_bateria = i;
  }
  // This is the upper bound: a ninth phone starting before any battery question would mean more
  // than eight at once. Had the ninth echo not been found, the index would still be 0 and the
  // check would fail.
  EXPECT_GT(noveno, primera_bateria);
}


// ---- Through the program's command surface (headless) ----

TEST(ListarTelefonosSinVentana, CableVariado) {
  prueba::AdbSimulado adb(prueba::leer_escenario("cable_variado.json"));
  // The program runs as a separate process and receives the environment of the simulated adb, so
  // that it uses that one and not one installed on the machine.
  prueba::ProcesoSinVentana vantel({"--sin-vigilante"}, adb.entorno());
  Json r = vantel.llamar("listar_telefonos");
  // A reply holds "resultado" or "fallo"; the whole reply is printed when it is not the expected
  // one.
  ASSERT_TRUE(r.contains("resultado")) << r.dump();
  // The program carries the development agent the build placed beside it (version 100).
  revisar_cable_variado(r["resultado"], 100);
  EXPECT_EQ(vantel.cerrar(), 0);
}

TEST(ListarTelefonosSinVentana, CadaDosSegundosContraUnCableQuietoUnSoloDevices) {
  prueba::AdbSimulado adb(prueba::leer_escenario("cable_variado.json"));
  prueba::ProcesoSinVentana vantel({"--sin-vigilante"}, adb.entorno());
  ASSERT_TRUE(vantel.llamar("listar_telefonos").contains("resultado"));
  // The cost of the first, full listing is the base from which the later calls are counted.
  std::size_t tras_la_primera = adb.llamadas().size();
  // Makes sure that the first listing did probe the phones; otherwise the quiet rounds below would
  // mean nothing.
  EXPECT_GT(tras_la_primera, 10u);
  for (int i = 0; i < 3; ++i) {
    // Real waiting, because the manual clock of the tests does not reach another process. Three
    // rounds take about 6 seconds, under the 8 of a phone that does not answer.
    std::this_thread::sleep_for(2s);
    Json r = vantel.llamar("listar_telefonos");
    ASSERT_TRUE(r.contains("resultado"));
    EXPECT_EQ(r["resultado"].size(), cable_variado().size());
  }
  auto llamadas = adb.llamadas();
  // Exactly one more call per round.
  ASSERT_EQ(llamadas.size(), tras_la_primera + 3);
  for (std::size_t i = tras_la_primera; i < llamadas.size(); ++i)
    EXPECT_EQ(llamadas[i], (std::vector<std::string>{"devices", "-l"}));
  vantel.cerrar();
}

TEST(ListarTelefonosSinVentana, FalloDeAdbEsElTextoParaElOperador) {
  prueba::AdbSimulado adb(Json{{"comandos", {{{"args", {"devices", "-l"}}, {"colgar", false}, {"codigo", 1}}}}});
  prueba::ProcesoSinVentana vantel({"--sin-vigilante"}, adb.entorno());
  Json r = vantel.llamar("listar_telefonos");
  ASSERT_TRUE(r.contains("fallo")) << r.dump();
  // The complete text that reaches the operator: what happened, an empty line, and what to do. The
  // bare exit code does not appear in it.
  EXPECT_EQ(r["fallo"],
            "La herramienta que se comunica por cable devolvió un error.\n\nDesconectá y volvé a conectar el cable y "
            "tocá Reintentar. Si sigue igual, cerrá Vantel y volvé a abrirlo.");
  vantel.cerrar();
}


TEST(EstadoDeConexion, SerialExactoYFallos) {
  // A10 is listed before A1 on purpose for the comparison: a search by prefix would return
  // "offline" for A1.
  prueba::AdbSimulado adb(Json{{"telefonos",
                                {{{"serial", "A10"}, {"estado", "offline"}},
                                 {{"serial", "A1"}, {"estado", "unauthorized"}},
                                 {{"serial", "emulator-5554"}, {"estado", "device"}}}}});
  EXPECT_EQ(estado_de_conexion("A1"), "unauthorized");
  EXPECT_EQ(estado_de_conexion("A10"), "offline");
  EXPECT_EQ(estado_de_conexion("emulator-5554"), "device");  // asked by name, not filtered
  // "A" begins two of the serials but is none of them.
  EXPECT_FALSE(estado_de_conexion("A"));
  // Four questions, four plain `devices` runs: this call does not use the remembered phones, so
  // its answer is current each time.
  EXPECT_EQ(adb.contar({"devices"}), 4u);
  EXPECT_EQ(adb.contar({"devices", "-l"}), 0u);
  adb.escribir_escenario(Json{{"comandos", {{{"args", {"devices"}}, {"codigo", 1}, {"errores", "error: closed"}}}}});
  // A failing adb gives the same empty answer as an absent phone; the caller cannot tell the two
  // apart.
  EXPECT_FALSE(estado_de_conexion("A1"));
}

TEST(EsperarTelefono, VuelveOSeAcabaElTiempo) {
  prueba::ConRelojManual reloj;
  // Offline for the first three `devices` runs, then back.
  prueba::AdbSimulado adb(Json{{"telefonos", {{{"serial", "A1"}, {"estado", "offline"}}}},
                               {"linea_de_tiempo", {{{"tras_llamadas", 3}, {"serial", "A1"}, {"cambios", {{"estado", "device"}}}}}}});
  // Waiting moves the manual clock instead of sleeping, so the difference measured below is the
  // exact time the function chose to wait.
  auto antes = reloj->ahora();
  EXPECT_TRUE(esperar_telefono("A1", 30));
  // Three runs that see "offline" and a fourth that sees "device".
  EXPECT_EQ(adb.contar({"devices"}), 4u);
  // 3 x 800 + 1200 = 3600 milliseconds. The last part comes after the phone is back, so the caller
  // does not talk to it at once.
  EXPECT_EQ(reloj->ahora() - antes, 3 * 800ms + 1200ms);  // three short waits, then time to settle
  // A limit of zero asks nothing.
  EXPECT_FALSE(esperar_telefono("A1", 0));
  EXPECT_EQ(adb.contar({"devices"}), 4u);
}


TEST(ListarTelefonosSinVentana, ReintentarAdbVuelveASondearTodo) {
  prueba::AdbSimulado adb(Json{{"telefonos", {{{"serial", "OK1"}, {"propiedades", {{"ro.product.model", "A1"}}}}}}});
  prueba::ProcesoSinVentana vantel({"--sin-vigilante"}, adb.entorno());
  ASSERT_TRUE(vantel.llamar("listar_telefonos").contains("resultado"));
  ASSERT_TRUE(vantel.llamar("listar_telefonos").contains("resultado"));
  // Two listings but a single echo: the second reused the probe of the first, which is the state
  // the restart has to undo.
  EXPECT_EQ(adb.contar({"-s", "OK1", "shell", "echo", "ok"}), 1u);
  Json r = vantel.llamar("reintentar_adb");
  ASSERT_TRUE(r.contains("resultado")) << r.dump();
  ASSERT_TRUE(vantel.llamar("listar_telefonos").contains("resultado"));
  // The third listing comes just as soon after the others, yet it asks again, because the restart
  // made the program forget its phones.
  EXPECT_EQ(adb.contar({"-s", "OK1", "shell", "echo", "ok"}), 2u);
  // The restart really stopped the adb server, and only once; the listings do not do so by
  // themselves.
  EXPECT_EQ(adb.contar({"kill-server"}), 1u);
  vantel.cerrar();
}

}  // namespace
}  // namespace vantel::adb
