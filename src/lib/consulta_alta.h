// Short commands around an enrollment: asking the agent whether the phone is already registered
// with a business, and repeating on their own the two last steps of an enrollment that ended with
// a warning (usage-statistics access, the battery-optimisation exemption).
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/resultado.h"

namespace vantel {

// The answer of `consultar_alta`: `registrado`, `sin-registro` (with the agent's reason code when
// it gave one) or `sin-agente`.
struct ConsultaAlta {
  std::string estado;
  std::optional<std::string> motivo;
};
Json a_json(const ConsultaAlta& consulta);

// The failure is the operator's text.
Resultado<ConsultaAlta, std::string> consultar_alta(std::string_view serial);
Resultado<bool, std::string> reintentar_permiso_de_uso(std::string_view serial);
Resultado<bool, std::string> reintentar_exencion_de_ahorro(std::string_view serial);

namespace textos_consulta {
inline constexpr std::string_view serial_invalido = "Este teléfono informa un número de serie que no podemos usar.";
inline constexpr std::string_view telefono_ido =
    "El teléfono ya no está conectado. Volvé a enchufar el cable y probá de nuevo.";
inline constexpr std::string_view sin_pregunta =
    "No pudimos preguntarle al teléfono. Desconectá y volvé a conectar el cable, y probá de nuevo.";
}  // namespace textos_consulta

}  // namespace vantel
