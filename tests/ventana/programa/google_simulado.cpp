// The window program of the Google connection tests: the same core and shell as `vantel`, with an
// OAuth client of the tests aimed at the stand-in of Google's two endpoints that the test starts
// on loopback (VANTEL_GOOGLE_SIMULADO, its base address). Without that variable it is a build
// without Google credentials. Built only with the tests; never shipped.
#include <cstdlib>
#include <string>

#include "google/conexion.h"

namespace vantel::google {

ClienteGoogle cliente_de_la_compilacion() {
  const char* base = std::getenv("VANTEL_GOOGLE_SIMULADO");
  if (base == nullptr || *base == '\0') return {};
  std::string b(base);
  return ClienteGoogle{"vantel-ventana.apps.googleusercontent.com", "GOCSPX-secreto-de-la-ventana",
                       b + "/o/oauth2/v2/auth", b + "/token"};
}

}  // namespace vantel::google
