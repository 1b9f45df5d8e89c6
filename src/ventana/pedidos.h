// What the page asks of the program through the bridge, answered the same way by every shell:
// a command for the dispatcher, or a call on the window itself (the page draws its own title
// bar). The shells only carry the texts between the page and these functions.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/comandos.h"
#include "base/json.h"
#include "ventana/caidas.h"

namespace vantel::ventana {

// The window itself, for the page's own title bar. These are shell calls, not core commands.
struct ControlesDeVentana {
  std::function<void()> minimizar;
  std::function<void()> maximizar;  // maximises, or restores when maximised
  std::function<void()> cerrar;
  std::function<void()> arrastrar;  // starts a move with the pointer, button held
  std::function<bool()> maximizada;
  std::function<void()> imprimir;  // the document of the page's printing frame
};

// The reply texts the bridge script reads: {"resultado": …} or {"fallo": "…"}.
std::string como_resultado(const Json& valor);
std::string como_fallo(std::string_view texto);

// The reply to anyone but the page itself.
inline constexpr std::string_view fallo_ajeno = "solo la página de Vantel puede llamar al programa";

// A seal for one run of the bridge: 32 hexadecimal digits from the system's random source. The
// shell writes it into its bridge script, which runs in the main view's top frame only and sends
// it as member `sello` of every request; only that script knows it, so a request without it
// (another frame's, or another view's) is not the bridge's and is refused.
std::string sello_nuevo();

// Answers one request of the page, a JSON text {"comando", "argumentos", "sello"} or
// {"ventana", "sello"}, sent from the document at `origen`; without the page's address or the
// run's `sello` it is refused. `contestar` gets the reply text once: before this returns for
// window calls, refusals and commands that run in place, later and on a worker thread for task
// commands. Window calls run here, so call it on the window's thread.
void atender_pedido(Despachador& despachador, const ControlesDeVentana& controles, std::string_view origen,
                    std::string_view sello, std::string_view texto, const std::function<void(std::string)>& contestar);
// The same for a request already read (`leer_pedido`; nothing when it was not a JSON object).
void atender_pedido_leido(Despachador& despachador, const ControlesDeVentana& controles, std::string_view origen,
                          std::string_view sello, std::optional<Pedido> pedido,
                          const std::function<void(std::string)>& contestar);

// The WebView2 bridge has no replies of its own: each request travels as {"id": n, "pedido": …}
// and its reply goes back as a message {"id": n, …reply} (`con_id`). Events travel as
// {"evento": name, "datos": payload} (`mensaje_de_evento`).
struct PedidoConId {
  std::uint64_t id = 0;
  std::optional<Pedido> pedido;  // nothing when the envelope's `pedido` is not a JSON object
};
std::optional<PedidoConId> leer_pedido_con_id(std::string_view mensaje);
std::string con_id(std::uint64_t id, std::string_view respuesta);
std::string mensaje_de_evento(std::string_view evento, const Json& datos);

}  // namespace vantel::ventana
