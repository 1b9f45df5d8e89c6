// The adb server lifecycle: failure records from texts, the start-and-check sequence against
// scripted adb tools, and the real adb (Debian's) on a private port.
#include "adb/servidor.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "adb/adb_de_prueba.h"
#include "diario/bitacora.h"
#include "plataforma/plataforma.h"

namespace vantel::adb {
namespace {

using prueba::CarpetaConAdb;
using prueba::CarpetaTemporal;
using prueba::ProcesoSinVentana;
using prueba::VariableTemporal;

// These two strings repeat the program's wording for the "colgado" cause exactly. FalloDeAdb
// compares them with the separate fields and with the joined text, so a change of wording in the
// program has to be copied here too.
const std::string texto_colgado = "La herramienta que habla con los teléfonos se quedó trabada y hubo que cortarla.";
const std::string que_hacer_colgado =
    "Desconectá todos los cables USB, cerrá los emuladores de Android que tengas abiertos y tocá Reintentar.";

// The samples vary in case on purpose: "CANNOT BIND" here, "Cannot bind" in FalloDeAdb and "Cannot
// Bind" in the scripted start. Detection therefore has to ignore case and has to find its mark
// anywhere inside a longer text.
TEST(DetectarConflicto, MarcasDeOtroProgramaEnElPuerto) {
  const char* con_conflicto[] = {
      "adb server version (41) doesn't match this client (39); killing...",
      "error: could not install *smartsocket* listener: CANNOT BIND to 127.0.0.1:5037",
      "bind: Address already in use",
      "* failed to start daemon\nerror: cannot connect to daemon",
      "could not read OK from ADB Server",
      "error: cannot connect to daemon at tcp:5037: Connection refused",
      "error: protocol fault (couldn't read status): Connection reset by peer",
  };
  for (const char* t : con_conflicto) {
    // The added blank space at both ends has to disappear from `detalle`, while the line break
    // inside the fourth sample has to stay, because the whole text is compared.
    auto e = detectar_conflicto(std::string("\n  ") + t + " \n");
    ASSERT_TRUE(e) << t;
    EXPECT_FALSE(e->ok);
    EXPECT_EQ(e->causa, "puerto-tomado");
    EXPECT_EQ(e->titulo, "Otro programa está usando el cable");
    EXPECT_EQ(e->detalle, t);  // trimmed
    EXPECT_EQ(e->version, "");
  }
  // Near misses that must give no record: the success message shares "daemon started" wording with
  // real conflicts, and a bare "protocol" is only half of "protocol fault".
  for (const char* t : {"", "* daemon started successfully", "error: device offline", "protocol"})
    EXPECT_FALSE(detectar_conflicto(t)) << t;
}

TEST(FalloDeAdb, CadaClaseDeFalloTieneSuCausa) {
  // Each row pairs one alternative of ErrorAdb with the cause and detail it must produce. Termino
  // carries standard output, error output and exit code in that order. Its detail is the trimmed
  // error text, and when both outputs are empty a sentence is built from the code instead, so
  // `{"", "", 1}` gives "adb termino con codigo 1 y sin decir nada".
  struct Caso {
    ErrorAdb error;
    const char* causa;
    const char* detalle;
  } casos[] = {
      {NoSeLanzo{"adb: No such file or directory"}, "sin-programa",
       "no se pudo ejecutar adb: adb: No such file or directory"},
      {SinRespuesta{60}, "colgado", "adb no respondio en 60 segundos"},
      {Termino{{"", "error: something broke\n", 1}}, "no-responde", "error: something broke"},
      {Termino{{"", "", 1}}, "no-responde", "adb termino con codigo 1 y sin decir nada"},
      // A conflict in the text wins over the kind of failure.
      {Termino{{"", "* failed to start daemon\nerror: Cannot bind 'tcp:5037'\n", 1}}, "puerto-tomado",
       "* failed to start daemon\nerror: Cannot bind 'tcp:5037'"},
      {NoSeLanzo{"adb: protocol fault"}, "puerto-tomado", "no se pudo ejecutar adb: adb: protocol fault"},
  };
  // The three texts for the operator are only required to be non-empty here, so rewording them
  // doesn't break the table. `version` stays empty in every failure.
  for (const auto& c : casos) {
    EstadoAdb e = fallo_de_adb(c.error);
    EXPECT_FALSE(e.ok) << c.detalle;
    EXPECT_EQ(e.causa, c.causa) << c.detalle;
    EXPECT_EQ(e.detalle, c.detalle);
    EXPECT_FALSE(e.titulo.empty());
    EXPECT_FALSE(e.texto.empty());
    EXPECT_FALSE(e.queHacer.empty());
    EXPECT_EQ(e.version, "");
  }
  // texto_de_fallo joins only `texto` and `queHacer`, with a blank line between them; the title
  // and the technical detail are left out of what it returns.
  EstadoAdb colgado = fallo_de_adb(SinRespuesta{60});
  EXPECT_EQ(colgado.texto, texto_colgado);
  EXPECT_EQ(colgado.queHacer, que_hacer_colgado);
  EXPECT_EQ(texto_de_fallo(colgado), texto_colgado + "\n\n" + que_hacer_colgado);
}

TEST(EstadoAdbJson, MiembrosEnSuOrden) {
  // The initializer is positional: ok, causa, titulo, texto, queHacer, detalle, version. The
  // written JSON is compared as a string, so the order of the keys counts as well as their values,
  // and a member inserted in the middle would shift this list.
  EstadoAdb e{true, "listo", "", "", "", "", "Android Debug Bridge version 1.0.41"};
  EXPECT_EQ(escribir_json(a_json(e)),
            R"({"ok":true,"causa":"listo","titulo":"","texto":"","queHacer":"","detalle":"","version":"Android Debug Bridge version 1.0.41"})");
}

// Reads the whole log of the test process, including lines left by earlier tests and table rows. A
// search in it can therefore match an older line unless the text looked for is distinctive. The
// result is empty when there is no log path or the file can't be opened.
std::string bitacora_actual() {
  const auto& ruta = bitacora::ruta();
  if (!ruta) return "";
  std::ifstream f(*ruta);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// A scripted adb: `start-server` and `version` answer as given (body of a shell case branch).
std::string guion(const std::string& arranque, const std::string& version) {
  // The arguments are appended to `llamadas`, beside the script, before the case is entered, so a
  // call is recorded even when its branch exits with an error. A command with no branch falls
  // through quietly.
  return "echo \"$@\" >> \"$(dirname \"$0\")/llamadas\"\ncase \"$1\" in\n  start-server) " + arranque +
         " ;;\n  version) " + version + " ;;\n  kill-server) exit 0 ;;\nesac";
}

TEST(AsegurarServidor, ArranqueYVersionDeUnAdbConGuion) {
  // `arranque` and `version` are shell code for the two branches. Markers such as "(caso-7d1)" and
  // "(caso-c2e)" make the expected log lines unique to their row. The first row prints a carriage
  // return and a second line to show that the version is just the clean first line. The second
  // shows that error output never becomes the version, yet the state is still "listo". In the
  // fourth, both commands exit with 0, and the conflict text alone turns the result into a
  // failure.
  struct Caso {
    const char* nombre;
    std::string arranque, version;
    bool ok;
    const char* causa;
    const char* detalle;
    const char* version_leida;
    bool anota;  // a failed start writes the cable-log line
  } casos[] = {
      {"listo", "echo '* daemon started successfully' >&2", "printf 'Android Debug Bridge version 1.0.41\\r\\nVersion 35\\n'",
       true, "listo", "", "Android Debug Bridge version 1.0.41", false},
      {"versión sin salida estándar", "exit 0", "echo 'solo errores' >&2", true, "listo", "", "", false},
      {"arranque con el puerto tomado",
       "echo 'error: could not install *smartsocket* listener: Cannot Bind to 127.0.0.1:5037 (caso-7d1)' >&2; exit 1",
       "echo v", false, "puerto-tomado",
       "error: could not install *smartsocket* listener: Cannot Bind to 127.0.0.1:5037 (caso-7d1)", "", true},
      {"versión de otro servidor", "exit 0",
       "echo 'adb server version (40) doesn'\"'\"'t match this client (41); killing...'", false, "puerto-tomado",
       "adb server version (40) doesn't match this client (41); killing...", "", false},
      {"arranque que falla", "echo 'error: algo (caso-c2e)' >&2; exit 1", "echo v", false, "no-responde",
       "error: algo (caso-c2e)", "", true},
      {"versión que falla", "exit 0", "exit 4", false, "no-responde", "adb termino con codigo 4 y sin decir nada", "",
       false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Every row gets its own folder, so its script and call list start fresh. The folder is
    // declared before the PATH change and so is destroyed after it.
    CarpetaConAdb adb(guion(c.arranque, c.version));
    VariableTemporal path("PATH", adb.path());
    EstadoAdb e = asegurar_servidor();
    EXPECT_EQ(e.ok, c.ok);
    EXPECT_EQ(e.causa, c.causa);
    EXPECT_EQ(e.detalle, c.detalle);
    EXPECT_EQ(e.version, c.version_leida);
    if (c.ok) {
      // On success the version is the one member that varies, so the whole record can be compared
      // at once.
      EXPECT_EQ(a_json(e), a_json(EstadoAdb{true, "listo", "", "", "", "", c.version_leida}));
      EXPECT_EQ(preparar_adb(), c.version_leida);
    } else {
      // preparar_adb reduces the same outcome to one of two strings: the version, or the text for
      // the operator as the error side.
      EXPECT_EQ(preparar_adb(), unexpected(texto_de_fallo(e)));
    }
    // The log holds the normalized detail, so the expected line goes through the same function.
    // The comparison with `anota` works both ways: a failure in the version step, after a good
    // start, must leave no "adb.arranque" line.
    std::string linea = "adb.arranque causa=" + std::string(c.causa) + " detalle=" + bitacora::normalizar(c.detalle);
    EXPECT_EQ(bitacora_actual().find(linea) != std::string::npos, c.anota) << linea;
  }
}

TEST(ReintentarAdb, ParaElServidorOlvidaLosTelefonosYLoLevanta) {
  CarpetaConAdb adb(guion("exit 0", "echo 'Android Debug Bridge version 1.0.41'"));
  VariableTemporal path("PATH", adb.path());
  int olvidos = 0;
  // The callback holds references to `olvidos` and `adb`, which are locals of this test.
  al_reiniciar_el_servidor([&] {
    // The server was already told to stop when the phones are forgotten.
    EXPECT_EQ(adb.leer("llamadas"), "kill-server\n");
    ++olvidos;
  });
  auto r = reintentar_adb();
  // The callback has to be removed before the test returns, because it is registered outside the
  // test and its references would otherwise point to destroyed locals.
  al_reiniciar_el_servidor(nullptr);
  EXPECT_EQ(r, "Android Debug Bridge version 1.0.41");
  EXPECT_EQ(olvidos, 1);
  // The full sequence is stop, forget the phones, start, then ask for the version. The check
  // inside the callback places the forgetting between the first two commands.
  EXPECT_EQ(adb.leer("llamadas"), "kill-server\nstart-server\nversion\n");
  EXPECT_NE(bitacora_actual().find("adb.reintento pedido por el operador"), std::string::npos);
}

// ---- Against Debian's adb, through the program, on a private port ----

// A free TCP port on loopback, as the kernel hands one out.
std::uint16_t puerto_libre() {
  int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Zero initialization leaves the port at 0, which asks the kernel to choose one during bind;
  // getsockname then reads the choice back into the same structure.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t largo = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &largo);
  ::close(s);
  // The kernel stores the port in network byte order, so it is converted before being used as a
  // number.
  return ntohs(a.sin_port);
}

// Each test gets its own port and its own data folder, which keeps it apart from an adb server or
// a Vantel log already present on the machine.
class AdbReal : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping returns from SetUp before a port is chosen. `puerto_` then stays 0, which tells
    // TearDown that there is nothing to stop.
    if (!plataforma::buscar_en_path("adb")) GTEST_SKIP() << "Debian's adb is not installed (scripts/preparar)";
    puerto_ = puerto_libre();
  }
  void TearDown() override {
    if (puerto_ == 0) return;
    // No server of ours outlives the test.
    (void)plataforma::ejecutar_proceso("adb", {"kill-server"}, {{"ANDROID_ADB_SERVER_PORT", std::to_string(puerto_)}},
                                       std::chrono::seconds(20), std::chrono::seconds(1));
    // Waits for the port to be released, for up to 50 rounds of 100 ms, about 5 seconds. It stops
    // as soon as nobody listens or the listener isn't adb, so a different program is never killed.
    // Only the last round, i == 49, falls back to SIGKILL.
    for (int i = 0; i < 50; ++i) {
      auto e = plataforma::quien_escucha_en(puerto_);
      if (!e || e->programa != "adb") break;
      if (i == 49) ::kill(e->pid, SIGKILL);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  // The spaces around the port check that the program trims the value. XDG_DATA_HOME sends the
  // program's log to the test's folder, where bitacora() reads it.
  std::map<std::string, std::string> entorno(const std::string& path) const {
    return {{"VANTEL_PUERTO_ADB", " " + std::to_string(puerto_) + " "},
            {"PATH", path},
            {"XDG_DATA_HOME", datos_.ruta()}};
  }
  // Reads the log of the launched program, unlike bitacora_actual(), which reads that of the test
  // process. Inside the fixture this name hides the `bitacora` namespace.
  std::string bitacora() const {
    std::ifstream f(datos_.ruta() + "/work.dolvar.vantel/logs/vantel-cable.log");
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  std::uint16_t puerto_ = 0;
  CarpetaTemporal datos_;
};

TEST_F(AdbReal, EstadoYReintentoLevantanElServidorEnElPuertoPropio) {
  ProcesoSinVentana vantel({"--sin-vigilante"}, entorno(std::getenv("PATH")));
  auto estado = vantel.llamar("estado_adb", Json::object(), std::chrono::seconds(60));
  // The checks that follow read inside "resultado", so the test stops here with the whole answer
  // printed if the call came back with "fallo" instead.
  ASSERT_TRUE(estado.contains("resultado")) << estado.dump();
  const Json& e = estado["resultado"];
  EXPECT_EQ(e["ok"], true) << e.dump();
  EXPECT_EQ(e["causa"], "listo");
  EXPECT_TRUE(e["version"].get<std::string>().starts_with("Android Debug Bridge version")) << e.dump();
  // Asks the system who holds the port instead of relying on the program's answer. The process id
  // is kept to compare with the one after the retry.
  auto antes = plataforma::quien_escucha_en(puerto_);
  ASSERT_TRUE(antes) << "no adb server on port " << puerto_;
  EXPECT_EQ(antes->programa, "adb");

  auto r = vantel.llamar("reintentar_adb", Json::object(), std::chrono::seconds(60));
  ASSERT_TRUE(r.contains("resultado")) << r.dump();
  EXPECT_EQ(r["resultado"], e["version"]);
  auto despues = plataforma::quien_escucha_en(puerto_);
  ASSERT_TRUE(despues);
  EXPECT_EQ(despues->programa, "adb");
  EXPECT_NE(despues->pid, antes->pid);  // killed and started again
  EXPECT_NE(bitacora().find("adb.reintento pedido por el operador"), std::string::npos);

  auto preparado = vantel.llamar("preparar_adb", Json::object(), std::chrono::seconds(60));
  EXPECT_EQ(preparado["resultado"], e["version"]) << preparado.dump();
}

TEST_F(AdbReal, OtroProgramaEscuchandoEnElPuertoEsPuertoTomado) {
  // Two kinds of stranger on the port: one that answers nothing, one that hangs up at once.
  for (bool corta : {false, true}) {
    SCOPED_TRACE(corta ? "corta" : "calla");
    int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Address reuse lets the second round bind the same port while closed connections from the
    // first may still be in TIME_WAIT.
    int uno = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &uno, sizeof uno);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(puerto_);
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(s, 8), 0);
    std::atomic<bool> fin{false};
    std::thread atiende;
    // Without this thread nobody accepts: the kernel still completes connections into the listen
    // queue, so adb connects and hears nothing. With it, each accepted connection is closed at
    // once.
    if (corta) {
      atiende = std::thread([&] {
        while (!fin) {
          int c = ::accept4(s, nullptr, nullptr, SOCK_CLOEXEC);
          if (c >= 0) ::close(c);
        }
      });
    }
    {
      // The inner block ends the program object before the log is read and before the stranger
      // leaves the port.
      ProcesoSinVentana vantel({"--sin-vigilante"}, entorno(std::getenv("PATH")));
      auto r = vantel.llamar("estado_adb", Json::object(), std::chrono::seconds(90));
      ASSERT_TRUE(r.contains("resultado")) << r.dump();
      EXPECT_EQ(r["resultado"]["ok"], false);
      EXPECT_EQ(r["resultado"]["causa"], "puerto-tomado") << r.dump();
      // The detail has to mention the private port, which shows that adb was really sent there and
      // not to its default.
      EXPECT_NE(r["resultado"]["detalle"].get<std::string>().find(std::to_string(puerto_)), std::string::npos);
      auto p = vantel.llamar("preparar_adb", Json::object(), std::chrono::seconds(90));
      EXPECT_EQ(p["fallo"],
                "Hay otro programa en esta computadora hablando con los teléfonos, y nos deja afuera. Casi siempre es "
                "un emulador de Android.\n\nCerrá BlueStacks, MEmu, LDPlayer, NoxPlayer o Android Studio si están "
                "abiertos, incluso los que quedan junto al reloj, y tocá Reintentar.");
    }
    EXPECT_NE(bitacora().find("adb.arranque causa=puerto-tomado detalle="), std::string::npos);
    // The flag goes first because the thread is normally blocked in accept4 and can't see it. The
    // shutdown makes that call return, the loop then reads `fin` as true, and the join can finish.
    fin = true;
    ::shutdown(s, SHUT_RDWR);
    ::close(s);
    if (atiende.joinable()) atiende.join();
  }
}

TEST_F(AdbReal, SinAdbEsSinPrograma) {
  // A folder without any adb becomes the entire PATH of the program, so the installed one can't be
  // found.
  CarpetaConAdb vacia;
  ProcesoSinVentana vantel({"--sin-vigilante"}, entorno(vacia.ruta()));
  auto r = vantel.llamar("estado_adb");
  ASSERT_TRUE(r.contains("resultado")) << r.dump();
  const Json& e = r["resultado"];
  EXPECT_EQ(e["ok"], false);
  EXPECT_EQ(e["causa"], "sin-programa");
  EXPECT_EQ(e["titulo"], "Falta el programa que habla con los teléfonos");
  EXPECT_TRUE(e["detalle"].get<std::string>().starts_with("no se pudo ejecutar adb: ")) << e.dump();
  // A retry also begins with a stop command that can't run, yet the operator gets the same
  // "sin-programa" explanation, made of the text and the advice.
  auto p = vantel.llamar("reintentar_adb");
  EXPECT_EQ(p["fallo"],
            "Vantel trae adentro la herramienta que se comunica con los teléfonos por cable, y en esta computadora no "
            "está.\n\nVolvé a instalar Vantel. Si el antivirus mostró un aviso cuando lo instalaste, hay que permitirlo "
            "y reinstalarlo.");
}

}  // namespace
}  // namespace vantel::adb
