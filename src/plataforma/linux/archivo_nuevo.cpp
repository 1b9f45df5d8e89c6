/*
 * Creates a file only where none exists: true when it was written whole, false when the path was
 * already taken, an error otherwise.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "plataforma/plataforma.h"

namespace vantel::plataforma {

Resultado<bool> escribir_archivo_nuevo(const fs::path& ruta, std::string_view bytes) {
  int fd = ::open(ruta.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (errno == EEXIST) return false;
    return unexpected(texto_de_error(errno));
  }
  const char* p = bytes.data();
  std::size_t resta = bytes.size();
  int error = 0;
  while (resta > 0) {
    ssize_t n = ::write(fd, p, resta);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    p += n;
    resta -= static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
  // O_EXCL means this call created the file, so what is removed is its own partial output.
  if (error != 0) {
    ::unlink(ruta.c_str());
    return unexpected(texto_de_error(error));
  }
  return true;
}

}  // namespace vantel::plataforma
