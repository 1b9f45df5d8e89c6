#include "lib/arranque.h"

#include "base/texto.h"
#include "lib/envio_diario.h"
#include "lib/vigilante.h"
#include "vantel/ajustes.h"

namespace vantel {

void paso_de_preparacion(const ManejadorAplicacion& app, const OpcionesDeArranque& opciones) {
  ManejadorAplicacion copia = app;  // the threads below keep their own handle
  iniciar_diario(copia);
  if (opciones.con_vigilante) iniciar_vigilante(copia);
}

std::string mensaje_de_fallo_de_arranque(std::string_view error) {
  std::string m = "Vantel no pudo abrir su ventana.\n\n";
  m += error;
  // On this platform the engine is WebKitGTK; its errors name it rather than "webview".
  if (texto::contiene(error, "webview") || texto::contiene(error, "WebView") ||
      texto::contiene(error, "WebKit") || texto::contiene(error, "webkit")) {
    m += "\n\nFalta WebKitGTK, que es el motor con el que Vantel dibuja su ventana. Se instala desde:\n";
    m += ajustes::url_webview;
  }
  return m;
}

}  // namespace vantel
