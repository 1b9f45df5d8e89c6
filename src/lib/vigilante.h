// The phone watcher: a background thread that follows the cable and tells the page. It lists the
// phones over and over, emits `telefonos-cambiaron` when the list changed, `adb-fallo` and
// `adb-ok` when adb broke and answered again, writes a cable-log line per phone change, restarts
// a server that keeps failing (at most once a minute) and updates outdated agents once per phone
// and shipped version. Its time is the phone link's clock (`adb::reloj()`), so tests move it on.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "adb/servidor.h"
#include "adb/telefonos.h"
#include "base/aplicacion.h"
#include "base/comandos.h"

namespace vantel {

// Starts the watcher thread; it runs for the rest of the process.
void iniciar_vigilante(const ManejadorAplicacion& app);

// `ritmo_vigilante`: the page tells the watcher whether it is seen.
void registrar_comandos_vigilante(Despachador& despachador);

namespace vigilante {

// The fields that count for change detection, joined with "|", the serial first.
std::string firma(const adb::Telefono& telefono);

// The watcher's state and steps. The thread runs `arrancar` once and then `ciclo` forever; tests
// drive the steps themselves.
class Vigilante {
 public:
  explicit Vigilante(ManejadorAplicacion app);

  // Makes sure the server runs and reports it.
  void arrancar();
  // One cycle with its pause (500 ms and nothing else while an enrollment runs).
  void ciclo();
  // The cycle's listing and what follows from it; answers `vacio` (no phone, or adb failed).
  bool pasada();
  // The pause before the next cycle, in 500 ms steps.
  void pausa(bool vacio);

 private:
  void fallo(const adb::EstadoAdb& estado);
  void comparar(const std::vector<adb::Telefono>& telefonos);

  ManejadorAplicacion app_;
  std::optional<adb::EstadoAdb> fallo_previo_;
  unsigned seguidos_ = 0;
  std::optional<adb::Instante> ultimo_revivir_;
  std::vector<std::string> firmas_;
  std::map<std::string, std::uint64_t> intentos_;
  std::optional<adb::Instante> inactiva_desde_;
};

}  // namespace vigilante

}  // namespace vantel
