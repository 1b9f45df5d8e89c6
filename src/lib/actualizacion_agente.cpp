/*
 * Replaces an outdated agent on a managed phone and tells the page and the log how it went. The
 * automatic and the cable entry points follow one path: take the operation mutex, look the phone
 * up afresh, announce the update, then call `actualizar_agente`, which installs and reads the
 * version back. They differ in how they meet an obstacle: the automatic one gives up at once if
 * the mutex is taken, while the cable one waits for it and answers the operator with a full
 * explanation. Once "actualizando" has been sent, a "lista" or "fallo" event follows.
 */
#include "lib/actualizacion_agente.h"

#include <utility>

#include "adb/ejecutor.h"
#include "adb/operaciones.h"
#include "adb/servidor.h"
#include "adb/sondas.h"
#include "base/estado.h"
#include "base/texto.h"
#include "diario/bitacora.h"

namespace vantel {

namespace {

// ---- Operator texts ----

namespace textos {
constexpr std::string_view ya_no_esta =
    "El teléfono ya no está conectado. Volvé a enchufar el cable y probá de nuevo.";
constexpr std::string_view version_ilegible = "No se pudo leer la versión del agente instalada en el teléfono.";
constexpr std::string_view android_no_acepto = "Android no aceptó la actualización y dejó la versión anterior intacta: ";
constexpr std::string_view sin_comprobar = "La instalación terminó, pero no se pudo comprobar la versión que quedó.";
constexpr std::string_view todavia_informa = "La instalación terminó, pero el teléfono todavía informa la versión ";

constexpr std::string_view actualizando = "Actualizando el teléfono automáticamente. No desconectés el cable.";
constexpr std::string_view fallo_automatico =
    "No se pudo actualizar este teléfono. Desconectalo, volvé a conectarlo y dejalo unos minutos sin tocar el cable.";
constexpr std::string_view quedo_actualizado = "El teléfono quedó actualizado y ya puede usar las funciones nuevas.";
constexpr std::string_view ya_estaba = "El agente quedó actualizado. El teléfono sigue administrado como estaba.";
constexpr std::string_view fallo_por_cable =
    "No se pudo actualizar el agente. El teléfono sigue con la versión anterior y administrado como estaba.";

constexpr std::string_view alta_en_curso =
    "Hay un alta en curso en esta computadora. Esperá a que termine y volvé a intentar.";
constexpr std::string_view duplicado =
    "Hay dos teléfonos conectados que informan el mismo número de serie, y así no hay manera de saber a cuál le "
    "estamos hablando. Desconectá todos menos el que querés actualizar y volvé a intentar.";
constexpr std::string_view sin_agente =
    "Este teléfono todavía no tiene el agente de la empresa, así que no hay nada que actualizar. Para administrarlo, "
    "dalo de alta.";

// The install table speaks of an enrollment; for an update these phrases are said otherwise.
constexpr std::pair<std::string_view, std::string_view> reemplazos[] = {
    {"volvé a empezar el alta", "volvé a intentar la actualización"},
    {"Cuando termines el alta", "Cuando termine la actualización"},
};
}  // namespace textos

// Puts a blank line between the two texts; the trim keeps an empty half from leaving that blank
// line at an end.
std::string unir(std::string_view a, std::string_view b) {
  std::string r(a);
  r += "\n\n";
  r += b;
  return std::string(texto::recortar(r));
}

// `pos` steps over the inserted text, so a `por` that contains `de` is not replaced again. `de`
// must not be empty: it would match at every position and the loop would not end.
void reemplazar_todo(std::string& s, std::string_view de, std::string_view por) {
  for (std::size_t pos = 0; (pos = s.find(de, pos)) != std::string::npos; pos += por.size())
    s.replace(pos, de.size(), por);
}

// Without an application handle nothing is sent, and the update itself goes on just the same.
// `estado` takes the values "actualizando", "lista" and "fallo" in this code.
void avisar(const ManejadorAplicacion& app, std::string_view serial, std::string_view estado, std::uint64_t anterior,
            std::uint64_t nueva, std::string_view mensaje) {
  if (!app) return;
  app->emitir("agente-actualizacion", Json{{"serial", serial},
                                           {"estado", estado},
                                           {"versionAnterior", anterior},
                                           {"versionNueva", nueva},
                                           {"mensaje", mensaje}});
}

// Starts with a space because it is appended straight to an entry's name, as in
// "agente.actualizacion.ok serial=X desde=7 hasta=9".
std::string pares(std::string_view serial, std::uint64_t desde, std::uint64_t hasta) {
  return " serial=" + std::string(serial) + " desde=" + std::to_string(desde) + " hasta=" + std::to_string(hasta);
}

}  // namespace

// A function-local static is built once, on first use, even when threads race to it. The mutex is
// not recursive: the entry points lock it, and `buscar_telefono` and `actualizar_agente` must not.
std::mutex& mutex_de_operacion() {
  static std::mutex m;
  return m;
}

// Expects the caller to hold the operation mutex. An empty optional means there was nothing to do
// and is not an error. With 7 installed and 9 shipped, reading back 9 gives {7, 9}, while reading
// back 8 is a failure even though the install reported success.
Resultado<std::optional<VersionesDeAgente>, std::string> actualizar_agente(const adb::Telefono& t,
                                                                          const FuenteDelAgente& fuente) {
  using Salida = std::optional<VersionesDeAgente>;
  if (!t.yaConfigurado || !t.actualizacionPendiente) return Salida{};
  // Comes after the pending check, so an unreadable version counts as an error only on a managed
  // phone that is marked for an update.
  if (!t.versionAgente) return unexpected(std::string(textos::version_ilegible));
  auto agente = fuente();
  if (!agente) return unexpected(agente.error());
  const std::uint64_t antes = *t.versionAgente;
  // The package's own version code has the last word over the pending flag. An equal or newer
  // agent is left alone, so this never installs an older one over it.
  if (antes >= agente->versionCode) return Salida{};

  if (auto r = adb::instalar_agente(t.serial, agente->ruta); !r)
    return unexpected(std::string(textos::android_no_acepto) + adb::texto_de_error(r.error()));
  // What is remembered about the phone dates from before the install, so it is dropped before the
  // version is asked for again and before any later listing.
  adb::olvidar_telefono(t.serial);

  auto despues = adb::version_del_agente_instalada(t.serial);
  if (!despues) return unexpected(std::string(textos::sin_comprobar));
  // Only a lower version fails; a higher one than the package's still counts as updated, and the
  // pair returned carries what the phone reports.
  if (*despues < agente->versionCode)
    return unexpected(std::string(textos::todavia_informa) + std::to_string(*despues) + ".");
  return Salida{VersionesDeAgente{antes, *despues}};
}

// Moving the phone out is fine because the list is local and dies here. The state and the
// `duplicado` flag are not judged: a found phone may still be unfit for an update, and the caller
// has to decide.
Resultado<adb::Telefono, std::string> buscar_telefono(std::string_view serial) {
  auto lista = adb::listar_telefonos_adb();
  if (!lista) return unexpected(adb::texto_de_fallo(lista.error()));
  for (auto& t : *lista)
    if (t.serial == serial) return std::move(t);
  return unexpected(std::string(textos::ya_no_esta));
}

// `desde` and `hasta` serve the reports only; whether to install is decided from the phone as
// listed again here. After a successful update the reports switch to the versions
// `actualizar_agente` measured.
std::optional<bool> actualizar_automaticamente(const ManejadorAplicacion& app, std::string_view serial,
                                               std::uint64_t desde, std::uint64_t hasta, const FuenteDelAgente& fuente) {
  // The watcher never waits behind another update (it would fall silent for minutes), and an
  // enrollment that has just started keeps the cable: the phone is left for a later cycle.
  std::unique_lock operacion(mutex_de_operacion(), std::try_to_lock);
  if (!operacion.owns_lock() || alta_en_curso()) return std::nullopt;

  avisar(app, serial, "actualizando", desde, hasta, textos::actualizando);
  anotar(Nivel::info, "agente.actualizacion.inicio" + pares(serial, desde, hasta));

  Resultado<std::optional<VersionesDeAgente>, std::string> r = std::optional<VersionesDeAgente>{};
  auto telefono = buscar_telefono(serial);
  if (!telefono) {
    r = unexpected(telefono.error());
  } else if (telefono->yaConfigurado && !telefono->versionAgente) {
    // Looked at again, the phone no longer tells its agent's version: nothing can be decided.
    r = unexpected(std::string(textos::version_ilegible));
  } else {
    r = actualizar_agente(*telefono, fuente);
  }
  // The phone is no longer touched from here on. Releasing the mutex before reporting lets another
  // update start without waiting for the log and the event.
  operacion.unlock();

  if (!r) {
    anotar(Nivel::error, "agente.actualizacion.fallo" + pares(serial, desde, hasta) + " motivo=" + r.error());
    // The page gets a fixed text with a simple remedy, while the actual reason goes only to the
    // log entry above.
    avisar(app, serial, "fallo", desde, hasta, textos::fallo_automatico);
    return false;
  }
  if (!*r) {
    // The page was told "actualizando": it is told the update is over, or its strip would wait.
    anotar(Nivel::info, "agente.actualizacion.al_dia serial=" + std::string(serial));
    avisar(app, serial, "lista", desde, hasta, textos::ya_estaba);
    return false;
  }
  const auto& v = **r;
  anotar(Nivel::info, "agente.actualizacion.ok" + pares(serial, v.anterior, v.nueva));
  avisar(app, serial, "lista", v.anterior, v.nueva, textos::quedo_actualizado);
  return true;
}

// A phrase must match the install explanation to the letter to be reworded; text without either
// phrase comes back unchanged.
std::string explicar_fallo_de_actualizacion(std::string_view motivo) {
  std::string e = adb::explicar_fallo_de_instalacion(motivo);
  for (auto [de, por] : textos::reemplazos) reemplazar_todo(e, de, por);
  return e;
}

Respuesta actualizar_agente_por_cable(const ManejadorAplicacion& app, std::string_view serial,
                                      const FuenteDelAgente& fuente) {
  // Asked before the lock too, so that the operator gets this answer at once instead of after
  // waiting out another update.
  if (alta_en_curso()) return unexpected(std::string(textos::alta_en_curso));

  std::lock_guard operacion(mutex_de_operacion());
  // Another update may have held the cable for minutes; an enrollment may have begun meanwhile.
  if (alta_en_curso()) return unexpected(std::string(textos::alta_en_curso));
  auto buscado = buscar_telefono(serial);
  if (!buscado) return unexpected(buscado.error());
  const adb::Telefono& t = *buscado;

  // Refusals made through here are logged but send no event: the page has not been told
  // "actualizando" yet, so the command's error is all it needs.
  auto negar = [&](std::string texto) -> Respuesta {
    anotar(Nivel::warn, "agente.actualizacion.cable.no serial=" + t.serial);
    return unexpected(std::move(texto));
  };
  // Checked before the rest because, with a shared serial, nothing else read about the phone can
  // be pinned to the right device.
  if (t.duplicado) return negar(std::string(textos::duplicado));
  if (t.situacion != "listo") return negar(unir(t.problema, t.queHacer));
  if (!t.yaConfigurado) return negar(std::string(textos::sin_agente));

  // Null is answered unless an older installed version is actually known: either code missing, or
  // 9 installed against 9 shipped, ends here without an event.
  if (!t.versionAgente || !t.versionAgenteIncluida || *t.versionAgente >= *t.versionAgenteIncluida) {
    anotar(Nivel::info, "agente.actualizacion.cable.al_dia serial=" + t.serial);
    return Json(nullptr);
  }
  const std::uint64_t instalada = *t.versionAgente;
  const std::uint64_t incluida = *t.versionAgenteIncluida;
  anotar(Nivel::info, "agente.actualizacion.cable.inicio" + pares(t.serial, instalada, incluida));
  avisar(app, t.serial, "actualizando", instalada, incluida, textos::actualizando);

  auto r = actualizar_agente(t, fuente);
  if (!r) {
    anotar(Nivel::error,
           "agente.actualizacion.cable.fallo" + pares(t.serial, instalada, incluida) + " motivo=" + r.error());
    std::string final_ = std::string(textos::fallo_por_cable) + "\n\n" + explicar_fallo_de_actualizacion(r.error());
    avisar(app, t.serial, "fallo", instalada, incluida, final_);
    return unexpected(std::move(final_));
  }
  // Can still happen after the comparison above, because `actualizar_agente` also looks at the
  // pending flag and at the package's own version. The page is already showing progress, so it
  // needs the closing event.
  if (!*r) {
    avisar(app, t.serial, "lista", instalada, incluida, textos::ya_estaba);
    return Json(nullptr);
  }
  const auto& v = **r;
  anotar(Nivel::info, "agente.actualizacion.cable.ok" + pares(t.serial, v.anterior, v.nueva));
  avisar(app, t.serial, "lista", v.anterior, v.nueva, textos::quedo_actualizado);
  return Json{{"versionAnterior", v.anterior}, {"versionNueva", v.nueva}};
}

void registrar_comandos_actualizacion_agente(Despachador& d) {
  // The handler can block for minutes, on the mutex and then on the install, hence the task
  // thread.
  d.registrar({"actualizar_agente_por_cable", Hilo::tarea, {{"serial", Tipo::texto}},
               [](const Argumentos& a, const ManejadorAplicacion& app) -> Respuesta {
                 return actualizar_agente_por_cable(app, a.texto("serial"));
               }});
}

}  // namespace vantel
