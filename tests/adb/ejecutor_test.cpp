// The adb runner against real child processes: scripts named `adb` first on PATH.
#include "adb/ejecutor.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <thread>

#include "adb/adb_de_prueba.h"
#include "plataforma/plataforma.h"

namespace vantel::adb {
namespace {

using prueba::CarpetaConAdb;
using prueba::VariableTemporal;

// Runs `args` with the given script as adb.
Resultado<SalidaAdb, ErrorAdb> con_guion(const CarpetaConAdb& c, const std::vector<std::string>& args,
                                         unsigned limite = 10) {
  // A named local keeps the changed PATH in force until ejecutar_adb has returned. PATH belongs to
  // the whole process, so this helper must not run on several threads at once.
  VariableTemporal path("PATH", c.path());
  return ejecutar_adb(args, limite);
}

// Signal 0 delivers nothing and only asks whether the pid exists. EPERM means it exists but
// belongs to someone else, so it counts as alive. A dead child that has not been reaped also
// answers 0, which is why a false result proves both the kill and the reaping.
bool vive(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

pid_t leer_pid(const CarpetaConAdb& c, const std::string& archivo) {
  // The scripts write the pid with echo; stol stops at the newline and throws if the script never
  // got as far as writing a number.
  return static_cast<pid_t>(std::stol(c.leer(archivo)));
}

// Exit code 0 yields the output as a value, and any other code yields a Termino that carries the
// same three fields. Death by signal is folded into the code as 128 plus the signal number:
// SIGTERM is 15, hence 143.
TEST(EjecutarAdb, DesenlacesDeUnaCorrida) {
  struct Caso {
    const char* nombre;
    const char* guion;
    std::int32_t codigo;
    const char* salida;
    const char* errores;
    const char* texto;  // texto_de_error when it failed
  } casos[] = {
      {"solo a error estándar y código 0", "echo 'aviso del servidor' >&2", 0, "", "aviso del servidor\n", nullptr},
      {"código 1 sin decir nada", "exit 1", 1, "", "", "adb termino con codigo 1 y sin decir nada"},
      {"código 3 con las dos salidas", "echo uno; echo '  dos ' >&2; exit 3", 3, "uno\n", "  dos \n", "uno\n   dos"},
      {"blancos solamente cuentan como nada", "printf ' \\n\\t'; exit 255", 255, " \n\t", "",
       "adb termino con codigo 255 y sin decir nada"},
      {"la entrada es el dispositivo nulo", "cat; echo fin", 0, "fin\n", "", nullptr},
      {"un hijo muerto por una señal", "kill -TERM $$", 128 + SIGTERM, "", "", "adb termino con codigo 143 y sin decir nada"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    CarpetaConAdb adb(c.guion);
    auto r = con_guion(adb, {"version"});
    const SalidaAdb* s = nullptr;
    if (c.codigo == 0) {
      ASSERT_TRUE(r.has_value()) << texto_de_error(r.error());
      s = &*r;
    } else {
      ASSERT_FALSE(r.has_value());
      ASSERT_TRUE(std::holds_alternative<Termino>(r.error()));
      s = &std::get<Termino>(r.error()).salida;
      // The rows with code 0 have a null texto, so it may be compared only in this branch. The
      // text is both streams joined by a space and then trimmed at the ends: "uno\n" and "  dos
      // \n" give "uno\n   dos", with the inner blanks kept.
      EXPECT_EQ(texto_de_error(r.error()), c.texto);
    }
    EXPECT_EQ(s->codigo, c.codigo);
    EXPECT_EQ(s->stdout_, c.salida);
    EXPECT_EQ(s->stderr_, c.errores);
  }
}

TEST(EjecutarAdb, SalidaUnidaJuntaLosDosFlujosYReemplazaBytesInvalidos) {
  // The doubled backslash leaves \377 for the shell's printf, which turns that octal escape into
  // the single byte 0xFF, never valid in UTF-8.
  CarpetaConAdb adb("printf 'Succ\\377'; printf 'ess' >&2");
  auto r = con_guion(adb, {"install"});
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->stdout_, "Succ\xff");  // bytes kept as printed
  // Joining is where the bytes become text: the lone 0xFF turns into U+FFFD, which is EF BF BD in
  // UTF-8, and one space separates the streams. With two empty streams that space is all that
  // remains.
  EXPECT_EQ(salida_unida(*r), "Succ\xEF\xBF\xBD ess");
  EXPECT_EQ(salida_unida(SalidaAdb{}), " ");
}

TEST(EjecutarAdb, ArgumentosYEntornoLleganTalCual) {
  // The brackets make an empty argument visible as []. The form ${X-no} prints "no" only when X is
  // unset, so the expected 0 shows that the runner itself put both variables in the child's
  // environment.
  CarpetaConAdb adb(
      "for a in \"$@\"; do printf '[%s]' \"$a\"; done; echo; "
      "echo \"mdns=${ADB_MDNS-no} openscreen=${ADB_MDNS_OPENSCREEN-no}\"");
  // The blank, the empty string, $HOME and the asterisk would each come out changed if a shell on
  // this machine parsed the command line between the runner and adb.
  auto r = con_guion(adb, {"-s", "R58 M1", "", "shell", "getprop a; echo $HOME", "*"});
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->stdout_, "[-s][R58 M1][][shell][getprop a; echo $HOME][*]\nmdns=0 openscreen=0\n");
}

TEST(EjecutarAdb, SeCortaAlVencerElLimite) {
  // exec turns the shell into sleep without changing its pid, so the number written to the file is
  // that of the process the runner has to kill.
  CarpetaConAdb adb("echo $$ > \"$(dirname \"$0\")/pid\"; echo empezando; exec sleep 30");
  auto r = con_guion(adb, {"install", "x.apk"}, 1);
  ASSERT_FALSE(r.has_value());
  ASSERT_TRUE(std::holds_alternative<SinRespuesta>(r.error()));
  EXPECT_EQ(std::get<SinRespuesta>(r.error()).segundos, 1u);
  EXPECT_EQ(texto_de_error(r.error()), "adb no respondio en 1 segundos");
  // A timeout is reported in words that the transport check recognises, so callers that only look
  // at the text treat a silent adb like a cut cable.
  EXPECT_TRUE(es_corte_de_transporte(texto_de_error(r.error())));
  // Killed and reaped: nothing of it is left.
  EXPECT_FALSE(vive(leer_pid(adb, "pid")));

  EXPECT_EQ(texto_de_error(SinRespuesta{12}), "adb no respondio en 12 segundos");
}

TEST(EjecutarAdb, UnNietoQueRetieneLasTuberiasNoDemoraLaRespuesta) {
  // As `adb start-server` does: the server it leaves behind keeps the inherited pipes open.
  CarpetaConAdb adb(
      "sleep 30 & echo $! > \"$(dirname \"$0\")/nieto\"; "
      "echo '* daemon started successfully' >&2; echo listo; exit 0");
  // The direct child exits at once, while sleep keeps both pipes open for 30 seconds. Waiting for
  // end of file would use up the whole 10-second limit and turn a successful start into a timeout.
  auto r = con_guion(adb, {"start-server"});
  pid_t nieto = leer_pid(adb, "nieto");
  // It came back while the grandchild still holds the pipes; the streams never ended, so they
  // count as empty.
  EXPECT_TRUE(vive(nieto));
  ASSERT_TRUE(r.has_value());
  // The exit code is still trustworthy without the streams, so the run counts as a success and
  // only its output is given up.
  EXPECT_EQ(r->codigo, 0);
  EXPECT_EQ(r->stdout_, "");
  EXPECT_EQ(r->stderr_, "");
  ::kill(nieto, SIGKILL);

  // A grandchild that lets go of the pipes leaves the output whole.
  CarpetaConAdb suelto("sleep 30 >/dev/null 2>&1 & echo $! > \"$(dirname \"$0\")/nieto\"; echo listo");
  // Here sleep has its output sent to /dev/null, so the pipes close when the script ends and
  // "listo" arrives complete.
  auto s = con_guion(suelto, {"start-server"});
  ::kill(leer_pid(suelto, "nieto"), SIGKILL);
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->stdout_, "listo\n");
}

TEST(EjecutarAdb, SinProgramaNoSeLanza) {
  CarpetaConAdb vacia;
  // PATH becomes the empty folder alone, so an adb installed on the machine cannot be found in its
  // place.
  VariableTemporal path("PATH", vacia.ruta());
  auto r = ejecutar_adb({"devices"}, 12);
  ASSERT_FALSE(r.has_value());
  ASSERT_TRUE(std::holds_alternative<NoSeLanzo>(r.error()));
  // The error holds the program name and the system's message for ENOENT; texto_de_error adds the
  // sentence in front.
  EXPECT_EQ(std::get<NoSeLanzo>(r.error()).texto, "adb: No such file or directory");
  EXPECT_EQ(texto_de_error(r.error()), "no se pudo ejecutar adb: adb: No such file or directory");
}

TEST(EjecutarAdb, CorridasSimultaneasNoSeQuedanConTuberiasAjenas) {
  // Slow runs started while fast ones go on: if a slow child inherited a fast run's pipe, that
  // fast run would lose its output to the grace period.
  CarpetaConAdb adb("if [ \"$1\" = lento ]; then exec sleep 4; fi; echo \"$1\"");
  // Set once, before the first thread starts, because the environment is shared by all of them.
  // The threads call ejecutar_adb directly, since con_guion would swap PATH under the others.
  VariableTemporal path("PATH", adb.path());
  std::vector<std::thread> hilos;
  std::atomic<int> mal{0};
  std::atomic<int> hechas{0};
  for (int h = 0; h < 8; ++h) {
    hilos.emplace_back([h, &mal, &hechas] {
      for (int i = 0; i < 25; ++i, ++hechas) {
        // The mark is unique to each of the 200 fast runs, so both lost output and output taken
        // from another run show up as a mismatch.
        std::string marca = "r" + std::to_string(h) + "-" + std::to_string(i);
        auto r = ejecutar_adb({marca}, 10);
        if (!r || r->stdout_ != marca + "\n") ++mal;
      }
    });
  }
  // The slow ones start while fast runs are under way, so fast pipes are open at each start.
  for (int i = 0; i < 4; ++i) {
    while (hechas.load() < 10 * (i + 1)) std::this_thread::yield();
    hilos.emplace_back([] { (void)ejecutar_adb({"lento"}, 10); });
  }
  for (auto& h : hilos) h.join();
  EXPECT_EQ(mal.load(), 0);
}

// Where the kernel has no pidfd a helper thread waits for the child: the same outcomes.
TEST(EjecutarAdb, SinPidfdLosMismosDesenlaces) {
  plataforma::esperar_hijos_sin_pidfd(true);
  // A failed ASSERT leaves the test early, so the switch is put back by a destructor; otherwise
  // later tests would run in this mode too.
  struct Restaurar {
    ~Restaurar() { plataforma::esperar_hijos_sin_pidfd(false); }
  } restaurar;

  CarpetaConAdb adb(
      "case \"$1\" in\n"
      "  corto) echo hecho; echo aviso >&2; exit 2 ;;\n"
      "  colgado) echo $$ > \"$(dirname \"$0\")/pid\"; exec sleep 30 ;;\n"
      "  servidor) sleep 30 & echo $! > \"$(dirname \"$0\")/nieto\"; exit 0 ;;\n"
      "esac");
  auto corto = con_guion(adb, {"corto"});
  ASSERT_FALSE(corto.has_value());
  // "hecho\n", the joining space and "aviso\n" make "hecho\n aviso" once the final newline is
  // trimmed.
  EXPECT_EQ(texto_de_error(corto.error()), "hecho\n aviso");

  auto colgado = con_guion(adb, {"colgado"}, 1);
  ASSERT_FALSE(colgado.has_value());
  EXPECT_TRUE(std::holds_alternative<SinRespuesta>(colgado.error()));
  EXPECT_FALSE(vive(leer_pid(adb, "pid")));

  // The grandchild holds the pipes here as well, so the helper thread has to report the exit of
  // the child itself and not the end of its output.
  auto servidor = con_guion(adb, {"servidor"});
  pid_t nieto = leer_pid(adb, "nieto");
  EXPECT_TRUE(vive(nieto));
  EXPECT_TRUE(servidor.has_value());
  ::kill(nieto, SIGKILL);
}

TEST(RutaAdb, JuntoAlProgramaAntesQueEnElPath) {
  CarpetaConAdb carpeta;
  // With no adb/adb under the given folder, or no folder known at all, the bare name comes back
  // and the lookup is left to PATH.
  EXPECT_EQ(ruta_adb_en(std::filesystem::path(carpeta.ruta())), "adb");
  EXPECT_EQ(ruta_adb_en(std::nullopt), "adb");
  std::filesystem::create_directory(carpeta.archivo("adb"));
  carpeta.escribir_guion("adb/adb", "echo junto");
  EXPECT_EQ(ruta_adb_en(std::filesystem::path(carpeta.ruta())), carpeta.archivo("adb/adb"));
}

// Blanks are trimmed at both ends, including the Unicode ones U+00A0 and U+3000, and what remains
// must be one or more ASCII digits. Signs, inner blanks and digits of other scripts give no port,
// just like an unset variable.
TEST(PuertoAdb, SoloDigitosRecortados) {
  struct Caso {
    std::optional<std::string> valor;
    std::optional<std::string> puerto;
  } casos[] = {
      {" 5038 ", "5038"},   {"5038", "5038"}, {"\t5038\n", "5038"}, {"\u00a05038\u3000", "5038"},
      {"99999", "99999"},  // no range check: adb says what it makes of it
      {"50a8", std::nullopt}, {"", std::nullopt}, {"   ", std::nullopt}, {"+5038", std::nullopt},
      {"50 38", std::nullopt}, {"\u0665\u0660\u0663\u0668", std::nullopt}, {std::nullopt, std::nullopt},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(puerto_de_variable(c.valor), c.puerto) << (c.valor ? "«" + *c.valor + "»" : "sin variable");
  }
}

// Matching is by fragment and ignores case, as "Device Offline" shows. An install refused by the
// phone must stay false, because the operations wait for the phone to come back only when the text
// looks like a cut.
TEST(CorteDeTransporte, FragmentosDeUnCableQueSeFue) {
  struct Caso {
    const char* texto;
    bool corte;
  } casos[] = {
      {"error: device 'R58M1' not found", true},
      {"error: Device Offline", true},
      {"adb: no devices/emulators found", true},
      {"error: device still connecting", true},
      {"adb: failed to install agente.apk: closed", true},
      {"Connection reset by peer", true},
      {"error: protocol fault (couldn't read status)", true},
      {"write failed: Broken pipe", true},
      {"error: device unauthorized.", true},
      {"adb no respondio en 300 segundos", true},
      {"Failure [INSTALL_FAILED_INSUFFICIENT_STORAGE]", false},
      {"java.lang.IllegalStateException: Not allowed to set the device owner", false},
      {"", false},
  };
  for (const auto& c : casos) EXPECT_EQ(es_corte_de_transporte(c.texto), c.corte) << c.texto;
}

}  // namespace
}  // namespace vantel::adb
