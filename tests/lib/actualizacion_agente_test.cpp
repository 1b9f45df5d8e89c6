// The agent update over cable: the shared update step against simulated phones (install in place,
// the version read back), the command's refusals and texts, the install explanation reworded for
// an update, and, through the real program carrying a newer agent, the watcher's automatic
// update tried once per phone and the command's outcomes with their events.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "base/estado.h"
#include "lib/actualizacion_agente.h"
#include "lib/alta_apoyo.h"
#include "lib/vigilante_apoyo.h"

namespace vantel {
namespace {

using namespace std::chrono_literals;
using prueba::AdbSimulado;
using prueba::escenario_vigilante;
using V = std::vector<std::string>;

// The phone's serial in the scenarios. Both evento() and the install counts are built on it, so a
// fixture that gives its phone another serial would break the expected events, and the checks for
// zero installs would pass without proving anything.
const std::string S = "NUESTRO100";
const std::string texto_actualizando = "Actualizando el teléfono automáticamente. No desconectés el cable.";
const std::string texto_lista = "El teléfono quedó actualizado y ya puede usar las funciones nuevas.";
// The watcher's failure event carries this one text whatever went wrong, a rejected install or an
// unreadable version. The actual reason goes only to the cable log, as the "motivo=" entry checked
// below shows.
const std::string texto_fallo_automatico =
    "No se pudo actualizar este teléfono. Desconectalo, volvé a conectarlo y dejalo unos minutos sin tocar el cable.";
// The command puts this heading before the explanation of the failure. The joined text is both the
// command's answer and the "mensaje" of its failure event, unlike the watcher's fixed text.
const std::string encabezado_por_cable =
    "No se pudo actualizar el agente. El teléfono sigue con la versión anterior y administrado como estaba.\n\n";
// The explanation for INSTALL_FAILED_UPDATE_INCOMPATIBLE, the same wording that the text test
// expects from explicar_fallo_de_actualizacion.
const std::string fila_incompatible =
    "El teléfono tiene puesta otra versión de nuestra aplicación y no se deja reemplazar.\n\nDesinstalala a mano desde "
    "Ajustes > Aplicaciones > Equipo administrado, y volvé a intentar.";

// The phone record of the simulated enrolled phone as a listing would give it.
adb::Telefono enrolado(std::optional<std::uint64_t> version = 100, std::optional<std::uint64_t> incluida = 120) {
  adb::Telefono t;
  t.serial = S;
  t.estado = "device";
  t.situacion = "listo";
  t.yaConfigurado = true;
  t.versionAgente = version;
  t.versionAgenteIncluida = incluida;
  // Pending needs both versions known and the installed one strictly lower: 100 against 120 gives
  // true, 120 against 120 gives false, and an unknown version gives false. The two checks come
  // first because reading an empty optional is undefined.
  t.actualizacionPendiente = version && incluida && *version < *incluida;
  return t;
}

// Builds the whole "agente-actualizacion" payload, which the tests compare for equality, so an
// added or missing member fails them too. In a failure event "versionNueva" is the version that
// was attempted, not the one the phone ended up with.
Json evento(const std::string& estado, std::uint64_t anterior, std::uint64_t nueva, const std::string& mensaje) {
  return Json{{"serial", S}, {"estado", estado}, {"versionAnterior", anterior}, {"versionNueva", nueva},
              {"mensaje", mensaje}};
}

// ---- The update step ----

TEST(ActualizarAgente, ElPasoCompartidoInstalaComprueba) {
  struct Caso {
    const char* nombre;
    const char* escenario;
    adb::Telefono telefono;
    // When set, the package source fails with this text instead of handing over the package, and
    // the step must pass the text on without installing.
    std::optional<std::string> error_de_paquete;
    // Whether an install is attempted at all. It is true for the rejected install as well, since
    // adb was called even though the old version stayed.
    bool instala;
    // Three outcomes: a pair of versions when the phone was updated, an empty optional when there
    // was nothing to do, and a text when it failed.
    Resultado<std::optional<VersionesDeAgente>, std::string> esperado;
  };
  using Opt = std::optional<VersionesDeAgente>;
  // Keeps version 100 and the pending flag, so that only yaConfigurado can be what stops the
  // update.
  adb::Telefono sin_agente = enrolado();
  sin_agente.yaConfigurado = false;
  adb::Telefono sin_version = enrolado(std::nullopt);
  sin_version.actualizacionPendiente = true;  // as a caller might pass it: the version decides
  Caso casos[] = {
      {"actualiza", "agente_viejo.json", enrolado(), std::nullopt, true, Opt(VersionesDeAgente{100, 120})},
      {"no es nuestro", "agente_viejo.json", sin_agente, std::nullopt, false, Opt{}},
      {"al dia", "agente_viejo.json", enrolado(120, 120), std::nullopt, false, Opt{}},
      {"versión instalada desconocida", "agente_viejo.json", sin_version, std::nullopt, false,
       unexpected(std::string("No se pudo leer la versión del agente instalada en el teléfono."))},
      {"paquete inválido", "agente_viejo.json", enrolado(), std::string("El paquete no coincide."), false,
       unexpected(std::string("El paquete no coincide."))},
      {"Android la rechaza", "agente_viejo_incompatible.json", enrolado(), std::nullopt, true,
       unexpected(std::string(
           "Android no aceptó la actualización y dejó la versión anterior intacta: Performing Streamed Install\nadb: "
           "failed to install agente.apk: Failure [INSTALL_FAILED_UPDATE_INCOMPATIBLE: Package work.dolvar.vantel "
           "signatures do not match previously installed version; ignoring!]"))},
      {"queda la versión vieja", "agente_viejo_se_queda.json", enrolado(), std::nullopt, true,
       unexpected(std::string("La instalación terminó, pero el teléfono todavía informa la versión 100."))},
  };
  for (auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Each case gets a simulated adb of its own, so that the install count at the end covers this
    // case alone.
    AdbSimulado adb(escenario_vigilante(c.escenario));
    // Version 120 matches the included version that enrolado() puts in the record by default; the
    // read back after the install is compared with it.
    auto agente = prueba::agente_de_prueba(adb, 120);
    auto fuente = [&]() -> Resultado<adb::AgenteIncluido, std::string> {
      if (c.error_de_paquete) return unexpected(*c.error_de_paquete);
      return agente;
    };
    // The phone record comes from the case and not from a listing, so a case can pass a state that
    // the scenario itself does not have.
    auto r = actualizar_agente(c.telefono, fuente);
    ASSERT_EQ(r.has_value(), c.esperado.has_value()) << (r ? "" : r.error());
    if (!r) {
      // After the install's own text the runner may add what else the run printed.
      EXPECT_TRUE(r.error().starts_with(c.esperado.error())) << r.error();
    } else {
      // Success has two levels. Both sides must agree on whether there are versions before they
      // are read, because the empty optional is a success with nothing to compare.
      ASSERT_EQ(r->has_value(), c.esperado->has_value());
      if (*r) {
        EXPECT_EQ((*r)->anterior, (*c.esperado)->anterior);
        EXPECT_EQ((*r)->nueva, (*c.esperado)->nueva);
      }
    }
    EXPECT_EQ(adb.contar({"-s", S, "install"}) > 0, c.instala);
  }
}

TEST(ActualizarAgente, UnaVersionIlegibleDespuesDeInstalar) {
  Json e = escenario_vigilante("agente_viejo.json");
  // The scripted reply replaces only the version query; the install still works as in the base
  // scenario. The record passed in already says 100, so the update starts and it is the read back
  // that fails, after the install.
  e["comandos"] = Json::array(
      {{{"args", {"-s", S, "shell", "dumpsys", "package", "work.dolvar.vantel"}}, {"salida", "Unable to find package\n"}}});
  AdbSimulado adb(e);
  auto agente = prueba::agente_de_prueba(adb, 120);
  auto r = actualizar_agente(enrolado(), [&]() -> Resultado<adb::AgenteIncluido, std::string> { return agente; });
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "La instalación terminó, pero no se pudo comprobar la versión que quedó.");
}

TEST(ActualizarAgente, BuscarTelefonoPorSerialExacto) {
  AdbSimulado adb(escenario_vigilante("agente_viejo.json"));
  auto t = buscar_telefono(S);
  ASSERT_TRUE(t) << t.error();
  EXPECT_EQ(t->serial, S);
  // A prefix, a change of case and a trailing space: each would find the phone if the search were
  // looser than whole-string equality, and the update could then reach the wrong phone.
  for (const char* otro : {"NUESTRO10", "nuestro100", "NUESTRO100 "}) {
    auto r = buscar_telefono(otro);
    ASSERT_FALSE(r) << otro;
    EXPECT_EQ(r.error(), "El teléfono ya no está conectado. Volvé a enchufar el cable y probá de nuevo.");
  }
  // Rewrites the scenario under the same simulated adb. Now adb itself fails, which must not be
  // reported as a phone that was unplugged.
  adb.escribir_escenario(escenario_vigilante("adb_roto.json"));
  auto roto = buscar_telefono(S);
  ASSERT_FALSE(roto);
  // The expected text is built with the same functions from the same output and exit code 1. What
  // is checked is that adb's failure is passed on, not its wording.
  EXPECT_EQ(roto.error(), adb::texto_de_fallo(adb::fallo_de_adb(adb::ErrorAdb(adb::Termino{{"", "adb: el servidor no contesta\n", 1}}))));
}

// ---- Texts ----

TEST(ActualizarAgente, LaExplicacionHablaDeLaActualizacionYNoDelAlta) {
  // The reason is the raw text of the install, and the advice depends on what it contains:
  // "closed" leads to the cable and "unauthorized" to the permission prompt. Where the advice
  // names the operation, it must say update and not enrollment.
  struct Caso {
    const char* motivo;
    const char* esperado;
  } casos[] = {
      {"Failure [INSTALL_FAILED_UPDATE_INCOMPATIBLE: signatures do not match]",
       "El teléfono tiene puesta otra versión de nuestra aplicación y no se deja reemplazar.\n\nDesinstalala a mano "
       "desde Ajustes > Aplicaciones > Equipo administrado, y volvé a intentar."},
      {"adb: failed to install agente.apk: closed",
       "Se cortó la conexión con el teléfono mientras se instalaba.\n\nEl equipo quedó como estaba. Revisá el cable, "
       "probá con otro puerto USB y volvé a intentar la actualización."},
      {"Failure [INSTALL_FAILED_ABORTED: Auto Blocker]",
       "El Bloqueador automático de Samsung está impidiendo la instalación.\n\nEntrá en Ajustes > Seguridad y "
       "privacidad > Bloqueador automático y apagalo. Cuando termine la actualización lo podés volver a encender."},
      {"error: device unauthorized.",
       "El teléfono retiró el permiso en medio de la instalación.\n\nMirá su pantalla y aceptá el cartel de depuración "
       "USB, marcando «Permitir siempre desde esta computadora». Después volvé a intentar la actualización."},
  };
  for (const auto& c : casos) EXPECT_EQ(explicar_fallo_de_actualizacion(c.motivo), c.esperado) << c.motivo;
}

// ---- The command, in-process: refusals before anything is installed ----

TEST(ActualizarAgentePorCable, SeNiegaSinInstalarNada) {
  Json varios = escenario_vigilante("agente_viejo.json");
  // A full copy of the enrolled phone, agent included, so that the repeated serial is the only
  // ground for refusing NUESTRO100.
  Json duplicado = varios["telefonos"][0];
  varios["telefonos"].push_back(duplicado);
  varios["telefonos"].push_back({{"serial", "PIXEL7"}, {"estado", "unauthorized"}});
  varios["telefonos"].push_back({{"serial", "LIMPIO1"}, {"estado", "device"}});
  struct Caso {
    const char* serial;
    std::string fallo;
    // Whether the refusal leaves a ".no" entry in the cable log. A serial that is not in the list
    // leaves none.
    bool anota_no;
  } casos[] = {
      {"NUESTRO100",
       "Hay dos teléfonos conectados que informan el mismo número de serie, y así no hay manera de saber a cuál le "
       "estamos hablando. Desconectá todos menos el que querés actualizar y volvé a intentar.",
       true},
      {"PIXEL7",
       "El teléfono está conectado, pero todavía no nos dio permiso.\n\nMirá la pantalla del teléfono: hay un cartel "
       "que pregunta si permitís la depuración USB. Marcá «Permitir siempre desde esta computadora» y tocá Permitir.",
       true},
      {"LIMPIO1",
       "Este teléfono todavía no tiene el agente de la empresa, así que no hay nada que actualizar. Para "
       "administrarlo, dalo de alta.",
       true},
      {"OTRO", "El teléfono ya no está conectado. Volvé a enchufar el cable y probá de nuevo.", false},
  };
  AdbSimulado adb(varios);
  for (const auto& c : casos) {
    SCOPED_TRACE(c.serial);
    // Made anew for each case, as is the recorded app, so that entries and events of earlier cases
    // are not counted here.
    prueba::BitacoraDesde bitacora;
    prueba::AppGrabada a;
    auto r = actualizar_agente_por_cable(a.app, c.serial);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), c.fallo);
    // The refusals come before "actualizando" is announced, so the page gets no event and the
    // returned text is the whole answer.
    EXPECT_TRUE(a.grabador->todos().empty());
    auto e = bitacora.entradas();
    // Compares the complete entry and requires exactly one, so a refusal noted twice fails as
    // well.
    EXPECT_EQ(std::count(e.begin(), e.end(), "agente.actualizacion.cable.no serial=" + std::string(c.serial)),
              c.anota_no ? 1 : 0);
  }
  EXPECT_EQ(adb.contar({"-s", S, "install"}), 0u);
}

