// The window shell: one GTK window with a WebKitGTK web view on the embedded page, the bridge
// between the page and the dispatcher, and the events delivered on the GTK main thread.
#pragma once
#include <functional>

#include "lib/comandos.h"
#include "lib/resultado.h"

namespace vantel::ventana {

struct OpcionesDeVentana {
  bool automatizacion = false;  // let WebKitWebDriver drive the window
};

// Builds the window and runs the GTK event loop until the window closes. `preparar` is the setup
// step, called on the main thread once the shell is up. An error means the window could not be
// built or started; its text goes into the start-up failure message.
Hecho ejecutar(Despachador& despachador, const OpcionesDeVentana& opciones, const std::function<void()>& preparar);

}  // namespace vantel::ventana
