// The phone watcher: change detection and its cable-log lines, the offline phone's one extra
// report at 25 s, adb failures reported once and the server revived at most once a minute, the
// recovery, the silence during an enrollment, and the pace. In-process runs drive the watcher's
// steps against the simulated adb with a clock the test moves; headless runs start the real
// program with its watcher thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/estado.h"
#include "lib/alta_apoyo.h"
#include "lib/vigilante.h"
#include "lib/vigilante_apoyo.h"

namespace vantel {
namespace {

using namespace std::chrono_literals;
using prueba::AdbSimulado;
using prueba::escenario_vigilante;
using V = std::vector<std::string>;

// The cable-log entries that begin with one of the prefixes, in order.
V entradas_con(const prueba::BitacoraDesde& b, const V& prefijos) {
  V r;
  for (const auto& e : b.entradas())
    for (const auto& p : prefijos)
      if (e.starts_with(p)) {
        r.push_back(e);
        // Stops at the first prefix that matches, so an entry that begins with two of them is
        // still returned once.
        break;
      }
  return r;
}

// Takes the scenario by value and edits that copy, so a test can derive several states from one
// base and return to the base later.
Json con_estado(Json escenario, std::size_t i, const std::string& estado) {
  escenario["telefonos"][i]["estado"] = estado;
  return escenario;
}

// Keeps the window flag as the test found it.
class ConActiva {
 public:
  // The old value is read in the initialiser list, before the body overwrites the flag. `activa`
  // outlives a single test, so without the restore in the destructor one test's pace would leak
  // into the next.
  explicit ConActiva(bool valor) : antes_(activa.load()) { activa.store(valor); }
  ~ConActiva() { activa.store(antes_); }