TEST(ActualizarAgentePorCable, DuranteUnAltaSeNiegaSinTocarAdb) {
  AdbSimulado adb(escenario_vigilante("agente_viejo.json"));
  prueba::AppGrabada a;
  // The enrollment counts as running for as long as this object lives, so it has to stay in scope
  // during the call.
  AltaEnCurso alta;
  auto r = actualizar_agente_por_cable(a.app, S);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Hay un alta en curso en esta computadora. Esperá a que termine y volvé a intentar.");
  // Not even the phone listing may run: the enrollment check has to come before the first adb
  // call.
  EXPECT_TRUE(adb.llamadas().empty());
  EXPECT_TRUE(a.grabador->todos().empty());
}

// The command waited behind another update; an enrollment began meanwhile: refused, adb untouched.
TEST(ActualizarAgentePorCable, UnAltaQueEmpiezaMientrasEsperaLaFrena) {
  AdbSimulado adb(escenario_vigilante("agente_viejo.json"));
  prueba::AppGrabada a;
  std::optional<AltaEnCurso> alta;
  std::unique_lock otra(mutex_de_operacion());  // another update holds the cable
  // Filled by the other thread and read only after join(), which makes the access ordered. If it
  // is still empty, the command gave no answer.
  std::optional<Respuesta> r;
  std::thread comando([&] { r = actualizar_agente_por_cable(a.app, S); });
  // Gives the command time to reach the mutex. If the thread starts later than this, it finds the
  // enrollment already running and the answer is the same, so a slow machine cannot make the test
  // fail.
  std::this_thread::sleep_for(100ms);
  // Has to come before the unlock. The command can then see the enrollment only if it checks once
  // it holds the mutex; a check made just before waiting would have let it through.
  alta.emplace();
  otra.unlock();
  comando.join();
  ASSERT_TRUE(r && !*r);
  EXPECT_EQ(r->error(), "Hay un alta en curso en esta computadora. Esperá a que termine y volvé a intentar.");
  EXPECT_TRUE(adb.llamadas().empty());
  EXPECT_TRUE(a.grabador->todos().empty());
}

