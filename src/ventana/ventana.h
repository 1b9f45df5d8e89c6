// The window shell: one GTK window with a WebKitGTK web view on the embedded page, the bridge
// between the page and the dispatcher, and the events delivered on the GTK main thread.
#pragma once
#include <functional>
#include <string>

#include "base/comandos.h"
#include "base/resultado.h"

namespace vantel::ventana {

struct OpcionesDeVentana {
  bool automatizacion = false;  // let WebKitWebDriver drive the window
};

// Builds the window and runs the GTK event loop until the window closes. `preparar` is the setup
// step, called on the main thread once the shell is up (the window's event emitter is already
// installed in the application by then). An error means the window could not be built or
// started (no display, or the web engine failed before showing the page); its text goes into
// the start-up failure message. With VANTEL_TRAZA_ARRANQUE set, the shell writes
// "vantel: traza pagina-cargada" and "vantel: traza primera-llamada" to standard error when the
// page has loaded and when it first calls the program (the start-up benchmark reads them).
// The web engine's runtime version ("2.50.6"), for the installation's system description.
std::string version_del_motor();

Hecho ejecutar(Despachador& despachador, const OpcionesDeVentana& opciones, const std::function<void()>& preparar);

}  // namespace vantel::ventana
