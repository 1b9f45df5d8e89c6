// The stand-in backend's contract beyond the session: permissions per role and the supervisor's
// scope, the device records, the enrollment ticket through the simulated adb, idempotency,
// concurrent writers, bad input, the desktop routes and the built page.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <atomic>
#include <set>
#include <thread>

#include "actualizacion/firma.h"
#include "adb/adb_simulado_apoyo.h"
#include "adb/operaciones.h"
#include "servidor-simulado/suite_de_demo.h"

namespace vantel::prueba {
namespace {

constexpr char kCredencial[] = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// Builds the body of an enrollment request that is complete as it stands. The members of extra are
// laid over it at the top level only: a "consentimiento" in extra would replace the whole block,
// not merge with it, and an empty extra changes nothing.
Json pedido_de_alta(const Json& extra = Json::object()) {
  Json c{{"consentimiento",
          {{"version", "2026-10-18"}, {"fecha", "2026-12-20"}, {"administracion", true}, {"usoApps", true},
           {"ubicacion", false}, {"alojamientoFuera", false}}}};
  for (auto it = extra.begin(); it != extra.end(); ++it) c[it.key()] = it.value();
  return c;
}

// gtest runs SetUpTestSuite once, before the first test, so these tests share one server and what
// it has stored. That is why the tests that turn a switch put it back, and why each idempotency
// key belongs to a single test.
class ContratoSimulado : public SuiteDeDemo<ContratoSimulado> {
 protected:
  // The key file, the page and the file outside it must be on disk before the server is built,
  // because its arguments name their paths.
  static void SetUpTestSuite() {
    carpeta_ = new CarpetaTemporal();
    // The update signing key, given at start.
    clave_ = carpeta_->ruta() + "/firma.pem";
    // A new Ed25519 pair for each run. The private half is written as PEM with no cipher or
    // passphrase, so it can be read without asking for one; the public half stays here to compare
    // with what the server publishes.
    EVP_PKEY* k = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    FILE* f = std::fopen(clave_.c_str(), "wb");
    PEM_write_PrivateKey(f, k, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(f);
    unsigned char pub[32];
    // Goes in as the room in the buffer and comes back as the bytes written; a raw Ed25519 public
    // key is exactly 32 bytes.
    std::size_t n = sizeof pub;
    EVP_PKEY_get_raw_public_key(k, pub, &n);
    // The length is passed explicitly because the raw key may hold a zero byte, where a plain C
    // string would end.
    publica_.assign(reinterpret_cast<char*>(pub), n);
    EVP_PKEY_free(k);
    std::filesystem::create_directories(carpeta_->ruta() + "/pagina/assets");
    std::ofstream(carpeta_->ruta() + "/pagina/index.html") << "<!doctype html><div id=raiz></div>";
    std::ofstream(carpeta_->ruta() + "/pagina/assets/app.js") << "console.log(1)";
    // Lies beside "pagina", not inside it, so "/../secreto.txt" would name it if paths could leave
    // the page's folder. The page test searches every reply for this text.
    std::ofstream(carpeta_->ruta() + "/secreto.txt") << "fuera de la pagina";
    secreto("credencial-diario", kCredencial);
    servidor_ = new ServidorSimulado(carpeta_->ruta() + "/datos",
                                     {"--sembrar", "demo", "--clave-firma", clave_, "--credencial-diario", kCredencial,
                                      "--pagina", carpeta_->ruta() + "/pagina"});
  }
  static inline std::string clave_, publica_;
};

// The table separates two refusals: 403 when the role or the state of the business doesn't allow
// the action, and 404 when the device is outside what the account may see, as with the supervisor
// and device 3. A suspended business can still read its devices (200) but not enroll (403).
TEST_F(ContratoSimulado, PermisosPorRolEnCadaRuta) {
  struct Caso {
    const char* rol;
    const char* metodo;
    const char* ruta;
    int estado;
  };
  // Device 1 is in Ventas (the supervisor's), device 3 in Bodega (not).
  const Caso casos[] = {
      {"dueno", "GET", "/api/devices", 200},        {"admin", "GET", "/api/devices", 200},
      {"rrhh", "GET", "/api/devices", 200},         {"supervisor", "GET", "/api/devices", 200},
      {"auditor", "GET", "/api/devices", 403},      {"empleado", "GET", "/api/devices", 403},
      {"soporte", "GET", "/api/devices", 200},      {"supervisor", "GET", "/api/devices/eqdemo0000000001", 200},
      {"supervisor", "GET", "/api/devices/eqdemo0000000003", 404}, {"rrhh", "GET", "/api/devices/eqdemo0000000003", 200},
      {"dueno", "GET", "/api/devices/eqdemo0000000301", 404},  // another business's
      {"dueno", "POST", "/api/altas", 201},         {"admin", "POST", "/api/altas", 201},
      {"soporte", "POST", "/api/altas", 201},       {"rrhh", "POST", "/api/altas", 403},
      {"supervisor", "POST", "/api/altas", 403},    {"auditor", "POST", "/api/altas", 403},
      {"empleado", "POST", "/api/altas", 403},      {"empleado", "GET", "/api/auth/yo", 200},
      {"auditor", "GET", "/api/auth/sesiones", 200}, {"pendiente", "POST", "/api/altas", 403},
      {"suspendida", "POST", "/api/altas", 403},    {"suspendida", "GET", "/api/devices", 200},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.rol) + " " + c.metodo + " " + c.ruta);
    // The POST cases carry a complete body, so a 403 comes from the permission and can't be hidden
    // by a 400 for missing data. The accepted ones do create enrollments in the shared server.
    auto r = std::string(c.metodo) == "GET" ? s().pedir("GET", c.ruta, std::nullopt, token(c.rol))
                                            : s().pedir(c.metodo, c.ruta, pedido_de_alta(), token(c.rol));
    EXPECT_EQ(r.estado, c.estado) << r.texto;
    // Every refusal must bring both a code for the program and a text that isn't empty.
    if (r.estado >= 400) {
      EXPECT_TRUE(r.json()["error"].is_string());
      EXPECT_FALSE(r.json()["mensaje"].get<std::string>().empty());
    }
  }
  // Without a session, every panel route is 401.
  EXPECT_EQ(s().pedir("GET", "/api/devices").estado, 401);
  EXPECT_EQ(s().pedir("POST", "/api/altas", pedido_de_alta()).estado, 401);
  // The reasons of a business that may not enroll.
  EXPECT_EQ(s().pedir("POST", "/api/altas", pedido_de_alta(), token("pendiente")).json()["error"], "negocio_sin_verificar");
  EXPECT_EQ(s().pedir("POST", "/api/altas", pedido_de_alta(), token("suspendida")).json()["error"], "negocio_suspendido");
}

TEST_F(ContratoSimulado, ElSupervisorVeSoloLosEquiposDeSusGrupos) {
  auto yo = s().pedir("GET", "/api/auth/yo", std::nullopt, token("supervisor")).json();
  ASSERT_EQ(yo["alcance"]["tipo"], "grupos");
  std::set<std::string> suyos;
  // Gathered in a set so that repeated groups would count once: the size of 2 below means two
  // different groups.
  for (const auto& g : yo["alcance"]["grupos"]) suyos.insert(g["id"]);
  ASSERT_EQ(suyos.size(), 2u);
  auto permisos = yo["permisos"];
  EXPECT_NE(std::find(permisos.begin(), permisos.end(), "equipos.ubicar"), permisos.end());

  auto equipos = s().pedir("GET", "/api/devices", std::nullopt, token("supervisor")).json();
  ASSERT_FALSE(equipos.empty());
  // Each device listed must belong to one of the supervisor's groups; a single one from elsewhere
  // fails and is printed whole.
  for (const auto& e : equipos) EXPECT_TRUE(suyos.count(e["grupo"]["id"])) << e.dump();
  auto todos = s().pedir("GET", "/api/devices", std::nullopt, token("dueno")).json();
  // Strictly more for the owner: without this, a list that filtered nothing would pass whenever
  // the supervisor's groups covered the whole business.
  EXPECT_GT(todos.size(), equipos.size());
}

TEST_F(ContratoSimulado, LosEquiposTraenLoQueLeeLaPagina) {
  auto lista = s().pedir("GET", "/api/devices", std::nullopt, token("dueno")).json();
  ASSERT_GE(lista.size(), 290u);
  for (const char* m : {"id", "serial", "imei", "manufacturer", "model", "androidVersion", "desiredState", "reportedState",
                        "stale", "lastSeenAt", "isDeviceOwner", "releasedAt", "createdAt", "empleado", "grupo",
                        "batteryPct", "almacenamiento", "agentVersion", "perdidoHasta", "politica", "consentimientos"})
    EXPECT_TRUE(lista[0].contains(m)) << m;
  // The comparisons below add 0 or 1 per device, so these are counts. They require the demo data
  // to hold silent, released and assigned phones, the cases the page has to draw; the member check
  // above only asks that a name is present, and its value may be null.
  int sinSenal = 0, liberados = 0, asignados = 0;
  for (const auto& e : lista) {
    sinSenal += e["stale"] == true;
    liberados += !e["releasedAt"].is_null();
    asignados += !e["empleado"].is_null();
  }
  EXPECT_GT(sinSenal, 0);
  EXPECT_GT(liberados, 0);
  EXPECT_GT(asignados, 200);

  auto detalle = s().pedir("GET", "/api/devices/eqdemo0000000001", std::nullopt, token("dueno")).json();
  EXPECT_EQ(detalle["device"]["id"], "eqdemo0000000001");
  EXPECT_TRUE(detalle["asignacion"].is_object());
  EXPECT_TRUE(detalle["pendingCommands"].is_array());
  EXPECT_TRUE(detalle["lastAudit"].is_array());
  EXPECT_TRUE(detalle["ubicacionDisponible"].is_boolean());
}

// A phone with the agent installed and owner, ready for its ticket.
Json telefono_con_agente(const std::string& serial) {
  // The ticket tests describe their phones with this and vary only the serial. The maker and the
  // Android version given here are the ones the service must show after the phone registers.
  return Json{{"serial", serial},
              {"estado", "device"},
              {"propiedades",
               {{"ro.product.manufacturer", "motorola"}, {"ro.product.model", "moto g54 5G"}, {"ro.build.version.release", "14"}}},
              {"agente", {{"instalado", true}, {"version", 42}, {"dueno", true}}}};
}

TEST_F(ContratoSimulado, ElBoletoViajaPorElAdbSimuladoYElTelefonoSeRegistra) {
  // SIMALTA001 registers with success, SIMALTA002 receives the bad tickets, and R01X1007919 is the
  // phone the service already manages. The variable set next gives the simulated adb the server's
  // address, and it is removed at the end so that later tests don't inherit it.
  AdbSimulado adb(Json{{"telefonos", Json::array({telefono_con_agente("SIMALTA001"), telefono_con_agente("SIMALTA002"),
                                                  telefono_con_agente("R01X1007919")})}});
  ::setenv("VANTEL_ADB_SERVIDOR", s().url().c_str(), 1);
  // Requests a ticket as the admin. It checks with EXPECT because an ASSERT can't be used in a
  // lambda that returns a value.
  auto pedir_alta = [&](const Json& extra = Json::object()) {
    auto r = s().pedir("POST", "/api/altas", pedido_de_alta(extra), token("admin"));
    EXPECT_EQ(r.estado, 201) << r.texto;
    return r.json();
  };
  auto sin_avisos = [](const adb::ProgresoAlta&) {};

  // The employee, the label and the serial are stated when the ticket is requested, and the phone
  // never sends the first two: finding them on the device record later shows that the service
  // carried them over from the ticket.
  Json alta = pedir_alta({{"vinculo", {{"empleadoId", "emdemo0000000235"}}}, {"etiqueta", "Reparto 12"}, {"serialAdb", "SIMALTA001"}});
  std::string boleto = alta["boleto"];
  EXPECT_EQ(boleto.size(), 43u);
  EXPECT_EQ(boleto.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"), std::string::npos);
  auto pendiente = s().pedir("GET", "/api/altas/" + alta["id"].get<std::string>(), std::nullopt, token("admin")).json();
  EXPECT_EQ(pendiente["estado"], "pendiente");

  // The ticket travels to the simulated phone, which registers with the server by itself. The
  // state is read right after with no wait, so the registration must be complete by the time this
  // call returns.
  EXPECT_EQ(adb::entregar_boleto("SIMALTA001", boleto, sin_avisos), adb::Entrega::entregado);
  auto usado = s().pedir("GET", "/api/altas/" + alta["id"].get<std::string>(), std::nullopt, token("admin")).json();
  ASSERT_EQ(usado["estado"], "usado") << usado.dump();
  std::string id = usado["deviceId"];
  auto equipo = s().pedir("GET", "/api/devices/" + id, std::nullopt, token("admin")).json()["device"];
  EXPECT_EQ(equipo["serial"], "SIMALTA001");
  EXPECT_EQ(equipo["manufacturer"], "motorola");
  EXPECT_EQ(equipo["androidVersion"], "14");
  EXPECT_EQ(equipo["etiqueta"], "Reparto 12");
  EXPECT_EQ(equipo["empleado"]["id"], "emdemo0000000235");
  EXPECT_EQ(equipo["consentimientos"]["usoApps"], true);
  auto lista = s().pedir("GET", "/api/devices", std::nullopt, token("admin")).json();
  EXPECT_TRUE(std::any_of(lista.begin(), lista.end(), [&](const Json& e) { return e["id"] == id; }));
  // Asks the phone itself, so both ends are checked: the service says "usado" and the agent says
  // registered.
  auto registrado = adb::preguntar_alta("SIMALTA001");
  ASSERT_TRUE(registrado);
  EXPECT_EQ(registrado->tipo, adb::RespuestaDeAlta::Tipo::registrado);

  // The same ticket on another phone, a made-up one, and a phone the service already manages.
  struct Caso {
    std::string serial, boleto, motivo;
  };
  // Needs a ticket of its own that nobody has used. With the first one, the managed phone would be
  // refused for "boleto_usado" and the check for a phone already registered would not be reached.
  Json tercera = pedir_alta();
  // The made-up ticket has 43 characters from the permitted alphabet, the same shape as a real
  // one, so it is refused for being unknown and not for its form.
  const Caso casos[] = {{"SIMALTA002", boleto, "boleto_usado"},
                        {"SIMALTA002", std::string(43, 'x'), "boleto_desconocido"},
                        {"R01X1007919", tercera["boleto"], "equipo_ya_registrado"}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.motivo);
    // SIMALTA002 takes part in two cases, so the scenario is written again on each turn and every
    // case begins with the phones as described above.
    adb.escribir_escenario(Json{{"telefonos", Json::array({telefono_con_agente("SIMALTA002"), telefono_con_agente("R01X1007919")})}});
    EXPECT_EQ(adb::entregar_boleto(c.serial, c.boleto, sin_avisos), adb::Entrega::boleto_invalido);
    // The delivery returns boleto_invalido for all three cases; only the phone's answer carries
    // the reason that tells them apart.
    auto r = adb::preguntar_alta(c.serial);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->tipo, adb::RespuestaDeAlta::Tipo::rechazado);
    EXPECT_EQ(r->motivo.value_or(""), c.motivo);
  }
  // A refusal for the phone's sake also marks the ticket at the service, with the same reason and
  // a text for the person who asked for it.
  auto rechazada = s().pedir("GET", "/api/altas/" + tercera["id"].get<std::string>(), std::nullopt, token("admin")).json();
  EXPECT_EQ(rechazada["estado"], "rechazado");
  EXPECT_EQ(rechazada["motivo"], "equipo_ya_registrado");
  EXPECT_FALSE(rechazada["mensaje"].get<std::string>().empty());
  ::unsetenv("VANTEL_ADB_SERVIDOR");
}

