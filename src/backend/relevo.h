// The relay of the panel's backend requests: the page reaches the backend's API only through
// `peticion_api`, which adds the saved session's credential, keeps the page away from the routes
// that hand out tokens, applies time-outs and size limits, accounts every call in the journal and
// notices an expired session.
#pragma once
#include <cstdint>
#include <string_view>

#include "backend/cliente.h"
#include "base/comandos.h"

namespace vantel {

// True when `ruta` (the path of a backend address) leads to a route that only the session
// commands may call: `/api/registro`, `/api/auth/entrar`, `/api/auth/cambiar-negocio`, whatever
// the letter case, trailing `/`, percent-encoding or dot segments.
bool es_ruta_reservada(std::string_view ruta);

// One call of the relay or the export: sent, timed from just before sending, accounted in the
// journal whether answered or not (`ruta` as the page asked for it), and on a 401 the
// expired-session handling run with the token that was sent.
struct EnvioContado {
  ResultadoBackend resultado;
  std::int64_t ms = 0;
};
EnvioContado enviar_y_contar(const PeticionBackend& peticion, std::string_view ruta, const ManejadorAplicacion& app);

// `peticion_api` and `exportar_a_descargas`.
void registrar_comandos_api(Despachador& despachador);

}  // namespace vantel
