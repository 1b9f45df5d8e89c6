// The window shell as a shared object of its own (vantel-ventana.so beside the program), loaded
// only when a window opens: a headless start never loads GTK or the web engine. The program
// reaches it through one exported symbol; the shell uses the program's own core in turn (the
// program exports its symbols to it), so both share one dispatcher, one journal, one of each.
#pragma once
#include <functional>
#include <string>

#include "ventana/ventana.h"

namespace vantel::ventana {

// What the shared object offers; see ventana.h for the meaning of each.
struct ModuloDeVentana {
  std::string (*version_del_motor)();
  Hecho (*ejecutar)(Despachador& despachador, const OpcionesDeVentana& opciones, const std::function<void()>& preparar);
};

namespace modulo {
std::string version_del_motor();
Hecho ejecutar(Despachador& despachador, const OpcionesDeVentana& opciones, const std::function<void()>& preparar);
}  // namespace modulo

// The file name beside the program, and the one symbol it exports.
inline constexpr const char* archivo_del_modulo = "vantel-ventana.so";
inline constexpr const char* simbolo_del_modulo = "vantel_modulo_de_ventana";

}  // namespace vantel::ventana

extern "C" const vantel::ventana::ModuloDeVentana* vantel_modulo_de_ventana();
