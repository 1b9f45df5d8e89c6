// The simulated adb as the runner sees it: answers, phone state kept across runs, overrides,
// time-lines, the call log; and the program's own choice of tool and environment, seen through
// that log.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <thread>

#include <httplib.h>

#include "adb/adb_de_prueba.h"
#include "adb/operaciones.h"
#include "adb/sondas.h"
#include "apoyo/secretos.h"
#include "adb/ejecutor.h"

namespace vantel::adb {
namespace {

using prueba::CarpetaConAdb;
using prueba::ProcesoSinVentana;
using prueba::VariableTemporal;

// The component in package/receiver form. The simulated phone takes it in `dpm set-device-owner`
// and must print it back unchanged in its device policy dump.
const std::string dueno = "work.dolvar.vantel/com.dolvar.lock.DeviceAdminReceiver";

// The simulated adb with a scenario, first on PATH while the object lives.
class Simulado {
 public:
  // The folder is built first because the other members take their paths from it. The scenario is
  // written in the body, after the variables are set, which is enough because the tool runs only
  // once the object is complete.
  explicit Simulado(const Json& escenario)
      : adb_(CarpetaConAdb::Simulado{}),
        path_("PATH", adb_.path()),
        escenario_("VANTEL_ADB_ESCENARIO", adb_.archivo("escenario.json")),
        estado_("VANTEL_ADB_ESTADO", std::nullopt),
        llamadas_("VANTEL_ADB_LLAMADAS", adb_.archivo("llamadas")) {
    adb_.escribir("escenario.json", escenario.dump());
    // The apk needs only to exist, as the simulator takes no version from its contents. The 150 in
    // the JSON beside it is what the phone reports as versionCode after an install, unless the
    // scenario says otherwise with `version_apk`.
    adb_.escribir("agente.apk", "no es un apk");
    adb_.escribir("agente-version.json", R"({"versionCode": 150, "sha256": "x", "applicationId": "work.dolvar.vantel"})");
  }
  std::string apk() const { return adb_.archivo("agente.apk"); }
  // The log holds one JSON object per line and per run of the tool, in call order. Parsing throws
  // on a damaged line, which fails the test.
  std::vector<Json> llamadas() const {
    std::vector<Json> r;
    std::istringstream s(adb_.leer("llamadas"));
    for (std::string l; std::getline(s, l);) r.push_back(Json::parse(l));
    return r;
  }
  const CarpetaConAdb& carpeta() const { return adb_; }

