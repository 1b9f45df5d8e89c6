// Standard streams as on Linux: bytes pass unchanged (no "\r\n" for "\n" in the headless
// protocol, no end of input at a 0x1A byte), and a console shows the UTF-8 texts as such.
// A static object, so it is in place before main; the program links the whole core.
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "plataforma/windows/ancho.h"

namespace {

struct Consola {
  Consola() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    SetConsoleOutputCP(CP_UTF8);
  }
} consola;

}  // namespace
