// TCP on the loopback interface: a listener the system gives a port to, and the connections it
// accepts.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "plataforma/plataforma.h"

namespace vantel::plataforma {

namespace {

// The classes keep the descriptor as std::intptr_t, while the calls here take an int. Each value
// stored by this code came from an int, or is -1, so the narrowing loses nothing.
int fd_de(std::intptr_t d) { return static_cast<int>(d); }

// The -1 left behind makes a second call do nothing. Destructors, moves and both cerrar methods
// rely on that: a number closed twice could by then belong to another open file.
void cerrar_fd(std::intptr_t& d) {
  if (d >= 0) ::close(fd_de(d));
  d = -1;
}

Hecho poner_sin_bloqueo(int fd, bool si) {
  int banderas = ::fcntl(fd, F_GETFL);
  if (banderas < 0) return unexpected(texto_de_error(errno));
  // Starts from the flags just read, because F_SETFL replaces the whole set and would otherwise
  // clear the others.
  banderas = si ? (banderas | O_NONBLOCK) : (banderas & ~O_NONBLOCK);
  if (::fcntl(fd, F_SETFL, banderas) < 0) return unexpected(texto_de_error(errno));
  return {};
}

// Linux hands errors already pending on a new connection to accept() itself; they concern that
// one connection, which is gone, not the listener (accept(2): treat them like EAGAIN).
bool error_de_la_conexion_entrante(int e) {
  switch (e) {
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    // Compiled only where the two values differ; with equal values a second case label would be an
    // error.
    case EWOULDBLOCK:
#endif
    case EINTR:
    case ECONNABORTED:
    case ENETDOWN:
    case EPROTO:
    case ENOPROTOOPT:
    case EHOSTDOWN:
    case ENONET:
    case EHOSTUNREACH:
    case EOPNOTSUPP:
    case ENETUNREACH:
      return true;
    default:
      return false;
  }
}

}  // namespace

// ---- connection ----

ConexionTcp::~ConexionTcp() { cerrar_fd(descriptor_); }

// The source gives up its descriptor, so its destructor does not close the one now held here.
ConexionTcp::ConexionTcp(ConexionTcp&& otra) noexcept : descriptor_(otra.descriptor_) { otra.descriptor_ = -1; }

ConexionTcp& ConexionTcp::operator=(ConexionTcp&& otra) noexcept {
  // Without this check, moving an object onto itself would close its own descriptor and then keep
  // -1.
  if (this != &otra) {
    cerrar_fd(descriptor_);
    descriptor_ = otra.descriptor_;
    otra.descriptor_ = -1;
  }
  return *this;
}

Hecho ConexionTcp::bloqueante(std::chrono::milliseconds espera) {
  if (descriptor_ < 0) return unexpected(texto_de_error(EBADF));
  if (auto r = poner_sin_bloqueo(fd_de(descriptor_), false); !r) return r;
  timeval tv{};
  // Splits the wait into whole seconds and the rest in microseconds: 1500 ms gives 1 and 500000. A
  // wait of 0 means no limit to the system, not an immediate failure.
  tv.tv_sec = static_cast<time_t>(espera.count() / 1000);
  tv.tv_usec = static_cast<suseconds_t>((espera.count() % 1000) * 1000);
  if (::setsockopt(fd_de(descriptor_), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0)
    return unexpected(texto_de_error(errno));
  return {};
}

Resultado<std::string> ConexionTcp::leer_linea(std::size_t tope) {
  if (descriptor_ < 0) return unexpected(texto_de_error(EBADF));
  std::string leido;
  leido.resize(tope);
  std::size_t usados = 0;
  // A `tope` of 0 skips the loop and gives an empty text without touching the socket.
  while (usados < tope) {
    ssize_t n = ::recv(fd_de(descriptor_), leido.data() + usados, tope - usados, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      // A wait past the limit set by bloqueante also ends here, as EAGAIN; the bytes read until
      // then are dropped.
      return unexpected(texto_de_error(errno));
    }
    if (n == 0) break;  // the peer finished sending
    // Only the new bytes are searched, since a line feed in earlier ones would have ended the
    // loop.
    bool fin_de_linea = std::memchr(leido.data() + usados, '\n', static_cast<std::size_t>(n)) != nullptr;
    usados += static_cast<std::size_t>(n);
    if (fin_de_linea) break;
  }
  leido.resize(usados);
  return leido;
}

Hecho ConexionTcp::enviar(std::string_view bytes) {
  if (descriptor_ < 0) return unexpected(texto_de_error(EBADF));
  std::size_t hecho = 0;
  while (hecho < bytes.size()) {
    // One call may take only part of the bytes, so the loop goes on from `hecho`. With
    // MSG_NOSIGNAL a peer that has closed gives EPIPE here instead of a SIGPIPE, which by default
    // ends the process.
    ssize_t n = ::send(fd_de(descriptor_), bytes.data() + hecho, bytes.size() - hecho, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return unexpected(texto_de_error(errno));
    }
    hecho += static_cast<std::size_t>(n);
  }
  return {};
}

void ConexionTcp::cerrar(std::chrono::milliseconds espera) {
  if (descriptor_ < 0) return;
  int fd = fd_de(descriptor_);
  if (::shutdown(fd, SHUT_WR) == 0) {
    auto fin = std::chrono::steady_clock::now() + espera;
    char descarte[4096];
    for (;;) {
      // Worked out again on each round against a fixed end, so a peer that keeps sending cannot
      // stretch the wait.
      auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(fin - std::chrono::steady_clock::now());
      if (resta.count() <= 0) break;
      pollfd p{fd, POLLIN, 0};
      int listo = ::poll(&p, 1, static_cast<int>(resta.count()));
      if (listo < 0 && errno == EINTR) continue;
      if (listo <= 0) break;
      // The socket may be in blocking mode, and readiness from poll is no promise that data is
      // there; this read must not wait beyond `espera`.
      ssize_t n = ::recv(fd, descarte, sizeof descarte, MSG_DONTWAIT);
      if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
      if (n <= 0) break;
    }
  }
  cerrar_fd(descriptor_);
}

// ---- listener ----

Resultado<EscuchaLoopback> EscuchaLoopback::abrir(int cola) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return unexpected(texto_de_error(errno));
  sockaddr_in direccion{};
  direccion.sin_family = AF_INET;
  // Port 0 asks the system for a free one; getsockname below writes the chosen port over this
  // field.
  direccion.sin_port = 0;
  direccion.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t largo = sizeof direccion;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&direccion), sizeof direccion) != 0 || ::listen(fd, cola) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&direccion), &largo) != 0) {
    // Kept before close, which may change errno.
    int e = errno;
    ::close(fd);
    return unexpected(texto_de_error(e));
  }
  return EscuchaLoopback(fd, ntohs(direccion.sin_port));
}