 private:
  CarpetaConAdb adb_;
  // Declared after `adb_`, so these are destroyed first and the variables stop pointing to the
  // folder before it goes away.
  VariableTemporal path_, escenario_, estado_, llamadas_;
};

// Folds both outcomes into one string so that a check fits on a line. Success gives standard
// output alone; failure gives "FALLO: " plus the error text. A find() that returns 0 with that
// prefix therefore means the command failed, not merely that the words appeared. `limite` is in
// seconds.
std::string salida(const std::vector<std::string>& args, unsigned limite = 12) {
  auto r = ejecutar_adb(args, limite);
  if (!r) return "FALLO: " + texto_de_error(r.error());
  return r->stdout_;
}

Json telefono_samsung() {
  return Json::parse(R"({
    "serial": "R58M1234", "estado": "device", "bateria": 85,
    "propiedades": {"ro.product.manufacturer": "samsung", "ro.product.model": "SM A515F",
                    "ro.product.marketname": "Galaxy A51", "ro.build.version.release": "13"}})");
}

TEST(SimuladorAdb, ListadoYPropiedades) {
  // Phones in states other than "device" must still be listed, though they can't run commands.
  Json t2 = {{"serial", "ZX1"}, {"estado", "unauthorized"}};
  Json t3 = {{"serial", "NP1"}, {"estado", "no permissions"}};
  Simulado sim(Json{{"telefonos", {telefono_samsung(), t2, t3}}});
  std::string l = salida({"devices", "-l"});
  EXPECT_NE(l.find("List of devices attached\n"), std::string::npos);
  // The listing follows adb's layout: the serial is padded to 22 columns, and the space in the
  // model "SM A515F" becomes an underscore.
  EXPECT_NE(l.find("R58M1234              device usb:1-1 product:producto model:SM_A515F"), std::string::npos) << l;
  EXPECT_NE(l.find("ZX1                   unauthorized"), std::string::npos) << l;
  EXPECT_NE(l.find("NP1                   no permissions ("), std::string::npos) << l;
  EXPECT_EQ(salida({"-s", "R58M1234", "shell", "getprop", "ro.build.version.release"}), "13\n");
  // Several commands can travel in a single shell string. The middle property isn't set on this
  // phone and prints an empty line, so the output keeps one line per property and can be read by
  // position.
  EXPECT_EQ(salida({"-s", "R58M1234", "shell",
                    "getprop ro.product.marketname; getprop ro.product.vendor.marketname; getprop ro.product.model"}),
            "Galaxy A51\n\nSM A515F\n");
  EXPECT_EQ(salida({"-s", "R58M1234", "shell", "echo", "ok"}), "ok\n");
  EXPECT_NE(salida({"-s", "R58M1234", "shell", "dumpsys", "battery"}).find("  level: 85\n"), std::string::npos);
  // A command sent to an unauthorized phone fails with adb's own message. Only its beginning is
  // compared, since further text may follow.
  EXPECT_EQ(salida({"-s", "ZX1", "shell", "echo", "ok"}).rfind("FALLO: error: device unauthorized.", 0), 0u);
  EXPECT_EQ(salida({"-s", "OTRO", "shell", "echo", "ok"}), "FALLO: error: device 'OTRO' not found");
  EXPECT_TRUE(salida({"version"}).starts_with("Android Debug Bridge version"));
}

TEST(SimuladorAdb, ElTelefonoCambiaComoUnoDeVerdad) {
  // Each call is a separate run of the tool, so everything checked below depends on state saved
  // between runs. The order matters: absent, installed, owner, then permissions.
  Simulado sim(Json{{"telefonos", {telefono_samsung()}}});
  const std::vector<std::string> s = {"-s", "R58M1234"};
  // Adds the serial in front of each command and allows 60 seconds.
  auto con = [&](std::vector<std::string> resto) {
    std::vector<std::string> a = s;
    a.insert(a.end(), resto.begin(), resto.end());
    return salida(a, 60);
  };
  EXPECT_EQ(con({"shell", "pm", "list", "packages", "work.dolvar.vantel"}), "");
  // Making the agent owner must fail while its package isn't installed. The same command succeeds
  // further down, after the install.
  EXPECT_EQ(con({"shell", "dpm", "set-device-owner", dueno}).find("FALLO: Exception occurred"), 0u);
  // No agent yet: nobody answers the broadcast.
  EXPECT_NE(con({"shell", "am", "broadcast", "--es", "boleto", "b"}).find("result=0\n"), std::string::npos);

  EXPECT_NE(con({"install", "-t", "-r", "-g", sim.apk()}).find("Success"), std::string::npos);
  EXPECT_EQ(con({"shell", "pm", "list", "packages", "work.dolvar.vantel"}), "package:work.dolvar.vantel\n");
  EXPECT_NE(con({"shell", "dumpsys", "package", "work.dolvar.vantel"}).find("versionCode=150 minSdk"), std::string::npos);
  // Installing alone doesn't make the agent the owner; that takes the separate dpm command.
  EXPECT_EQ(con({"shell", "dumpsys", "device_policy"}).find("Device Owner"), std::string::npos);
  EXPECT_EQ(con({"install", sim.apk()}).find("FALLO: adb: failed to install"), 0u);  // no -r

  EXPECT_NE(con({"shell", "dpm", "set-device-owner", dueno}).find("Success: Device owner set"), std::string::npos);
  EXPECT_NE(con({"shell", "dumpsys", "device_policy"}).find("admin=ComponentInfo{" + dueno + "}"), std::string::npos);
  // Once the agent owns the device, Android refuses to remove it, so this check has to come after
  // the owner is set.
  EXPECT_EQ(con({"uninstall", "work.dolvar.vantel"}), "FALLO: Failure [DELETE_FAILED_DEVICE_POLICY_MANAGER]");

  std::string difusion = con({"shell", "am", "broadcast", "-a", "work.dolvar.vantel.ALTA", "-n",
                              "work.dolvar.vantel/com.dolvar.lock.alta.AltaReceiver", "--include-stopped-packages",
                              "--es", "boleto", "b"});
  // With the agent installed, the same kind of broadcast that gave result 0 is answered: 1 for a
  // `boleto`, 2 for a `consulta`, when the scenario sets no other answers.
  EXPECT_NE(difusion.find("Broadcast completed: result=1\n"), std::string::npos) << difusion;
  EXPECT_NE(con({"shell", "am", "broadcast", "--ez", "consulta", "true"}).find("result=2\n"), std::string::npos);

  // App-ops and the battery whitelist keep what was set.
  EXPECT_EQ(con({"shell", "appops", "get", "work.dolvar.vantel", "GET_USAGE_STATS"}),
            "GET_USAGE_STATS: default; time=+3m12s ago\n");
  // The long name "android:get_usage_stats" and the short "GET_USAGE_STATS" lead to the same
  // entry. The value is set and read with the long one but printed with the short one.
  con({"shell", "appops", "set", "work.dolvar.vantel", "android:get_usage_stats", "allow"});
  EXPECT_EQ(con({"shell", "appops", "get", "work.dolvar.vantel", "android:get_usage_stats"}),
            "GET_USAGE_STATS: allow; time=+3m12s ago\n");
  EXPECT_EQ(con({"shell", "dumpsys", "deviceidle", "whitelist"}).find("user,work.dolvar.vantel"), std::string::npos);
  con({"shell", "dumpsys", "deviceidle", "whitelist", "+work.dolvar.vantel"});
  // The leading line break requires the entry to start its own line. The earlier check for absence
  // leaves it out, so it would notice the entry anywhere.
  EXPECT_NE(con({"shell", "dumpsys", "deviceidle", "whitelist"}).find("\nuser,work.dolvar.vantel,"), std::string::npos);
}

TEST(SimuladorAdb, NegativasDeAndroidYRespuestasDelAgente) {
  Json t = telefono_samsung();
  // The phone starts with agent version 120 already installed, so no install step is needed before
  // the refusals.
  t["agente"] = {{"instalado", true}, {"version", 120}};
  // One account on the phone is enough for Android to refuse a new device owner.
  t["cuentas"] = {"com.google"};
  // `nombres` limits the accepted names to the short one, so the long name gets an unknown
  // operation error. `modo_uid` adds a separate line ahead of the package's own mode, and here the
  // two disagree: ignore against allow.
  t["appops"] = {{"nombres", {"GET_USAGE_STATS"}}, {"modo", "allow"}, {"modo_uid", "ignore"}};
  // Broadcast answers are given as a list used in order, with the position kept between runs. An
  // entry is either a bare result code or a code with data.
  t["difusion"] = {{"boleto", {0, 3}}, {"consulta", {{{"resultado", 4}, {"datos", "rechazado:negocio_inactivo"}}}}};
  Json otro = {{"serial", "AJ1"}, {"estado", "device"}, {"dueno_ajeno", "com.other.mdm"}};
  // `version_apk` replaces the 150 from the file: offering 100 to a phone that has 120 is a
  // downgrade, whereas 150 would have been an upgrade.
  Simulado sim(Json{{"telefonos", {t, otro}}, {"version_apk", 100}});

  EXPECT_NE(salida({"-s", "R58M1234", "shell", "dpm", "set-device-owner", dueno}, 120).find("already some accounts on the device"),
            std::string::npos);
  EXPECT_NE(salida({"-s", "R58M1234", "install", "-r", sim.apk()}, 300).find("INSTALL_FAILED_VERSION_DOWNGRADE"),
            std::string::npos);
  EXPECT_EQ(salida({"-s", "R58M1234", "shell", "appops", "get", "work.dolvar.vantel", "android:get_usage_stats"}),
            "Error: Unknown operation string: android:get_usage_stats\n");
  EXPECT_EQ(salida({"-s", "R58M1234", "shell", "appops", "get", "work.dolvar.vantel", "GET_USAGE_STATS"}),
            "Uid mode: GET_USAGE_STATS: ignore\nGET_USAGE_STATS: allow; time=+3m12s ago\n");
  std::vector<std::string> boleto = {"-s", "R58M1234", "shell", "am", "broadcast", "--es", "boleto", "b"};
  EXPECT_NE(salida(boleto, 60).find("result=0\n"), std::string::npos);
  EXPECT_NE(salida(boleto, 60).find("result=3\n"), std::string::npos);
  EXPECT_NE(salida(boleto, 60).find("result=3\n"), std::string::npos);  // the last one repeats
  EXPECT_NE(salida({"-s", "R58M1234", "shell", "am", "broadcast", "--ez", "consulta", "true"}, 60)
                .find("Broadcast completed: result=4, data=\"rechazado:negocio_inactivo\"\n"),
            std::string::npos);
  // The second phone belongs to another owner, and its policy dump must name that package instead
  // of the agent's.
  EXPECT_NE(salida({"-s", "AJ1", "shell", "dumpsys", "device_policy"}, 60).find("admin=ComponentInfo{com.other.mdm/"),
            std::string::npos);
}

TEST(SimuladorAdb, SustitucionesYLineaDeTiempo) {
  // Fixed answers and timed changes together. The first override has `veces` 1, so just one
  // install with -g is rejected. The timeline brings B2 up after four calls, and the install
  // without -g takes A1 offline for one second while answering "closed". The call numbers noted
  // below matter: an extra adb call before the fifth would make B2 come up too early for the
  // checks.
  Json escenario = Json::parse(R"({
    "telefonos": [{"serial": "A1", "estado": "device"}, {"serial": "B2", "estado": "offline"}],
    "comandos": [
      {"args": ["-s", "A1", "install", "-t", "-r", "-g", "**"], "veces": 1, "codigo": 1, "errores": "adb: unknown option -g\n"},
      {"args": ["-s", "*", "shell", "dumpsys", "device_policy"], "colgar": true, "salida": "Current Device"}
    ],
    "linea_de_tiempo": [
      {"tras_llamadas": 4, "serial": "B2", "cambios": {"estado": "device"}},
      {"al_comando": ["-s", "A1", "install", "-t", "-r", "*"], "serial": "A1", "cambios": {"estado": "offline"},
       "durante_segundos": 1, "respuesta": {"codigo": 1, "errores": "adb: failed to install agente.apk: closed\n"}}
    ]})");
  Simulado sim(escenario);
  auto g = ejecutar_adb({"-s", "A1", "install", "-t", "-r", "-g", sim.apk()}, 300);  // call 1
  ASSERT_FALSE(g);
  EXPECT_EQ(texto_de_error(g.error()), "adb: unknown option -g");
  auto cortado = ejecutar_adb({"-s", "A1", "install", "-t", "-r", sim.apk()}, 300);  // call 2
  ASSERT_FALSE(cortado);
  // The cut is recognized from the error text alone, so the simulated message has to match what
  // the program looks for.
  EXPECT_TRUE(es_corte_de_transporte(texto_de_error(cortado.error())));
  EXPECT_NE(salida({"devices"}).find("A1\toffline\nB2\toffline\n"), std::string::npos);  // call 3
  EXPECT_NE(salida({"devices"}).find("B2\toffline"), std::string::npos);                  // call 4
  EXPECT_NE(salida({"devices"}).find("B2\tdevice"), std::string::npos);                   // call 5: B2 came up
  // The outage lasts one second; the extra 100 ms leaves a margin so that the next listing falls
  // after its end.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  EXPECT_NE(salida({"devices"}).find("A1\tdevice"), std::string::npos);  // back after its second
  // The same arguments as call 1 now succeed, because that override has been used up.
  EXPECT_NE(salida({"-s", "A1", "install", "-t", "-r", "-g", sim.apk()}, 300).find("Success"), std::string::npos);

