/*
 * Keeps one file open for appending between calls: agregar reuses the descriptor while `vigente_`
 * holds, and revisar clears that flag when the path names another file or none, so the next
 * agregar opens it afresh.
 */
#include "plataforma/agregado.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vantel::plataforma {

ArchivoDeAgregado::ArchivoDeAgregado(std::filesystem::path ruta) : ruta_(std::move(ruta)) {}

ArchivoDeAgregado::~ArchivoDeAgregado() { soltar(); }

void ArchivoDeAgregado::soltar() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  vigente_ = false;
}

std::optional<std::uintmax_t> ArchivoDeAgregado::revisar() {
  struct stat s {};
  if (::stat(ruta_.c_str(), &s) != 0) {
    vigente_ = false;
    return std::nullopt;
  }
  // Device and inode together identify a file, so one recreated under the same path after a rename
  // counts as different.
  vigente_ = fd_ >= 0 && s.st_dev == dispositivo_ && s.st_ino == nodo_;
  return static_cast<std::uintmax_t>(s.st_size);
}

bool ArchivoDeAgregado::agregar(std::string_view datos) {
  if (!vigente_) {
    soltar();
    fd_ = ::open(ruta_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) return false;
    struct stat s {};
    if (::fstat(fd_, &s) == 0) {
      dispositivo_ = s.st_dev;
      nodo_ = s.st_ino;
    }
    vigente_ = true;
  }
  std::size_t hecho = 0;
  while (hecho < datos.size()) {
    ssize_t w = ::write(fd_, datos.data() + hecho, datos.size() - hecho);
    if (w < 0) {
      if (errno == EINTR) continue;
      // Part of `datos` may already be in the file.
      soltar();
      return false;
    }
    hecho += static_cast<std::size_t>(w);
  }
  return true;
}

}  // namespace vantel::plataforma
