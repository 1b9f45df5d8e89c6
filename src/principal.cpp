// Entry point: window mode (the operator's program) and headless mode (`--sin-ventana`).
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string_view>

#include "actualizacion/identidad.h"
#include "actualizacion/pendiente.h"
#include "lib/arranque.h"
#include "lib/registro.h"
#include "lib/sin_ventana.h"
#include "plataforma/plataforma.h"
#include "ventana/ventana.h"

using namespace vantel;

int main(int argc, char** argv) {
  bool sin_ventana = false;
  OpcionesDeArranque arranque;
  ventana::OpcionesDeVentana opciones_ventana;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if (a == "--sin-ventana") {
      sin_ventana = true;
    } else if (a == "--sin-vigilante") {
      arranque.con_vigilante = false;
    } else if (a == "--automatizacion") {
      opciones_ventana.automatizacion = true;
    }
  }

  // Before the window module or the agent files are read: never a mix of two versions.
  terminar_actualizacion_interrumpida();

  // One program per user and folders; a second headless start ends at once, before any work.
  if (sin_ventana) {
    if (auto r = tomar_las_carpetas_del_programa(); !r) {
      std::fprintf(stderr, "%s\n", r.error().c_str());
      std::fflush(stderr);
      std::_Exit(1);
    }
  }

  // The core never calls the web engine; the shell tells it which version runs, in both modes.
  // Only a window loads the shell (and the engine); a failure to load it is reported below.
  if (!sin_ventana) (void)ventana::cargar();
  fijar_version_del_motor(ventana::version_del_motor());

  // Replies and events go to standard output in headless mode; the window swaps in its own.
  auto salida = std::make_shared<SalidaPorLineas>(stdout);
  auto app = std::make_shared<Aplicacion>(salida);
  app->registrar_estado(std::make_shared<Pendiente>());

  // The command table is built on a thread with a large stack, as the shell's context is.
  std::unique_ptr<Despachador> despachador;
  bool construido = plataforma::ejecutar_con_pila(8u << 20, [&] {
    despachador = std::make_unique<Despachador>(app);
    registrar_comandos(*despachador);
  });
  if (!construido) {
    std::fputs("unable to create thread with 8MiB stack\n", stderr);
    std::abort();
  }
  if (!despachador) {
    std::fputs("vantel: no se pudo preparar el programa\n", stderr);
    return 101;
  }

  if (sin_ventana) {
    paso_de_preparacion(app, arranque);
    ejecutar_sin_ventana(*despachador, *salida, std::cin);
    // End of input ends the process at once, as closing the window does: background threads
    // are neither signalled nor joined.
    std::fflush(stdout);
    std::_Exit(0);
  }

  opciones_ventana.al_ser_la_unica = tomar_las_carpetas_del_programa;
  auto r = ventana::ejecutar(*despachador, opciones_ventana, [&] { paso_de_preparacion(app, arranque); });
  if (!r) {
    plataforma::mostrar_error("Vantel", mensaje_de_fallo_de_arranque(r.error()));
    std::fflush(stderr);
    std::_Exit(1);
  }
  std::fflush(stdout);
  std::_Exit(0);
}
