// What the program relies on from the company agent, the Android application it installs on every
// enrolled phone and makes device owner. The agent is a separate product: only these names, the
// broadcast action, its extras, its result codes and its answer data bind the two.
#pragma once
#include <cstddef>
#include <string_view>

namespace vantel::agente {

// The agent's package.
inline constexpr std::string_view paquete = "work.dolvar.vantel";

// The device-admin receiver that becomes the phone's device owner.
inline constexpr std::string_view receptor_de_administracion =
    "work.dolvar.vantel/com.dolvar.lock.DeviceAdminReceiver";

// The enrollment receiver and the broadcast action that reaches it, also while the package is
// stopped.
inline constexpr std::string_view receptor_de_alta = "work.dolvar.vantel/com.dolvar.lock.alta.AltaReceiver";
inline constexpr std::string_view accion_de_alta = "work.dolvar.vantel.ALTA";

// Extras of the enrollment broadcast: the ticket (string) to deliver, or the query flag
// (boolean true) to ask whether the phone holds a registration.
inline constexpr std::string_view extra_boleto = "boleto";
inline constexpr std::string_view extra_consulta = "consulta";

// The oldest Android release the agent runs on; install and device-owner failures say so.
inline constexpr int android_minimo = 10;

// Broadcast result codes of a ticket delivery. Any other code, or none, is no answer.
namespace entrega {
inline constexpr int entregado = 1;        // the ticket was taken
inline constexpr int ya_registrado = 2;    // the phone was already registered
inline constexpr int boleto_invalido = 3;  // the ticket was refused
}  // namespace entrega

// Broadcast result codes of an enrollment query. Any other code is unknown.
namespace consulta {
inline constexpr int registrado = 2;     // the phone holds a registration
inline constexpr int sin_registro = 4;   // it holds none; the data may say why it was refused
inline constexpr std::string_view prefijo_rechazo = "rechazado:";
inline constexpr std::size_t largo_maximo_motivo = 64;
}  // namespace consulta

// The outcome names of a ticket delivery, as the enrollment reports them.
constexpr std::string_view nombre_de_entrega(int codigo) {
  switch (codigo) {
    case entrega::entregado: return "entregado";
    case entrega::ya_registrado: return "ya-registrado";
    case entrega::boleto_invalido: return "boleto-invalido";
    default: return "sin-respuesta";
  }
}

// The reason in a query's data `rechazado:<motivo>`: 1 to 64 ASCII letters, digits or
// underscores. Empty when the data has another form.
constexpr std::string_view motivo_de_rechazo(std::string_view datos) {
  if (!datos.starts_with(consulta::prefijo_rechazo)) return {};
  std::string_view motivo = datos.substr(consulta::prefijo_rechazo.size());
  if (motivo.empty() || motivo.size() > consulta::largo_maximo_motivo) return {};
  for (char c : motivo) {
    bool valido = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!valido) return {};
  }
  return motivo;
}

// The ticket's form: 43 URL-safe Base64 characters, optionally followed by `=`.
constexpr bool forma_de_boleto(std::string_view boleto) {
  if (boleto.size() == 44) {
    if (boleto.back() != '=') return false;
    boleto.remove_suffix(1);
  }
  if (boleto.size() != 43) return false;
  for (char c : boleto) {
    bool valido = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!valido) return false;
  }
  return true;
}

}  // namespace vantel::agente