  // The override prints some text and then hangs. Partial output must not count as an answer:
  // after the limit of 1 second the error is SinRespuesta.
  auto colgado = ejecutar_adb({"-s", "A1", "shell", "dumpsys", "device_policy"}, 1);
  ASSERT_FALSE(colgado);
  EXPECT_TRUE(std::holds_alternative<SinRespuesta>(colgado.error()));
}

TEST(SimuladorAdb, RegistroDeLlamadasConElEntornoDelEjecutor) {
  Simulado sim(Json{{"telefonos", {telefono_samsung()}}});
  salida({"start-server"}, 60);
  salida({"-s", "R58M1234", "shell", "echo", "ok"});
  // The first call was numbered 1. The test sets neither mDNS variable itself, so the zeros in the
  // log show what the runner adds to the environment of the tool.
  auto ll = sim.llamadas();
  ASSERT_EQ(ll.size(), 2u);
  EXPECT_EQ(ll[0]["n"], 1);
  EXPECT_EQ(ll[0]["args"], Json({"start-server"}));
  EXPECT_EQ(ll[1]["args"], Json({"-s", "R58M1234", "shell", "echo", "ok"}));
  EXPECT_EQ(ll[1]["entorno"]["ADB_MDNS"], "0");
  EXPECT_EQ(ll[1]["entorno"]["ADB_MDNS_OPENSCREEN"], "0");
}