// The watcher's update does not wait: behind another update, or during an enrollment, it is left
// for later with nothing said and adb untouched.
TEST(ActualizacionAutomatica, NoEsperaDetrasDeOtraNiDuranteUnAlta) {
  AdbSimulado adb(escenario_vigilante("agente_viejo.json"));
  prueba::AppGrabada a;
  {
    std::lock_guard otra(mutex_de_operacion());
    // The outer optional tells whether the thread answered; the inner one is the answer, where
    // empty means the update was left for later.
    std::optional<std::optional<bool>> r;
    // Runs on a thread of its own because this one owns the mutex, and a try from the owner would
    // not stand for another update in progress.
    std::thread vigilante([&] { r = actualizar_automaticamente(a.app, S, 100, 120); });
    vigilante.join();  // returns while the mutex is still held
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, std::nullopt);
  }
  {
    AltaEnCurso alta;
    // The mutex is free again here, so the enrollment alone puts the update off, and the call can
    // be made from this thread.
    EXPECT_EQ(actualizar_automaticamente(a.app, S, 100, 120), std::nullopt);
  }
  EXPECT_TRUE(adb.llamadas().empty());
  EXPECT_TRUE(a.grabador->todos().empty());
}

// Told "actualizando", the page always hears the end: the finished event when the phone, looked
// at again, needs nothing, the failure event when its agent's version cannot be read.
TEST(ActualizacionAutomatica, SinNadaQueHacerTerminaConUnEvento) {
  // Closes an attempt that found the phone already up to date. It differs from texto_lista, which
  // follows an update that was really installed.
  const std::string texto_ya_estaba = "El agente quedó actualizado. El teléfono sigue administrado como estaba.";
  struct Caso {
    const char* nombre;
    Json escenario;
    Json final_;
    std::string entrada;
  };
  Json al_dia = escenario_vigilante("agente_viejo.json");
  // The caller still passes 100 as the installed version, as from an older listing, while the
  // phone now answers 120. The step must go by the fresh look, yet the finished event keeps the
  // 100 it was called with.
  al_dia["telefonos"][0]["agente"]["version"] = 120;
  Json ilegible = escenario_vigilante("agente_viejo.json");
  // The same scripted reply as in the read-back test, but here the phone is looked at again first,
  // so the version is missing before the install and none is attempted.
  ilegible["comandos"] = Json::array(
      {{{"args", {"-s", S, "shell", "dumpsys", "package", "work.dolvar.vantel"}}, {"salida", "Unable to find package\n"}}});
  const std::vector<Caso> casos = {
      {"ya al dia", al_dia, evento("lista", 100, 120, texto_ya_estaba), "agente.actualizacion.al_dia serial=" + S},
      {"version ilegible", ilegible, evento("fallo", 100, 120, texto_fallo_automatico),
       "agente.actualizacion.fallo serial=" + S +
           " desde=100 hasta=120 motivo=No se pudo leer la versión del agente instalada en el teléfono."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    AdbSimulado adb(c.escenario);
    auto agente = prueba::agente_de_prueba(adb, 120);
    prueba::BitacoraDesde bitacora;
    prueba::AppGrabada a;
    auto r = actualizar_automaticamente(a.app, S, 100, 120,
                                        [&]() -> Resultado<adb::AgenteIncluido, std::string> { return agente; });
    // False in both cases: the update took its turn and installed nothing. An empty result would
    // mean that it was put off.
    EXPECT_EQ(r, std::optional<bool>(false));
    auto eventos = a.grabador->de("agente-actualizacion");
    ASSERT_EQ(eventos.size(), 2u);
    EXPECT_EQ(eventos[0], evento("actualizando", 100, 120, texto_actualizando));
    EXPECT_EQ(eventos[1], c.final_);
    auto e = bitacora.entradas();
    // Looks for the entry anywhere in the new lines, since other entries may be written around it.
    EXPECT_NE(std::find(e.begin(), e.end(), c.entrada), e.end()) << bitacora.nuevo();
    EXPECT_EQ(adb.contar({"-s", S, "install"}), 0u);
  }
}

// ---- The real program, carrying agent 120 ----

struct ProgramaCon120 {
  // Without the watcher by default, so that the command's tests see no events or installs but
  // their own. The watcher's tests pass an empty argument list to have it running.
  explicit ProgramaCon120(const Json& escenario, std::vector<std::string> argumentos = {"--sin-vigilante"})
      : adb(escenario), vantel(std::move(argumentos), adb.entorno(), prueba::programa_con_agente(carpeta, 120)) {}
  // The order of these members matters. They are initialized as declared, and the program needs
  // the adb environment and the folder with its package to exist first. On destruction the program
  // goes first, before the files it uses.
  AdbSimulado adb;
  prueba::CarpetaTemporal carpeta;
  prueba::ProcesoSinVentana vantel;
};

TEST(ActualizarAgentePorCable, ActualizaYContesta) {
  ProgramaCon120 p(escenario_vigilante("agente_viejo.json"));
  auto r = p.vantel.llamar("actualizar_agente_por_cable", {{"serial", S}}, 60s);
  // The pair of versions from the update step reaches the page as an object with both numbers.
  EXPECT_EQ(r["resultado"], Json({{"versionAnterior", 100}, {"versionNueva", 120}})) << r.dump();
  auto eventos = p.vantel.eventos("agente-actualizacion");
  ASSERT_EQ(eventos.size(), 2u);
  EXPECT_EQ(eventos[0]["datos"], evento("actualizando", 100, 120, texto_actualizando));
  EXPECT_EQ(eventos[1]["datos"], evento("lista", 100, 120, texto_lista));

  // Now up to date: nothing to do, no event.
  auto otra = p.vantel.llamar("actualizar_agente_por_cable", {{"serial", S}}, 60s);
  // Null is a success with nothing done, the JSON form of the step's empty optional, and not a
  // failure.
  EXPECT_EQ(otra["resultado"], Json(nullptr)) << otra.dump();
  // The count is cumulative: these are still the two events of the first call. The single install
  // below is cumulative in the same way.
  EXPECT_EQ(p.vantel.eventos("agente-actualizacion").size(), 2u);
  EXPECT_EQ(p.adb.contar({"-s", S, "install"}), 1u);
}

TEST(ActualizarAgentePorCable, LosFallosDeLaInstalacionDanSusTextos) {
  // In the second case the install ends well but the phone still reports version 100. No specific
  // advice fits that, so the general list of things to try is expected.
  struct Caso {
    const char* escenario;
    std::string fallo;
  } casos[] = {
      {"agente_viejo_incompatible.json", encabezado_por_cable + fila_incompatible},
      {"agente_viejo_se_queda.json",
       encabezado_por_cable +
           "No se pudo instalar la aplicación en el teléfono.\n\nProbá en este orden: desconectá y volvé a conectar el "
           "cable; reiniciá el teléfono; revisá que en Opciones de desarrollador esté prendido «Instalar vía USB». Si "
           "sigue igual, avisale a Dolvar: el detalle quedó guardado en el archivo de diagnóstico."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.escenario);
    ProgramaCon120 p(escenario_vigilante(c.escenario));
    auto r = p.vantel.llamar("actualizar_agente_por_cable", {{"serial", S}}, 60s);
    EXPECT_EQ(r["fallo"], c.fallo) << r.dump();
    auto eventos = p.vantel.eventos("agente-actualizacion");
    ASSERT_EQ(eventos.size(), 2u);
    EXPECT_EQ(eventos[0]["datos"], evento("actualizando", 100, 120, texto_actualizando));
    // The event repeats the command's full answer, heading included, so that the page shows the
    // same text whichever of the two it uses.
    EXPECT_EQ(eventos[1]["datos"], evento("fallo", 100, 120, c.fallo));
  }
}

// ---- The watcher's automatic update ----

TEST(ActualizacionAutomatica, ActualizaUnaVezYAvisaConLasVersiones) {
  ProgramaCon120 p(escenario_vigilante("agente_viejo.json"), {});
  auto eventos = prueba::esperar_eventos(p.vantel, "agente-actualizacion", 2, 30s);
  ASSERT_EQ(eventos.size(), 2u);
  EXPECT_EQ(eventos[0]["datos"], evento("actualizando", 100, 120, texto_actualizando));
  EXPECT_EQ(eventos[1]["datos"], evento("lista", 100, 120, texto_lista));

  // The list the page gets comes from the listing after the update.
  auto listas = prueba::esperar_eventos(p.vantel, "telefonos-cambiaron", 1);
  ASSERT_GE(listas.size(), 1u);
  EXPECT_EQ(listas[0]["datos"][0]["versionAgente"], 120);
  EXPECT_EQ(listas[0]["datos"][0]["actualizacionPendiente"], false);

  // Two more rounds of the watcher: the first one's work is done and reported by the second.
  ASSERT_TRUE(prueba::esperar_rondas(p.adb, p.vantel, 2)) << p.adb.llamadas_en_texto();
  EXPECT_EQ(p.vantel.eventos("agente-actualizacion").size(), 2u);
  EXPECT_EQ(p.adb.contar({"-s", S, "install"}), 1u);
  EXPECT_EQ(p.vantel.cerrar(), 0);
}

TEST(ActualizacionAutomatica, UnFalloNoSeReintentaHastaQueSeReconecta) {
  Json incompatible = escenario_vigilante("agente_viejo_incompatible.json");
  ProgramaCon120 p(incompatible, {});
  auto eventos = prueba::esperar_eventos(p.vantel, "agente-actualizacion", 2, 30s);
  ASSERT_EQ(eventos.size(), 2u);
  EXPECT_EQ(eventos[0]["datos"], evento("actualizando", 100, 120, texto_actualizando));
  EXPECT_EQ(eventos[1]["datos"], evento("fallo", 100, 120, texto_fallo_automatico));
  auto listas = prueba::esperar_eventos(p.vantel, "telefonos-cambiaron", 1);
  ASSERT_EQ(listas.size(), 1u);
  EXPECT_EQ(listas[0]["datos"][0]["actualizacionPendiente"], true);

  // Still plugged in: not tried again, for two more rounds of the watcher.
  ASSERT_TRUE(prueba::esperar_rondas(p.adb, p.vantel, 2)) << p.adb.llamadas_en_texto();
  EXPECT_EQ(p.vantel.eventos("agente-actualizacion").size(), 2u);
  EXPECT_EQ(p.adb.contar({"-s", S, "install"}), 1u);

  // Unplugged and plugged back in: one more attempt.
  Json fuera = incompatible;
  fuera["telefonos"][0]["estado"] = "ausente";
  prueba::cambiar_escenario(p.adb, fuera);
  ASSERT_EQ(prueba::esperar_eventos(p.vantel, "telefonos-cambiaron", 2).size(), 2u);
  prueba::cambiar_escenario(p.adb, incompatible);
  EXPECT_EQ(prueba::esperar_eventos(p.vantel, "agente-actualizacion", 4, 30s).size(), 4u);
  EXPECT_EQ(p.adb.contar({"-s", S, "install"}), 2u);
  EXPECT_EQ(p.vantel.cerrar(), 0);
}

}  // namespace
}  // namespace vantel
