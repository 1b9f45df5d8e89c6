// The build's own OAuth client and Google endpoints (build settings). Kept apart from the rest of
// the connection so that a test program can bring a client of its own aimed at stand-ins.
#include "google/conexion.h"
#include "vantel/ajustes.h"

namespace vantel::google {

ClienteGoogle cliente_de_la_compilacion() {
  return ClienteGoogle{std::string(ajustes::google_cliente_id), std::string(ajustes::google_cliente_secreto),
                       std::string(ajustes::google_url_autorizacion), std::string(ajustes::google_url_token)};
}

}  // namespace vantel::google
