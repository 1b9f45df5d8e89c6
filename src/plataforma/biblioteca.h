// Libraries the program loads the first time it needs them (dlopen) rather than at start: each
// user keeps a struct of the functions it calls and fills it with `cargar`.
#pragma once

#include <dlfcn.h>

namespace vantel::plataforma {

// Points `destino` at the library's function `nombre`; null when the library lacks it.
template <class F>
void cargar(void* biblioteca, F& destino, const char* nombre) {
  destino = reinterpret_cast<F>(dlsym(biblioteca, nombre));
}

}  // namespace vantel::plataforma
