#include <unistd.h>

#include <climits>

#include "base/texto.h"
#include "plataforma/plataforma.h"

namespace vantel::plataforma {

std::optional<std::string> nombre_del_equipo() {
  // HOSTNAME is a shell variable that is seldom exported; the kernel's host name is the usual source.
  if (auto v = variable_de_entorno("HOSTNAME"); v && !texto::recortar(*v).empty()) return v;
  char nombre[HOST_NAME_MAX + 1] = {};
  if (::gethostname(nombre, sizeof nombre - 1) != 0 || nombre[0] == '\0') return std::nullopt;
  return std::string(nombre);
}

}  // namespace vantel::plataforma
