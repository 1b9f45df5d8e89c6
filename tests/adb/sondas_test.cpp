// The phone probes: how each reads what the phone printed (tables of real-shaped outputs of
// several Android versions), and which adb lines each sends, with what time-out, and what it
// answers when adb fails.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "adb/adb_simulado_apoyo.h"
#include "adb/sondas.h"
#include "adb/sondas_lectura.h"
#include "diario/bitacora.h"

namespace vantel::adb {
namespace {

// Opens in binary mode, so CRLF ends and odd bytes reach the readers as they were captured. The
// check is an EXPECT because gtest's ASSERT macros cannot return from a function with a value.
// After a missing file the test goes on with an empty string, which reads like a phone that
// printed nothing, so look for this failure, with the file's name, before the ones that follow it.
std::string fixture(const std::string& nombre) {
  std::ifstream f(std::string(VANTEL_CARPETA_PRUEBAS) + "/fixtures/sondas/" + nombre, std::ios::binary);
  EXPECT_TRUE(f) << nombre;
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// ---- Reading outputs ----

TEST(LecturaDeSondas, ListaDePaquetes) {
  // The package filter of pm matches part of a name, so the phone may also list longer names that
  // contain ours. The reader therefore compares a whole trimmed line, letter case included:
  // ".extra" at the end or "com." in front is another package, while blanks and "\r" around the
  // line are dropped.
  struct Caso {
    const char* salida;
    bool instalado;
  } casos[] = {
      {"package:work.dolvar.vantel\n", true},
      {"  package:work.dolvar.vantel \r\n", true},
      {"package:work.dolvar.vantel.extra\n", false},
      {"package:work.dolvar.vantel.extra\npackage:work.dolvar.vantel\n", true},
      {"package:com.work.dolvar.vantel\n", false},
      {"", false},
      {"package:Work.Dolvar.Vantel\n", false},
  };
  // The raw output is added to the message because the rows have no name of their own.
  for (const auto& c : casos) EXPECT_EQ(lectura::lista_con_agente(c.salida), c.instalado) << c.salida;
}

// Whole dumps as a phone prints them. The expected value is an optional, so "no device owner"
// stays apart from an owner with an empty name.
TEST(LecturaDeSondas, DuenoDelEquipoEnVolcados) {
  struct Caso {
    const char* archivo;
    std::optional<std::string> dueno;
  } casos[] = {
      {"device_policy_android10_nuestro.txt", "work.dolvar.vantel"},
      {"device_policy_android12_ajeno.txt", "com.other.mdm"},
      {"device_policy_android9_testdpc.txt", "com.afwsamples.testdpc"},
      // Only a profile owner and enabled admins: no device owner.
      {"device_policy_android13_sin_dueno.txt", std::nullopt},
      // "Device Owner Type:" and a header naming a profile open no block; a real block that
      // meets another owner section before any admin line ends there.
      {"device_policy_android14_tipo_y_perfil.txt", std::nullopt},
      // The admin line is the ninth after the header: beyond the block.
      {"device_policy_admin_fuera_del_bloque.txt", std::nullopt},
  };
  for (const auto& c : casos) EXPECT_EQ(lectura::dueno_del_equipo(fixture(c.archivo)), c.dueno) << c.archivo;
}

// The same reader on minimal dumps, one rule per row. A header line opens a block of eight lines,
// and the package is what stands between "ComponentInfo{" and the "/". With "1" to "7" in between,
// the admin line is the eighth and gives "a.b"; with "1" to "8" it is the ninth and gives nothing.
// Moving the limit by one breaks one of those two rows.
TEST(LecturaDeSondas, ReglasDelBloqueDelDueno) {
  struct Caso {
    const char* volcado;
    std::optional<std::string> dueno;
  } casos[] = {
      {"Device Owner:\n  admin=ComponentInfo{com.other.mdm/com.other.mdm.Receiver}\n", "com.other.mdm"},
      // Letter case of the header does not matter; trailing blanks do not either.
      {"  DEVICE OWNER:   \n admin=ComponentInfo{a.b/c}\n", "a.b"},
      {"Device owner (user 0):\n admin=ComponentInfo{a.b/c}\n", "a.b"},
      // Header must end with ":".
      {"Device Owner\n admin=ComponentInfo{a.b/c}\n", std::nullopt},
      {"Device Owner: yes\n admin=ComponentInfo{a.b/c}\n", std::nullopt},
      {"Device Owner Type:\n admin=ComponentInfo{a.b/c}\n", std::nullopt},
      {"Device Owner Type: 1:\n admin=ComponentInfo{a.b/c}\n", std::nullopt},
      {"Device Owner PROFILE:\n admin=ComponentInfo{a.b/c}\n", std::nullopt},
      // The eighth line after the header is still inside the block.
      {"Device Owner:\n1\n2\n3\n4\n5\n6\n7\n admin=ComponentInfo{a.b/c}\n", "a.b"},
      {"Device Owner:\n1\n2\n3\n4\n5\n6\n7\n8\n admin=ComponentInfo{a.b/c}\n", std::nullopt},
      // Another owner section ends the block, but the walk goes on and finds a later block.
      {"Device Owner:\n name=\n Profile Owner (User 10):\n admin=ComponentInfo{x.y/z}\n"
       "Device Owner:\n admin=ComponentInfo{a.b/c}\n",
       "a.b"},
      // "owner" without the colon does not end the block.
      {"Device Owner:\n mPasswordOwner=-1\n admin=ComponentInfo{a.b/c}\n", "a.b"},
      // The package is trimmed; an empty one is passed over.
      {"Device Owner:\n admin=ComponentInfo{ a.b /c}\n", "a.b"},
      {"Device Owner:\n admin=ComponentInfo{/c}\n admin=ComponentInfo{d.e/f}\n", "d.e"},
      {"Device Owner:\n admin=ComponentInfo{sin.barra}\n", "sin.barra}"},
      {"", std::nullopt},
  };
  for (const auto& c : casos) EXPECT_EQ(lectura::dueno_del_equipo(c.volcado), c.dueno) << c.volcado;
}

// The dump speaks first: if it names an owner, that settles Nuestro or Ajeno, even when the
// package list did not show the agent. With a dump that names no owner, the list chooses between
// Suelto and Limpio. With no dump at all, an installed agent still gives Suelto, but a missing one
// gives Desconocido, since nobody has ruled out another owner.
TEST(LecturaDeSondas, EstadoDelAgente) {
  // These strings must outlive the table, because its rows hold views into them. Calling fixture()
  // inside a row would leave a view of a string already destroyed.
  std::string nuestro = fixture("device_policy_android10_nuestro.txt");
  std::string ajeno = fixture("device_policy_android12_ajeno.txt");
  std::string sin_dueno = fixture("device_policy_android13_sin_dueno.txt");
  struct Caso {
    bool instalado;
    // nullopt means the dump could not be read, which is not the same as a dump that names no
    // owner.
    std::optional<std::string_view> volcado;
    EstadoAgente estado;
    // Serves both as the label of a failure and as the exact text expected from nombre_de_estado,
    // where Ajeno carries the owner's package in brackets.
    const char* nombre;
  } casos[] = {
      {true, nuestro, Nuestro{}, "Nuestro"},
      {false, nuestro, Nuestro{}, "Nuestro"},
      {true, ajeno, Ajeno{"com.other.mdm"}, "Ajeno(com.other.mdm)"},
      {true, sin_dueno, Suelto{}, "Suelto"},
      {false, sin_dueno, Limpio{}, "Limpio"},
      {true, std::nullopt, Suelto{}, "Suelto"},
      {false, std::nullopt, Desconocido{}, "Desconocido"},
  };
  for (const auto& c : casos) {
    // The state goes through both checks: the value with its content first, then the name built
    // from it.
    auto e = lectura::estado_segun(c.instalado, c.volcado);
    EXPECT_EQ(e, c.estado) << c.nombre;
    EXPECT_EQ(nombre_de_estado(e), c.nombre);
  }
}

TEST(LecturaDeSondas, VersionDelAgente) {
  EXPECT_EQ(lectura::version_en_volcado(fixture("package_android10.txt")), 42u);
  // Tokens that are not a number are passed over: abc, empty, empty before ":".
  EXPECT_EQ(lectura::version_en_volcado(fixture("package_android14_dos_versiones.txt")), 57u);
  // A dump without any version gives nullopt rather than 0, so callers can tell "not known" from a
  // real number.
  EXPECT_EQ(lectura::version_en_volcado(fixture("package_sin_instalar.txt")), std::nullopt);

  // The walk takes the first "versionCode=" whose token is a whole unsigned 64-bit number and
  // passes over the rest. 18446744073709551615 is the largest that fits; one more overflows, so
  // that row goes on to the next token and gives 5. A ":" cuts the token, so "12:34" gives 12, but
  // "1e3" is refused whole instead of being read as 1. The key keeps its letter case, which is why
  // "mVersionCode=8" does not count, and a no-break space ends a number like a plain one.
  struct Caso {
    const char* volcado;
    std::optional<std::uint64_t> version;
  } casos[] = {
      {"versionCode=42 minSdk=29 targetSdk=34", 42},
      {"versionCode=abc\n    versionCode=7 minSdk=29", 7},
      {"versionCode=+9", 9},
      {"versionCode=+", std::nullopt},
      {"versionCode=-3", std::nullopt},
      {"versionCode=12:34", 12},
      {"versionCode=18446744073709551615", 18446744073709551615u},
      {"versionCode=18446744073709551616 versionCode=5", 5},
      {"mVersionCode=8 versionCode=4", 4},
      {"versionCodeX=8", std::nullopt},
      {"versionCode=1e3", std::nullopt},
      {"\tversionCode=31\u00a0minSdk=29", 31},
      {"", std::nullopt},
  };
  for (const auto& c : casos) EXPECT_EQ(lectura::version_en_volcado(c.volcado), c.version) << c.volcado;
}

TEST(LecturaDeSondas, NivelDeBateria) {
  // An ordinary dump: the level is found among the other lines of the battery service.
  EXPECT_EQ(lectura::nivel_de_bateria(fixture("battery_android10.txt")), 85);
  // "+7" is a number; "Battery Level:" and the later "level:" line are not looked at.
  EXPECT_EQ(lectura::nivel_de_bateria(fixture("battery_android14_samsung.txt")), 7);
  // The first level line decides, even when it is out of range.
  EXPECT_EQ(lectura::nivel_de_bateria(fixture("battery_nivel_fuera_de_rango.txt")), std::nullopt);

  // The upper limit is that of the 8-bit type and not 100: 255 is accepted, 256 is not. Unlike the
  // version reader, this one does not go on after a bad value: in "level: x" followed by "level:
  // 50" the first line decides and the answer is nothing. A sign such as "%" after the number
  // spoils it, and the key must be in lower case.
  struct Caso {
    const char* volcado;
    std::optional<std::uint8_t> nivel;
  } casos[] = {
      {"  level: 85\n", 85}, {"level:0", 0},        {"level: 255", 255},      {"level: 256", std::nullopt},
      {"level: 300", std::nullopt}, {"level: 85%", std::nullopt}, {"level: -1", std::nullopt},
      {"level:", std::nullopt}, {"Level: 85", std::nullopt}, {"status: 2\nlevel: x\nlevel: 50", std::nullopt},
      {"scale: 100", std::nullopt}, {"", std::nullopt},
  };
  for (const auto& c : casos) EXPECT_EQ(lectura::nivel_de_bateria(c.volcado), c.nivel) << c.volcado;
}

TEST(LecturaDeSondas, SalidasCortas) {
  // The trailing newline that echo adds is trimmed before comparing; letter case still counts.
  EXPECT_TRUE(lectura::dice_ok("ok\n"));
  EXPECT_FALSE(lectura::dice_ok(""));
  EXPECT_FALSE(lectura::dice_ok("OK"));

  // The trimmed output must be exactly "1". "null" is what the settings command prints for a
  // setting that was never written, and it counts as not permitted, like "0" and an empty output.
  // The "11" row keeps the comparison from becoming a search for the digit.
  std::pair<const char*, bool> oem[] = {{"1\n", true},    {" 1 ", true}, {"0\n", false},
                                         {"null\n", false}, {"11", false}, {"", false}};
  for (auto [salida, permitido] : oem) {
    EXPECT_EQ(lectura::oem_permitido(salida), permitido) << salida;
  }

  // The model: the commercial names come first in the output; unset properties print empty lines.
  std::pair<const char*, const char*> modelos[] = {{"Galaxy A54 5G\n\nSM-A546E\n", "Galaxy A54 5G"},
                                {"\n\nPixel 7\n", "Pixel 7"},
                                {"\r\n  \r\n moto g(60) \r\n", "moto g(60)"},
                                {"\n\n\n", ""},
                                {"", ""}};
  for (auto [salida, modelo] : modelos) {
    // With no line of text the answer is an empty string, not an optional, so callers test for
    // emptiness.
    EXPECT_EQ(lectura::primera_linea_con_texto(salida), modelo) << salida;
  }
}

TEST(LecturaDeSondas, ModosDeUso) {
  using M = lectura::ModosDeUso;
  // The modes are written as package mode first, uid mode second. Access is granted when the
  // package mode is "allow" and the uid mode is either absent or "allow" too. So {allow, ignore}
  // is refused, and so is a uid "allow" alone, because the package mode is missing. The name and
  // the mode are read in any letter case, and the mode is cut at ";": "ALLOW;time=+1s" becomes
  // "allow".
  struct Caso {
    std::string salida;
    M modos;
    bool concedido;
  } casos[] = {
      {fixture("appops_android10_permitido.txt"), M{"allow", std::nullopt}, true},
      {fixture("appops_android12_uid_ignora.txt"), M{"allow", "ignore"}, false},
      {fixture("appops_android13_ambos_permitidos.txt"), M{"allow", "allow"}, true},
      {"Uid mode: GET_USAGE_STATS: allow\n", M{std::nullopt, "allow"}, false},
      {"No operations.\n", M{}, false},
      {"GET_USAGE_STATS: default\n", M{"default", std::nullopt}, false},
      {"get_usage_stats: ALLOW;time=+1s\n", M{"allow", std::nullopt}, true},
      // The last line of each kind wins.
      {"GET_USAGE_STATS: ignore\nGET_USAGE_STATS: allow\n", M{"allow", std::nullopt}, true},
      {"GET_USAGE_STATS: allow\nGET_USAGE_STATS: deny\n", M{"deny", std::nullopt}, false},
      // Other operations are not ours.
      {"RUN_IN_BACKGROUND: allow\nGET_USAGE_STATS_X: allow\n", M{}, false},
      {"GET_USAGE_STATS allow\n", M{}, false},
      {"  GET_USAGE_STATS:   foreground ; time=+2s\n", M{"foreground", std::nullopt}, false},
  };
  for (const auto& c : casos) {
    // The parsed modes are checked before the verdict drawn from them, so a failure shows whether
    // the reading or the rule went wrong.
    auto m = lectura::modos_de_uso(c.salida);
    EXPECT_EQ(m, c.modos) << c.salida;
    EXPECT_EQ(lectura::uso_concedido(m), c.concedido) << c.salida;
  }
}

TEST(LecturaDeSondas, ListaBlancaDeUsuario) {
  EXPECT_TRUE(lectura::en_lista_de_usuario(fixture("deviceidle_whitelist_android11.txt")));
  // A line counts when its first field is exactly "user" and its second exactly the package; the
  // number after them may be missing. Blanks around the line are dropped, but not those after a
  // comma, so "user, work..." fails. Entries of the "system" kinds do not count even for our
  // package, nor does the "Added:" line that answers the adding command.
  std::pair<const char*, bool> casos[] = {{"user,work.dolvar.vantel,10231\n", true},
                                {"  user,work.dolvar.vantel\n", true},
                                {"system,work.dolvar.vantel,10231\n", false},
                                {"system-excidle,work.dolvar.vantel,10231\n", false},
                                {"user,work.dolvar.vantel.extra,10231\n", false},
                                {"user, work.dolvar.vantel,10231\n", false},
                                {"User,work.dolvar.vantel,10231\n", false},
                                {"Added: work.dolvar.vantel\n", false},
                                {"", false}};
  for (auto [salida, exento] : casos) {
    EXPECT_EQ(lectura::en_lista_de_usuario(salida), exento) << salida;
  }
}

// ---- The adb lines ----

// A scripted phone: answers by the words after "shell", keeps every call.
struct Guion {
  // The key is the words after "shell" joined by single spaces, so the serial takes no part in
  // choosing the answer.
  std::map<std::string, Resultado<SalidaAdb, ErrorAdb>> respuestas;
  // Each call with its time-out in seconds, in the order made; pedidos() turns them into
  // comparable text.
  std::vector<std::pair<std::vector<std::string>, unsigned>> llamadas;

  // The function returned keeps a pointer to this object, so the Guion must stay alive and in
  // place while the executor is in use.
  Ejecutor ejecutor() {
    return [this](const std::vector<std::string>& args, unsigned limite) -> Resultado<SalidaAdb, ErrorAdb> {
      llamadas.emplace_back(args, limite);
      std::string clave;
      // Skips "-s", the serial and "shell": {"-s", "S", "shell", "echo", "ok"} gives "echo ok".
      // The joining hides whether the words travelled as one argument or several, so a test that
      // cares must look at the size of the call itself.
      for (std::size_t i = 3; i < args.size(); ++i) clave += (i > 3 ? " " : "") + args[i];
      auto it = respuestas.find(clave);
      // A line nobody scripted answers as an adb that could not be launched, with the line in the
      // text. A probe that changes its command thus gets its failure answer, and the name of the
      // unexpected command can be read in the error.
      if (it == respuestas.end()) return unexpected(ErrorAdb(NoSeLanzo{"sin guion: " + clave}));
      return it->second;
    };
  }
  // The words after "shell" of each call, checking the serial and "shell" in front.
  std::vector<std::string> pedidos(const std::string& serial) const {
    std::vector<std::string> r;
    for (const auto& [args, limite] : llamadas) {
      EXPECT_GE(args.size(), 4u);
      EXPECT_EQ(args[0], "-s");
      EXPECT_EQ(args[1], serial);
      EXPECT_EQ(args[2], "shell");
      std::string clave;
      for (std::size_t i = 3; i < args.size(); ++i) clave += (i > 3 ? " " : "") + args[i];
      // The time-out is glued to the words, "echo ok @12", so that one comparison covers the text,
      // the order, the number of calls and their limits.
      r.push_back(clave + " @" + std::to_string(limite));
    }
    return r;
  }
};

// An adb run that ended with code 0. The two streams stay separate, since some probes read only
// the standard output and others both.
Resultado<SalidaAdb, ErrorAdb> sale(std::string out, std::string err = "") { return SalidaAdb{out, err, 0}; }
// A run that did end, but with a non-zero code. It is an error, yet it still carries what was
// printed, which the usage access code needs to recognise a refusal.
Resultado<SalidaAdb, ErrorAdb> termina(int codigo, std::string out, std::string err = "") {
  return unexpected(ErrorAdb(Termino{SalidaAdb{out, err, codigo}}));
}
// A run cut off by its time-out; the seconds are part of the error and appear in the log text.
Resultado<SalidaAdb, ErrorAdb> cuelga(unsigned s) { return unexpected(ErrorAdb(SinRespuesta{s})); }

TEST(Sondas, LineasYTiemposDeCadaSonda) {
  Guion g;
  g.respuestas = {
      {"echo ok", sale("ok\n")},
      {"getprop ro.build.version.release", sale("14\n")},
      {"getprop ro.product.marketname; getprop ro.product.vendor.marketname; getprop ro.product.model",
       sale("\nGalaxy A54 5G\nSM-A546E\n")},
      {"pm list packages work.dolvar.vantel", sale("package:work.dolvar.vantel\n")},
      {"dumpsys device_policy", sale(fixture("device_policy_android12_ajeno.txt"))},
      {"dumpsys package work.dolvar.vantel", sale(fixture("package_android10.txt"))},
      {"dumpsys battery", sale(fixture("battery_android10.txt"))},
      {"settings get global oem_unlock_allowed", sale("1\n")},
  };
  auto e = g.ejecutor();
  // The order of the calls from here on must match the list of expected lines further down.
  EXPECT_TRUE(contesta("R58M123", e));
  EXPECT_EQ(leer_propiedad("R58M123", "ro.build.version.release", e), "14");
  EXPECT_EQ(leer_modelo("R58M123", e), "Galaxy A54 5G");
  // This one probe makes two calls, the package list and then the policy dump.
  EXPECT_EQ(estado_del_agente("R58M123", e), EstadoAgente(Ajeno{"com.other.mdm"}));
  EXPECT_EQ(version_del_agente_instalada("R58M123", e), 42u);
  EXPECT_EQ(leer_bateria("R58M123", e), 85);
  EXPECT_TRUE(oem_desbloqueo_permitido("R58M123", e));

  // The two large dumps, device_policy and package, get 60 seconds; the short commands get 12.
  std::vector<std::string> esperados = {
      "echo ok @12",
      "getprop ro.build.version.release @12",
      "getprop ro.product.marketname; getprop ro.product.vendor.marketname; getprop ro.product.model @12",
      "pm list packages work.dolvar.vantel @12",
      "dumpsys device_policy @60",
      "dumpsys package work.dolvar.vantel @60",
      "dumpsys battery @12",
      "settings get global oem_unlock_allowed @12",
  };
  EXPECT_EQ(g.pedidos("R58M123"), esperados);
  // The model's three reads travel as one shell argument.
  EXPECT_EQ(g.llamadas[2].first.size(), 4u);
}

TEST(Sondas, UnaCorridaFallidaDaLaRespuestaDesconocida) {
  // The three ways a run can fail: adb not launched, no answer in time, and an exit with a
  // non-zero code. The probes must give the same answers for all three.
  std::vector<Resultado<SalidaAdb, ErrorAdb>> fallas = {
      unexpected(ErrorAdb(NoSeLanzo{"adb: No such file or directory"})), cuelga(12),
      termina(1, "", "error: device 'R58M123' not found")};
  for (const auto& falla : fallas) {
    Guion g;
    for (const char* c : {"echo ok", "getprop ro.product.manufacturer",
                          "getprop ro.product.marketname; getprop ro.product.vendor.marketname; getprop ro.product.model",
                          "pm list packages work.dolvar.vantel", "dumpsys device_policy",
                          "dumpsys package work.dolvar.vantel", "dumpsys battery",
                          "settings get global oem_unlock_allowed", "dumpsys deviceidle whitelist +work.dolvar.vantel",
                          "dumpsys deviceidle whitelist"}) {
      // Every line the probes below can send gets the same failure, so that none of them falls
      // back on the "sin guion" answer.
      g.respuestas.insert_or_assign(c, falla);
    }
    auto e = g.ejecutor();
    EXPECT_FALSE(contesta("X", e));
    EXPECT_EQ(leer_propiedad("X", "ro.product.manufacturer", e), "");
    EXPECT_EQ(leer_modelo("X", e), "");
    // Both runs failed: the agent is not seen installed and there is no dump, which makes
    // Desconocido and not Limpio.
    EXPECT_EQ(estado_del_agente("X", e), EstadoAgente(Desconocido{}));
    EXPECT_EQ(version_del_agente_instalada("X", e), std::nullopt);
    EXPECT_EQ(leer_bateria("X", e), std::nullopt);
    EXPECT_FALSE(oem_desbloqueo_permitido("X", e));
    EXPECT_FALSE(exentar_de_ahorro("X", e));
  }
}

TEST(Sondas, EstadoDelAgenteConUnaDeLasDosCorridasFallida) {
  // One row per mix of the two answers. A failed list is weaker evidence than a failed dump: with
  // a readable dump the state can still be Nuestro or Limpio, whereas without the dump only an
  // agent seen installed gives more than Desconocido.
  struct Caso {
    Resultado<SalidaAdb, ErrorAdb> lista, volcado;
    EstadoAgente estado;
  } casos[] = {
      // The package list failed: counts as not installed; the dump still names the owner.
      {termina(1, ""), sale(fixture("device_policy_android10_nuestro.txt")), Nuestro{}},
      {termina(1, ""), sale(fixture("device_policy_android13_sin_dueno.txt")), Limpio{}},
      // The dump failed (a time-out too) with the package seen installed.
      {sale("package:work.dolvar.vantel\n"), cuelga(60), Suelto{}},
      {sale("package:work.dolvar.vantel.extra\n"), cuelga(60), Desconocido{}},
      {sale("package:work.dolvar.vantel\n"), sale(fixture("device_policy_android13_sin_dueno.txt")), Suelto{}},
  };
  for (const auto& c : casos) {
    Guion g;
    g.respuestas.insert_or_assign("pm list packages work.dolvar.vantel", c.lista);
    g.respuestas.insert_or_assign("dumpsys device_policy", c.volcado);
    // The names are compared so that a failure prints readable text; nothing is lost, as the name
    // of Ajeno includes the package.
    EXPECT_EQ(nombre_de_estado(estado_del_agente("S", g.ejecutor())), nombre_de_estado(c.estado));
  }
}

TEST(Sondas, ContestaPideOkEnLaSalidaEstandar) {
  Guion g;
  // The right word on the wrong stream: the standard output is empty, so the phone does not count
  // as answering.
  g.respuestas.insert_or_assign("echo ok", sale("", "ok"));
  EXPECT_FALSE(contesta("S", g.ejecutor()));
}

TEST(Sondas, SalidaConBytesInvalidosQuedaEnUtf8) {
  Guion g;
  // The byte 0xFF cannot occur in UTF-8 and is replaced by U+FFFD, the three bytes EF BF BD. Both
  // hex escapes end where they should because "s" is not a hex digit; a letter from a to f after
  // them would be taken into the escape.
  g.respuestas.insert_or_assign("getprop ro.product.manufacturer", sale("Sam\xffsung\n"));
  EXPECT_EQ(leer_propiedad("S", "ro.product.manufacturer", g.ejecutor()), "Sam\xEF\xBF\xBDsung");
}

TEST(Sondas, ExentarDeAhorro) {
  // The second command decides alone. A failed add with the package in the list is true, and a
  // successful add without a "user" line is false. If the list command itself fails the answer is
  // false, even though its output holds the right line, as the last row shows.
  struct Caso {
    Resultado<SalidaAdb, ErrorAdb> agregar, lista;
    bool exento;
  } casos[] = {
      {sale("Added: work.dolvar.vantel\n"), sale(fixture("deviceidle_whitelist_android11.txt")), true},
      // Adding failed but the phone already had it: the list decides.
      {termina(255, "", "Unknown package"), sale("user,work.dolvar.vantel,10231\n"), true},
      {sale("Added: work.dolvar.vantel\n"), sale("system,work.dolvar.vantel,10231\n"), false},
      // Joined output: a line on standard error counts too.
      {sale(""), sale("system,com.android.shell,2000\n", "user,work.dolvar.vantel,10231\n"), true},
      {sale(""), termina(1, "user,work.dolvar.vantel,10231\n"), false},
  };
  for (const auto& c : casos) {
    Guion g;
    g.respuestas.insert_or_assign("dumpsys deviceidle whitelist +work.dolvar.vantel", c.agregar);
    g.respuestas.insert_or_assign("dumpsys deviceidle whitelist", c.lista);
    EXPECT_EQ(exentar_de_ahorro("S", g.ejecutor()), c.exento);
    // Both lines go out in each case: a failed add does not stop the probe from reading the list.
    EXPECT_EQ(g.pedidos("S"), (std::vector<std::string>{"dumpsys deviceidle whitelist +work.dolvar.vantel @12",
                                                        "dumpsys deviceidle whitelist @12"}));
  }
}

// ---- Usage access: both operation names, and the log lines ----

std::string bitacora_reciente() {
  // Looks at the last 20 lines of the log, where lines of earlier tests may still be. Searches
  // that could match those carry a mark of their own, such as "marca-sin-linea-5e1".
  const auto& r = bitacora::ruta();
  EXPECT_TRUE(r.has_value());
  // The added newline lets a search end in "\n" and so prove that nothing follows on that line.
  return r ? bitacora::ultimas_lineas(*r, 20) + "\n" : "";  // each line ended, the last too
}

// The same operation under its two names. The lines ending in 1 are tried first, those ending in 2
// when the phone says it does not know the first name. They double as keys of the Guion.
constexpr const char* kSet1 = "appops set work.dolvar.vantel android:get_usage_stats allow";
constexpr const char* kSet2 = "appops set work.dolvar.vantel GET_USAGE_STATS allow";
constexpr const char* kGet1 = "appops get work.dolvar.vantel android:get_usage_stats";
constexpr const char* kGet2 = "appops get work.dolvar.vantel GET_USAGE_STATS";

TEST(PermisoDeUso, PrimerNombreConocido) {
  Guion g;
  g.respuestas.insert_or_assign(kSet1, sale(""));
  g.respuestas.insert_or_assign(kGet1, sale(fixture("appops_android10_permitido.txt")));
  EXPECT_TRUE(conceder_permiso_de_uso("S", g.ejecutor()));
  // A first name that works costs two calls, one to grant and one to check; the second name is not
  // tried.
  EXPECT_EQ(g.pedidos("S"), (std::vector<std::string>{std::string(kSet1) + " @12", std::string(kGet1) + " @12"}));
}

TEST(PermisoDeUso, NombreDesconocidoPasaAlSegundoEnAmbosPasos) {
  // Older phones print the refusal and exit 0; newer ones pass appops' non-zero exit through.
  for (bool con_codigo : {false, true}) {
    Guion g;
    std::string rechazo = "Error: Unknown operation string: android:get_usage_stats";
    // The refusal in its two shapes: on standard error with code 255, or on standard output with
    // code 0. The code alone cannot tell the second from a success, so the text has to be read.
    auto desconocida = con_codigo ? termina(255, "", rechazo) : sale(rechazo + "\n");
    g.respuestas.insert_or_assign(kSet1, desconocida);
    g.respuestas.insert_or_assign(kSet2, sale(""));
    g.respuestas.insert_or_assign(kGet1, desconocida);
    g.respuestas.insert_or_assign(kGet2, sale("GET_USAGE_STATS: allow\n"));
    EXPECT_TRUE(conceder_permiso_de_uso("S", g.ejecutor())) << con_codigo;
    // The check starts again with the first name although the grant has just found it unknown,
    // hence four calls and not three.
    EXPECT_EQ(g.pedidos("S"),
              (std::vector<std::string>{std::string(kSet1) + " @12", std::string(kSet2) + " @12",
                                        std::string(kGet1) + " @12", std::string(kGet2) + " @12"}));
    EXPECT_NE(bitacora_reciente().find("permiso_uso.set op=android:get_usage_stats salida=" + rechazo),
              std::string::npos);
  }
}

TEST(PermisoDeUso, SinSegundaOportunidadCuandoAmbosNombresSonDesconocidos) {
  Guion g;
  g.respuestas.insert_or_assign(kSet1, sale("Unknown operation string: a"));
  g.respuestas.insert_or_assign(kSet2, sale("Unknown operation string: b"));
  g.respuestas.insert_or_assign(kGet1, sale("Unknown operation string: a"));
  g.respuestas.insert_or_assign(kGet2, sale("unknown OPERATION string: b"));
  EXPECT_FALSE(conceder_permiso_de_uso("S", g.ejecutor()));
  // Two grants and two checks are the ceiling: a phone that knows neither name must not cause a
  // loop.
  EXPECT_EQ(g.llamadas.size(), 4u);
}

TEST(PermisoDeUso, OtroErrorDelSetNoRepite) {
  Guion g;
  // The refusal is not about the name, so the second one would not help. The check still runs,
  // because its answer and not the grant's decides the result.
  g.respuestas.insert_or_assign(kSet1, termina(255, "", "Security exception: set-permiso-marca-91c2"));
  g.respuestas.insert_or_assign(kGet1, sale("Uid mode: GET_USAGE_STATS: ignore\nGET_USAGE_STATS: allow\n"));
  // The package mode is "allow", but the uid mode "ignore" overrides it.
  EXPECT_FALSE(conceder_permiso_de_uso("S", g.ejecutor()));
  EXPECT_EQ(g.pedidos("S"), (std::vector<std::string>{std::string(kSet1) + " @12", std::string(kGet1) + " @12"}));
  // The two blanks in front and the newline at the end pin the whole message, with nothing added
  // after the phone's text.
  EXPECT_NE(bitacora_reciente().find(
                "  permiso_uso.set op=android:get_usage_stats salida=Security exception: set-permiso-marca-91c2\n"),
            std::string::npos);
}

TEST(PermisoDeUso, LineasDeBitacoraDelControl) {
  {
    Guion g;  // nothing answers the grant either: that is only logged
    // The check hangs, so there is no mode to read, and a grant that cannot be confirmed counts as
    // not given.
    g.respuestas.insert_or_assign(kGet1, cuelga(12));
    EXPECT_FALSE(conceder_permiso_de_uso("S", g.ejecutor()));
    std::string b = bitacora_reciente();
    EXPECT_NE(b.find("permiso_uso.get fallo=adb no respondio en 12 segundos"), std::string::npos) << b;
    EXPECT_NE(b.find("permiso_uso.set op=android:get_usage_stats salida=no se pudo ejecutar adb: sin guion"),
              std::string::npos)
        << b;
  }
  {
    Guion g;
    g.respuestas.insert_or_assign(kSet1, sale(""));
    // An answer without a line for the operation. The log joins it into one line: the outer blanks
    // go and the break between the two texts becomes a single space.
    g.respuestas.insert_or_assign(kGet1, sale("  No operations.\n  marca-sin-linea-5e1\n"));
    EXPECT_FALSE(conceder_permiso_de_uso("S", g.ejecutor()));
    EXPECT_NE(bitacora_reciente().find("  permiso_uso.get sin_linea salida=No operations. marca-sin-linea-5e1\n"),
              std::string::npos);
  }
}

// ---- End to end: the real runner against simulated phones ----

TEST(SondasConAdbSimulado, TelefonosReales) {
  // No executor is passed in this test, so the probes use their default one and start the
  // simulated adb as a real process. SIM1 knows one operation name, SIM2 has another owner and a
  // uid mode that refuses, and SIM3 is offline, so its shell commands fail.
  prueba::AdbSimulado adb(Json::parse(R"json({
    "telefonos": [
      {"serial": "SIM1", "estado": "device",
       "propiedades": {"ro.product.manufacturer": "samsung", "ro.product.model": "SM-A546E",
                       "ro.product.marketname": "Galaxy A54 5G", "ro.build.version.release": "14"},
       "bateria": 64, "agente": {"instalado": true, "version": 57, "dueno": true},
       "oem_desbloqueo": "0", "appops": {"nombres": ["GET_USAGE_STATS"]}, "lista_blanca": false},
      {"serial": "SIM2", "estado": "device", "propiedades": {"ro.product.model": "moto g(60)"},
       "agente": {"instalado": false}, "dueno_ajeno": "com.other.mdm", "oem_desbloqueo": "1",
       "appops": {"modo_uid": "ignore"}},
      {"serial": "SIM3", "estado": "offline"}
    ]})json"));

  EXPECT_TRUE(contesta("SIM1"));
  EXPECT_EQ(leer_propiedad("SIM1", "ro.product.manufacturer"), "samsung");
  EXPECT_EQ(leer_modelo("SIM1"), "Galaxy A54 5G");
  EXPECT_EQ(estado_del_agente("SIM1"), EstadoAgente(Nuestro{}));
  EXPECT_EQ(version_del_agente_instalada("SIM1"), 57u);
  EXPECT_EQ(leer_bateria("SIM1"), 64);
  EXPECT_FALSE(oem_desbloqueo_permitido("SIM1"));
  // This Android knows only the second name of the operation.
  EXPECT_TRUE(conceder_permiso_de_uso("SIM1"));
  // The grant and the check each reached the phone once under the second name.
  EXPECT_EQ(adb.contar({"-s", "SIM1", "shell", "appops", "set", "work.dolvar.vantel", "GET_USAGE_STATS", "allow"}), 1u);
  EXPECT_EQ(adb.contar({"-s", "SIM1", "shell", "appops", "get", "work.dolvar.vantel", "GET_USAGE_STATS"}), 1u);
  // The scenario starts with the phone outside the list, so a true here means that the add took
  // effect and the list showed it.
  EXPECT_TRUE(exentar_de_ahorro("SIM1"));

  // SIM2 has no commercial name, so the first line with text is that of ro.product.model.
  EXPECT_EQ(leer_modelo("SIM2"), "moto g(60)");
  EXPECT_EQ(estado_del_agente("SIM2"), EstadoAgente(Ajeno{"com.other.mdm"}));
  EXPECT_EQ(version_del_agente_instalada("SIM2"), std::nullopt);
  EXPECT_TRUE(oem_desbloqueo_permitido("SIM2"));
  EXPECT_FALSE(conceder_permiso_de_uso("SIM2"));  // the uid mode holds it back

  EXPECT_FALSE(contesta("SIM3"));
  EXPECT_EQ(leer_propiedad("SIM3", "ro.product.model"), "");
  // With both runs failing, an offline phone must not pass for one without an agent.
  EXPECT_EQ(estado_del_agente("SIM3"), EstadoAgente(Desconocido{}));
  EXPECT_EQ(leer_bateria("SIM3"), std::nullopt);
  EXPECT_FALSE(exentar_de_ahorro("SIM3"));
}

}  // namespace
}  // namespace vantel::adb
