// libidn2 (and the libunistring it brings) is loaded the first time a host name outside ASCII
// must be converted, not when the program starts: most addresses never need it. The program
// calls the library's functions by their own names, declared by its header; these definitions
// hand each call to the library once loaded, and when it cannot be loaded the conversion fails as
// the library reports one. Hidden, like libcrypto's: a library linked beside this program keeps
// binding to libidn2 itself.
#include <idn2.h>

#include "plataforma/biblioteca.h"

namespace {

struct Libidn2 {
  decltype(&idn2_to_ascii_8z) to_ascii_8z = nullptr;
  decltype(&idn2_free) free = nullptr;
};

using vantel::plataforma::cargar;

// Loaded once, thread-safely, and kept for the rest of the process; all or nothing.
const Libidn2& libidn2() {
  static const Libidn2 l = [] {
    Libidn2 l;
    void* b = dlopen("libidn2.so.0", RTLD_NOW | RTLD_LOCAL);
    if (b == nullptr) return l;
    Libidn2 c;
    cargar(b, c.to_ascii_8z, "idn2_to_ascii_8z");
    cargar(b, c.free, "idn2_free");
    return c.to_ascii_8z && c.free ? c : l;
  }();
  return l;
}

}  // namespace

extern "C" {

__attribute__((visibility("hidden"))) int idn2_to_ascii_8z(const char* entrada, char** salida, int banderas) {
  auto f = libidn2().to_ascii_8z;
  if (!f) {
    *salida = nullptr;
    return IDN2_MALLOC;
  }
  return f(entrada, salida, banderas);
}

__attribute__((visibility("hidden"))) void idn2_free(void* p) {
  if (auto f = libidn2().free) f(p);
}

}  // extern "C"