TEST_F(ContratoSimulado, LaMismaClaveDeIdempotenciaNoCreaDosVeces) {
  // The same body is sent twice. The repeat must answer 201 like the first, with the same id and
  // the same ticket, so a program that lost the first reply can ask again and go on; a different
  // key gives a different enrollment.
  Json c = pedido_de_alta({{"idempotencia", "clave-de-prueba-1"}});
  auto a = s().pedir("POST", "/api/altas", c, token("dueno"));
  auto b = s().pedir("POST", "/api/altas", c, token("dueno"));
  ASSERT_EQ(a.estado, 201);
  EXPECT_EQ(b.estado, 201);
  EXPECT_EQ(a.json()["id"], b.json()["id"]);
  EXPECT_EQ(a.json()["boleto"], b.json()["boleto"]);
  auto otra = s().pedir("POST", "/api/altas", pedido_de_alta({{"idempotencia", "clave-de-prueba-2"}}), token("dueno"));
  EXPECT_NE(otra.json()["id"], a.json()["id"]);
}

TEST_F(ContratoSimulado, DieciseisEscritoresALaVezNoPierdenNada) {
  std::vector<std::thread> hilos;
  // Sized beforehand so that each thread writes only its own element. The vector never grows while
  // they run, and no lock is needed; the failure count is shared, hence atomic.
  std::vector<std::string> ids(16);
  std::atomic<int> fallos{0};
  // Signed in before the writers start: sixteen sign-ins at once would meet the limit on attempts.
  const std::string dueno = token("dueno");
  for (int i = 0; i < 16; ++i)
    hilos.emplace_back([&, i] {
      // A different key for each thread, otherwise idempotency would hand several of them the same
      // enrollment and the count of 16 ids would fail.
      auto r = s().pedir("POST", "/api/altas", pedido_de_alta({{"idempotencia", "concurrente-" + std::to_string(i)}}), dueno);
      if (r.estado != 201) ++fallos;
      else ids[static_cast<std::size_t>(i)] = r.json()["id"];
    });
  // Nothing is read from ids until every thread has ended.
  for (auto& h : hilos) h.join();
  EXPECT_EQ(fallos.load(), 0);
  // Sixteen different ids show that no two writers received the same one; the reads that follow
  // show that none was overwritten when the server saved the others.
  EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 16u);
  for (const auto& id : ids) {
    auto r = s().pedir("GET", "/api/altas/" + id, std::nullopt, dueno);
    EXPECT_EQ(r.estado, 200) << id << ": " << r.texto;
  }
}

