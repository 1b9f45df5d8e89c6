// The enrollment run against simulated phones: every stage transition with the events in the
// order the page sees them, the exact result and failure texts, the cable-log entries, the
// ticket kept out of every log, and the run counted in and out of `alta_en_curso`.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

#include "adb/telefonos.h"
#include "alta_apoyo.h"
#include "base/estado.h"
#include "base/texto.h"
#include "lib/alta.h"
#include "lib/asistente.h"

namespace vantel {
namespace {

using prueba::boleto_de_prueba;
using V = std::vector<std::string>;

// The phone most cases enroll. Scenarios with several phones add `ZY22GX` beside it, and the
// expected log entries contain this serial literally.
const std::string S = "R58M1234";

// The defaults give a request that passes the input checks: several connected phones not allowed
// and a well-formed ticket. Tests override just the part they want to be refused.
PedidoAlta pedido(bool varios = false, std::string boleto = boleto_de_prueba) { return {S, varios, boleto}; }

// Each item is a stage name and its attempt number. This is the path of a first enrollment without
// visible trouble; a step repeated silently, such as the second owner command after an unknown
// admin, leaves the list unchanged.
const V completo = {"revisando 1",         "instalando 1",     "haciendo-dueno 1", "verificando 1",
                    "entregando-boleto 1", "ahorro-energia 1", "permiso-uso 1"};
// The tail shared by runs that end well. Resumed runs join it straight from `revisando`, or after
// `instalando` when a package is installed, without passing through `haciendo-dueno`.
const V final_ = {"verificando 1", "entregando-boleto 1", "ahorro-energia 1", "permiso-uso 1"};

// Flattens the parts in the order given: `{"revisando 1"}` followed by `final_` yields five
// stages. Order matters because the result is compared element by element with the emitted events.
V concat(std::initializer_list<V> partes) {
  V r;
  for (const auto& p : partes) r.insert(r.end(), p.begin(), p.end());
  return r;
}

// Shown while waiting for the cable during an install. A cut during the owner step has a different
// text, so the two waits can be told apart on the page.
const std::string texto_cable_instalando =
    "Se cortó la conexión con el teléfono. Volvé a conectar el cable: seguimos solos.";
// Added to a successful result only when the cut came during the install; the cases where the
// cable goes during the owner step and comes back expect no warning.
const std::string aviso_cable = "Se cortó el cable durante la instalación y se pudo continuar.";
// Expected when the phone is managed but the ticket was not taken, either because the agent called
// it invalid or because it never answered. An agent that is already registered gets another text.
const std::string aviso_sin_enlazar =
    "El teléfono quedó administrado pero todavía no se enlazó con tu empresa. Dejá el cable puesto y volvé a darlo de "
    "alta: se retoma desde donde quedó, sin borrar nada.";
// Appended to the failure text of the owner step when the rollback cannot uninstall the agent. A
// failed verification does not use it: there the sentence saying the phone was left as it was is
// dropped instead.
const std::string ojo =
    "\n\nOjo: la aplicación quedó instalada en el teléfono y no se pudo quitar. No hace nada así, y el próximo intento "
    "de alta la limpia sola.";

// Takes the scenario by value, so a case can extend a loaded file without touching another's copy.
// The additions go after the entries already present, and `push_back` creates the list when the
// file has none.
Json con(Json escenario, const Json& comandos_extra, const Json& linea_extra = Json::array()) {
  for (const auto& c : comandos_extra) escenario["comandos"].push_back(c);
  for (const auto& e : linea_extra) escenario["linea_de_tiempo"].push_back(e);
  return escenario;
}

// Whether some cable-log entry starts with `prefijo`.
bool hay_entrada(const std::vector<std::string>& entradas, const std::string& prefijo) {
  for (const auto& e : entradas)
    if (e.starts_with(prefijo)) return true;
  return false;
}

// Tells whether a run did more than look. Installs, uninstalls and the shell tools `dpm`, `am` and
// `appops` count; listings and reads such as `dumpsys` do not, so a refused run may still have
// inspected the phone.
bool toco_el_telefono(const prueba::AdbSimulado& adb) {
  for (const auto& a : adb.llamadas()) {
    // Calls aimed at a phone start with `-s` and the serial, which puts the command at index 2.
    // `devices -l` has just two words and would be read out of bounds without this check.
    if (a.size() < 3) continue;
    if (a[2] == "install" || a[2] == "uninstall") return true;
    // `am` is included because both the enrollment query and the ticket delivery are broadcasts
    // sent through it.
    if (a.size() > 4 && a[2] == "shell" && (a[3] == "dpm" || a[3] == "am" || a[3] == "appops")) return true;
  }
  return false;
}

// One row of the transition table. `etapas` must match the events exactly, whereas `entradas`
// lists just some of the entries the log must contain, in no particular order. When `fallo` is
// set, `advertencias` is not looked at.
struct Caso {
  const char* nombre;
  Json escenario;
  PedidoAlta pedido;
  V etapas;
  std::optional<std::string> fallo;  // the exact failure text; none: the run succeeds
  V advertencias;                    // on success
  V entradas;                        // cable-log entries (by their beginning) the run must note
};

void comprobar(const Caso& c) {
  SCOPED_TRACE(c.nombre);
  prueba::AdbSimulado adb(c.escenario);
  prueba::BitacoraDesde log;
  auto corrida = prueba::correr_alta(adb, c.pedido);
  EXPECT_EQ(corrida.etapas(), c.etapas);
  for (const auto& e : corrida.eventos) EXPECT_EQ(e.serial, c.pedido.serial);
  if (c.fallo) {
    ASSERT_FALSE(corrida.resultado) << escribir_json(a_json(*corrida.resultado));
    EXPECT_EQ(corrida.resultado.error(), *c.fallo);
    EXPECT_EQ(corrida.resultado.error().find(boleto_de_prueba), std::string::npos);
  } else {
    ASSERT_TRUE(corrida.resultado) << corrida.resultado.error();
    EXPECT_EQ(corrida.resultado->advertencias, c.advertencias);
    EXPECT_TRUE(corrida.resultado->deviceOwner);
  }
  auto entradas = log.entradas();
  ASSERT_FALSE(entradas.empty());
  EXPECT_EQ(entradas.front(), "alta.inicio serial=" + c.pedido.serial);
  EXPECT_TRUE(entradas.back().starts_with(c.fallo ? "alta.fallo serial=" : "alta.ok serial=")) << entradas.back();
  for (const auto& e : c.entradas) EXPECT_TRUE(hay_entrada(entradas, e)) << e << "\n" << log.nuevo();
  EXPECT_EQ(log.nuevo().find(boleto_de_prueba), std::string::npos) << log.nuevo();

  // Counted out, and the phone's probes forgotten: the next listing asks it again.
  EXPECT_FALSE(alta_en_curso());
  adb.borrar_llamadas();
  auto lista = adb::listar_telefonos_adb();
  ASSERT_TRUE(lista);
  for (const auto& t : *lista) {
    if (t.serial == c.pedido.serial && t.estado == "device") {
      EXPECT_EQ(adb.contar({"-s", c.pedido.serial, "shell", "echo", "ok"}), 1u);
    }
  }
}

// Reads the file again at each call, so `listo` becomes `alta/listo.json` and an edit made for one
// row never reaches another.
Json escenario(const char* nombre) { return prueba::leer_escenario(std::string("alta/") + nombre + ".json"); }

// Drives the table through `comprobar`, then reads the journal gathered over all the rows. The
// level checks at the end depend on the rows above them, because each listed kind of entry has to
// be produced by at least one.
TEST(CorridaDeAlta, TransicionesDeEtapas) {
  // Lives for the whole test so that the pauses between retries and the waits for the cable do not
  // take real time.
  prueba::ConRelojAcelerado reloj;
  prueba::DiarioDePrueba diario;
  const Json dpm = {"-s", S, "shell", "dpm", "**"};
  const std::vector<Caso> casos = {
      {"sin tropiezos", escenario("listo"), pedido(), completo, std::nullopt, {},
       {"alta.equipo marca=\"samsung Galaxy A51\" android=13 bateria=85 retomar=false",
        "alta.boleto intento=1 resultado=1 entrega=entregado", "alta.ahorro_energia exento=true",
        "alta.permiso_uso concedido=true", "alta.ok serial=R58M1234 boleto=entregado avisos="}},
      {"cable cortado en la primera instalacion y de vuelta", escenario("cable_en_instalacion"), pedido(),
       concat({{"revisando 1", "instalando 1", "esperando-cable 1", "instalando 2", "haciendo-dueno 1"}, final_}),
       std::nullopt,
       {aviso_cable},
       {"alta.instalacion intento=1 error=adb: failed to install agente.apk: closed",
        "alta.ok serial=R58M1234 boleto=entregado avisos=Se cortó el cable durante la instalación"}},
      {"tres instalaciones cortadas", escenario("cable_tres_veces"), pedido(),
       {"revisando 1", "instalando 1", "esperando-cable 1", "instalando 2", "esperando-cable 2", "instalando 3"},
       "Se cortó la conexión con el teléfono mientras se instalaba.\n\nEl equipo quedó como estaba. Revisá el cable, "
       "probá con otro puerto USB y volvé a empezar el alta.",
       {},
       {"alta.instalacion intento=1", "alta.instalacion intento=2", "alta.instalacion intento=3",
        "alta.fallo serial=R58M1234 motivo=Se cortó la conexión con el teléfono mientras se instalaba. El equipo"}},
      {"cable cortado que no vuelve", escenario("cable_sin_vuelta"), pedido(),
       {"revisando 1", "instalando 1", "esperando-cable 1"},
       "Se cortó la conexión con el teléfono y no volvió.\n\nEl teléfono quedó como estaba, no le pasó nada. Revisá el "
       "cable, fijate que el equipo esté encendido y volvé a empezar el alta.",
       {},
       {"alta.instalacion intento=1 error="}},
      {"otra falla de instalacion", escenario("sin_espacio"), pedido(), {"revisando 1", "instalando 1"},
       "El teléfono no tiene espacio libre para instalar la aplicación.\n\nBorrá fotos o aplicaciones hasta liberar "
       "unos 200 MB y volvé a intentar.",
       {},
       {"alta.instalacion intento=1 error=adb: failed to install agente.apk: Failure [INSTALL_FAILED_INSUFFICIENT_STORAGE]"}},
      {"version incompatible quitada", escenario("version_incompatible"), pedido(),
       concat({{"revisando 1", "instalando 1", "limpiando 1", "instalando 2", "haciendo-dueno 1"}, final_}),
       std::nullopt,
       {"Se quitó una versión anterior de la aplicación."},
       {"alta.instalacion intento=1 error=adb: failed to install agente.apk: Failure [INSTALL_FAILED_UPDATE_INCOMPATIBLE"}},
      {"version incompatible que no se deja quitar", escenario("version_incompatible_sin_quitar"), pedido(),
       {"revisando 1", "instalando 1", "limpiando 1"},
       "El teléfono tiene puesta otra versión de nuestra aplicación y no se deja reemplazar.\n\nDesinstalala a mano "
       "desde Ajustes > Aplicaciones > Equipo administrado, y volvé a intentar.",
       {},
       {}},
      {"tres instalaciones que piden quitar la anterior",
       [] {
         // The incompatibility every time, and a removal that reports success every time.
         Json e = escenario("version_incompatible_sin_quitar");
         // Without the `veces` limit the rule keeps matching, which drives the run to its limit:
         // install 1, cleanup 1, install 2, cleanup 2, install 3, then failure with no third
         // cleanup.
         e["comandos"][0].erase("veces");
         // The successful removal is what lets the run try again. In the unedited scenario the
         // uninstall fails and the run stops right after `limpiando 1`.
         e["comandos"].push_back({{"args", {"-s", S, "uninstall", "**"}}, {"codigo", 0}, {"salida", "Success\n"}});
         return e;
       }(),
       pedido(),
       {"revisando 1", "instalando 1", "limpiando 1", "instalando 2", "limpiando 2", "instalando 3"},
       "El teléfono tiene puesta otra versión de nuestra aplicación y no se deja reemplazar.\n\nDesinstalala a mano "
       "desde Ajustes > Aplicaciones > Equipo administrado, y volvé a intentar.",
       {},
       {"alta.instalacion intento=3 error="}},
      {"admin desconocido una vez", escenario("admin_desconocido"), pedido(), completo, std::nullopt, {},
       {"alta.dueno intento=1 error=Exception occurred while executing 'set-device-owner': "
        "java.lang.IllegalArgumentException: Unknown admin"}},
      {"admin desconocido dos veces", escenario("admin_desconocido_dos_veces"), pedido(),
       {"revisando 1", "instalando 1", "haciendo-dueno 1", "deshaciendo 1"},
       "La aplicación se instaló, pero el teléfono todavía no la reconoce.\n\nDesconectá y volvé a conectar el cable, "
       "y empezá el alta de nuevo. Si vuelve a pasar, reiniciá el teléfono antes de intentarlo.",
       {},
       {"alta.dueno intento=1", "alta.dueno intento=2", "alta.deshacer limpio=true"}},
      {"cable cortado al hacer dueno y de vuelta", escenario("dueno_cable_cortado"), pedido(),
       concat({{"revisando 1", "instalando 1", "haciendo-dueno 1", "esperando-cable 1"}, final_}), std::nullopt, {},
       {"alta.dueno intento=1 error=error: closed"}},
      {"dueno aplicado y cable cortado antes de la respuesta", escenario("dueno_aplicado_y_cable_cortado"), pedido(),
       concat({{"revisando 1", "instalando 1", "haciendo-dueno 1", "esperando-cable 1"}, final_}), std::nullopt, {},
       {"alta.dueno intento=1 error=error: closed", "alta.dueno_tras_corte ya_era_dueno=true",
        "alta.ok serial=R58M1234 boleto=entregado"}},
      {"cable cortado al hacer dueno que no vuelve", escenario("dueno_sin_vuelta"), pedido(),
       {"revisando 1", "instalando 1", "haciendo-dueno 1", "esperando-cable 1", "deshaciendo 1"},
       "Se cortó la conexión con el teléfono justo al final.\n\nRevisá que el cable esté firme en los dos extremos, que "
       "el teléfono esté encendido y desbloqueado, y volvé a empezar el alta." +
           ojo,
       {},
       {"alta.dueno intento=1 error=error: device offline", "alta.deshacer limpio=false"}},
      {"dueno rechazado por una cuenta", escenario("dueno_con_cuentas"), pedido(),
       {"revisando 1", "instalando 1", "haciendo-dueno 1", "deshaciendo 1"},
       "El teléfono tiene una cuenta puesta (Google, Samsung o Mi) y por eso Android no deja administrarlo.\n\nQuitá "
       "todas las cuentas en Ajustes > Cuentas y volvé a intentar. Si el equipo es usado, lo más seguro es "
       "restablecerlo de fábrica y no iniciar sesión en ninguna cuenta durante el asistente de bienvenida.",
       {},
       {"alta.dueno intento=1 error=", "alta.deshacer limpio=true"}},
      {"dueno rechazado y el agente no se deja quitar",
       con(escenario("dueno_con_cuentas"),
           {{{"args", {"-s", S, "uninstall", "**"}}, {"codigo", 1}, {"errores", "Failure [DELETE_FAILED_INTERNAL_ERROR]"}}}),
       pedido(),
       {"revisando 1", "instalando 1", "haciendo-dueno 1", "deshaciendo 1"},
       "El teléfono tiene una cuenta puesta (Google, Samsung o Mi) y por eso Android no deja administrarlo.\n\nQuitá "
       "todas las cuentas en Ajustes > Cuentas y volvé a intentar. Si el equipo es usado, lo más seguro es "
       "restablecerlo de fábrica y no iniciar sesión en ninguna cuenta durante el asistente de bienvenida." +
           ojo,
       {},
       {"alta.deshacer limpio=false"}},
      {"verificacion sin dueno, agente quitado", escenario("verificacion_sin_dueno"), pedido(),
       {"revisando 1", "instalando 1", "haciendo-dueno 1", "verificando 1"},
       "El teléfono aceptó la instalación pero no quedó administrado.\n\nDejamos el equipo como estaba. Reiniciá el "
       "teléfono y volvé a empezar el alta.",
       {},
       {"alta.verificacion inesperada estado=Suelto"}},
      {"verificacion sin dueno, el agente no se deja quitar",
       con(escenario("verificacion_sin_dueno"),
           {{{"args", {"-s", S, "uninstall", "**"}}, {"codigo", 1}, {"errores", "Failure [DELETE_FAILED_INTERNAL_ERROR]"}}}),
       pedido(),
       {"revisando 1", "instalando 1", "haciendo-dueno 1", "verificando 1"},
       "El teléfono aceptó la instalación pero no quedó administrado.\n\nReiniciá el teléfono y volvé a empezar el "
       "alta.",
       {},
       {"alta.verificacion inesperada estado=Suelto"}},
      {"verificacion con otro dueno",
       con(escenario("listo"), Json::array(),
           {{{"al_comando", dpm}, {"serial", S}, {"cambios", {{"dueno_ajeno", "com.other.mdm"}}},
             {"respuesta", {{"codigo", 0}, {"salida", "Success\n"}}}}}),
       pedido(),
       {"revisando 1", "instalando 1", "haciendo-dueno 1", "verificando 1"},
       "El teléfono aceptó la instalación pero no quedó administrado.\n\nDejamos el equipo como estaba. Reiniciá el "
       "teléfono y volvé a empezar el alta.",
       {},
       {"alta.verificacion inesperada estado=Ajeno(\"com.other.mdm\")"}},
      {"verificacion que no lee el telefono, entrega tras un corte", escenario("verificacion_sin_lectura"), pedido(),
       {"revisando 1", "instalando 1", "haciendo-dueno 1", "verificando 1", "entregando-boleto 1", "esperando-cable 1",
        "ahorro-energia 1", "permiso-uso 1"},
       std::nullopt,
       {"No se pudo comprobar la administración contra el teléfono."},
       {"alta.boleto intento=1 error=error: device offline", "alta.boleto intento=2 resultado=1 entrega=entregado"}},
      // The owner list cannot be read after the owner step (the first reading is the run's own
      // look at the phone): not a reason to take the agent off a phone that may well be managed.
      {"verificacion con la lista de duenos ilegible",
       con(escenario("listo"),
           {{{"args", {"-s", S, "shell", "dumpsys", "device_policy"}}, {"veces", 1}, {"demora", 0}},
            {{"args", {"-s", S, "shell", "dumpsys", "device_policy"}},
             {"codigo", 1},
             {"errores", "Can't find service: device_policy"}}}),
       pedido(), completo, std::nullopt, {"No se pudo comprobar la administración contra el teléfono."}, {}},
      {"retomado que dejo de ser dueno", escenario("retomar_sin_dueno"), pedido(), {"revisando 1", "verificando 1"},
       "El teléfono dejó de reconocer a Vantel como su administrador.\n\nReiniciá el teléfono, volvé a conectarlo y "
       "empezá el alta de nuevo.",
       {},
       {"alta.retomar consulta=sin-registro", "alta.equipo marca=\"samsung Galaxy A51\" android=13 bateria=85 retomar=true",
        "alta.verificacion inesperada estado=Suelto"}},
      {"retomado con un paquete mas nuevo", escenario("retomar_version_vieja"), pedido(),
       concat({{"revisando 1", "instalando 1"}, final_}), std::nullopt, {}, {"alta.retomar consulta=sin-registro"}},
      {"retomado que conserva el agente instalado", escenario("retomar_conserva_agente"), pedido(),
       concat({{"revisando 1", "instalando 1"}, final_}), std::nullopt, {},
       {"alta.instalacion intento=1 error=", "alta.retomar se_conserva_el_agente_instalado"}},
      {"retomado y ya registrado", escenario("ya_registrado"), pedido(), {"revisando 1"},
       "Este teléfono ya está registrado en Vantel.\n\nSi es de tu empresa, lo encontrás en la lista de equipos. Para "
       "volver a darlo de alta, primero retiralo desde esa lista.",
       {},
       {"alta.retomar rechazado=ya_registrado"}},
      {"retomado con la consulta rechazada por un motivo",
       [] {
         Json e = escenario("retomar_version_vieja");
         // The agent answers the query with a refusal reason. It is just noted in the log: the run
         // goes on, installs and delivers the new ticket.
         e["telefonos"][0]["difusion"] = {{"consulta", {{{"resultado", 4}, {"datos", "rechazado:negocio_inactivo"}}}}};
         return e;
       }(),
       pedido(), concat({{"revisando 1", "instalando 1"}, final_}), std::nullopt, {},
       {"alta.retomar consulta=sin-registro rechazo=negocio_inactivo"}},
      {"retomado con la consulta sin agente",
       [] {
         Json e = escenario("retomar_version_vieja");
         // The row expects code 7 to be logged as `sin-agente`. Even then the resumed run
         // continues, since an unclear answer is no reason to stop; just an agent that says it is
         // registered ends it.
         e["telefonos"][0]["difusion"] = {{"consulta", {7}}};
         return e;
       }(),
       pedido(), concat({{"revisando 1", "instalando 1"}, final_}), std::nullopt, {}, {"alta.retomar consulta=sin-agente"}},
      {"retomado con la consulta fallida",
       con(escenario("retomar_version_vieja"),
           {{{"args", {"-s", S, "shell", "am", "broadcast", "**"}}, {"veces", 1}, {"codigo", 255},
             {"errores", "java.lang.SecurityException: Permission Denial"}}}),
       pedido(), concat({{"revisando 1", "instalando 1"}, final_}), std::nullopt, {},
       {"alta.retomar consulta_fallo=java.lang.SecurityException: Permission Denial"}},
      {"otro administrador", escenario("ajeno"), pedido(), {"revisando 1"},
       "Este teléfono ya tiene otro programa de administración instalado, y Android no permite dos.\n\nHay que "
       "restablecerlo de fábrica y, en el asistente de bienvenida, no iniciar sesión en ninguna cuenta.",
       {},
       {"alta.ajeno paquete=com.other.mdm"}},
      {"agente suelto", escenario("agente_suelto"), pedido(),
       concat({{"revisando 1", "limpiando 1", "instalando 1", "haciendo-dueno 1"}, final_}), std::nullopt,
       {"Se limpió una instalación anterior que había quedado a medias."}, {"alta.limpieza habia un agente suelto"}},
      {"agente suelto que no se deja quitar",
       con(escenario("agente_suelto"),
           {{{"args", {"-s", S, "uninstall", "**"}}, {"codigo", 1}, {"errores", "Failure [DELETE_FAILED_INTERNAL_ERROR]"}}}),
       pedido(), concat({{"revisando 1", "limpiando 1", "instalando 1", "haciendo-dueno 1"}, final_}), std::nullopt, {},
       {"alta.limpieza habia un agente suelto"}},
      {"bateria 14", escenario("bateria_baja"), pedido(), completo, std::nullopt,
       {"El teléfono arrancó el alta con 14% de batería."}, {"alta.equipo marca=\"samsung Galaxy A51\" android=13 bateria=14"}},
      {"bateria 15",
       [] {
         Json e = escenario("bateria_baja");
         // One above the 14 of the previous row, which does warn. Together they fix the limit: 14
         // adds the battery warning and 15 does not.
         e["telefonos"][0]["bateria"] = 15;
         return e;
       }(),
       pedido(), completo, std::nullopt, {}, {}},
      {"bateria desconocida",
       [] {
         Json e = escenario("listo");
         // A battery that cannot be read is logged as `?` and gives no warning, so unknown is not
         // treated as low.
         e["telefonos"][0]["bateria"] = nullptr;
         return e;
       }(),
       pedido(), completo, std::nullopt, {}, {"alta.equipo marca=\"samsung Galaxy A51\" android=13 bateria=? retomar=false"}},
      {"desbloqueo de OEM", escenario("oem_desbloqueado"), pedido(), completo, std::nullopt,
       {"El «Desbloqueo de OEM» está encendido en Opciones de desarrollador. Mientras siga así, la protección contra "
        "restablecimiento de fábrica NO funciona en este equipo: si alguien lo borra, se puede volver a usar sin tu "
        "cuenta. Apagalo desde el teléfono."},
       {"alta.oem_unlock encendido"}},
      {"varios listos sin permitirVarios", escenario("varios_listos"), pedido(false), {"revisando 1"},
       "Hay 2 teléfonos conectados al mismo tiempo:\n\nsamsung Galaxy A51 (serie R58M1234)\nmotorola moto g32 (serie "
       "ZY22GX)\n\nDesconectá todos menos el que estás configurando y volvé a intentar. Es la única forma de estar "
       "seguros de que la administración queda en el equipo correcto.",
       {},
       {"alta.varios conectados=2"}},
      {"varios listos, uno sin nombre",
       [] {
         Json e = escenario("varios_listos");
         // The third phone brings a serial but no brand or model, which exercises the fallback
         // name in the message. It also counts as connected, so the text and the log say 3 instead
         // of 2.
         e["telefonos"].push_back({{"serial", "SINNOMBRE1"}, {"extra_devices", "usb:1-9 transport_id:9"}});
         return e;
       }(),
       pedido(false), {"revisando 1"},
       "Hay 3 teléfonos conectados al mismo tiempo:\n\nsamsung Galaxy A51 (serie R58M1234)\nmotorola moto g32 (serie "
       "ZY22GX)\nEquipo sin identificar (serie SINNOMBRE1)\n\nDesconectá todos menos el que estás configurando y volvé "
       "a intentar. Es la única forma de estar seguros de que la administración queda en el equipo correcto.",
       {},
       {"alta.varios conectados=3"}},
      {"varios listos con permitirVarios", escenario("varios_listos"), pedido(true), completo, std::nullopt, {}, {}},
      {"sin exencion de ahorro ni permiso de uso", escenario("sin_ahorro_ni_uso"), pedido(), completo, std::nullopt,
       {"No se pudo sacar la aplicación del ahorro de energía de Android. El equipo queda administrado igual, pero "
        "cuando pase horas guardado y sin usar puede tardar mucho más en recibir una orden. Si podés, volvé a darlo de "
        "alta con el teléfono conectado.",
        "No se pudo habilitar el registro de uso de apps en este teléfono. El equipo queda administrado igual, pero no "
        "va a informar en qué apps se usa hasta que se habilite, y eso solo se puede hacer con el cable puesto."},
       {"alta.ahorro_energia exento=false", "alta.permiso_uso concedido=false", "alta.ok serial=R58M1234 boleto=entregado avisos=No se pudo sacar"}},
      {"entrega ya registrada",
       [] {
         Json e = escenario("listo");
         // Code 2 means the agent already had a registration. The phone is managed anyway, so the
         // run succeeds with a warning and reports `ya-registrado` as the delivery.
         e["telefonos"][0]["difusion"] = {{"boleto", {2}}};
         return e;
       }(),
       pedido(), completo, std::nullopt,
       {"El teléfono ya estaba registrado, así que no tomó el alta nueva. Buscalo en la lista de equipos."},
       {"alta.ok serial=R58M1234 boleto=ya-registrado"}},
      {"boleto invalido para el agente",
       [] {
         Json e = escenario("listo");
         // Code 3 marks the ticket as invalid for the agent. The owner step is already done by
         // then, so this too is a success with a warning and not a rollback.
         e["telefonos"][0]["difusion"] = {{"boleto", {3}}};
         return e;
       }(),
       pedido(), completo, std::nullopt, {aviso_sin_enlazar}, {"alta.ok serial=R58M1234 boleto=boleto-invalido"}},
  };
  for (const auto& c : casos) comprobar(c);
  // The journal spans all the rows, including those that delivered the ticket or failed halfway.
  EXPECT_EQ(diario.registros().find(boleto_de_prueba), std::string::npos);
  // Shows that the delivery was journaled, so the check above cannot pass merely because the
  // journal was empty.
  EXPECT_NE(diario.registros().find("alta.boleto"), std::string::npos);

  // The level of each kind of entry, as the journal recorded it.
  const std::map<std::string, std::string> niveles = {
      {"alta.inicio", "info"},       {"alta.varios", "info"},      {"alta.ajeno", "warn"},
      {"alta.oem_unlock", "warn"},   {"alta.limpieza", "info"},    {"alta.equipo", "info"},
      {"alta.instalacion", "warn"},  {"alta.dueno", "warn"},       {"alta.dueno_tras_corte", "info"}, {"alta.deshacer", "info"},
      {"alta.verificacion", "warn"}, {"alta.ahorro_energia", "info"}, {"alta.permiso_uso", "info"},
      {"alta.ok", "info"},           {"alta.fallo", "error"},
  };
  // Counts sightings by kind, and just kinds present in `niveles` get a key, which makes its size
  // comparable with that map at the end.
  std::map<std::string, std::size_t> vistos;
  std::istringstream registros(diario.registros());
  // The journal holds one JSON object per line, and a line that does not parse or has no `evento`
  // stops the test.
  for (std::string linea; std::getline(registros, linea);) {
    auto r = leer_json(linea);
    ASSERT_TRUE(r && r->contains("evento")) << linea;
    std::string evento = (*r)["evento"];
    // Kinds without a fixed level in the map, such as `alta.boleto`, are passed over here.
    if (auto it = niveles.find(evento); it != niveles.end()) {
      EXPECT_EQ((*r)["nivel"], it->second) << linea;
      ++vistos[evento];
    }
    // Kept out of the map because its level varies: `warn` when the query itself failed, with
    // `consulta_fallo` in the data, and `info` for an answer, a refusal or a kept agent.
    if (evento == "alta.retomar") {
      bool falla = (*r)["datos"].contains("consulta_fallo");
      EXPECT_EQ((*r)["nivel"], falla ? "warn" : "info") << linea;
    }
  }
  // Each kind in the map must have turned up at least once. Removing the only row that produces
  // one, for example the foreign administrator for `alta.ajeno`, makes this fail even though no
  // level is wrong.
  EXPECT_EQ(vistos.size(), niveles.size());
}

// The phone applied the owner change and the cable went before the answer came back: the run asks
// no second time (Android would refuse it) and rolls nothing back.
TEST(CorridaDeAlta, DuenoAplicadoAntesDelCorteNoSePideOtraVez) {
  prueba::ConRelojAcelerado reloj;
  prueba::AdbSimulado adb(escenario("dueno_aplicado_y_cable_cortado"));
  auto c = prueba::correr_alta(adb, pedido());
  ASSERT_TRUE(c.resultado) << c.resultado.error();
  EXPECT_TRUE(c.resultado->deviceOwner);
  // The detail is the phone's answer to the owner command, and that answer was lost with the
  // cable.
  EXPECT_EQ(c.resultado->detalle, "");
  EXPECT_EQ(adb.contar({"-s", S, "shell", "dpm", "set-device-owner"}), 1u);
  // An uninstall here would mean the run took the cut for a failed owner step and tried to undo it
  // on a managed phone.
  EXPECT_EQ(adb.contar({"-s", S, "uninstall"}), 0u);
}

// Covers the refusals that must leave the phone unchanged, in two groups. A bad serial or an empty
// ticket is caught before adb is used; a missing, repeated or unauthorized phone is found by the
// listing, after `revisando` was emitted.
TEST(CorridaDeAlta, RechazosAntesDeTocarElTelefono) {
  prueba::ConRelojAcelerado reloj;
  const std::string perdido =
      "Perdimos de vista el teléfono.\n\nRevisá que el cable siga conectado en los dos extremos y volvé a intentar.";
  Json duplicado = escenario("listo");
  // The same phone listed twice gives two entries with one serial, so a command sent with `-s`
  // could not tell which one it addresses.
  duplicado["telefonos"].push_back(duplicado["telefonos"][0]);
  Json sin_permiso = escenario("listo");
  sin_permiso["telefonos"][0]["estado"] = "unauthorized";
  // The expected text is taken from the function that describes a phone's situation, so this row
  // checks that the run passes that wording on, joined by a blank line, and not the wording
  // itself.
  const auto sit = adb::situacion_de(S, "unauthorized", false, 0);
  struct Rechazo {
    const char* nombre;
    Json escenario;
    PedidoAlta pedido;
    std::string fallo;
    bool revisa;  // past the input checks: `revisando` emitted and the cable listed
  };
  const std::vector<Rechazo> casos = {
      {"serial con guion", escenario("listo"), {"-s", false, boleto_de_prueba},
       "Este teléfono informa un número de serie que no podemos usar.\n\nProbá con otro cable y otro puerto USB. Si "
       "sigue igual, el equipo no se puede dar de alta por cable: avisale a Dolvar.",
       false},
      {"boleto vacio", escenario("listo"), pedido(false, ""),
       "No se pudo preparar el alta de este teléfono.\n\nVolvé a intentar. Si sigue igual, cerrá Vantel y volvé a "
       "abrirlo.",
       false},
      {"no esta en la lista", escenario("listo"), {"OTRO1", false, boleto_de_prueba}, perdido, true},
      {"serial duplicado", duplicado, pedido(),
       "Hay dos teléfonos conectados que informan el mismo número de serie, y así no hay manera de saber a cuál le "
       "estamos hablando.\n\nDesconectá todos menos el que estás configurando y volvé a intentar.",
       true},
      {"sin permiso", sin_permiso, pedido(), std::string(sit.problema) + "\n\n" + std::string(sit.queHacer), true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    prueba::AdbSimulado adb(c.escenario);
    prueba::BitacoraDesde log;
    auto corrida = prueba::correr_alta(adb, c.pedido);
    ASSERT_FALSE(corrida.resultado);
    EXPECT_EQ(corrida.resultado.error(), c.fallo);
    // Holds for both groups: even a run that got as far as the listing has sent no install,
    // uninstall or changing shell command.
    EXPECT_FALSE(toco_el_telefono(adb));
    if (!c.revisa) {
      EXPECT_TRUE(adb.llamadas().empty());
      EXPECT_TRUE(corrida.eventos.empty());
    } else {
      // The run emits its first stage before it looks at the listing, so a refusal at that point
      // leaves exactly one event.
      EXPECT_EQ(corrida.etapas(), V{"revisando 1"});
    }
    EXPECT_FALSE(alta_en_curso());
    auto entradas = log.entradas();
    // At least the start and the failure. The empty ticket adds `alta.boleto_malformado` between
    // them, which is why the count is not fixed at 2.
    ASSERT_GE(entradas.size(), 2u);
    // The user's text has blank lines, but a log entry is a single line. `normalizar` makes the
    // two comparable: `instalaba.\n\nEl equipo` is written as `instalaba. El equipo`.
    EXPECT_EQ(entradas.back(), "alta.fallo serial=" + c.pedido.serial + " motivo=" + bitacora::normalizar(c.fallo));
  }

  // The adb server failing: its own texts, and its cause and detail in the cable log.
  prueba::AdbSimulado adb(con(escenario("listo"), {{{"args", {"devices", "-l"}}, {"codigo", 1},
                                                    {"errores", "error: could not install *smartsocket* listener"}}}));
  prueba::BitacoraDesde log;
  auto corrida = prueba::correr_alta(adb, pedido());
  ASSERT_FALSE(corrida.resultado);
  // Rebuilds the failure from the same error output and exit code 1 that the simulator gives, with
  // the newline that ends the output. The test therefore checks that the run hands on that
  // diagnosis unchanged.
  auto esperado = adb::fallo_de_adb(adb::Termino{{"", "error: could not install *smartsocket* listener\n", 1}});
  EXPECT_EQ(corrida.resultado.error(), adb::texto_de_fallo(esperado));
  // Both sides of the comparison above come from the same function, so they could agree on an
  // empty text; this rules that out.
  EXPECT_FALSE(corrida.resultado.error().empty());
  EXPECT_TRUE(hay_entrada(log.entradas(), "alta.adb causa=" + esperado.causa + " detalle=")) << log.nuevo();
  EXPECT_FALSE(toco_el_telefono(adb));
}

// Fixes which tickets are accepted: after trimming, 43 characters, or 44 when the last is `=`.
// Other lengths, `+`, `/` and inner blanks are refused before adb is called.
TEST(CorridaDeAlta, FormaDelBoleto) {
  const std::string b43 = boleto_de_prueba;
  // The rows derive their lengths from this one. `substr(1)` gives 42, and `"+" + substr(1)` is
  // back at 43, so in that row the character is the sole reason for the refusal.
  ASSERT_EQ(b43.size(), 43u);
  struct Forma {
    const char* nombre;
    std::string boleto;
    bool valido;
  };
  // The first row ends with a newline and a no-break space, so trimming has to handle more than
  // ASCII blanks. The `/` and inner blank rows replace one character at index 20 and keep the
  // length at 43.
  const std::vector<Forma> casos = {
      {"43 con blancos alrededor", " \t" + b43 + "\n\u00a0", true},
      {"44 terminado en =", b43 + "=", true},
      {"44 terminado en otra cosa", b43 + "A", false},
      {"42", b43.substr(1), false},
      {"45", b43 + "==", false},
      {"con +", "+" + b43.substr(1), false},
      {"con /", b43.substr(0, 20) + "/" + b43.substr(21), false},
      {"blanco en el medio", b43.substr(0, 20) + " " + b43.substr(21), false},
      {"vacio", "", false},
  };
  prueba::ConRelojAcelerado reloj;
  prueba::DiarioDePrueba diario;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    prueba::AdbSimulado adb(escenario("listo"));
    prueba::BitacoraDesde log;
    auto corrida = prueba::correr_alta(adb, pedido(false, c.boleto));
    EXPECT_EQ(corrida.resultado.has_value(), c.valido);
    auto entradas = log.entradas();
    if (c.valido) {
      // Delivered trimmed, and never written out.
      std::string entregado = std::string(texto::recortar(c.boleto));
      // The ticket is the last word of the command, so an untrimmed one would not match. The
      // accepted 44-character form is sent with its `=`, since trimming removes blanks alone.
      EXPECT_EQ(adb.contar({"-s", S, "shell", "am", "broadcast", "-a", "work.dolvar.vantel.ALTA", "-n",
                            "work.dolvar.vantel/com.dolvar.lock.alta.AltaReceiver", "--include-stopped-packages", "--es",
                            "boleto", entregado}),
                1u);
      EXPECT_EQ(log.nuevo().find(entregado), std::string::npos);
    } else {
      // The shape is checked before the phone is looked for, so not even the device listing runs.
      EXPECT_TRUE(adb.llamadas().empty());
      // Exactly the start, the malformed mark and the failure. The mark has no further text, so
      // the rejected ticket is not copied into the log.
      ASSERT_EQ(entradas.size(), 3u) << log.nuevo();
      EXPECT_EQ(entradas[1], "alta.boleto_malformado");
      EXPECT_TRUE(entradas[2].starts_with("alta.fallo serial=R58M1234 motivo=No se pudo preparar el alta"));
    }
  }
  // Checked once for the whole loop, after tickets in accepted and refused forms have passed
  // through.
  EXPECT_EQ(diario.registros().find(b43), std::string::npos);
}

// The owner command can fail for a moment after an install because the phone does not know the
// admin component yet. Four wordings in mixed case must all be recognized as that and retried
// once, with no new stage shown.
TEST(CorridaDeAlta, AdminDesconocidoEnCualquierLetra) {
  prueba::ConRelojAcelerado reloj;
  for (const char* error : {"Error: UNKNOWN ADMIN: ComponentInfo{x}", "unknown admin", "java.lang.IllegalArgumentException: Bad Admin",
                            "Component Not Found: work.dolvar.vantel"}) {
    SCOPED_TRACE(error);
    Json e = escenario("admin_desconocido");
    // Replaces the error output of the scenario's first command rule and keeps its other settings,
    // so the failure still happens just once and the second attempt succeeds.
    e["comandos"][0]["errores"] = error;
    prueba::AdbSimulado adb(e);
    // The clock outlives the loop and its list of sleeps keeps growing. Remembering the size makes
    // `dormidos[antes]` the first sleep of this run and not of an earlier one.
    auto antes = reloj->dormidos().size();
    auto corrida = prueba::correr_alta(adb, pedido());
    ASSERT_TRUE(corrida.resultado) << corrida.resultado.error();
    EXPECT_EQ(corrida.etapas(), completo);  // one `haciendo-dueno` only
    // Two commands behind one visible `haciendo-dueno`: the repeat is not announced to the page.
    EXPECT_EQ(adb.contar({"-s", S, "shell", "dpm", "set-device-owner"}), 2u);
    auto dormidos = reloj->dormidos();
    // Without at least one new sleep the index below would be past the end.
    ASSERT_GT(dormidos.size(), antes);
    // The pause before the second attempt is 3 seconds. It is expected to be the first sleep of
    // the run, so a wait added to an earlier stage would break this line.
    EXPECT_EQ(dormidos[antes], std::chrono::milliseconds(3000));
    // The detail comes from the second attempt, which succeeded, and not from the error of the
    // first.
    EXPECT_TRUE(corrida.resultado->detalle.starts_with("Success: Device owner set to package"));
  }
}

// Checks the sentences the page shows, which the transition table leaves out. The first block
// covers a whole run with a cleanup; the others pick out the texts that change with the reason for
// a stage.
TEST(CorridaDeAlta, TextosDeLasEtapas) {
  prueba::ConRelojAcelerado reloj;
  auto textos = [](const prueba::Corrida& c) {
    V r;
    for (const auto& e : c.eventos) r.push_back(e.etapa + ": " + e.texto);
    return r;
  };
  {
    prueba::AdbSimulado adb(escenario("agente_suelto"));
    auto c = prueba::correr_alta(adb, pedido());
    // This scenario is used because it passes through the seven ordinary stages and `limpiando`,
    // so one comparison covers eight texts.
    EXPECT_EQ(textos(c),
              (V{"revisando: Revisando el teléfono antes de empezar.",
                 "limpiando: Limpiando una instalación anterior que quedó a medias.",
                 "instalando: Instalando la aplicación en el teléfono. En equipos lentos puede tardar un par de minutos.",
                 "haciendo-dueno: Dándole al teléfono los permisos de administración.",
                 "verificando: Comprobando que el teléfono haya quedado administrado.",
                 "entregando-boleto: Enlazando el teléfono con tu empresa.",
                 "ahorro-energia: Sacando la aplicación del ahorro de energía.",
                 "permiso-uso: Habilitando el registro de uso de apps."}));
  }
  {
    prueba::AdbSimulado adb(escenario("cable_en_instalacion"));
    auto c = prueba::correr_alta(adb, pedido());
    // The events are `revisando`, `instalando`, `esperando-cable` and `instalando` again, so index
    // 2 is the wait and index 3 the second install. The size check keeps both in range.
    ASSERT_GE(c.eventos.size(), 4u);
    EXPECT_EQ(c.eventos[2].texto, texto_cable_instalando);
    // The second attempt has its own sentence, different from the one about slow phones shown for
    // the first.
    EXPECT_EQ(c.eventos[3].texto, "Volviendo a instalar la aplicación en el teléfono.");
    // The searched text includes both brackets of the array, so a second warning beside this one
    // would make it fail.
    EXPECT_EQ(escribir_json(a_json(*c.resultado)).find("\"advertencias\":[\"" + aviso_cable + "\"]") != std::string::npos,
              true);
  }
  {
    prueba::AdbSimulado adb(escenario("version_incompatible"));
    auto c = prueba::correr_alta(adb, pedido());
    ASSERT_GE(c.eventos.size(), 3u);
    // Same stage as in the first block but with another text, because here a working install is
    // being replaced and not a half-finished one cleaned up.
    EXPECT_EQ(c.eventos[2].texto, "Quitando una versión anterior de la aplicación.");
  }
  {
    prueba::AdbSimulado adb(escenario("dueno_cable_cortado"));
    auto c = prueba::correr_alta(adb, pedido());
    ASSERT_GE(c.eventos.size(), 4u);
    // Index 3 is the wait after `haciendo-dueno`. Its text says the cut came at the very end,
    // unlike the one shown during an install.
    EXPECT_EQ(c.eventos[3].texto, "Se cortó la conexión justo al final. Volvé a conectar el cable: seguimos solos.");
  }
  {
    prueba::AdbSimulado adb(escenario("dueno_con_cuentas"));
    auto c = prueba::correr_alta(adb, pedido());
    // An exact count, because the rollback must be the last thing the page hears: the failure text
    // itself travels in the result and not as a fifth event.
    ASSERT_EQ(c.eventos.size(), 4u);
    EXPECT_EQ(c.eventos[3].texto, "No se pudo completar. Dejando el teléfono como estaba.");
  }
}

// Follows one simulated phone through several runs. The first leaves it managed but not linked,
// the second resumes and delivers the ticket, and after a reset a third resumes with a newer
// package. State kept by the simulator carries over between runs, so their order matters.
TEST(CorridaDeAlta, EntregaSinRespuestaYSegundaCorridaRetomada) {
  prueba::ConRelojAcelerado reloj;
  prueba::AdbSimulado adb(escenario("entrega_sin_respuesta"));
  auto primera = prueba::correr_alta(adb, pedido());
  ASSERT_TRUE(primera.resultado) << primera.resultado.error();
  EXPECT_EQ(primera.etapas(), completo);
  // Compares the whole record, so an added, missing or reordered member shows. `detalle` is copied
  // from the result because its text varies, and is checked separately for not being empty.
  EXPECT_EQ(escribir_json(a_json(*primera.resultado)),
            escribir_json(Json{{"serial", S},
                               {"deviceOwner", true},
                               {"detalle", primera.resultado->detalle},
                               {"advertencias", {aviso_sin_enlazar}},
                               {"exentoDeAhorro", true},
                               {"boletoEntregado", false},
                               {"entregaBoleto", "sin-respuesta"},
                               {"accesoUso", true}}));
  EXPECT_FALSE(primera.resultado->detalle.empty());

  // The phone is managed now: the next run asks the agent, keeps the installed agent (the
  // package is not newer), skips the device owner and delivers the new ticket.
  adb.borrar_llamadas();
  // Begins a new capture, so the entries checked below cannot come from the first run.
  prueba::BitacoraDesde log;
  auto segunda = prueba::correr_alta(adb, pedido());
  ASSERT_TRUE(segunda.resultado) << segunda.resultado.error();
  EXPECT_EQ(segunda.etapas(), concat({{"revisando 1"}, final_}));
  // No owner command was sent this time, so there is no answer to report.
  EXPECT_EQ(segunda.resultado->detalle, "");
  EXPECT_TRUE(segunda.resultado->boletoEntregado);
  EXPECT_EQ(segunda.resultado->entregaBoleto, "entregado");
  // The warning about the missing link belonged to the first run and must not follow the phone
  // once the ticket is delivered.
  EXPECT_TRUE(segunda.resultado->advertencias.empty());
  // Counts from the cleared call list, so the install and the owner command of the first run do
  // not interfere here or in the next line.
  EXPECT_EQ(adb.contar({"-s", S, "install"}), 0u);
  EXPECT_EQ(adb.contar({"-s", S, "shell", "dpm"}), 0u);
  EXPECT_TRUE(hay_entrada(log.entradas(), "alta.retomar consulta=sin-registro")) << log.nuevo();
  EXPECT_TRUE(hay_entrada(log.entradas(), "alta.equipo marca=\"samsung Galaxy A51\" android=13 bateria=85 retomar=true"));

  // With a newer package on the PC the resumed run installs it first, still without the owner step.
  adb.escribir_escenario(escenario("entrega_sin_respuesta"));
  // The scenario was written anew, which returns the phone to its unmanaged state. This run just
  // brings it back to managed so that the next one has something to resume.
  ASSERT_TRUE(prueba::correr_alta(adb, pedido()).resultado);
  // The third argument is the version of the package offered by the PC. At 130 it is newer than
  // the installed agent, which adds `instalando` to the resumed path.
  auto tercera = prueba::correr_alta(adb, pedido(), 130);
  ASSERT_TRUE(tercera.resultado) << tercera.resultado.error();
  EXPECT_EQ(tercera.etapas(), concat({{"revisando 1", "instalando 1"}, final_}));
  EXPECT_EQ(tercera.resultado->detalle, "");
}

// Shows when the package is asked for: after the loose agent has been cleaned up and before any
// install. A PC without the package therefore fails with the phone already cleaned.
TEST(CorridaDeAlta, SinPaqueteDelAgente) {
  prueba::ConRelojAcelerado reloj;
  prueba::AdbSimulado adb(escenario("agente_suelto"));
  V eventos;
  // Calls the run directly instead of through `correr_alta`, because the test needs its own
  // package source. The source's error must come back word for word.
  auto r = dar_de_alta(
      pedido(), [&](const adb::ProgresoAlta& p) { eventos.push_back(p.etapa); },
      []() -> Resultado<adb::AgenteIncluido, std::string> { return unexpected(std::string("falta el paquete")); });
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "falta el paquete");
  EXPECT_EQ(eventos, (V{"revisando", "limpiando"}));
  EXPECT_EQ(adb.contar({"-s", S, "install"}), 0u);
  // The run must be counted out on this early return too, or the program would go on believing
  // that an enrollment is in progress.
  EXPECT_FALSE(alta_en_curso());
}

// Overlaps two runs to show that they are counted and not just flagged: when the quick one ends,
// the slow one must still hold `alta_en_curso` true. Meanwhile the assistant has to answer without
// using adb.
TEST(CorridaDeAlta, EnCursoMientrasCorreYElAsistenteNoUsaAdb) {
  prueba::ConRelojAcelerado reloj;
  // Two phones, each enrolled by its own run at the same time; the first one installs slowly.
  Json e = escenario("varios_listos");
  // Replaces the scenario's command rules. With delays of 3.0 and 0.5 for the installs, the second
  // run can finish while the first is still inside its own.
  e["comandos"] = {{{"args", {"-s", S, "install", "**"}}, {"demora", 3.0}},
                   {{"args", {"-s", "ZY22GX", "install", "**"}}, {"demora", 0.5}}};
  prueba::AdbSimulado adb(e);
  ASSERT_FALSE(alta_en_curso());
  // Written by the slow thread and read by the test thread without a lock, hence atomic.
  std::atomic<bool> lenta_termino{false};
  // Plain objects, each written by one thread and read only after that thread is joined.
  prueba::Corrida lenta, rapida;
  std::thread a([&] {
    // Several phones must be allowed in both requests; with two connected, a run that does not
    // allow it is refused.
    lenta = prueba::correr_alta(adb, pedido(true));
    lenta_termino = true;
  });
  // Wait for the slow run to reach its install.
  for (int i = 0; i < 400 && adb.contar({"-s", S, "install"}) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The wait above gives up after about 4 seconds (400 turns of 10 ms), so it cannot hang if the
  // install never starts.
  EXPECT_TRUE(alta_en_curso());
  std::thread b([&] { rapida = prueba::correr_alta(adb, {"ZY22GX", true, boleto_de_prueba}); });
  b.join();
  ASSERT_TRUE(rapida.resultado) << rapida.resultado.error();
  // On a busy machine the slow run may have ended already. The overlap checks are then skipped
  // instead of failing for a reason of timing.
  if (!lenta_termino) {
    EXPECT_TRUE(alta_en_curso());  // the other run is still counted
    // The slow run is held inside its install and sends nothing new, so a higher count after the
    // next call would come from the assistant.
    auto llamadas = adb.llamadas().size();
    // While a run is in progress the assistant reports its default state instead of asking the
    // phone.
    EXPECT_EQ(estado_asistente(S), EstadoAsistente{});
    EXPECT_EQ(adb.llamadas().size(), llamadas);
  }
  a.join();
  ASSERT_TRUE(lenta.resultado) << lenta.resultado.error();
  // Checked after both joins, when the count has to be back at zero.
  EXPECT_FALSE(alta_en_curso());
}

// Fixes the JSON text of the record, including the order of its members, which a comparison of
// parsed values might not notice.
TEST(ResultadoAlta, MiembrosEnOrden) {
  // The values follow the declaration order of the struct. `exentoDeAhorro` and `boletoEntregado`
  // are neighbours with opposite values, so swapping them would change the text.
  ResultadoAlta r{"A1", true, "Success", {"uno", "dos"}, false, true, "entregado", false};
  EXPECT_EQ(escribir_json(a_json(r)),
            R"({"serial":"A1","deviceOwner":true,"detalle":"Success","advertencias":["uno","dos"],"exentoDeAhorro":false,"boletoEntregado":true,"entregaBoleto":"entregado","accesoUso":false})");
}

}  // namespace
}  // namespace vantel
