#include "plataforma/archivos.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "plataforma/plataforma.h"

namespace vantel::plataforma {

Hecho escribir_archivo_a_disco(const std::filesystem::path& ruta, std::string_view bytes) {
  int fd;
  do {
    fd = ::open(ruta.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return unexpected(texto_de_error(errno));
  std::size_t hecho = 0;
  // write may take fewer bytes than asked, so the loop resumes at `hecho`.
  while (hecho < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + hecho, bytes.size() - hecho);
    if (n < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      ::close(fd);
      return unexpected(texto_de_error(e));
    }
    hecho += static_cast<std::size_t>(n);
  }
  (void)::fsync(fd);
  if (::close(fd) != 0 && errno != EINTR) return unexpected(texto_de_error(errno));
  return {};
}

Hecho reemplazar_archivo(const std::filesystem::path& desde, const std::filesystem::path& hacia) {
  if (std::rename(desde.c_str(), hacia.c_str()) != 0) return unexpected(texto_de_error(errno));
  // The new name is only durable once the folder itself reaches the disk.
  std::filesystem::path carpeta = hacia.parent_path();
  // A bare name such as "datos" has an empty parent, which open would reject.
  if (carpeta.empty()) carpeta = ".";
  // The rename has already happened, so a folder that cannot be opened or flushed is not reported
  // as an error.
  int fd = ::open(carpeta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    (void)::fsync(fd);
    ::close(fd);
  }
  return {};
}

std::FILE* abrir_para_leer(const std::filesystem::path& ruta) { return std::fopen(ruta.c_str(), "rb"); }

}  // namespace vantel::plataforma
