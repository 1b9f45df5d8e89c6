/*
 * Holds the one journal of the process and forwards records and call counts to it.
 * `iniciar_diario_con` builds and publishes it once; the free functions then load the shared
 * pointer on each call and do nothing while it is null. The command gives pages the same entry
 * point, with the level translated from its name.
 */
#include "diario/diario.h"

#include <atomic>
#include <mutex>

#include "base/comandos.h"
#include "base/texto.h"
#include "diario/captura.h"
#include "diario/nucleo.h"
#include "vantel/ajustes.h"

namespace vantel {

namespace {

std::atomic<std::shared_ptr<diario::Diario>>& actual() {
  // Never destroyed: the sender and the crash capture may still use it while the process ends.
  static auto* d = new std::atomic<std::shared_ptr<diario::Diario>>();
  return *d;
}

}  // namespace

bool diario_habilitado() { return !texto::recortar(ajustes::credencial_diario).empty(); }

std::shared_ptr<diario::Diario> diario_del_proceso() { return actual().load(); }
void usar_diario_del_proceso(std::shared_ptr<diario::Diario> d) { actual().store(std::move(d)); }

void iniciar_diario_con(diario::ConfiguracionDiario configuracion) {
  // Returns before the once flag is touched, so a blank credential does not use up the single
  // start.
  if (texto::recortar(configuracion.credencial).empty()) return;
  static std::once_flag una_vez;
  std::call_once(una_vez, [&] {
    auto d = std::make_shared<diario::Diario>(std::move(configuracion));
    // Published first, so other threads can record at once; the sender starts last, when the
    // start-up record has already been through `registrar`.
    usar_diario_del_proceso(d);
    d->registrar(Nivel::info, "app.arranque", nullptr);
    diario::instalar_captura_de_panicos(d);
    d->iniciar_remitente();
  });
}

void diario_registrar(Nivel nivel, std::string_view evento, const Json& datos) {
  // `load` takes a reference of its own: replacing the journal meanwhile cannot destroy it during
  // this call.
  if (auto d = actual().load()) d->registrar(nivel, evento, datos);
}

void contar_llamada_api(std::string_view metodo, std::string_view ruta, bool respondio, int estado, std::int64_t ms,
                        const std::optional<std::string>& error) {
  auto d = actual().load();
  if (!d) return;
  d->contar_llamada_api({std::string(metodo), std::string(ruta), respondio, estado, ms, error});
}

Nivel nivel_de_nombre(std::string_view nombre) {
  if (nombre == "warn" || nombre == "aviso") return Nivel::warn;
  if (nombre == "error") return Nivel::error;
  return Nivel::info;
}

void registrar_comandos_diario(Despachador& despachador) {
  despachador.registrar(Comando{
      "diario_registrar",
      Hilo::tarea,
      {{"nivel", Tipo::texto}, {"evento", Tipo::texto}, {"datos", Tipo::cualquiera, false}},
      [](const Argumentos& a, const ManejadorAplicacion&) -> Respuesta {
        diario_registrar(nivel_de_nombre(a.texto("nivel")), a.texto("evento"), a.valor("datos"));
        return Json(nullptr);
      }});
}

}  // namespace vantel