// Through the program: VANTEL_PUERTO_ADB is read once at its start, so each value needs its own
// process.
TEST(SimuladorAdb, ElProgramaPasaElPuertoSoloCuandoEsValido) {
  // `puerto` is a Json so that it can hold null, which is how the log shows a variable that the
  // tool didn't receive.
  struct Caso {
    const char* valor;
    Json puerto;
  } casos[] = {{" 5038 ", "5038"}, {"50a8", nullptr}, {"", nullptr}, {"+5038", nullptr}};
  // " 5038 " is trimmed and passed on as "5038". Text with a letter or a plus sign is rejected
  // whole, not cut down to its digits, and the program still reaches "listo" without a port.
  for (const auto& c : casos) {
    CarpetaConAdb adb(CarpetaConAdb::Simulado{});
    // The variables go straight into the environment of the launched program, which is why this
    // test uses the bare folder and not Simulado, which changes those of the test process.
    ProcesoSinVentana vantel({"--sin-vigilante"}, {{"PATH", adb.path()},
                                                   {"VANTEL_PUERTO_ADB", c.valor},
                                                   {"VANTEL_ADB_LLAMADAS", adb.archivo("llamadas")}});
    auto r = vantel.llamar("estado_adb");
    EXPECT_EQ(r["resultado"]["causa"], "listo") << r.dump();
    // Checking the state runs more than one adb command, so only the first line of the log is
    // parsed; it must be the start of the server.
    auto linea = Json::parse(adb.leer("llamadas").substr(0, adb.leer("llamadas").find('\n')));
    EXPECT_EQ(linea["args"], Json({"start-server"}));
    EXPECT_EQ(linea["entorno"]["ANDROID_ADB_SERVER_PORT"], c.puerto) << "«" << c.valor << "»";
  }
}

