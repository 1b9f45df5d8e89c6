/*
 * Appends registered secrets to a list file and writes captured output to files of its own, each
 * switched by an environment variable read again on every call. When the variable is unset or
 * empty, or the file can't be opened, the call gives up quietly and the test carries on.
 */
#include "apoyo/secretos.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>

namespace vantel::prueba {

namespace {

// A write may take fewer bytes than offered, so the loop drops what went out and offers the rest:
// 10 bytes with 4 taken leaves 6.
bool escribir_todo(int fd, std::string_view datos) {
  while (!datos.empty()) {
    ssize_t n = ::write(fd, datos.data(), datos.size());
    if (n <= 0) return false;
    datos.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

const std::string& secreto(std::string_view tipo, const std::string& valor) {
  const char* lista = ::getenv("VANTEL_SECRETOS_DE_PRUEBA");
  if (lista == nullptr || *lista == '\0' || valor.empty()) return valor;
  // One write per line on a file opened for appending: lines of several processes never mix.
  int fd = ::open(lista, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return valor;
  escribir_todo(fd, std::string(tipo) + "\t" + valor + "\n");
  ::close(fd);
  return valor;
}

bool barrido_activo() {
  const char* lista = ::getenv("VANTEL_SECRETOS_DE_PRUEBA");
  return lista != nullptr && *lista != '\0';
}

void guardar_para_el_barrido(std::string_view nombre, std::string_view contenido) {
  const char* carpeta = ::getenv("VANTEL_SALIDAS_DE_PRUEBA");
  if (carpeta == nullptr || *carpeta == '\0') return;
  static std::atomic<unsigned> siguiente{0};
  std::error_code ec;
  std::filesystem::create_directories(carpeta, ec);
  // Process id and counter keep equal names apart: two calls in process 812 give 812-0-nombre and
  // 812-1-nombre.
  std::string ruta = std::string(carpeta) + "/" + std::to_string(::getpid()) + "-" +
                     std::to_string(siguiente.fetch_add(1)) + "-" + std::string(nombre);
  int fd = ::open(ruta.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  escribir_todo(fd, contenido);
  ::close(fd);
}

}  // namespace vantel::prueba
