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
  // Called once this start turns out to be the user's only window, before the window is built;
  // its failure ends the start with that text.
  std::function<Hecho()> al_ser_la_unica;
};

// Builds the window and runs the GTK event loop until the window closes. `preparar` is the setup
// step, called on the main thread once the shell is up (the window's event emitter is already
// installed in the application by then). An error means the window could not be built or
// started (no display, or the web engine failed before showing the page); its text goes into
// the start-up failure message. One window per user: when the user's session already shows one,
// this start brings it to the front and returns at once (success). With VANTEL_TRAZA_ARRANQUE
// set, the shell writes "vantel: traza pagina-cargada" and "vantel: traza primera-llamada" to
// standard error when the page has loaded and when it first calls the program (the start-up
// benchmark reads them), and "vantel: traza al-frente" when another start brought it forward.
// The web engine's version ("2.50.6"), for the installation's system description: the one that
// runs once the window shell is loaded, else the one the program was built with (a headless
// start never loads the engine to ask it).
std::string version_del_motor();

// Loads the window shell (ventana/modulo.h) ahead of `ejecutar`, which otherwise loads it.
// Failure: why it could not be loaded (the system's text names the library that is missing).
Hecho cargar();

Hecho ejecutar(Despachador& despachador, const OpcionesDeVentana& opciones, const std::function<void()>& preparar);

}  // namespace vantel::ventana