EscuchaLoopback::~EscuchaLoopback() { cerrar(); }

EscuchaLoopback::EscuchaLoopback(EscuchaLoopback&& otra) noexcept
    : descriptor_(otra.descriptor_), puerto_(otra.puerto_) {
  otra.descriptor_ = -1;
}

EscuchaLoopback& EscuchaLoopback::operator=(EscuchaLoopback&& otra) noexcept {
  if (this != &otra) {
    // The listener held until now is closed first, or its descriptor would leak.
    cerrar();
    descriptor_ = otra.descriptor_;
    puerto_ = otra.puerto_;
    otra.descriptor_ = -1;
  }
  return *this;
}

void EscuchaLoopback::cerrar() { cerrar_fd(descriptor_); }

Hecho EscuchaLoopback::sin_bloqueo() {
  if (descriptor_ < 0) return unexpected(texto_de_error(EBADF));
  return poner_sin_bloqueo(fd_de(descriptor_), true);
}

Resultado<std::optional<ConexionTcp>> EscuchaLoopback::aceptar() {
  if (descriptor_ < 0) return unexpected(texto_de_error(EBADF));
  int fd = ::accept4(fd_de(descriptor_), nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) {
    int e = errno;
    // Becomes an empty result, so the caller can simply try again later; other errors, such as
    // running out of descriptors (EMFILE), are reported.
    if (error_de_la_conexion_entrante(e)) return std::optional<ConexionTcp>();
    return unexpected(texto_de_error(e));
  }
  return std::optional<ConexionTcp>(ConexionTcp(fd));
}

}  // namespace vantel::plataforma
