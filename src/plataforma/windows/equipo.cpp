/*
 * Finds a name for this machine: the first of two environment variables that is not blank wins,
 * returned untrimmed, and the system is asked only when both fail.
 */
#include "base/texto.h"
#include "plataforma/plataforma.h"
#include "plataforma/windows/ancho.h"

namespace vantel::plataforma {

std::optional<std::string> nombre_del_equipo() {
  for (const char* variable : {"COMPUTERNAME", "HOSTNAME"}) {
    if (auto v = variable_de_entorno(variable); v && !texto::recortar(*v).empty()) return v;
  }
  wchar_t nombre[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD largo = MAX_COMPUTERNAME_LENGTH + 1;
  if (!GetComputerNameW(nombre, &largo) || largo == 0) return std::nullopt;
  return de_ancho(std::wstring_view(nombre, largo));
}

}  // namespace vantel::plataforma