TEST_F(ContratoSimulado, LaEntradaMalaTieneSuErrorYNoCambiaNada) {
  struct Caso {
    const char* nombre;
    const char* metodo;
    const char* ruta;
    // Kept as raw text, not Json, because some cases are deliberately not valid JSON. An empty one
    // means the request goes without a body.
    std::string cuerpo;
    int estado;
    const char* error;
  };
  // Used as the company name in a registration whose other members are filled in, so that the
  // length is what gets it refused.
  const std::string largo(130, 'a');
  const Caso casos[] = {
      {"no es JSON", "POST", "/api/auth/entrar", "{correo", 400, "json_invalido"},
      {"no es un objeto", "POST", "/api/auth/entrar", "[1,2]", 400, "datos_invalidos"},
      {"tipo equivocado", "POST", "/api/auth/entrar", R"({"correo":5,"clave":"x"})", 400, "datos_invalidos"},
      {"falta un dato", "POST", "/api/auth/entrar", R"({"correo":"a@b.test"})", 400, "datos_invalidos"},
      {"texto demasiado largo", "POST", "/api/registro",
       R"({"empresa":{"razonSocial":")" + largo + R"(","pais":"HN","documentoFiscal":"12345"},"administrador":{"nombre":"Nadie","correo":"nadie@mal.test","clave":"12345678"},"aceptaTerminos":{"version":"1"},"declaraTelefonosDeLaEmpresa":true})",
       400, "datos_invalidos"},
      {"más de 1 MiB", "POST", "/api/registro", std::string(1024 * 1024 + 10, ' '), 413, "demasiado_grande"},
      {"ruta que no existe", "GET", "/api/no-existe", "", 404, "no_encontrado"},
      {"método equivocado", "PATCH", "/api/auth/yo", "{}", 405, "metodo_no_permitido"},
  };
  // No case carries a session, so the 404 and the 405 also show that an unknown route or a wrong
  // method is answered as such and not with 401.
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    auto r = s().pedir(c.metodo, c.ruta, c.cuerpo.empty() ? std::nullopt : std::optional<std::string>(c.cuerpo));
    EXPECT_EQ(r.estado, c.estado) << r.texto;
    EXPECT_EQ(r.json()["error"], c.error);
    EXPECT_TRUE(r.json()["mensaje"].is_string());
  }
  // The refused registration created no account.
  EXPECT_EQ(s().pedir("POST", "/api/auth/entrar", Json{{"correo", "nadie@mal.test"}, {"clave", "12345678"}}).json()["error"],
            "credenciales");
  // A missing member says which.
  auto r = s().pedir("POST", "/api/altas", Json::object(), token("dueno"));
  EXPECT_EQ(r.estado, 400);
  EXPECT_EQ(r.json()["campo"], "consentimiento");
}

