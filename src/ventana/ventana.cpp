#include "ventana/ventana.h"

namespace vantel::ventana {

Hecho ejecutar(Despachador&, const OpcionesDeVentana&, const std::function<void()>&) {
  return unexpected(std::string("la ventana todavía no está construida"));
}

}  // namespace vantel::ventana
