#include "plataforma/actualizacion.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>

#include "plataforma/plataforma.h"

namespace vantel::plataforma {

namespace fs = std::filesystem;

namespace {

// Every descriptor from `desde` up is closed by the next exec.
void marcar_cierre_al_ejecutar(int desde) {
#ifdef CLOSE_RANGE_CLOEXEC
  // The upper bound ~0U covers the highest possible descriptor; a refusal by the kernel falls
  // through to the loop below.
  if (::close_range(static_cast<unsigned>(desde), ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
#endif
  // Kernels before 5.11: one by one, from the list of open descriptors.
  std::error_code ec;
  std::vector<int> abiertos;
  for (const auto& e : fs::directory_iterator("/proc/self/fd", ec)) {
    int fd = std::atoi(e.path().filename().c_str());
    if (fd >= desde) abiertos.push_back(fd);
  }
  // The list also holds the descriptor the directory iterator was using. It is closed by now, so
  // F_GETFD gives -1 and it is skipped.
  for (int fd : abiertos) {
    int banderas = ::fcntl(fd, F_GETFD);
    if (banderas >= 0) ::fcntl(fd, F_SETFD, banderas | FD_CLOEXEC);
  }
}

}  // namespace

// Linux appends " (deleted)" to this link once the file is removed or replaced, so the path has to
// be read before that.
std::optional<fs::path> archivo_del_programa() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return std::nullopt;
  return exe;
}

// Each argument ends in a NUL, and empty ones are kept: "a\0\0b\0" gives "a", "" and "b". An
// unreadable file gives an empty list.
std::vector<std::string> argumentos_del_proceso() {
  std::ifstream f("/proc/self/cmdline", std::ios::binary);
  std::string todo((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::vector<std::string> argumentos;
  std::size_t inicio = 0;
  while (inicio < todo.size()) {
    std::size_t fin = todo.find('\0', inicio);
    if (fin == std::string::npos) fin = todo.size();
    argumentos.push_back(todo.substr(inicio, fin - inicio));
    inicio = fin + 1;
  }
  return argumentos;
}

// Returns only on failure, and then this process goes on with its descriptors open but marked
// close-on-exec. argv borrows the strings of `argumentos` and `nombre`, which must live until
// execv. With no arguments, the program's path serves as argv[0].
Hecho reemplazar_proceso(const fs::path& programa, const std::vector<std::string>& argumentos) {
  std::vector<char*> argv;
  for (const std::string& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
  std::string nombre = programa.string();
  if (argv.empty()) argv.push_back(nombre.data());
  argv.push_back(nullptr);
  // What this process has written so far must not be lost with its buffers.
  std::fflush(nullptr);
  // The new program owns none of our descriptors (kept-alive sockets, the web engine's pipes);
  // libraries do not always mark them close-on-exec.
  marcar_cierre_al_ejecutar(3);
  ::execv(programa.c_str(), argv.data());
  return unexpected(texto_de_error(errno));
}

// The name is the prefix plus 16 hex digits from 8 random bytes (0xa7 becomes "a7"). O_EXCL
// refuses a name already in use, so an existing file is never opened; only that case draws a new
// name, up to eight times.
Resultado<ArchivoEnCurso> ArchivoEnCurso::crear(const fs::path& carpeta, std::string_view prefijo) {
  static constexpr char cifras[] = "0123456789abcdef";
  for (int intento = 0; intento < 8; ++intento) {
    auto azar = bytes_aleatorios(8);
    if (!azar) return unexpected(azar.error());
    std::string nombre(prefijo);
    for (unsigned char b : *azar) {
      nombre.push_back(cifras[b >> 4]);
      nombre.push_back(cifras[b & 15]);
    }
    fs::path ruta = carpeta / nombre;
    int fd;
    do {
      fd = ::open(ruta.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) return ArchivoEnCurso(ruta, fd);
    if (errno != EEXIST) return unexpected(texto_de_error(errno));
  }
  return unexpected(texto_de_error(EEXIST));
}

// A moved-from object has an empty path and descriptor -1, so it neither closes nor deletes
// anything.
ArchivoEnCurso::~ArchivoEnCurso() {
  if (descriptor_ >= 0) ::close(descriptor_);
  if (!conservar_ && !ruta_.empty()) ::unlink(ruta_.c_str());
}

ArchivoEnCurso::ArchivoEnCurso(ArchivoEnCurso&& otro) noexcept
    : ruta_(std::move(otro.ruta_)), descriptor_(otro.descriptor_), conservar_(otro.conservar_) {
  otro.ruta_.clear();
  otro.descriptor_ = -1;
}

// The file held so far is dropped just as the destructor would do it, before taking over the other
// one.
ArchivoEnCurso& ArchivoEnCurso::operator=(ArchivoEnCurso&& otro) noexcept {
  if (this != &otro) {
    if (descriptor_ >= 0) ::close(descriptor_);
    if (!conservar_ && !ruta_.empty()) ::unlink(ruta_.c_str());
    ruta_ = std::move(otro.ruta_);
    descriptor_ = otro.descriptor_;
    conservar_ = otro.conservar_;
    otro.ruta_.clear();
    otro.descriptor_ = -1;
  }
  return *this;
}

// write may accept fewer bytes than asked, so the loop resumes at `hecho`. After terminar the
// descriptor is -1 and this fails with EBADF.
Hecho ArchivoEnCurso::escribir(const char* datos, std::size_t largo) {
  if (descriptor_ < 0) return unexpected(texto_de_error(EBADF));
  std::size_t hecho = 0;
  while (hecho < largo) {
    ssize_t n = ::write(descriptor_, datos + hecho, largo - hecho);
    if (n < 0) {
      if (errno == EINTR) continue;
      return unexpected(texto_de_error(errno));
    }
    hecho += static_cast<std::size_t>(n);
  }
  return {};
}

Hecho ArchivoEnCurso::terminar() {
  if (descriptor_ < 0) return unexpected(texto_de_error(EBADF));
  int fd = descriptor_;
  // Given up before anything can fail, so neither a second call nor the destructor closes the same
  // number again.
  descriptor_ = -1;
  if (::fsync(fd) != 0) {
    // close may overwrite errno, so the flush's error is kept first.
    int e = errno;
    ::close(fd);
    return unexpected(texto_de_error(e));
  }
  // On Linux the descriptor is released even when close reports EINTR, so that counts as closed
  // and is not retried.
  if (::close(fd) != 0 && errno != EINTR) return unexpected(texto_de_error(errno));
  return {};
}

// Works by path, so it can follow terminar. Unlike the mode given to open, chmod's is not cut down
// by the umask.
Hecho ArchivoEnCurso::permisos(fs::perms p) {
  if (::chmod(ruta_.c_str(), static_cast<mode_t>(p) & 07777) != 0) return unexpected(texto_de_error(errno));
  return {};
}

namespace {

// The hold on a folder: an exclusive lock on the folder itself, on a descriptor closed on exec.
Resultado<int> sujetar(const fs::path& ruta, bool esperar) {
  int fd;
  do {
    fd = ::open(ruta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return unexpected(texto_de_error(errno));
  int r;
  do {
    r = ::flock(fd, esperar ? LOCK_EX : LOCK_EX | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  if (r != 0) {
    int e = errno;
    ::close(fd);
    if (e == EWOULDBLOCK) return -1;
    return unexpected(texto_de_error(e));
  }
  return fd;
}

}  // namespace

Resultado<CarpetaEnCurso> CarpetaEnCurso::crear(const fs::path& carpeta, std::string_view prefijo) {
  std::string plantilla = (carpeta / (std::string(prefijo) + "XXXXXX")).string();
  if (::mkdtemp(plantilla.data()) == nullptr) return unexpected(texto_de_error(errno));
  auto fd = sujetar(plantilla, true);
  if (!fd) {
    std::error_code ec;
    fs::remove_all(plantilla, ec);
    return unexpected(fd.error());
  }
  return CarpetaEnCurso(fs::path(plantilla), *fd);
}

Resultado<std::optional<CarpetaEnCurso>> CarpetaEnCurso::tomar(const fs::path& ruta) {
  auto fd = sujetar(ruta, false);
  if (!fd) return unexpected(fd.error());
  if (*fd < 0) return std::optional<CarpetaEnCurso>();
  return std::optional<CarpetaEnCurso>(CarpetaEnCurso(ruta, *fd));
}

CarpetaEnCurso::~CarpetaEnCurso() {
  std::error_code ec;
  if (!ruta_.empty() && !conservar_) fs::remove_all(ruta_, ec);
  if (descriptor_ >= 0) ::close(descriptor_);
}

}  // namespace vantel::plataforma
