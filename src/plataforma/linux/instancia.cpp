#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "plataforma/plataforma.h"

namespace vantel::plataforma {

Resultado<void, CarpetaOcupada> tomar_carpeta_para_este_proceso(const fs::path& carpeta) {
  std::error_code ec;
  fs::create_directories(carpeta, ec);
  // A lock on the folder itself: no file is left behind, and the kernel lets go of it however the
  // process ends. Close-on-exec, so an adb server started from here never keeps it.
  int fd = ::open(carpeta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return unexpected(CarpetaOcupada{false, texto_de_error(errno)});
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int e = errno;
    ::close(fd);
    return unexpected(CarpetaOcupada{e == EWOULDBLOCK, texto_de_error(e)});
  }
  return {};  // the descriptor stays open for the rest of the process
}

}  // namespace vantel::plataforma
