// Package and ownership operations: the explanation tables, the broadcast result, the ticket
// redaction, and the operations against the simulated adb.
#include "adb/operaciones.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "adb/adb_simulado_apoyo.h"
#include "adb/agente.h"
#include "apoyo/diario_de_prueba.h"
#include "apoyo/secretos.h"
#include "diario/bitacora.h"

namespace vantel::adb {
namespace {

// The explanation is picked by fragments of adb's raw text, whatever the case: "No space left" and
// "no space left" reach the same row. Text that matches no row, the empty one included, gets the
// general advice. A new row must go where it does not take text from a more specific one.
TEST(ExplicarInstalacion, FilasEnOrden) {
  struct Caso {
    const char* salida;
    const char* empieza;
  };
  const Caso casos[] = {
      {"Failure [INSTALL_FAILED_INSUFFICIENT_STORAGE]", "El teléfono no tiene espacio libre"},
      {"adb: failed to install: No space left on device", "El teléfono no tiene espacio libre"},
      {"Failure [INSTALL_FAILED_USER_RESTRICTED: Install canceled by user]", "El teléfono está bloqueando"},
      {"Failure [INSTALL_FAILED_VERIFICATION_FAILURE]", "El verificador de aplicaciones"},
      {"Installation blocked by Auto Blocker", "El Bloqueador automático de Samsung"},
      {"Failure [INSTALL_FAILED_UPDATE_INCOMPATIBLE: signatures do not match]", "El teléfono tiene puesta otra versión"},
      {"Failure [INSTALL_FAILED_VERSION_DOWNGRADE]", "El teléfono tiene puesta otra versión"},
      {"Failure [INSTALL_FAILED_OLDER_SDK: Requires newer sdk version #29]", "Este teléfono tiene una versión de Android"},
      {"Failure [INSTALL_FAILED_NO_MATCHING_ABIS]", "La aplicación que traemos no sirve"},
      {"adb: failed to stat agente.apk: No such file or directory", "La aplicación que traemos no sirve"},
      {"error: device unauthorized.", "El teléfono retiró el permiso"},
      {"error: device 'R58M' not found", "Se cortó la conexión con el teléfono mientras se instalaba."},
      {"adb: error: failed to read copy response: connection reset", "Se cortó la conexión"},
      {"Failure [INSTALL_FAILED_ABORTED]", "No se pudo instalar la aplicación en el teléfono."},
      {"", "No se pudo instalar la aplicación en el teléfono."},
      // A text matching two rows takes the earlier one (storage before a cut connection).
      {"device offline: no space left on device", "El teléfono no tiene espacio libre"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.salida);
    EXPECT_TRUE(explicar_fallo_de_instalacion(c.salida).starts_with(c.empieza)) << explicar_fallo_de_instalacion(c.salida);
  }
  // The loop checks only how each explanation begins. These two comparisons pin a complete text
  // each, one from a row and one from the fallback, including the blank line between the cause and
  // the steps.
  EXPECT_EQ(explicar_fallo_de_instalacion("Failure [INSTALL_FAILED_INSUFFICIENT_STORAGE]"),
            "El teléfono no tiene espacio libre para instalar la aplicación.\n\nBorrá fotos o aplicaciones hasta "
            "liberar unos 200 MB y volvé a intentar.");
  EXPECT_EQ(explicar_fallo_de_instalacion("???"),
            "No se pudo instalar la aplicación en el teléfono.\n\nProbá en este orden: desconectá y volvé a conectar el "
            "cable; reiniciá el teléfono; revisá que en Opciones de desarrollador esté prendido «Instalar vía USB». Si "
            "sigue igual, avisale a Dolvar: el detalle quedó guardado en el archivo de diagnóstico.");
}

// Several of these messages share "Not allowed to set the device owner" and "already", so those
// words cannot decide the row. What tells them apart is the rest: accounts, several users, a
// profile owner, an owner already set, or a device already provisioned.
TEST(ExplicarDueno, FilasEnOrden) {
  struct Caso {
    const char* salida;
    const char* empieza;
  };
  const Caso casos[] = {
      {"java.lang.IllegalStateException: Not allowed to set the device owner because there are already some accounts "
       "on the device",
       "El teléfono tiene una cuenta puesta"},
      {"Not allowed to set the device owner because there are already several users on the device",
       "El teléfono tiene más de un usuario creado"},
      {"Trying to set the device owner, but the user already has a profile owner", "El teléfono tiene un perfil de trabajo"},
      {"java.lang.IllegalStateException: Trying to set the device owner, but device owner is already set.",
       "Este teléfono ya tiene un administrador instalado."},
      {"Not allowed to set the device owner because the device has already been provisioned.",
       "El teléfono ya terminó su configuración inicial"},
      {"Error: Unknown admin: ComponentInfo{work.dolvar.vantel/com.dolvar.lock.DeviceAdminReceiver}",
       "La aplicación se instaló, pero el teléfono todavía no la reconoce."},
      {"java.lang.SecurityException: Neither user 2000 nor current process has android.permission.MANAGE_DEVICE_ADMINS",
       "El teléfono no nos dejó tocar la administración"},
      {"/system/bin/sh: dpm: not found", "Este teléfono es demasiado viejo para administrarlo"},
      {"error: device offline", "Se cortó la conexión con el teléfono justo al final."},
      {"Success?", "No se pudo administrar este teléfono."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.salida);
    EXPECT_TRUE(explicar_fallo_de_dueno(c.salida).starts_with(c.empieza)) << explicar_fallo_de_dueno(c.salida);
  }
  // The component inside the braces is different here from the one in the table, yet the text is
  // the same: the row depends on "Unknown admin" and not on which component is named.
  EXPECT_EQ(explicar_fallo_de_dueno("Error: Unknown admin: ComponentInfo{x/y}"),
            "La aplicación se instaló, pero el teléfono todavía no la reconoce.\n\nDesconectá y volvé a conectar el "
            "cable, y empezá el alta de nuevo. Si vuelve a pasar, reiniciá el teléfono antes de intentarlo.");
}

// A true answer means the installed copy has to go before the new one can be put in: another
// signature, a higher version, or a permission already defined elsewhere. Lack of space is not
// cured that way and gives false.
TEST(PideDesinstalarPrimero, Claves) {
  EXPECT_TRUE(pide_desinstalar_primero("Failure [INSTALL_FAILED_UPDATE_INCOMPATIBLE: Package x signatures do not match]"));
  EXPECT_TRUE(pide_desinstalar_primero("Failure [INSTALL_FAILED_VERSION_DOWNGRADE]"));
  EXPECT_TRUE(pide_desinstalar_primero("Signatures do not match the previously installed version"));
  EXPECT_TRUE(pide_desinstalar_primero("Failure [INSTALL_FAILED_DUPLICATE_PERMISSION: perm=x]"));
  EXPECT_FALSE(pide_desinstalar_primero("Failure [INSTALL_FAILED_INSUFFICIENT_STORAGE]"));
  EXPECT_FALSE(pide_desinstalar_primero("update_incompatible"));  // the table's short key is not enough here
}

// The number is read right after the first "result=" and must fit in 32 signed bits. The range is
// not symmetric: -2147483648 is accepted, while 2147483648 is not. Text after the digits is
// ignored, and a marker without digits gives no value instead of a search for a later one.
TEST(ResultadoDeDifusion, Lectura) {
  const std::pair<const char*, std::optional<std::int32_t>> casos[] = {
      {"Broadcasting: Intent { act=work.dolvar.vantel.ALTA }\nBroadcast completed: result=1", 1},
      {"Broadcast completed: result=2, data=\"registrado\"", 2},
      {"Broadcast completed: result=-1", -1},
      {"Broadcast completed: result=0", 0},
      {"Broadcast completed: result=2147483647", 2147483647},
      {"Broadcast completed: result=2147483648", std::nullopt},
      {"Broadcast completed: result=-2147483648", std::numeric_limits<std::int32_t>::min()},
      {"Broadcast completed: result=-2147483649", std::nullopt},
      {"Broadcast completed: result=", std::nullopt},
      {"Broadcast completed: result=x, extra result=3", std::nullopt},  // the first "result=" is the marker's own
      {"something result=3 else", 3},
      {"result=-", std::nullopt},
      {"no result here", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [texto, esperado] : casos) EXPECT_EQ(leer_resultado_de_difusion(texto), esperado) << texto;
}

TEST(OcultarBoleto, CadaAparicion) {
  const std::string b = "AbCdEfGhIjKlMnOpQrStUvWxYz0123456789-_AbCdE";
  EXPECT_EQ(ocultar_boleto("x " + b + " y " + b, b), "x [boleto] y [boleto]");
  EXPECT_EQ(ocultar_boleto("nada", b), "nada");
  // An empty ticket would match at every position of the text, so it is a case of its own: the
  // text comes back unchanged.
  EXPECT_EQ(ocultar_boleto("nada", ""), "nada");
}

TEST(ProgresoAltaJson, MiembrosEnOrden) {
  Json j = a_json(ProgresoAlta{"A1", "esperando-cable", "texto", 2});
  // The comparison is made on the written string, so the names, their order and the absence of
  // blanks are all fixed by it.
  EXPECT_EQ(escribir_json(j), R"({"serial":"A1","etapa":"esperando-cable","texto":"texto","intento":2})");
}

// ---- Against the simulated adb ----

using namespace std::chrono_literals;

const Json telefono_limpio = {{"serial", "R58M1"}, {"propiedades", {{"ro.product.model", "SM-A515F"}}}};

// Builds a scenario with one phone and a list of scripted answers. A command that matches a
// scripted rule gets that rule's code and output; the others are answered from the phone's
// simulated state, which is how an empty list still produces installs, refusals and listings.
Json escenario(Json comandos = Json::array(), Json telefono = telefono_limpio) {
  return {{"telefonos", Json::array({telefono})}, {"comandos", comandos}};
}

std::string apk_de_prueba(const prueba::AdbSimulado& adb) {
  std::string ruta = adb.carpeta() + "/agente.apk";
  // The stream is a temporary, so it is flushed and closed at the end of this statement and the
  // file is complete before its path is handed out.
  std::ofstream(ruta) << "apk";
  return ruta;
}

// The install is first tried with -g. Only an answer showing that this adb does not know the
// option, either by naming it or by printing its usage, leads to a second try without it; a
// refusal by the phone is final at the first.
TEST(Instalar, ConYSinMenosG) {
  struct Caso {
    const char* nombre;
    Json comandos;
    bool ok;
    std::size_t con_g, sin_g;
    const char* explicacion;  // start of the operator text of the failure
  };
  const std::vector<std::string> con_g = {"-s", "R58M1", "install", "-t", "-r", "-g"};
  const std::vector<std::string> sin_g = {"-s", "R58M1", "install", "-t", "-r"};
  // This pattern includes -g, so it catches the first try only and the second reaches the
  // simulated phone. The rules that end in "**" right after install catch both forms, which is how
  // the second try is made to fail as well.
  const Json primera = {"-s", "R58M1", "install", "-t", "-r", "-g", "*"};
  const std::vector<Caso> casos = {
      {"instala", Json::array(), true, 1, 0, ""},
      {"adb sin -g", {{{"args", primera}, {"codigo", 1}, {"errores", "adb: unknown option: -g\n"}}}, true, 1, 1, ""},
      {"uso con -g", {{{"args", primera}, {"codigo", 1}, {"errores", "Usage: adb install [-l] [-r] [-g] PACKAGE\n"}}}, true, 1,
       1, ""},
      {"el segundo intento falla",
       {{{"args", {"-s", "R58M1", "install", "**"}}, {"codigo", 1},
         {"errores", "unknown option -g; Failure [INSTALL_FAILED_OLDER_SDK]"}}},
       false, 1, 1, "Este teléfono tiene una versión de Android demasiado vieja"},
      {"otra falla no se repite",
       {{{"args", {"-s", "R58M1", "install", "**"}}, {"codigo", 1},
         {"errores", "adb: failed to install: Failure [INSTALL_FAILED_USER_RESTRICTED]"}}},
       false, 1, 0, "El teléfono está bloqueando las instalaciones por cable."},
      {"sale bien sin Success",
       {{{"args", {"-s", "R58M1", "install", "**"}}, {"codigo", 0},
         {"salida", "Failure [INSTALL_FAILED_INSUFFICIENT_STORAGE]\n"}}},
       false, 1, 0, "El teléfono no tiene espacio libre"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    prueba::AdbSimulado adb(escenario(c.comandos));
    auto r = instalar_agente("R58M1", apk_de_prueba(adb));
    EXPECT_EQ(r.has_value(), c.ok);
    EXPECT_EQ(adb.contar(con_g), c.con_g);
    // contar matches by leading words, so the count for the form without -g includes the calls
    // that have it. When both tries happen the counts are 2 and 1, and the difference of 1 is the
    // plain form alone.
    EXPECT_EQ(adb.contar(sin_g) - adb.contar(con_g), c.sin_g);
    // Both conditions are needed: if an install expected to fail succeeds, the check above has
    // already reported it and there is no error to read. The row "sale bien sin Success" gets here
    // with exit code 0, because the output must also say Success.
    if (!c.ok && !r) {
      EXPECT_TRUE(explicar_fallo_de_instalacion(texto_de_error(r.error())).starts_with(c.explicacion));
    }
  }
}

TEST(Instalar, ElTelefonoQuedaConElAgente) {
  prueba::AdbSimulado adb(escenario());
  ASSERT_TRUE(instalar_agente("R58M1", apk_de_prueba(adb)));
  auto r = listar_telefonos_adb();
  ASSERT_TRUE(r);
  // The list is asked anew after the install, so this checks the state of the phone and not just
  // the result of the call. The agent is there but is not the owner.
  EXPECT_TRUE((*r)[0].agenteSuelto);
}

TEST(Desinstalar, EsperaAlTelefonoYReintentaUnaVez) {
  // Waiting is measured on a clock the test controls, so the 30 seconds of the last block do not
  // pass in real time. It is shared by the four blocks, hence the differences taken below.
  prueba::ConRelojManual reloj;
  Json instalado = telefono_limpio;
  instalado["agente"] = {{"instalado", true}, {"version", 100}, {"dueno", false}};
  const std::vector<std::string> orden = {"-s", "R58M1", "uninstall", "work.dolvar.vantel"};
  {
    prueba::AdbSimulado adb(escenario(Json::array(), instalado));
    EXPECT_TRUE(desinstalar_agente_con_espera("R58M1"));
    EXPECT_EQ(adb.contar(orden), 1u);
    // A first attempt that succeeds must not ask for the device list: the wait belongs to the
    // retry only.
    EXPECT_EQ(adb.contar({"devices"}), 0u);
  }
  {
    // The first attempt meets a phone that is reconnecting; it is back, so once more.
    prueba::AdbSimulado adb(escenario(
        {{{"args", orden}, {"veces", 1}, {"codigo", 1}, {"errores", "error: device offline"}}}, instalado));
    EXPECT_TRUE(desinstalar_agente_con_espera("R58M1"));
    EXPECT_EQ(adb.contar(orden), 2u);
    EXPECT_GE(adb.contar({"devices"}), 1u);
  }
  {
    // Refused by the phone each time (the agent is device owner): two attempts, false.
    Json dueno = instalado;
    dueno["agente"]["dueno"] = true;
    prueba::AdbSimulado adb(escenario(Json::array(), dueno));
    EXPECT_FALSE(desinstalar_agente_con_espera("R58M1"));
    // The phone is connected, so the wait ends and the second attempt is made even though the
    // refusal was not about the cable. Being refused again ends it: there is no third.
    EXPECT_EQ(adb.contar(orden), 2u);
  }
  {
    // A phone that never comes back: 30 s of waiting, no second attempt.
    Json apagado = instalado;
    apagado["estado"] = "offline";
    prueba::AdbSimulado adb(escenario(Json::array(), apagado));
    auto antes = reloj->ahora();
    EXPECT_FALSE(desinstalar_agente_con_espera("R58M1"));
    EXPECT_EQ(adb.contar(orden), 1u);
    EXPECT_GE(reloj->ahora() - antes, 30s);
    // The wait checks the phone at intervals, so it may end a little after the 30 seconds; the
    // upper bound keeps that excess under two.
    EXPECT_LT(reloj->ahora() - antes, 32s);
  }
}

TEST(HacerDueno, ExitoYFallos) {
  Json instalado = telefono_limpio;
  instalado["agente"] = {{"instalado", true}, {"version", 100}, {"dueno", false}};
  {
    prueba::AdbSimulado adb(escenario(Json::array(), instalado));
    auto r = hacer_dueno("R58M1");
    ASSERT_TRUE(r) << texto_de_error(r.error());
    // The value returned is dpm's own text. Success is judged by that text and not by the exit
    // code alone, as the row "sin Success" below shows with a code of 0.
    EXPECT_TRUE(r->starts_with("Success: Device owner set to package")) << *r;
    EXPECT_EQ(adb.contar({"-s", "R58M1", "shell", "dpm", "set-device-owner",
                          "work.dolvar.vantel/com.dolvar.lock.DeviceAdminReceiver"}),
              1u);
    // The phone now reports our agent as owner.
    auto l = listar_telefonos_adb();
    EXPECT_TRUE((*l)[0].yaConfigurado);
  }
  struct Caso {
    const char* nombre;
    Json telefono;
    Json comandos;
    const char* explicacion;
  };
  Json con_cuenta = instalado;
  con_cuenta["cuentas"] = {"x@gmail.com"};
  // The first two rows have no scripted answer: the refusal comes from the simulated phone,
  // because of its account or because the agent is missing. The third scripts the output, since
  // the phone in that state would have accepted.
  const Caso casos[] = {
      {"cuentas", con_cuenta, Json::array(), "El teléfono tiene una cuenta puesta"},
      {"sin agente", telefono_limpio, Json::array(), "La aplicación se instaló, pero el teléfono todavía no la reconoce."},
      {"sin Success", instalado,
       {{{"args", {"-s", "R58M1", "shell", "**"}}, {"codigo", 0}, {"salida", "Error: device owner already\n"}}},
       "Este teléfono ya tiene un administrador instalado."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    prueba::AdbSimulado adb(escenario(c.comandos, c.telefono));
    auto r = hacer_dueno("R58M1");
    ASSERT_FALSE(r);
    EXPECT_TRUE(explicar_fallo_de_dueno(texto_de_error(r.error())).starts_with(c.explicacion))
        << texto_de_error(r.error());
  }
}

// The whole cable log, its rotated half first: other test processes of the run write the same
// log, and one of them can rotate it between this test's writes and this read.
std::string bitacora_entera() {
  if (!bitacora::ruta()) return "";
  std::filesystem::path rotada = *bitacora::ruta();
  rotada += ".1";
  std::stringstream s;
  for (const auto& ruta : {rotada, *bitacora::ruta()}) {
    std::ifstream f(ruta);
    if (f) s << f.rdbuf();
  }
  return s.str();
}

const std::string boleto = prueba::secreto("boleto", "Zq3v-_9Kx0PaLmNoPqRsTuVwXyZ0123456789abcdEf");

// The phone is taken by value, so adding the agent does not alter the shared telefono_limpio that
// other tests start from.
Json con_agente(Json t = telefono_limpio) {
  t["agente"] = {{"instalado", true}, {"version", 100}, {"dueno", true}};
  return t;
}

TEST(EntregarBoleto, Resultados) {
  // The ticket must have the accepted form, so that the rows below depend on the agent's answers
  // and not on a malformed ticket.
  ASSERT_TRUE(agente::forma_de_boleto(boleto));
  struct Caso {
    const char* nombre;
    Json respuestas;  // the agent's answers, one per broadcast
    Entrega entrega;
    std::size_t difusiones;
    // There are at most three broadcasts, and each one without a usable answer costs 2 seconds,
    // the last included: three zeros make 6000 ms. The answers 4, 4, 1 make two pauses, 4000 ms,
    // and then a delivery, since 4 has a meaning only for the enrolment query.
    std::chrono::milliseconds pausas;
  };
  const Caso casos[] = {
      {"entregado", {1}, Entrega::entregado, 1, 0ms},
      {"ya registrado", {2}, Entrega::ya_registrado, 1, 0ms},
      {"boleto invalido", {3}, Entrega::boleto_invalido, 1, 0ms},
      {"tres veces cero", {0}, Entrega::sin_respuesta, 3, 6000ms},
      {"menos uno", {-1}, Entrega::sin_respuesta, 3, 6000ms},
      {"cero y despues dos con datos", {0, {{"resultado", 2}, {"datos", "ya"}}}, Entrega::ya_registrado, 2, 2000ms},
      {"cuatro no es respuesta de entrega", {4, 4, 1}, Entrega::entregado, 3, 4000ms},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    prueba::ConRelojManual reloj;
    Json t = con_agente();
    t["difusion"] = {{"boleto", c.respuestas}};
    prueba::AdbSimulado adb(escenario(Json::array(), t));
    std::vector<ProgresoAlta> avisos;
    Entrega e = entregar_boleto("R58M1", boleto, [&](const ProgresoAlta& p) { avisos.push_back(p); });
    EXPECT_EQ(e, c.entrega);
    EXPECT_EQ(adb.contar({"-s", "R58M1", "shell", "am", "broadcast", "-a", "work.dolvar.vantel.ALTA", "-n",
                          "work.dolvar.vantel/com.dolvar.lock.alta.AltaReceiver", "--include-stopped-packages", "--es",
                          "boleto", boleto}),
              c.difusiones);
    // The clock is created anew for each row, so the total slept belongs to this delivery alone.
    EXPECT_EQ(reloj->dormido(), c.pausas);
    // An agent that does not answer is not a cable problem, so the operator must not be asked to
    // reconnect anything.
    EXPECT_TRUE(avisos.empty());
  }
}

TEST(EntregarBoleto, CableCortadoYElBoletoNuncaEnLosRegistros) {
  prueba::DiarioDePrueba diario;
  prueba::ConRelojManual reloj;
  // The pattern stops at broadcast and takes any remaining words, so the rules below apply
  // whatever the ticket and the extras are.
  const Json difusion = {"-s", "R58M1", "shell", "am", "broadcast", "**"};
  {
    // Cut on the first attempt; back at once: the second attempt delivers.
    prueba::AdbSimulado adb(escenario(
        {{{"args", difusion}, {"veces", 1}, {"codigo", 1}, {"errores", "error: closed while sending boleto " + boleto}}},
        con_agente()));
    std::vector<ProgresoAlta> avisos;
    EXPECT_EQ(entregar_boleto("R58M1", boleto, [&](const ProgresoAlta& p) { avisos.push_back(p); }),
              Entrega::entregado);
    ASSERT_EQ(avisos.size(), 1u);
    // Comparing the whole message fixes what the window receives while it waits: the stage, the
    // sentence for the operator and the attempt that was cut.
    EXPECT_EQ(escribir_json(a_json(avisos[0])),
              R"({"serial":"R58M1","etapa":"esperando-cable","texto":"Se cortó la conexión con el teléfono. Volvé a conectar el cable: seguimos solos.","intento":1})");
    EXPECT_GE(adb.contar({"devices"}), 1u);
  }
  {
    // Another failure, with the ticket echoed back: a 2-second pause each time, then the next attempt.
    prueba::AdbSimulado adb(escenario({{{"args", difusion}, {"veces", 2}, {"codigo", 255},
                                        {"errores", "java.lang.SecurityException: bad extra " + boleto}}},
                                      con_agente()));
    std::vector<ProgresoAlta> avisos;
    auto antes = reloj->dormido();
    EXPECT_EQ(entregar_boleto("R58M1", boleto, [&](const ProgresoAlta& p) { avisos.push_back(p); }),
              Entrega::entregado);
    EXPECT_TRUE(avisos.empty());
    // The rule answers twice and is then used up, so the third broadcast reaches the simulated
    // agent. Two failures at 2000 ms each give the 4000.
    EXPECT_EQ(reloj->dormido() - antes, 4000ms);
  }
  {
    // Cut, and the phone does not come back within 90 s: no answer at once, no other attempt.
    Json apagado = con_agente();
    apagado["estado"] = "offline";
    prueba::AdbSimulado adb(escenario(Json::array(), apagado));
    std::vector<ProgresoAlta> avisos;
    auto antes = reloj->ahora();
    EXPECT_EQ(entregar_boleto("R58M1", boleto, [&](const ProgresoAlta& p) { avisos.push_back(p); }),
              Entrega::sin_respuesta);
    ASSERT_EQ(avisos.size(), 1u);
    EXPECT_EQ(avisos[0].intento, 1u);
    // The leading words are enough to count every broadcast here. A single one shows that running
    // out of the 90 seconds ends the delivery instead of using up the remaining attempts.
    EXPECT_EQ(adb.contar({"-s", "R58M1", "shell", "am"}), 1u);
    EXPECT_GE(reloj->ahora() - antes, 90s);
  }
  // Read after the three blocks, so the search covers the broadcasts that failed with the ticket
  // echoed in adb's own error as well as those that delivered it.
  std::string log = bitacora_entera();
  EXPECT_EQ(log.find(boleto), std::string::npos);
  // The line must be there with the placeholder in the ticket's place: this shows that the error
  // was logged and redacted, not merely left out.
  EXPECT_NE(log.find("alta.boleto intento=1 error=error: closed while sending boleto [boleto]"), std::string::npos)
      << log;
  EXPECT_NE(log.find("alta.boleto intento=2 resultado=1 entrega=entregado"), std::string::npos) << log;
  std::string registros = diario.registros();
  // The second set of records gets the same treatment. These two searches must succeed for the
  // absence of the ticket below to mean something.
  EXPECT_NE(registros.find("alta.boleto"), std::string::npos);
  EXPECT_NE(registros.find("[boleto]"), std::string::npos);
  EXPECT_EQ(registros.find(boleto), std::string::npos) << registros;
}

TEST(EnviarAlAgente, UnValorRaroLlegaComoUnaSolaPalabra) {
  prueba::AdbSimulado adb(escenario());
  auto r = enviar_al_agente("R58M1", {std::string("--es"), std::string("boleto"), std::string("a b;reboot 'x'")});
  auto llamadas = adb.llamadas();
  ASSERT_EQ(llamadas.size(), 1u);
  // Two words choose the phone, three are shell am broadcast, two give the action, two the
  // component, one includes stopped packages, and the last three are the extra: 13 in all. The
  // value with blanks is still one.
  EXPECT_EQ(llamadas[0].size(), 13u);
  // adb shell joins its arguments with blanks and the phone's shell parses them again, so the
  // value travels in single quotes. Each quote inside it closes the string, adds an escaped quote
  // and opens the string again; without this the semicolon would start a second command.
  EXPECT_EQ(llamadas[0].back(), R"('a b;reboot '\''x'\''')");
}

TEST(PreguntarAlta, Respuestas) {
  struct Caso {
    const char* nombre;
    Json respuesta;
    RespuestaDeAlta::Tipo tipo;
    std::optional<std::string> motivo;
  };
  using T = RespuestaDeAlta::Tipo;
  // Code 4 alone decides that the enrolment was rejected; the data can only add the reason. A
  // reason that is empty, longer than 64 characters or has a character such as the hyphen is
  // dropped, and the answer is still a rejection. Code 1, which means delivered in the other
  // broadcast, is unknown here.
  const Caso casos[] = {
      {"registrado", 2, T::registrado, {}},
      {"rechazado con motivo", {{"resultado", 4}, {"datos", "rechazado:negocio_inactivo"}}, T::rechazado,
       "negocio_inactivo"},
      {"rechazado sin motivo", {{"resultado", 4}, {"datos", "rechazado:"}}, T::rechazado, {}},
      {"motivo con otros caracteres", {{"resultado", 4}, {"datos", "rechazado:no-va"}}, T::rechazado, {}},
      {"motivo de 65", {{"resultado", 4}, {"datos", "rechazado:" + std::string(65, 'a')}}, T::rechazado, {}},
      {"motivo de 64", {{"resultado", 4}, {"datos", "rechazado:" + std::string(64, 'a')}}, T::rechazado,
       std::string(64, 'a')},
      {"sin datos", 4, T::rechazado, {}},
      {"otro codigo", 1, T::desconocido, {}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    Json t = con_agente();
    // The answers go under "consulta" and not "boleto": the simulated agent tells the query from
    // the delivery by the extra it receives.
    t["difusion"] = {{"consulta", {c.respuesta}}};
    prueba::AdbSimulado adb(escenario(Json::array(), t));
    auto r = preguntar_alta("R58M1");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->tipo, c.tipo);
    EXPECT_EQ(r->motivo, c.motivo);
    // One broadcast per call: unlike the delivery, the query does not repeat itself, and asking
    // again is up to the caller.
    EXPECT_EQ(adb.contar({"-s", "R58M1", "shell", "am", "broadcast", "-a", "work.dolvar.vantel.ALTA", "-n",
                          "work.dolvar.vantel/com.dolvar.lock.alta.AltaReceiver", "--include-stopped-packages", "--ez",
                          "consulta", "true"}),
              1u);
  }
  // Without the agent the broadcast finds no receiver: unknown. A failed run goes to the caller.
  {
    prueba::AdbSimulado adb(escenario());
    EXPECT_EQ(preguntar_alta("R58M1")->tipo, T::desconocido);
  }
  {
    prueba::AdbSimulado adb(
        escenario({{{"args", {"-s", "R58M1", "**"}}, {"codigo", 1}, {"errores", "error: device offline"}}}));
    auto r = preguntar_alta("R58M1");
    // A run that failed must stay distinct from an unknown answer, so the caller can recognise the
    // cut cable from the error text.
    ASSERT_FALSE(r);
    EXPECT_TRUE(es_corte_de_transporte(texto_de_error(r.error())));
  }
}

}  // namespace
}  // namespace vantel::adb
