// The one request to Google's token endpoint: a form POST on a default libcurl handle (no
// headers of the program's own, no time-out of its own). TLS peers are verified; plain http is
// spoken only to this computer, as with the backend.
#pragma once
#include <string>
#include <string_view>

#include "base/resultado.h"

namespace vantel::google {

struct RespuestaDeToken {
  long estado = 0;
  std::string cuerpo;
};

// Fails (with curl's description, which never holds the body) when the request could not be
// sent or its answer not received.
Resultado<RespuestaDeToken> enviar_formulario(std::string_view direccion, const std::string& cuerpo);

}  // namespace vantel::google
