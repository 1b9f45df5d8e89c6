// The backend HTTP client: builds addresses that can only lead to the configured backend's API,
// sends one request with the program's fixed headers, a total time-out, no redirects and a cap on
// the answer, and sorts the outcome into three classes. Also the two reply shapes that
// backend-facing commands fail with, the shared error codes and the expired-session handling.
//
// What the program relies on from the backend: one base address (https; plain http only on this
// computer) that passes `validar_url_backend`; every route under `/api/`; the headers below on
// every request and the saved session's bearer token once signed in; 2xx is success, 401 means the
// token is no longer accepted, any other status goes to the page with its body. The core's own
// routes are the session ones (`/api/auth/entrar`, `/api/registro`, `/api/auth/cambiar-negocio`,
// `/api/auth/yo`, `/api/auth/salir`), `/api/diario` and `/api/escritorio/actualizacion`; every
// other route is the page's, through the relay.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/aplicacion.h"
#include "base/resultado.h"

namespace vantel {

inline constexpr std::size_t MiB = 1048576;
// Answer cap of a call that is not capped (the journal upload).
inline constexpr std::size_t sin_tope = std::numeric_limits<std::size_t>::max();

// One request, built by the caller for one call.
struct PeticionBackend {
  std::string direccion;               // produced by `url_de_ruta`
  std::string metodo = "GET";          // GET, PUT, POST, PATCH or DELETE, upper case
  std::optional<std::string> cuerpo;   // JSON text; sent with Content-Type: application/json
  std::chrono::milliseconds tiempo_limite{std::chrono::seconds(15)};  // connect to last byte
  std::optional<std::string> token;    // sent as Authorization: Bearer <token>
  std::size_t tope_respuesta = 2 * MiB;  // largest answer body accepted
  // The journal upload sends no User-Agent of its own; every other call does.
  bool con_agente_de_usuario = true;
};

// The backend answered, whatever the status (2xx success, 401 token refused).
struct RespuestaBackend {
  std::uint16_t estado = 0;
  std::string cuerpo;  // the body bytes as received; read as text with texto::utf8_con_reemplazo

  bool exito() const { return estado >= 200 && estado <= 299; }
};
// The request was refused here: bad method, client not prepared, answer over the cap.
struct FalloLocal {
  std::string descripcion;
};
// Not sent, timed out, or the connection broke while reading.
struct FalloDeConexion {
  std::string descripcion;
};
using ResultadoBackend = std::variant<RespuestaBackend, FalloLocal, FalloDeConexion>;

// Description texts of local failures.
inline constexpr std::string_view texto_respuesta_grande = "la respuesta del servidor es demasiado grande";

// The address of `ruta` on the backend at `base`, or an error text: "ruta invalida" or the
// message of the failing address rule (`validar_url_backend`). The route must start with one
// `/`, hold no `\`, blank or control character, and resolve (dot segments removed) to a path
// under `/api/` on the same scheme, host and port.
Resultado<std::string> url_de_ruta(std::string_view base, std::string_view ruta);

// Performs one request; blocks the calling task (commands that call it run on the task pool)
// until the outcome. Never throws. Safe from any number of threads at once; no lock is taken.
// Certificates are always verified; plain http is refused (a local failure) unless the host is
// this computer. Connections are kept per thread and reused between calls.
ResultadoBackend enviar(const PeticionBackend& peticion);

// The program version header values: "Vantel-Escritorio/<version>" and the version itself.
std::string agente_de_usuario();

// `{"error":"<codigo>","mensaje":"<mensaje>"}`, compact.
std::string respuesta_de_error(std::string_view codigo, std::string_view mensaje);
// `{"cuerpo":"<cuerpo>","estado":<estado>}`, compact; `cuerpo` is decoded as UTF-8 with
// invalid bytes replaced.
std::string respuesta_de_estado(int estado, std::string_view cuerpo);

// An error code shared by the backend-facing commands, with the operator's message.
struct ErrorCompartido {
  std::string_view codigo;
  std::string_view mensaje;
  std::string respuesta() const { return respuesta_de_error(codigo, mensaje); }
};

inline constexpr ErrorCompartido error_configuracion{
    "configuracion", "No se pudo preparar la conexión con el servidor. Cerrá Vantel y volvé a abrirlo."};
inline constexpr ErrorCompartido error_sin_sesion{"sin_sesion", "Tu sesión se cerró. Entrá de nuevo para seguir."};
inline constexpr ErrorCompartido error_respuesta_invalida{
    "respuesta_invalida", "El servidor contestó algo que no entendemos. Volvé a intentar en un momento."};
inline constexpr ErrorCompartido error_no_se_guardo{
    "no_se_guardo",
    "No pudimos guardar la sesión en esta computadora. Cerrá Vantel, volvé a abrirlo y entrá de nuevo."};

// The bare failure text of a connection failure (no JSON).
inline constexpr std::string_view sin_conexion = "sin-conexion";

// The backend refused a session (401), or an export found none: forgets the saved session if it
// still holds `token` (nothing when absent), records `sesion.vencida` (warn) in the journal and
// emits `sesion-vencida` with null to the page through `app` (skipped when `app` is null).
void sesion_vencida(const ManejadorAplicacion& app, const std::optional<std::string>& token);

}  // namespace vantel
