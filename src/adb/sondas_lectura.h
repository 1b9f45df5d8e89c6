// How the probes read what the phone printed. Pure functions of the output text (already decoded
// as UTF-8), kept apart from the adb runs so every rule can be checked on real outputs.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "adb/sondas.h"

namespace vantel::adb::lectura {

// `echo ok`: the standard output holds "ok".
bool dice_ok(std::string_view salida);

// The first line that is not empty after trimming, trimmed; empty when none.
std::string primera_linea_con_texto(std::string_view salida);

// `pm list packages <agent>`: a line that is exactly `package:<agent>` once trimmed.
bool lista_con_agente(std::string_view salida);

// `dumpsys device_policy`: the package of the device owner, when an owner block names one.
std::optional<std::string> dueno_del_equipo(std::string_view volcado);

// The agent's state from what the two runs gave: whether the package was seen installed, and the
// device-policy dump (nullopt when that run failed).
EstadoAgente estado_segun(bool instalado, std::optional<std::string_view> volcado);

// `dumpsys package <agent>`: the first `versionCode=<digits>` token.
std::optional<std::uint64_t> version_en_volcado(std::string_view volcado);

// `dumpsys battery`: the first `level:` line decides.
std::optional<std::uint8_t> nivel_de_bateria(std::string_view volcado);

// `settings get global oem_unlock_allowed`: exactly "1" once trimmed.
bool oem_permitido(std::string_view salida);

// `appops get <agent> <operation>`: the usage-stats mode of the package line and of the uid line
// (the last of each kind), lower-cased.
struct ModosDeUso {
  std::optional<std::string> paquete;
  std::optional<std::string> uid;
  bool operator==(const ModosDeUso&) const = default;
};
ModosDeUso modos_de_uso(std::string_view salida);
// Granted when the package mode is "allow" and the uid mode, if any, too.
bool uso_concedido(const ModosDeUso& modos);

// True when the text carries appops' refusal of an operation name it does not know.
bool operacion_desconocida(std::string_view texto);

// `dumpsys deviceidle whitelist`: a `user,<agent>,...` line.
bool en_lista_de_usuario(std::string_view salida);

}  // namespace vantel::adb::lectura