TEST_F(ContratoSimulado, ActualizacionFirmadaConLaClaveDadaVersionYCambioDeVersionMinima) {
  // No update has been announced yet, so the answer is 204 with no body. This relies on other
  // tests leaving the update mode at "ninguna".
  EXPECT_EQ(s().pedir("GET", "/api/escritorio/actualizacion?version=1.0.0").estado, 204);
  ASSERT_EQ(s().pedir("POST", "/simulado/actualizacion", Json{{"modo", "obligatoria"}, {"version", "1.2.0"}}).estado, 200);
  auto m = s().pedir("GET", "/api/escritorio/actualizacion?version=1.0.0&variante=normal&target=linux&arch=x86_64");
  ASSERT_EQ(m.estado, 200) << m.texto;
  Json manifiesto = m.json();
  EXPECT_EQ(manifiesto["version"], "1.2.0");
  EXPECT_EQ(manifiesto["obligatoria"], true);
  EXPECT_FALSE(manifiesto["novedades"].empty());
  // A program already at the announced version is offered nothing, even though the update is
  // mandatory.
  EXPECT_EQ(s().pedir("GET", "/api/escritorio/actualizacion?version=1.2.0").estado, 204);

  // The package verifies with the public half of the key given at start.
  auto clave = s().pedir("GET", "/simulado/actualizacion/clave-publica").json()["clavePublica"].get<std::string>();
  auto publica = actualizacion::leer_clave_publica(clave);
  ASSERT_TRUE(publica) << publica.error();
  // Compares raw bytes: the key as published, once decoded, against the half kept when the pair
  // was made. This ties the signature check below to the key given at start and not to some other
  // pair.
  EXPECT_EQ(std::string(publica->clave.begin(), publica->clave.end()), publica_);
  Json paquete = manifiesto["plataformas"]["linux-x86_64"];
  std::string url = paquete["url"];
  // Must hold before the next step, which cuts the server's address off the front to get the path
  // that pedir takes.
  ASSERT_TRUE(url.starts_with(s().url()));
  auto descarga = s().pedir("GET", url.substr(s().url().size()));
  ASSERT_EQ(descarga.estado, 200);
  std::string archivo = carpeta_->ruta() + "/paquete.bin";
  // The temporary stream closes at the end of the statement, so the file is complete on disk
  // before its signature is verified.
  std::ofstream(archivo, std::ios::binary) << descarga.texto;
  auto firma = actualizacion::verificar_firma(*publica, paquete["firma"].get<std::string>(), archivo);
  EXPECT_TRUE(firma) << firma.error();
  // One byte more and the same signature must fail; otherwise the success above would prove
  // little.
  std::ofstream(archivo, std::ios::binary | std::ios::app) << "x";
  EXPECT_FALSE(actualizacion::verificar_firma(*publica, paquete["firma"].get<std::string>(), archivo));

  // The version switch: an older program gets 426 everywhere but its own routes.
  ASSERT_EQ(s().pedir("POST", "/simulado/version-minima", Json{{"version", "1.1.0"}}).estado, 200);
  httplib::Headers viejo{{"X-Vantel-Version", "1.0.0"}};
  // Sent with a valid session, so the 426 is due to the version header alone.
  auto rechazo = s().pedir("GET", "/api/auth/yo", std::nullopt, token("dueno"), viejo);
  EXPECT_EQ(rechazo.estado, 426);
  EXPECT_EQ(rechazo.json()["error"], "version_vieja");
  auto version = s().pedir("GET", "/api/escritorio/version", std::nullopt, std::nullopt, viejo);
  EXPECT_EQ(version.estado, 200);
  EXPECT_TRUE(version.json()["url"].get<std::string>().starts_with("https://"));
  // The minimum is inclusive: 1.1.0 passes when the minimum is 1.1.0, while 1.0.0 was refused.
  EXPECT_EQ(s().pedir("GET", "/api/auth/yo", std::nullopt, token("dueno"), {{"X-Vantel-Version", "1.1.0"}}).estado, 200);
  // Both switches are put back because the server is shared with the rest of the suite.
  ASSERT_EQ(s().pedir("POST", "/simulado/version-minima", Json{{"version", ""}}).estado, 200);
  ASSERT_EQ(s().pedir("POST", "/simulado/actualizacion", Json{{"modo", "ninguna"}}).estado, 200);
}