 private:
  bool antes_;
};

// ---- Signature ----

TEST(Vigilante, LaFirmaCuentaLoQueVeElOperadorYNoLaBateriaNiLosSegundos) {
  adb::Telefono base;
  base.serial = "R58M1234";
  base.estado = "device";
  base.situacion = "listo";
  base.versionAgente = 100;
  base.segundosAsi = 3;
  base.bateria = 80;
  const std::string f = vigilante::firma(base);
  EXPECT_TRUE(f.starts_with("R58M1234|device|listo|")) << f;

  // `cuenta` says whether changing that one field must change the signature. Fields marked false
  // can move without the watcher telling anything: a battery going from 80 to 5 gives the same
  // text as before.
  struct Caso {
    const char* nombre;
    void (*cambiar)(adb::Telefono&);
    bool cuenta;
  } casos[] = {
      {"segundos", [](adb::Telefono& t) { t.segundosAsi = 40; }, false},
      {"bateria", [](adb::Telefono& t) { t.bateria = 5; }, false},
      {"problema", [](adb::Telefono& t) { t.problema = "otro"; }, false},
      {"queHacer", [](adb::Telefono& t) { t.queHacer = "consejo largo"; }, true},
      {"estado", [](adb::Telefono& t) { t.estado = "offline"; }, true},
      {"versionAgente", [](adb::Telefono& t) { t.versionAgente = 120; }, true},
      {"versionAgente desconocida", [](adb::Telefono& t) { t.versionAgente.reset(); }, true},
      {"incluida", [](adb::Telefono& t) { t.versionAgenteIncluida = 120; }, true},
      {"pendiente", [](adb::Telefono& t) { t.actualizacionPendiente = true; }, true},
      {"configurado", [](adb::Telefono& t) { t.yaConfigurado = true; }, true},
      {"suelto", [](adb::Telefono& t) { t.agenteSuelto = true; }, true},
      {"otro administrador", [](adb::Telefono& t) { t.otroAdministrador = "com.other.mdm"; }, true},
      {"duplicado", [](adb::Telefono& t) { t.duplicado = true; }, true},
      {"modelo", [](adb::Telefono& t) { t.modelo = "Galaxy"; }, true},
  };
  for (const auto& c : casos) {
    // Starts from a fresh copy of the base, so one case's change cannot hide or cause the
    // difference seen in the next.
    adb::Telefono t = base;
    c.cambiar(t);
    EXPECT_EQ(vigilante::firma(t) != f, c.cuenta) << c.nombre;
  }
}

// ---- Change detection ----

TEST(Vigilante, UnTelefonoQueApareceCambiaDeEstadoYSeVa) {
  AdbSimulado adb(Json{{"telefonos", Json::array()}});
  prueba::ConRelojManual reloj;
  prueba::BitacoraDesde bitacora;
  prueba::AppGrabada a;
  vigilante::Vigilante v(a.app);
  const V cable = {"cable."};

  v.pasada();  // nothing listed, nothing known: nothing to tell
  EXPECT_TRUE(a.grabador->de("telefonos-cambiaron").empty());

  Json dos = escenario_vigilante("dos_telefonos.json");
  adb.escribir_escenario(Json{{"telefonos", {dos["telefonos"][1]}}});
  // The result tells whether the pass ended with no phones: false here with one listed, true at
  // the end of this test with an empty list. A failed listing also gives true, as the recovery
  // test shows.
  EXPECT_FALSE(v.pasada());
  auto eventos = a.grabador->de("telefonos-cambiaron");
  ASSERT_EQ(eventos.size(), 1u);
  EXPECT_EQ(eventos[0][0]["serial"], "ZX1GRANDE");
  EXPECT_EQ(eventos[0][0]["situacion"], "sin-permiso");
  EXPECT_EQ(entradas_con(bitacora, cable),
            V({"cable.apareció serial=ZX1GRANDE estado=unauthorized situacion=sin-permiso marca=\" \" android= "
               "configurado=false agente_suelto=false otro_admin= duplicado=false"}));

  v.pasada();  // the same phone again: no event, no line
  EXPECT_EQ(a.grabador->de("telefonos-cambiaron").size(), 1u);

  // The first phone is plugged in before it: a change for the known one, a new one for the other.
  adb.escribir_escenario(dos);
  v.pasada();
  eventos = a.grabador->de("telefonos-cambiaron");
  ASSERT_EQ(eventos.size(), 2u);
  // The event carries the full list of phones and not just what changed, so the receiver can
  // replace what it shows. The log works the other way, with one line per phone that appeared,
  // changed or left.
  EXPECT_EQ(eventos[1].size(), 2u);
  auto lineas = entradas_con(bitacora, cable);
  ASSERT_EQ(lineas.size(), 3u);
  EXPECT_EQ(lineas[1],
            "cable.apareció serial=R58M1234 estado=device situacion=listo marca=\"samsung SM-A515F\" android=13 "
            "configurado=false agente_suelto=false otro_admin= duplicado=false");
  EXPECT_TRUE(lineas[2].starts_with("cable.cambio serial=ZX1GRANDE estado=unauthorized")) << lineas[2];

  // It takes the permission, and the other leaves.
  Json sin_el_primero = con_estado(dos, 0, "ausente");
  // Two things happen between passes: one phone leaves and the other changes state. They must come
  // out as a single event holding the one phone left, while the log gets two lines, the change
  // before the departure.
  sin_el_primero["telefonos"][1]["estado"] = "device";
  adb.escribir_escenario(sin_el_primero);
  EXPECT_FALSE(v.pasada());
  eventos = a.grabador->de("telefonos-cambiaron");
  ASSERT_EQ(eventos.size(), 3u);
  ASSERT_EQ(eventos[2].size(), 1u);
  EXPECT_EQ(eventos[2][0]["estado"], "device");
  lineas = entradas_con(bitacora, cable);
  ASSERT_EQ(lineas.size(), 5u);
  EXPECT_TRUE(lineas[3].starts_with("cable.cambio serial=ZX1GRANDE estado=device")) << lineas[3];
  EXPECT_EQ(lineas[4], "cable.se_fue serial=R58M1234");

  adb.escribir_escenario(Json{{"telefonos", Json::array()}});
  EXPECT_TRUE(v.pasada());
  eventos = a.grabador->de("telefonos-cambiaron");
  ASSERT_EQ(eventos.size(), 4u);
  // When the last phone leaves, an empty list is still sent; without it the receiver would go on
  // showing a phone that is gone.
  EXPECT_EQ(eventos[3], Json::array());
  EXPECT_EQ(entradas_con(bitacora, cable).back(), "cable.se_fue serial=ZX1GRANDE");
}

TEST(Vigilante, UnTelefonoOfflineAvisaAlAparecerYOtraVezALos25Segundos) {
  AdbSimulado adb(escenario_vigilante("offline.json"));
  prueba::ConRelojManual reloj;
  ConActiva activa_(true);
  prueba::AppGrabada a;
  vigilante::Vigilante v(a.app);
  // Each cycle makes one pass and then pauses. With the window flag set the pause is 2 s, so 40
  // cycles cover 80 s on the manual clock without waiting in real time.
  for (int i = 0; i < 40; ++i) v.ciclo();  // 80 s at the fast pace

  EXPECT_GE(reloj->dormido(), 80s);
  auto eventos = a.grabador->de("telefonos-cambiaron");
  ASSERT_EQ(eventos.size(), 2u);
  // The seconds are not part of the signature, so their growth alone causes no event. The second
  // one comes when the advice in `queHacer`, which is part of it, changes at 25 s.
  EXPECT_LT(eventos[0][0]["segundosAsi"].get<int>(), 25);
  EXPECT_GE(eventos[1][0]["segundosAsi"].get<int>(), 25);
  // Passes are 2 s apart, so the first one at or past the 25 s mark may find up to 27.
  EXPECT_LE(eventos[1][0]["segundosAsi"].get<int>(), 27);
  // Shows which field caused the second event: the advice differs and the problem text stays the
  // same.
  EXPECT_NE(eventos[0][0]["queHacer"], eventos[1][0]["queHacer"]);
  EXPECT_EQ(eventos[0][0]["problema"], eventos[1][0]["problema"]);
}

// ---- adb failures ----

TEST(Vigilante, AdbRotoAlArrancarSeAvisaDosVecesYSeReviveUnaVezPorMinuto) {
  AdbSimulado adb(escenario_vigilante("adb_roto.json"));
  prueba::ConRelojManual reloj;
  ConActiva activa_(true);
  prueba::BitacoraDesde bitacora;
  prueba::AppGrabada a;
  vigilante::Vigilante v(a.app);

  // The start runs `start-server` itself and reports its failure at once, before any cycle has
  // run.
  v.arrancar();
  ASSERT_EQ(a.grabador->de("adb-fallo").size(), 1u);
  EXPECT_FALSE(a.grabador->de("adb-fallo")[0]["ok"].get<bool>());
  EXPECT_EQ(adb.contar({"start-server"}), 1u);

  // First cycle: reported again (the start does not count as a report); the second: a revival.
  v.ciclo();
  auto fallos = a.grabador->de("adb-fallo");
  // Two events by now: one from the start and one from the first cycle, which still tells the
  // failure because the start leaves no mark of having told it. From here the same failure stays
  // silent.
  ASSERT_EQ(fallos.size(), 2u);
  EXPECT_EQ(fallos[1]["causa"], "no-responde");
  EXPECT_EQ(adb.contar({"start-server"}), 1u);
  v.ciclo();
  // The second failed cycle in a row is the one that revives the server. The count of 2 is the
  // start's own call plus this revival.
  EXPECT_EQ(adb.contar({"start-server"}), 2u);

  // Cycles start 2 s apart: revived again at 64 s and 126 s, never in between.
  std::vector<std::size_t> revividas_en;
  // Cycle n starts at 2(n-1) seconds, so the first revival, in cycle 2, was at 2 s. Cycle 32
  // starts at 62 s, exactly 60 s later, and does not revive; cycle 33, at 64 s, does. The next is
  // cycle 64, at 126 s, and the one after that would fall beyond cycle 70.
  for (int ciclo = 3; ciclo <= 70; ++ciclo) {
    std::size_t antes = adb.contar({"start-server"});
    v.ciclo();
    if (adb.contar({"start-server"}) > antes) revividas_en.push_back(ciclo);
  }
  EXPECT_EQ(revividas_en, (std::vector<std::size_t>{33, 64}));
  EXPECT_EQ(a.grabador->de("adb-fallo").size(), 2u);
  EXPECT_TRUE(a.grabador->de("telefonos-cambiaron").empty());

  auto lineas = entradas_con(bitacora, {"adb.arranque ok=", "adb.fallo", "adb.revivir"});
  ASSERT_GE(lineas.size(), 4u);
  EXPECT_TRUE(lineas[0].starts_with("adb.arranque ok=false version=? causa=no-responde detalle=")) << lineas[0];
  EXPECT_TRUE(lineas[1].starts_with("adb.fallo causa=no-responde detalle=")) << lineas[1];
  EXPECT_TRUE(lineas[1].ends_with(" seguidos=1")) << lineas[1];
  // Three revivals are logged, in cycles 2, 33 and 64; the start's own call has the `adb.arranque`
  // line instead.
  EXPECT_EQ(std::count(lineas.begin(), lineas.end(), "adb.revivir levantando el servidor de nuevo"), 3);
  // There were two `adb-fallo` events but one `adb.fallo` line, since the start logs its failure
  // as `adb.arranque ok=false`.
  EXPECT_EQ(std::count_if(lineas.begin(), lineas.end(), [](auto& l) { return l.starts_with("adb.fallo"); }), 1);
}

TEST(Vigilante, ArranqueBuenoNoAvisaNada) {
  AdbSimulado adb(escenario_vigilante("telefono.json"));
  prueba::BitacoraDesde bitacora;
  prueba::AppGrabada a;
  vigilante::Vigilante v(a.app);
  v.arrancar();
  // A good start is written to the log but sends no event, so the receiver hears of the start just
  // when it fails.
  EXPECT_TRUE(a.grabador->todos().empty());
  // The last word of the version line.
  EXPECT_EQ(entradas_con(bitacora, {"adb.arranque"}), V({"adb.arranque ok=true version=1.0.41 causa=listo detalle="}));
}

TEST(Vigilante, UnFalloDistintoSeAvisaDeNuevo) {
  AdbSimulado adb(escenario_vigilante("adb_roto.json"));
  prueba::ConRelojManual reloj;
  prueba::AppGrabada a;
  vigilante::Vigilante v(a.app);
  v.pasada();
  // The second pass meets the same failure and adds nothing. That is why the count below is 2
  // after three failed passes.
  v.pasada();
  adb.escribir_escenario(Json{{"comandos", {{{"args", {"**"}}, {"codigo", 1}, {"errores", "adb: otra cosa\n"}}}}});
  v.pasada();
  auto fallos = a.grabador->de("adb-fallo");
  ASSERT_EQ(fallos.size(), 2u);
  // The two reports differ in their detail text, so a change there is enough for a failure to be
  // told again.
  EXPECT_NE(fallos[0]["detalle"], fallos[1]["detalle"]);
}

TEST(Vigilante, AlRecuperarseAvisaUnaVezYVuelveAMandarLaLista) {
  Json bueno = escenario_vigilante("telefono.json");
  AdbSimulado adb(bueno);
  prueba::ConRelojManual reloj;
  prueba::BitacoraDesde bitacora;
  prueba::AppGrabada a;
  vigilante::Vigilante v(a.app);

  v.pasada();
  ASSERT_EQ(a.grabador->de("telefonos-cambiaron").size(), 1u);
  adb.escribir_escenario(escenario_vigilante("listado_roto.json"));
  // A broken listing counts as having no phones for the return value, yet it must not be told as
  // phones leaving: the list of events below has no empty `telefonos-cambiaron` after the failure.
  EXPECT_TRUE(v.pasada());
  v.pasada();
  adb.escribir_escenario(bueno);
  EXPECT_FALSE(v.pasada());
  v.pasada();
  v.pasada();

  // The exact order matters: the recovery is announced before the list that follows it. The second
  // failed pass and the last two good ones leave no trace here, which shows that failure, recovery
  // and list are each told once.
  EXPECT_EQ(a.grabador->nombres(),
            V({"telefonos-cambiaron", "adb-fallo", "adb-ok", "telefonos-cambiaron"}));
  auto listas = a.grabador->de("telefonos-cambiaron");
  EXPECT_EQ(listas[0][0]["serial"], listas[1][0]["serial"]);
  EXPECT_EQ(a.grabador->de("adb-ok")[0], Json(nullptr));
  EXPECT_EQ(entradas_con(bitacora, {"adb.recuperado"}).size(), 1u);
  // The signatures were forgotten with the failure: the same phone is told as appearing again.
  auto cable = entradas_con(bitacora, {"cable."});
  ASSERT_EQ(cable.size(), 2u);
  EXPECT_TRUE(cable[1].starts_with("cable.apareció serial=R58M1234")) << cable[1];
}

// ---- Enrollment and pace ----

TEST(Vigilante, DuranteUnAltaNoListaYDespuesListaEnseguida) {
  AdbSimulado adb(escenario_vigilante("telefono.json"));
  prueba::ConRelojManual reloj;
  prueba::AppGrabada a;
  vigilante::Vigilante v(a.app);
  {
    // The enrollment counts as running for as long as this object lives; the inner block ends it
    // before the next cycle.
    AltaEnCurso alta;
    for (int i = 0; i < 6; ++i) v.ciclo();
    // Not even a cheap adb command may run meanwhile, so the whole call log is checked and not
    // just the listings.
    EXPECT_TRUE(adb.llamadas().empty());
    // Six cycles sleep 3 s in total, so each waits half a second instead of a full pause. That
    // short wait is what lets the listing come soon after the enrollment ends.
    EXPECT_EQ(reloj->dormido(), 3s);
  }
  v.ciclo();
  EXPECT_EQ(adb.contar({"devices", "-l"}), 1u);
  EXPECT_EQ(a.grabador->de("telefonos-cambiaron").size(), 1u);
}

TEST(Vigilante, LaPausaSigueElRitmoDeLaVentana) {
  // The expected pause is 2 s with the window active and 8 s without it. If the window returns
  // after 5 s the pause ends there, as the 2 s are already over; if it returns after 1 s it still
  // runs to 2 s. An enrollment ends it at once, even below 2 s.
  struct Caso {
    const char* nombre;
    bool activa;
    bool vacio;
    std::optional<std::chrono::milliseconds> activar_a;  // the window comes back at this point
    bool alta_a_1s;                                       // an enrollment starts at 1 s
    std::chrono::milliseconds esperado;
  } casos[] = {
      {"activa", true, false, std::nullopt, false, 2s},
      {"activa y vacia", true, true, std::nullopt, false, 2s},
      {"inactiva", false, false, std::nullopt, false, 8s},
      {"inactiva y vacia, recien", false, true, std::nullopt, false, 8s},
      {"vuelve la ventana a los 5 s", false, false, 5s, false, 5s},
      {"vuelve la ventana a 1 s: llega a 2 s", false, false, 1s, false, 2s},
      {"un alta corta la pausa", false, false, std::nullopt, true, 1s},
      {"un alta corta la pausa rapida", true, false, std::nullopt, true, 1s},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    prueba::ConRelojConAviso reloj;
    ConActiva activa_(c.activa);
    std::optional<AltaEnCurso> alta;
    // The hook runs inside the pause, after each sleep, and compares for equality. It therefore
    // needs the pause to sleep in steps that land exactly on 1 s and 5 s; one long sleep would
    // jump over those points.
    reloj->al_dormir = [&](std::chrono::milliseconds hecho) {
      if (c.activar_a && hecho == *c.activar_a) activa.store(true);
      // The enrollment is held in the optional outside the hook, so it stays in force after the
      // hook returns and until the case ends.
      if (c.alta_a_1s && hecho == 1s) alta.emplace();
    };
    prueba::AppGrabada a;
    vigilante::Vigilante v(a.app);
    v.pausa(c.vacio);
    // Taking the slept time also resets it, so it measures this pause alone.
    EXPECT_EQ(reloj->tomar_dormido(), c.esperado);
  }
}

TEST(Vigilante, TresMinutosSinVentanaNiTelefonosEspacianLosCiclosA30Segundos) {
  prueba::ConRelojConAviso reloj;
  ConActiva activa_(false);
  prueba::AppGrabada a;
  vigilante::Vigilante v(a.app);

  std::vector<std::chrono::milliseconds> pausas;
  // The clock moves just by these pauses. The sixteenth starts after 15 x 8 = 120 s, which is
  // still within the limit, so it lasts 8 s; the seventeenth starts at 128 s and is the first of
  // 30 s.
  for (int i = 0; i < 18; ++i) {
    v.pausa(true);
    pausas.push_back(reloj->tomar_dormido());
  }
  // 8 s while the window has been away for 120 s or less (16 pauses), then 30 s.
  EXPECT_EQ(std::count(pausas.begin(), pausas.begin() + 16, 8s), 16);
  EXPECT_EQ(pausas[16], 30s);
  EXPECT_EQ(pausas[17], 30s);

  // With a phone on the cable it stays at 8 s.
  v.pausa(false);
  // The window has been away for over three minutes by now, so it is the phone, and not the time,
  // that keeps the pause short.
  EXPECT_EQ(reloj->tomar_dormido(), 8s);

  // Focusing the window cuts the long pause to about 2 s, and the next one is the fast one.
  reloj->al_dormir = [](std::chrono::milliseconds hecho) {
    // The flag changes at half a second, below the 2 s of the fast pace, so the 30 s pause runs on
    // to 2 s and stops there.
    if (hecho == 500ms) activa.store(true);
  };
  v.pausa(true);
  EXPECT_EQ(reloj->tomar_dormido(), 2s);
  // The hook is removed so that the next pause shows the fast pace with the flag already set from
  // its beginning.
  reloj->al_dormir = nullptr;
  v.pausa(true);
  EXPECT_EQ(reloj->tomar_dormido(), 2s);
  // The inactive period starts over after the window was seen again.
  activa.store(false);
  v.pausa(true);
  // Had the earlier absence still counted, this pause would be 30 s.
  EXPECT_EQ(reloj->tomar_dormido(), 8s);
}

// ---- The real program ----

TEST(VigilanteSinVentana, SigueAUnTelefonoQueApareceCambiaYSeVa) {
  Json base = escenario_vigilante("telefono.json");
  // The phone stays in the scenario but is marked absent, so the later steps change just its state
  // and the rest of its data is the same throughout.
  AdbSimulado adb(con_estado(base, 0, "ausente"));
  prueba::ProcesoSinVentana vantel({}, adb.entorno());

  // Not listed yet; then it shows asking for permission, then answering, then unplugged.
  ASSERT_TRUE(prueba::esperar_rondas(adb, vantel, 2)) << adb.llamadas_en_texto();
  // An empty result means something only after full rounds have gone by; without the wait above,
  // the check could pass before the watcher had listed at all.
  EXPECT_TRUE(vantel.eventos("telefonos-cambiaron").empty());
  prueba::cambiar_escenario(adb, con_estado(base, 0, "unauthorized"));
  auto eventos = prueba::esperar_eventos(vantel, "telefonos-cambiaron", 1);
  ASSERT_EQ(eventos.size(), 1u);
  EXPECT_EQ(eventos[0]["datos"][0]["situacion"], "sin-permiso");

  prueba::cambiar_escenario(adb, base);
  // The events gathered for a name accumulate over the life of the process, so the count waited
  // for grows by one at each step and the newest event is at the last index.
  eventos = prueba::esperar_eventos(vantel, "telefonos-cambiaron", 2);
  ASSERT_EQ(eventos.size(), 2u);
  EXPECT_EQ(eventos[1]["datos"][0]["situacion"], "listo");
  EXPECT_EQ(eventos[1]["datos"][0]["modelo"], "SM-A515F");

  prueba::cambiar_escenario(adb, con_estado(base, 0, "ausente"));
  eventos = prueba::esperar_eventos(vantel, "telefonos-cambiaron", 3);
  ASSERT_EQ(eventos.size(), 3u);
  EXPECT_EQ(eventos[2]["datos"], Json::array());

  // Steady afterwards, and no adb trouble on the way.
  ASSERT_TRUE(prueba::esperar_rondas(adb, vantel, 2)) << adb.llamadas_en_texto();
  // Two more rounds with nothing new must leave the count at 3, which rules out a late or repeated
  // event.
  EXPECT_EQ(vantel.eventos("telefonos-cambiaron").size(), 3u);
  EXPECT_TRUE(vantel.eventos("adb-fallo").empty());
  EXPECT_EQ(vantel.cerrar(), 0);
}

TEST(VigilanteSinVentana, AdbRotoAlArrancarAvisaDosVecesYLuegoCalla) {
  AdbSimulado adb(escenario_vigilante("adb_roto.json"));
  prueba::ProcesoSinVentana vantel({}, adb.entorno());

  // One report comes from the start and the other from the first cycle, as in the in-process test,
  // and both must carry the same data.
  auto fallos = prueba::esperar_eventos(vantel, "adb-fallo", 2);
  ASSERT_EQ(fallos.size(), 2u);
  EXPECT_EQ(fallos[0]["datos"]["causa"], "no-responde");
  EXPECT_EQ(fallos[1]["datos"], fallos[0]["datos"]);
  // A few more failed cycles: silence, and one revival after the second failure.
  ASSERT_TRUE(prueba::esperar_rondas(adb, vantel, 2)) << adb.llamadas_en_texto();
  EXPECT_EQ(vantel.eventos("adb-fallo").size(), 2u);
  // At least three listings: the one behind the second report and the two rounds just waited for.
  EXPECT_GE(adb.contar({"devices", "-l"}), 3u);
  // The start's call and one revival. The limit of one revival a minute keeps a third away during
  // this short run.
  EXPECT_EQ(adb.contar({"start-server"}), 2u);
  EXPECT_EQ(vantel.cerrar(), 0);
}

TEST(VigilanteSinVentana, AlRecuperarseAvisaYMandaLaListaAunqueNoHayaCambiado) {
  Json bueno = escenario_vigilante("telefono.json");
  AdbSimulado adb(bueno);
  prueba::ProcesoSinVentana vantel({}, adb.entorno());
  ASSERT_EQ(prueba::esperar_eventos(vantel, "telefonos-cambiaron", 1).size(), 1u);

  prueba::cambiar_escenario(adb, escenario_vigilante("listado_roto.json"));
  // Each step waits for its event before the scenario changes again. Swapping back straight away
  // could let the watcher miss the broken listing, and then there would be no recovery to tell.
  ASSERT_EQ(prueba::esperar_eventos(vantel, "adb-fallo", 1).size(), 1u);
  prueba::cambiar_escenario(adb, bueno);
  ASSERT_EQ(prueba::esperar_eventos(vantel, "adb-ok", 1).size(), 1u);
  // Waits for two because the list sent before the failure is still counted. The phone is the same
  // in both, so the second one is owed to the recovery alone.
  auto listas = prueba::esperar_eventos(vantel, "telefonos-cambiaron", 2);
  ASSERT_EQ(listas.size(), 2u);
  EXPECT_EQ(listas[1]["datos"][0]["serial"], "R58M1234");

  ASSERT_TRUE(prueba::esperar_rondas(adb, vantel, 2)) << adb.llamadas_en_texto();
  EXPECT_EQ(vantel.eventos("adb-ok").size(), 1u);
  EXPECT_EQ(vantel.eventos("telefonos-cambiaron").size(), 2u);
  EXPECT_EQ(vantel.cerrar(), 0);
}

// While an enrollment installs (slowly), the watcher runs no listing; right after, it lists.
TEST(VigilanteSinVentana, NoListaDuranteUnAltaYListaEnseguidaDespues) {
  Json escenario = escenario_vigilante("telefono.json");
  // The delay on the install command widens the enrollment, so a watcher that kept listing would
  // have time to be caught doing it.
  escenario["comandos"] = Json::array({{{"args", {"-s", "R58M1234", "install", "**"}}, {"demora", 3}}});
  AdbSimulado adb(escenario);
  prueba::ProcesoSinVentana vantel({}, adb.entorno());
  ASSERT_EQ(prueba::esperar_eventos(vantel, "telefonos-cambiaron", 1).size(), 1u);

  auto r = vantel.llamar("dar_de_alta",
                         {{"serial", "R58M1234"}, {"permitirVarios", false}, {"boleto", prueba::boleto_de_prueba}},
                         60s);
  // Uses the wall clock, in seconds since the epoch, because it is compared with the times that
  // another process, the simulated adb, wrote in its call log. A steady clock could not be
  // compared that way.
  double fin_del_alta =
      std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  // The first listing after the run is the one that counts.
  ASSERT_TRUE(prueba::esperar_rondas(adb, vantel, 1)) << adb.llamadas_en_texto();

  std::ifstream f(adb.carpeta() + "/llamadas.ndjson");
  std::optional<double> inicio_instalacion;
  std::vector<double> listados;
  for (std::string linea; std::getline(f, linea);) {
    auto j = leer_json(linea);
    if (!j) continue;
    auto args = (*j)["args"].get<V>();
    // The subcommand is at index 2, after `-s` and the serial. Keeping the first install makes the
    // checked span start as early as possible.
    if (args.size() > 2 && args[2] == "install" && !inicio_instalacion) inicio_instalacion = (*j)["t"].get<double>();
    if (args == V{"devices", "-l"}) listados.push_back((*j)["t"].get<double>());
  }
  ASSERT_TRUE(inicio_instalacion) << r.dump();
  std::size_t durante = 0, despues = 0;
  for (double t : listados) {
    // The answer reaches this test slightly after the enrollment has ended, so a listing may
    // rightly come just before `fin_del_alta`. With 0.2 s of slack, one made 0.1 s before it
    // counts as after and not as during.
    if (t >= *inicio_instalacion && t < fin_del_alta - 0.2) ++durante;
    if (t >= fin_del_alta - 0.2 && t < fin_del_alta + 1.5) ++despues;
  }
  EXPECT_EQ(durante, 0u) << adb.llamadas_en_texto();
  EXPECT_GE(despues, 1u) << adb.llamadas_en_texto();
  EXPECT_EQ(vantel.cerrar(), 0);
}

TEST(Vigilante, RitmoVigilanteGuardaLaBandera) {
  auto app = std::make_shared<Aplicacion>(nullptr);
  Despachador d(app);
  registrar_comandos_vigilante(d);
  // Starts with false and then sends true twice, so both a change and a repeated value must be
  // accepted and leave the flag as sent.
  for (bool valor : {false, true, true}) {
    std::optional<Respuesta> r;
    // The answer is caught in a local by the callback and checked on the next line, so the command
    // has to reply before `despachar` returns.
    d.despachar("ritmo_vigilante", Json{{"activa", valor}}, [&](Respuesta x) { r = x; });
    ASSERT_TRUE(r && r->has_value());
    EXPECT_TRUE((*r)->is_null());
    EXPECT_EQ(activa.load(), valor);
  }
}

}  // namespace
}  // namespace vantel
