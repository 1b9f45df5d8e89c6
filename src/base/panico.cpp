/*
 * Keeps one process-wide recorder behind a mutex; a report goes to stderr first, then to a copy of
 * that recorder if one is installed.
 */
#include "base/panico.h"

#include <cstdio>
#include <mutex>

namespace vantel {

namespace {
std::mutex& mutex_registrador() {
  static std::mutex m;
  return m;
}
RegistradorDePanico& registrador_actual() {
  static RegistradorDePanico r;
  return r;
}
}  // namespace

void fijar_registrador_de_panico(RegistradorDePanico registrador) {
  std::lock_guard cerrojo(mutex_registrador());
  registrador_actual() = std::move(registrador);
}

void informar_panico(const std::string& mensaje, const std::string& lugar) noexcept {
  std::fprintf(stderr, "vantel: falla inesperada en %s: %s\n", lugar.c_str(), mensaje.c_str());
  RegistradorDePanico r;
  {
    std::lock_guard cerrojo(mutex_registrador());
    // Copied so that the recorder runs with the mutex released; one that calls
    // fijar_registrador_de_panico would otherwise deadlock.
    r = registrador_actual();
  }
  if (!r) return;
  try {
    r(mensaje, lugar);
  } catch (...) {
  }
}

}  // namespace vantel