TEST_F(ContratoSimulado, ElDiarioSeGuardaConLaCredencialYSeLee) {
  Json lote{{"tEnvio", 1}, {"origen", "pc"}, {"instalacion", "inst-1"}, {"sesion", "s_0011223344556677"},
            {"version", "1.0.0"}, {"lineas", Json::array({{{"seq", 0}, {"t", 1}, {"nivel", "info"}, {"evento", "app.arranque"}, {"datos", nullptr}}})}};
  EXPECT_EQ(s().pedir("POST", "/api/diario", lote, std::string(64, 'f')).estado, 401);
  EXPECT_EQ(s().pedir("POST", "/api/diario", lote).estado, 401);
  EXPECT_EQ(s().pedir("POST", "/api/diario", lote, std::string(kCredencial)).estado, 204);
  Json demasiados = lote;
  demasiados["lineas"] = Json::array();
  // One good line repeated 201 times, under the right credential, so only the number of lines can
  // cause the 400.
  for (int i = 0; i < 201; ++i) demasiados["lineas"].push_back(lote["lineas"][0]);
  EXPECT_EQ(s().pedir("POST", "/api/diario", demasiados, std::string(kCredencial)).estado, 400);
  auto lotes = s().pedir("GET", "/simulado/diario").json()["lotes"];
  // Exactly one batch is kept: the two with 401 and the one with 400 left nothing behind. The
  // count also depends on no other test of this suite getting a batch accepted.
  ASSERT_EQ(lotes.size(), 1u);
  EXPECT_EQ(lotes[0]["cuerpo"]["lineas"][0]["evento"], "app.arranque");
}

