// The error box: the system's message box, after the same text on standard error.
#include <cstdio>

#include "plataforma/plataforma.h"
#include "plataforma/windows/ancho.h"

namespace vantel::plataforma {

void mostrar_error(std::string_view titulo, std::string_view texto) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(texto.size()), texto.data());
  std::fflush(stderr);
  MessageBoxW(nullptr, a_ancho(texto).c_str(), a_ancho(titulo).c_str(), MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace vantel::plataforma
