// Small questions put to one phone through `adb -s <serial> shell ...`. Each probe is a function
// of the serial; none throws, and a failed adb run (a time-out too) yields that probe's unknown
// answer. They hold no state and take no lock, so they may run for several phones at once.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "adb/ejecutor.h"

namespace vantel::adb {

// The company agent on one phone.
struct Desconocido {  // nothing could be established
  bool operator==(const Desconocido&) const = default;
};
struct Limpio {  // no device owner, agent not installed
  bool operator==(const Limpio&) const = default;
};
struct Suelto {  // agent installed but not device owner
  bool operator==(const Suelto&) const = default;
};
struct Nuestro {  // the agent is device owner
  bool operator==(const Nuestro&) const = default;
};
struct Ajeno {  // another package is device owner
  std::string paquete;
  bool operator==(const Ajeno&) const = default;
};
using EstadoAgente = std::variant<Desconocido, Limpio, Suelto, Nuestro, Ajeno>;

// The name shown in logs and journal data: `Nuestro`, `Ajeno(com.other.mdm)`, ...
std::string nombre_de_estado(const EstadoAgente& estado);

// How the probes run adb; `ejecutar_adb` unless a caller brings its own.
using Ejecutor = std::function<Resultado<SalidaAdb, ErrorAdb>(const std::vector<std::string>&, unsigned)>;

// The phone answers `echo ok`.
bool contesta(std::string_view serial, const Ejecutor& ejecutar = ejecutar_adb);

// `getprop <nombre>`, trimmed; empty on failure. `nombre` reaches the phone's shell as it is:
// callers pass property names, never outside text.
std::string leer_propiedad(std::string_view serial, std::string_view nombre, const Ejecutor& ejecutar = ejecutar_adb);

// The commercial name when the phone has one, else the model; empty when none.
std::string leer_modelo(std::string_view serial, const Ejecutor& ejecutar = ejecutar_adb);

// Whether the agent is installed and who the device owner is.
EstadoAgente estado_del_agente(std::string_view serial, const Ejecutor& ejecutar = ejecutar_adb);
// The same for checking a phone just made managed: an owner list that cannot be read tells
// nothing about the owner, so the answer is Desconocido even with the agent installed (not
// Suelto, which would undo the enrollment).
EstadoAgente estado_del_agente_comprobado(std::string_view serial, const Ejecutor& ejecutar = ejecutar_adb);

// The installed agent's versionCode; nothing when not installed or unknown.
std::optional<std::uint64_t> version_del_agente_instalada(std::string_view serial,
                                                          const Ejecutor& ejecutar = ejecutar_adb);

// The battery level as the phone reports it (0-255); nothing when unknown.
std::optional<std::uint8_t> leer_bateria(std::string_view serial, const Ejecutor& ejecutar = ejecutar_adb);

// True only when the phone says the OEM lock may be unlocked.
bool oem_desbloqueo_permitido(std::string_view serial, const Ejecutor& ejecutar = ejecutar_adb);

// Grants the agent usage-stats access and answers whether the phone reports it granted.
bool conceder_permiso_de_uso(std::string_view serial, const Ejecutor& ejecutar = ejecutar_adb);

// Puts the agent on the battery-optimisation whitelist and answers whether it is on the user
// whitelist.
bool exentar_de_ahorro(std::string_view serial, const Ejecutor& ejecutar = ejecutar_adb);

}  // namespace vantel::adb