// For the tests' secrets sweep the stand-in lists every secret it hands out or accepts (never
// the demo accounts' public ones) and copies the journal batches it keeps; its standard error
// names a mail but never its code, nor any token, pass or ticket.
TEST(ServidorSimuladoBarrido, AnotaLoQueEntregaGuardaElDiarioYNoLoEscribeEnSuRegistro) {
  // Uses a server of its own, since it has to stop it and then read everything it wrote.
  CarpetaTemporal c;
  const std::string lista = c.ruta() + "/secretos.txt", salidas = c.ruta() + "/salidas";
  ServidorSimulado s(c.ruta() + "/datos", {"--sembrar", "demo", "--credencial-diario", kCredencial},
                     {"VANTEL_SECRETOS_DE_PRUEBA=" + lista, "VANTEL_SALIDAS_DE_PRUEBA=" + salidas});
  const std::string rrhh = "rrhh@vantel-demo.test";
  // This account belongs to two businesses, so signing in yields a pass for choosing one. A
  // missing member becomes an empty text here and is caught by the length check further down.
  auto eleccion = s.pedir("POST", "/api/auth/entrar", Json{{"correo", "dos-empresas@vantel-demo.test"}, {"clave", "vantel-demo"}}).json();
  const std::string pase = eleccion.value("pase", "");
  const std::string token = s.entrar("dueno@vantel-demo.test");
  auto alta = s.pedir("POST", "/api/altas", pedido_de_alta(), token).json();
  const std::string boleto = alta.value("boleto", "");
  ASSERT_EQ(s.pedir("POST", "/api/auth/restablecer/pedir", Json{{"correo", rrhh}}).estado, 204);
  const std::string codigo = s.ultimo_codigo(rrhh);
  ASSERT_EQ(s.pedir("POST", "/api/auth/restablecer/confirmar", Json{{"correo", rrhh}, {"codigo", codigo}, {"claveNueva", "clave-de-rrhh-9"}}).estado, 204);
  const std::string otro = s.entrar(rrhh, "clave-de-rrhh-9");
  auto inicio = s.pedir("POST", "/api/auth/segundo-factor/iniciar", Json::object(), otro).json();
  const std::string totp = inicio.value("secreto", "");
  Json lote{{"instalacion", "inst-barrido"}, {"lineas", Json::array({{{"evento", "app.barrido"}}})}};
  ASSERT_EQ(s.pedir("POST", "/api/diario", lote, std::string(kCredencial)).estado, 204);
  // Stopped before its files are read, so that the list, the journal copies and the standard error
  // are complete.
  ASSERT_EQ(s.parar(), 0);
  // An empty value would be found in any text and would spoil the searches below, so each secret
  // must really have been obtained first.
  for (const std::string* v : {&pase, &token, &boleto, &codigo, &otro, &totp}) ASSERT_GE(v->size(), 8u);

  std::ifstream f(lista);
  std::string anotado((std::istreambuf_iterator<char>(f)), {});
  // Each entry is the kind, a tab, the value and a line end. Searching with the line end included
  // means a value cut short or with something added doesn't count.
  for (const auto& [tipo, valor] :
       std::vector<std::pair<std::string, std::string>>{{"pase", pase}, {"token-de-sesion", token}, {"boleto", boleto},
                                                        {"codigo-de-correo", codigo}, {"clave", "clave-de-rrhh-9"},
                                                        {"token-de-sesion", otro}, {"secreto-totp", totp}})
    EXPECT_NE(anotado.find(tipo + "\t" + valor + "\n"), std::string::npos) << tipo;
  EXPECT_EQ(anotado.find("vantel-demo"), std::string::npos);
  EXPECT_EQ(anotado.find("JBSWY3DPEHPK3PXPJBSWY3DPEHPK3PXP"), std::string::npos);

  std::string diario;
  // Reads every file in the folder into one text, so the check doesn't depend on how the copies
  // are named.
  for (const auto& e : std::filesystem::directory_iterator(salidas)) {
    std::ifstream d(e.path());
    diario += std::string((std::istreambuf_iterator<char>(d)), {});
  }
  EXPECT_NE(diario.find("\"inst-barrido\""), std::string::npos) << diario;

  const std::string errores = s.errores();
  // Finding the mail's line first shows that the standard error was really captured; without it,
  // the absence of secrets below would also hold for an empty log.
  EXPECT_NE(errores.find("correo para " + rrhh + ": Elegí una contraseña nueva"), std::string::npos) << errores;
  for (const std::string* v : {&pase, &token, &boleto, &codigo, &otro, &totp})
    EXPECT_EQ(errores.find(*v), std::string::npos) << errores;
  // The run's own sweep searches for them too.
  for (const std::string* v : {&pase, &token, &boleto, &codigo, &otro, &totp}) secreto("de-un-servidor-simulado", *v);
}

