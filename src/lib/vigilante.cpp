/*
 * Polls adb on a background thread and turns the differences between successive listings into
 * events and log lines. Each cycle is `pasada` followed by `pausa`: a listing goes to `comparar`,
 * a failed one to `fallo`, and both keep what they last reported in the members, so an unchanged
 * state stays silent. The flag `activa`, set by the page's command, shortens the pauses, and a
 * running enrollment makes the watcher step aside.
 */
#include "lib/vigilante.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <set>
#include <thread>
#include <utility>

#include "base/estado.h"
#include "base/panico.h"
#include "diario/bitacora.h"
#include "lib/actualizacion_agente.h"

namespace vantel {

using namespace std::chrono_literals;

namespace vigilante {

namespace {

// The grain of the watcher's pauses, and so about how long a pause takes to notice an enrollment.
constexpr auto paso = 500ms;
constexpr auto pausa_activa = 2s;
constexpr auto pausa_inactiva = 8s;
constexpr auto pausa_larga = 30s;
constexpr auto inactiva_para_pausa_larga = 120s;
constexpr auto entre_revivires = 60s;

const char* si_no(bool b) { return b ? "true" : "false"; }

std::string numero(const std::optional<std::uint64_t>& n) { return n ? std::to_string(*n) : ""; }

std::string serial_de_firma(const std::string& f) { return f.substr(0, f.find('|')); }

}  // namespace

// A field added here makes its changes raise `telefonos-cambiaron`. The serial has to stay first,
// because `comparar` finds phones by that prefix and `serial_de_firma` cuts at the first bar. An
// absent version number becomes empty text.
std::string firma(const adb::Telefono& t) {
  std::string f;
  for (const std::string& campo :
       {t.serial, t.estado, t.situacion, t.fabricante, t.modelo, t.versionAndroid, t.queHacer,
        std::string(si_no(t.yaConfigurado)), numero(t.versionAgente), numero(t.versionAgenteIncluida),
        std::string(si_no(t.actualizacionPendiente)), std::string(si_no(t.agenteSuelto)), t.otroAdministrador,
        std::string(si_no(t.duplicado))}) {
    if (!f.empty()) f += '|';
    f += campo;
  }
  return f;
}

Vigilante::Vigilante(ManejadorAplicacion app) : app_(std::move(app)) {}

void Vigilante::arrancar() {
  adb::EstadoAdb e = adb::asegurar_servidor();
  auto palabras = bitacora::palabras(e.version);
  std::string version = palabras.empty() ? "?" : std::string(palabras.back());
  anotar(e.ok ? Nivel::info : Nivel::error, std::string("adb.arranque ok=") + si_no(e.ok) + " version=" + version +
                                                " causa=" + e.causa + " detalle=" + e.detalle);
  // The first failed cycle reports again: this report does not count as `fallo_previo`.
  if (!e.ok) app_->emitir("adb-fallo", adb::a_json(e));
}

void Vigilante::ciclo() {
  if (alta_en_curso()) {
    adb::reloj()->dormir(paso);
    return;
  }
  pausa(pasada());
}

bool Vigilante::pasada() {
  auto lista = adb::listar_telefonos_adb();
  if (!lista) {
    fallo(lista.error());
    return true;
  }
  // The first good listing after a failure announces the recovery before any phone. With the
  // signatures cleared, phones still plugged in are logged and sent again as new.
  if (fallo_previo_) {
    app_->emitir("adb-ok", Json(nullptr));
    anotar(Nivel::info, "adb.recuperado");
    firmas_.clear();
    fallo_previo_.reset();
  }
  seguidos_ = 0;

  std::set<std::string> listados;
  for (const auto& t : *lista) listados.insert(t.serial);
  // Forgetting phones that left the listing lets one be tried again with the same version after it
  // is plugged back in.
  std::erase_if(intentos_, [&](const auto& par) { return !listados.contains(par.first); });

  // Once per phone and shipped version while it stays plugged in, whatever the outcome.
  bool alguna_nueva = false;
  for (const auto& t : *lista) {
    // Both versions must be present because they are dereferenced below.
    if (!t.actualizacionPendiente || !t.versionAgente || !t.versionAgenteIncluida) continue;
    auto it = intentos_.find(t.serial);
    if (it != intentos_.end() && it->second == *t.versionAgenteIncluida) continue;
    // An enrollment that started during an earlier phone's install keeps the cable to itself.
    if (alta_en_curso()) break;
    auto nueva = actualizar_automaticamente(app_, t.serial, *t.versionAgente, *t.versionAgenteIncluida);
    if (!nueva) continue;  // not tried now: not counted as an attempt
    intentos_[t.serial] = *t.versionAgenteIncluida;
    if (*nueva) alguna_nueva = true;
  }
  if (alguna_nueva) {
    // The installs made the first listing stale. If the second one fails, the first is still
    // compared, and a lasting failure shows up in the next cycle.
    if (auto otra = adb::listar_telefonos_adb()) lista = std::move(otra);
  }

  comparar(*lista);
  return lista->empty();
}

void Vigilante::comparar(const std::vector<adb::Telefono>& telefonos) {
  std::vector<std::string> nuevas;
  nuevas.reserve(telefonos.size());
  for (const auto& t : telefonos) nuevas.push_back(firma(t));
  // Order counts too: the same phones listed in another order are a change. Once anything differs,
  // every listed phone gets a log line, not just the one that changed.
  if (nuevas == firmas_) return;

  for (const auto& t : telefonos) {
    // The added bar keeps serial "A1" from matching a signature that starts with "A10|".
    bool conocido = std::any_of(firmas_.begin(), firmas_.end(),
                                [&](const std::string& f) { return f.starts_with(t.serial + "|"); });
    anotar(Nivel::info, std::string("cable.") + (conocido ? "cambio" : "apareció") + " serial=" + t.serial +
                            " estado=" + t.estado + " situacion=" + t.situacion + " marca=\"" + t.fabricante + " " +
                            t.modelo + "\" android=" + t.versionAndroid + " configurado=" + si_no(t.yaConfigurado) +
                            " agente_suelto=" + si_no(t.agenteSuelto) + " otro_admin=" + t.otroAdministrador +
                            " duplicado=" + si_no(t.duplicado));
  }
  // One line per remembered signature: two phones that shared a serial leave as two.
  for (const auto& f : firmas_) {
    std::string serial = serial_de_firma(f);
    bool sigue = std::any_of(telefonos.begin(), telefonos.end(), [&](const adb::Telefono& t) { return t.serial == serial; });
    if (!sigue) anotar(Nivel::info, "cable.se_fue serial=" + serial);
  }
  app_->emitir("telefonos-cambiaron", adb::a_json(telefonos));
  firmas_ = std::move(nuevas);
}

void Vigilante::fallo(const adb::EstadoAdb& estado) {
  ++seguidos_;
  // Compared as JSON, so a repeated identical failure is reported once, while a new cause or
  // detail is reported again.
  if (!fallo_previo_ || adb::a_json(*fallo_previo_) != adb::a_json(estado)) {
    anotar(Nivel::warn, "adb.fallo causa=" + estado.causa + " detalle=" + estado.detalle +
                            " seguidos=" + std::to_string(seguidos_));
    app_->emitir("adb-fallo", adb::a_json(estado));
    fallo_previo_ = estado;
    firmas_.clear();
  }
  auto ahora = adb::reloj()->ahora();
  // A single failure is tolerated. The second in a row restarts the server, and further restarts
  // wait until more than 60 s have passed since the last.
  if (seguidos_ >= 2 && (!ultimo_revivir_ || ahora - *ultimo_revivir_ > entre_revivires)) {
    // Stored before the attempt, so one that fails or throws also counts towards the wait.
    ultimo_revivir_ = ahora;
    anotar(Nivel::info, "adb.revivir levantando el servidor de nuevo");
    // Its record is not reported: the next listing shows whether it helped.
    (void)adb::asegurar_servidor();
  }
}

void Vigilante::pausa(bool vacio) {
  auto reloj = adb::reloj();
  std::chrono::milliseconds total = pausa_activa;
  if (activa.load()) {
    inactiva_desde_.reset();
  } else {
    auto ahora = reloj->ahora();
    // Inactive time runs from the first pause that finds the flag off, and any pause that starts
    // with it on resets it.
    if (!inactiva_desde_) inactiva_desde_ = ahora;
    // The 30 s pause needs both no phones and more than 120 s inactive; otherwise an unseen page
    // gets 8 s.
    total = vacio && ahora - *inactiva_desde_ > inactiva_para_pausa_larga ? pausa_larga : pausa_inactiva;
  }
  for (std::chrono::milliseconds hecho{0}; hecho < total;) {
    reloj->dormir(paso);
    hecho += paso;
    if (alta_en_curso()) return;
    // Coming back to the window cuts a long pause to about the fast one.
    if (hecho >= pausa_activa && activa.load()) return;
  }
}

}  // namespace vigilante

void iniciar_vigilante(const ManejadorAplicacion& app) {
  // `app` is captured by copy because the detached thread outlives the caller's reference.
  auto correr = [app] {
    vigilante::Vigilante v(app);
    // Nothing the watcher meets ends it: what throws is reported as a panic and it carries on.
    auto sin_panico = [](auto&& paso) {
      try {
        paso();
        return true;
      } catch (const std::exception& e) {
        informar_panico(e.what(), "vigilante");
      } catch (...) {
        informar_panico("excepción desconocida", "vigilante");
      }
      return false;
    };
    sin_panico([&] { v.arrancar(); });
    for (;;) {
      // A cycle that threw may not have reached its pause, so without this sleep a lasting error
      // would spin the loop and flood the reports.
      if (!sin_panico([&] { v.ciclo(); })) adb::reloj()->dormir(std::chrono::seconds(2));
    }
  };
  // A watcher that cannot be started stops the program (the exception leaves the setup step).
  std::thread(std::move(correr)).detach();
}

void registrar_comandos_vigilante(Despachador& d) {
  d.registrar({"ritmo_vigilante", Hilo::principal, {{"activa", Tipo::booleano}},
               [](const Argumentos& a, const ManejadorAplicacion&) -> Respuesta {
                 // Only stores the flag; the watcher reads it at its next step or pause, so the
                 // command returns at once.
                 activa.store(a.booleano("activa"));
                 return Json(nullptr);
               }});
}

}  // namespace vantel
