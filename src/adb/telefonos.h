// Which phones are on the cable and what the operator has to do with each: `adb devices -l`
// (read by dispositivos_lectura.h), USB phones only, classified by their connection state and
// how long they have been in it, the answering ones probed (maker, model, Android version,
// battery, the company agent). A process-wide cache of probe results keeps a listing every few
// seconds down to one adb run.
#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "adb/servidor.h"
#include "adb/sondas.h"
#include "base/comandos.h"
#include "base/json.h"

namespace vantel::adb {

// ---- Time, replaceable so tests can move it on without waiting ----

using Instante = std::chrono::steady_clock::time_point;

class Reloj {
 public:
  virtual ~Reloj() = default;
  virtual Instante ahora() const = 0;
  virtual void dormir(std::chrono::milliseconds cuanto) const = 0;
};

// The clock the phone link uses (the steady clock and real sleeps unless a test replaced it).
std::shared_ptr<const Reloj> reloj();
// Replaces the clock; nullptr brings the real one back.
void cambiar_reloj(std::shared_ptr<const Reloj> nuevo);

// ---- Situation of a phone ----

struct Situacion {
  std::string_view codigo;
  std::string_view problema;
  std::string_view queHacer;
};

// The situation row for a phone: an unusable serial first, then the state word; "listo" needs
// "device" and an answer; "offline" and "unauthorized" change their advice at 25 s and 35 s.
Situacion situacion_de(std::string_view serial, std::string_view estado, bool contesta, std::uint64_t segundos_asi);

// ---- The listed phone ----

struct Telefono {
  std::string serial;
  std::string estado;
  std::string fabricante;
  std::string modelo;
  std::string versionAndroid;
  std::string situacion;
  std::string problema;
  std::string queHacer;
  std::uint64_t segundosAsi = 0;
  bool yaConfigurado = false;
  std::optional<std::uint64_t> versionAgente;
  std::optional<std::uint64_t> versionAgenteIncluida;
  bool actualizacionPendiente = false;
  bool agenteSuelto = false;
  std::string otroAdministrador;
  std::optional<std::uint8_t> bateria;
  bool duplicado = false;
};

Json a_json(const Telefono& telefono);
Json a_json(const std::vector<Telefono>& telefonos);

// ---- The probe cache ----

struct EntradaDeTelefono {
  std::string estado;
  Instante desde{};     // first seen in this state
  Instante sondeado{};  // last probe
  bool contesta = false;
  std::string fabricante;
  std::string modelo;
  std::string versionAndroid;
  EstadoAgente agente = Desconocido{};
  std::optional<std::uint64_t> versionAgente;
  std::optional<std::uint8_t> bateria;
};

enum class Reuso {
  reusar,              // the entry is fresh: no adb call
  sondear_misma_desde, // same state but the probe is old: probe, keep `desde`
  sondear_nueva_desde, // no entry or another state: probe, `desde` = now
};

// An answering phone's probe is reused for 45 s, any other for 8 s.
Reuso decidir_reuso(const EntradaDeTelefono* anterior, std::string_view estado, Instante ahora);

// ---- The listing ----

// Phones on the cable in adb's order, or the failure record of the adb server.
Resultado<std::vector<Telefono>, EstadoAdb> listar_telefonos_adb();

// The state word of that serial in `adb devices`; nullopt when absent or when adb fails.
std::optional<std::string> estado_de_conexion(std::string_view serial);

// Waits until the phone is back as "device" (then 1.2 s more, so it settles); false after
// `limite_segundos`.
bool esperar_telefono(std::string_view serial, unsigned limite_segundos);

// Drops one phone's cache entry, so the next listing probes it afresh.
void olvidar_telefono(std::string_view serial);
// Drops every entry (the adb server was restarted).
void olvidar_todos_los_telefonos();

// `listar_telefonos`; also connects `reintentar_adb` to the emptying of the cache.
void registrar_comandos_telefonos(Despachador& despachador);

}  // namespace vantel::adb