TEST_F(ContratoSimulado, UnaRutaDemoradaContestaTardeDespuesDeHacerSuTrabajo) {
  ASSERT_EQ(s().pedir("POST", "/simulado/demora", Json{{"metodo", "POST"}, {"ruta", "/api/altas"}, {"ms", 400}}).estado, 200);
  // A steady clock, so a change of the system's time can't alter the measure.
  auto antes = std::chrono::steady_clock::now();
  auto r = s().pedir("POST", "/api/altas", pedido_de_alta({{"idempotencia", "demorada"}}), token("dueno"));
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - antes).count();
  // The delay is removed before the results are judged, so a failed expectation doesn't leave the
  // route slow for other tests and the repeat below isn't held back.
  ASSERT_EQ(s().pedir("POST", "/simulado/demora", Json{{"metodo", "POST"}, {"ruta", "/api/altas"}, {"ms", 0}}).estado, 200);
  EXPECT_EQ(r.estado, 201);
  EXPECT_GE(ms, 400);
  // The work was done: the same key gives the same enrollment back at once.
  EXPECT_EQ(s().pedir("POST", "/api/altas", pedido_de_alta({{"idempotencia", "demorada"}}), token("dueno")).json()["id"], r.json()["id"]);
}

TEST_F(ContratoSimulado, LaPaginaSeSirveYLasRutasDesconocidasDanSuIndice) {
  struct Caso {
    const char* ruta;
    int estado;
    const char* contiene;
  };
  // Unknown paths get the page's index with 200, so the page can resolve its own routes. The two
  // that climb out of the folder, plain and with the dots encoded as %2e, get that index too and
  // not the file; under /api/ an unknown path stays a 404.
  const Caso casos[] = {{"/", 200, "id=raiz"},
                        {"/assets/app.js", 200, "console.log"},
                        {"/personas/algo", 200, "id=raiz"},
                        {"/../secreto.txt", 200, "id=raiz"},
                        {"/%2e%2e/secreto.txt", 200, "id=raiz"},
                        {"/api/nada", 404, "no_encontrado"}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.ruta);
    auto r = s().pedir("GET", c.ruta);
    EXPECT_EQ(r.estado, c.estado);
    EXPECT_NE(r.texto.find(c.contiene), std::string::npos) << r.texto;
    EXPECT_EQ(r.texto.find("fuera de la pagina"), std::string::npos);
    // The browser mode's page carries the window's policy; the service's replies are not kept.
    auto cabecera = [&](const char* nombre) {
      auto it = r.cabeceras.find(nombre);
      // A missing header reads as empty text, so the check fails with a message instead of reading
      // past the end.
      return it == r.cabeceras.end() ? std::string() : it->second;
    };
    EXPECT_EQ(cabecera("X-Content-Type-Options"), "nosniff");
    if (std::string(c.ruta).starts_with("/api/")) {
      EXPECT_EQ(cabecera("Cache-Control"), "no-store");
    } else {
      EXPECT_NE(cabecera("Content-Security-Policy").find("frame-ancestors 'none'"), std::string::npos);
      // The semicolon is part of the search: it shows that nothing follows 'self' in the list,
      // such as permission for inline scripts.
      EXPECT_NE(cabecera("Content-Security-Policy").find("script-src 'self';"), std::string::npos);
    }
  }
  // The loop only saw an error reply from the service; this checks a successful one that carries
  // account data.
  auto yo = s().pedir("GET", "/api/auth/yo", std::nullopt, token("dueno")).cabeceras;
  EXPECT_EQ(yo.count("Cache-Control") ? yo.find("Cache-Control")->second : "", "no-store");
}