// A copy of the program with `adb/adb` beside it uses that one, not the one on PATH.
TEST(SimuladorAdb, ElAdbJuntoAlProgramaGanaAlDelPath) {
  // Both scripts print their line whatever the arguments are, so the version that comes back tells
  // which tool was run.
  CarpetaConAdb en_path("echo 'Android Debug Bridge del PATH'");
  CarpetaConAdb instalacion;
  std::filesystem::path copia = instalacion.archivo("vantel");
  std::error_code ec;
  // A hard link gives the program a second path without copying its contents. Links can't cross
  // file systems, so when one can't be made the error code leads to a real copy instead of an
  // exception.
  std::filesystem::create_hard_link(VANTEL_BINARIO, copia, ec);
  if (ec) std::filesystem::copy_file(VANTEL_BINARIO, copia);
  std::filesystem::create_directory(instalacion.archivo("adb"));
  instalacion.escribir_guion("adb/adb", "echo 'Android Debug Bridge de al lado'");

  ProcesoSinVentana junto({"--sin-vigilante"}, {{"PATH", en_path.path()}}, copia.string());
  EXPECT_EQ(junto.llamar("preparar_adb")["resultado"], "Android Debug Bridge de al lado");
  EXPECT_EQ(junto.cerrar(), 0);  // one program per folders
  // Same PATH, but launched from its usual place, with no `adb/adb` beside it, so the search goes
  // on to PATH. This shows that the earlier answer came from the location of the copy.
  ProcesoSinVentana normal({"--sin-vigilante"}, {{"PATH", en_path.path()}});
  EXPECT_EQ(normal.llamar("preparar_adb")["resultado"], "Android Debug Bridge del PATH");
}

