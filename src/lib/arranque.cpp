#include "lib/arranque.h"

#include <cstdio>

#include "actualizacion/actualizador.h"
#include "actualizacion/paquete.h"
#include "base/texto.h"
#include "lib/envio_diario.h"
#include "lib/vigilante.h"
#include "plataforma/plataforma.h"
#include "vantel/ajustes.h"

namespace vantel {

void paso_de_preparacion(const ManejadorAplicacion& app, const OpcionesDeArranque& opciones) {
  ManejadorAplicacion copia = app;  // the threads below keep their own handle
  iniciar_diario(copia);
  if (opciones.con_vigilante) iniciar_vigilante(copia);
}

Hecho tomar_las_carpetas_del_programa() {
  for (const auto& carpeta : {plataforma::carpeta_de_configuracion(), plataforma::carpeta_de_registros()}) {
    auto r = plataforma::tomar_carpeta_para_este_proceso(carpeta);
    if (r) continue;
    if (r.error().otro) {
      return unexpected("Ya hay otro Vantel abierto que usa la carpeta " + carpeta.string() +
                        ".\n\nCerralo antes de abrir otro: dos a la vez se pisarían la configuración y el diario.");
    }
    std::fprintf(stderr, "vantel: no se pudo reservar la carpeta %s: %s\n", carpeta.string().c_str(), r.error().texto.c_str());
  }
  return {};
}

void terminar_actualizacion_interrumpida() {
  auto programa = plataforma::archivo_del_programa();
  if (!programa) return;
  auto r = actualizacion::terminar_actualizacion_interrumpida(*programa);
  if (!r) {
    std::fprintf(stderr, "vantel: una actualizacion interrumpida quedo a medias: %s\n", r.error().c_str());
    return;
  }
  if (!*r) return;
  // The program file now holds the version put back; this process is still the other one.
  if (auto e = actualizacion::reiniciar_programa(*programa); !e) std::fprintf(stderr, "vantel: %s\n", e.error().c_str());
}

std::string mensaje_de_fallo_de_arranque(std::string_view error) {
  std::string m = "Vantel no pudo abrir su ventana.\n\n";
  m += error;
#ifdef _WIN32
  if (texto::contiene(error, "webview") || texto::contiene(error, "WebView")) {
    m += "\n\nFalta el WebView2 Runtime de Microsoft, que es el motor con el que Vantel dibuja su ventana. Se "
         "instala desde:\n";
    m += ajustes::url_webview;
  }
#else
  // On this platform the engine is WebKitGTK; its errors name it rather than "webview".
  if (texto::contiene(error, "webview") || texto::contiene(error, "WebView") ||
      texto::contiene(error, "WebKit") || texto::contiene(error, "webkit")) {
    m += "\n\nFalta WebKitGTK, que es el motor con el que Vantel dibuja su ventana. Se instala desde:\n";
    m += ajustes::url_webview;
  }
#endif
  return m;
}

}  // namespace vantel