// Tickets expire: the stand-in's clock moves a day on a suite of its own.
TEST(ServidorSimuladoBoleto, UnBoletoVencidoNoRegistraAlTelefono) {
  CarpetaTemporal carpeta;
  ServidorSimulado s(carpeta.ruta() + "/datos");
  std::string token = s.entrar("admin@vantel-demo.test");
  auto alta = s.pedir("POST", "/api/altas", pedido_de_alta(), token).json();
  // 25 hours are 90000 seconds, past a ticket life of one day. The session opened before the move
  // is still used for the reads that follow.
  ASSERT_EQ(s.pedir("POST", "/simulado/reloj", Json{{"segundos", 25 * 3600}}).estado, 200);
  EXPECT_EQ(s.pedir("GET", "/api/altas/" + alta["id"].get<std::string>(), std::nullopt, token).json()["estado"], "vencido");
  AdbSimulado adb(Json{{"telefonos", Json::array({telefono_con_agente("SIMVENCE01")})}});
  ::setenv("VANTEL_ADB_SERVIDOR", s.url().c_str(), 1);
  EXPECT_EQ(adb::entregar_boleto("SIMVENCE01", alta["boleto"].get<std::string>(), [](const adb::ProgresoAlta&) {}),
            adb::Entrega::boleto_invalido);
  // The answer is taken and the variable removed before the ASSERT, which would leave the test at
  // once if there were no answer.
  auto r = adb::preguntar_alta("SIMVENCE01");
  ::unsetenv("VANTEL_ADB_SERVIDOR");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->motivo.value_or(""), "boleto_vencido");
  // The attempt doesn't change the ticket: it stays "vencido" and doesn't become "rechazado", as
  // the one offered to an already managed phone does.
  EXPECT_EQ(s.pedir("GET", "/api/altas/" + alta["id"].get<std::string>(), std::nullopt, token).json()["estado"], "vencido");
}

}  // namespace
}  // namespace vantel::prueba