// The simulated agent registers its phone under the name the program shows on the cable, so the
// stand-in's device list and the cable agree on every phone of the demo's lab.
TEST(SimuladorAdb, ElAgenteRegistraElTelefonoConElNombreQueMuestraElCable) {
  httplib::Server servidor;
  std::mutex m;
  std::vector<Json> registros;
  servidor.Post("/simulado/agente/registrar", [&](const httplib::Request& q, httplib::Response& r) {
    std::lock_guard l(m);
    registros.push_back(Json::parse(q.body));
    r.set_content(R"({"deviceId":"eq_1"})", "application/json");
  });
  int puerto = servidor.bind_to_any_port("127.0.0.1");
  ASSERT_GT(puerto, 0);
  std::thread hilo([&] { servidor.listen_after_bind(); });
  VariableTemporal backend("VANTEL_ADB_SERVIDOR", "http://127.0.0.1:" + std::to_string(puerto));
  const std::string boleto = prueba::secreto("boleto", "UnBoletoDePruebaDelAgenteSimulado-0123456789");

  struct Caso {
    const char* propiedades;
    const char* nombre;
  } casos[] = {
      {R"({"ro.product.marketname": "Galaxy A51", "ro.product.model": "SM-A515F"})", "Galaxy A51"},
      {R"({"ro.product.vendor.marketname": "Redmi 13C", "ro.product.model": "23108RN04Y"})", "Redmi 13C"},
      {R"({"ro.product.model": "moto g54 5G"})", "moto g54 5G"},
  };
  for (const Caso& c : casos) {
    Json telefono = telefono_samsung();
    telefono["propiedades"] = Json::parse(c.propiedades);
    telefono["propiedades"]["ro.product.manufacturer"] = "samsung";
    telefono["agente"] = Json{{"instalado", true}, {"version", 150}, {"dueno", true}};
    Simulado simulado(Json{{"telefonos", Json::array({telefono})}});
    EXPECT_EQ(entregar_boleto("R58M1234", boleto, {}), Entrega::entregado) << c.nombre;
    std::lock_guard l(m);
    ASSERT_EQ(registros.size(), 1u) << c.nombre;
    EXPECT_EQ(registros[0]["modelo"], c.nombre);
    EXPECT_EQ(registros[0]["modelo"], leer_modelo("R58M1234"));
    registros.clear();
  }
  servidor.stop();
  hilo.join();
}

}  // namespace
}  // namespace vantel::adb
