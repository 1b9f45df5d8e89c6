// TCP on the loopback interface with Winsock (started once, on first use). Sockets are not
// inheritable, so a started program never keeps one open.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstring>

#include "plataforma/plataforma.h"
#include "plataforma/windows/ancho.h"

namespace vantel::plataforma {

namespace {

// The static local runs the startup once even with several threads calling at the same time; a
// failure is remembered too and is not retried.
bool winsock() {
  static const bool listo = [] {
    WSADATA datos;
    return WSAStartup(MAKEWORD(2, 2), &datos) == 0;
  }();
  return listo;
}

SOCKET s_de(std::intptr_t d) { return static_cast<SOCKET>(d); }

// Setting the descriptor to -1 makes a second close do nothing, which lets the destructors run
// after an explicit close or a move.
void cerrar_s(std::intptr_t& d) {
  if (d != -1) closesocket(s_de(d));
  d = -1;
}

std::string error_de_red() { return texto_de_error_windows(static_cast<DWORD>(WSAGetLastError())); }

Hecho poner_sin_bloqueo(SOCKET s, bool si) {
  u_long modo = si ? 1 : 0;
  if (ioctlsocket(s, FIONBIO, &modo) != 0) return unexpected(error_de_red());
  return {};
}

}  // namespace

// ---- connection ----

ConexionTcp::~ConexionTcp() { cerrar_s(descriptor_); }

ConexionTcp::ConexionTcp(ConexionTcp&& otra) noexcept : descriptor_(otra.descriptor_) { otra.descriptor_ = -1; }

ConexionTcp& ConexionTcp::operator=(ConexionTcp&& otra) noexcept {
  if (this != &otra) {
    cerrar_s(descriptor_);
    descriptor_ = otra.descriptor_;
    otra.descriptor_ = -1;
  }
  return *this;
}

// Undoes the non-blocking mode an accepted socket takes from its listener, then limits how long
// each recv may wait. A wait of zero means no limit to Winsock.
Hecho ConexionTcp::bloqueante(std::chrono::milliseconds espera) {
  if (descriptor_ == -1) return unexpected(texto_de_error_windows(WSAENOTSOCK));
  if (auto r = poner_sin_bloqueo(s_de(descriptor_), false); !r) return r;
  DWORD ms = static_cast<DWORD>(espera.count());
  if (setsockopt(s_de(descriptor_), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&ms), sizeof ms) != 0)
    return unexpected(error_de_red());
  return {};
}

// Returns what has arrived once a newline is among it, the peer stops sending or tope bytes are
// in. The result can run past the newline: if "ab\ncd" comes in one piece and tope is 8, all five
// bytes are returned. An empty string means the peer closed without sending, or tope was zero. On
// an error, including an expired wait, the bytes already read are dropped.
Resultado<std::string> ConexionTcp::leer_linea(std::size_t tope) {
  if (descriptor_ == -1) return unexpected(texto_de_error_windows(WSAENOTSOCK));
  std::string leido;
  leido.resize(tope);
  std::size_t usados = 0;
  while (usados < tope) {
    // recv takes an int length, so each request is capped at 1 MiB and the cast cannot overflow.
    int pedir = static_cast<int>(std::min<std::size_t>(tope - usados, 1 << 20));
    int n = recv(s_de(descriptor_), leido.data() + usados, pedir, 0);
    if (n == SOCKET_ERROR) {
      if (WSAGetLastError() == WSAEINTR) continue;
      return unexpected(error_de_red());
    }
    if (n == 0) break;  // the peer finished sending
    // Only the new bytes are searched: a newline in an earlier piece would have ended the loop.
    bool fin_de_linea = std::memchr(leido.data() + usados, '\n', static_cast<std::size_t>(n)) != nullptr;
    usados += static_cast<std::size_t>(n);
    if (fin_de_linea) break;
  }
  leido.resize(usados);
  return leido;
}

// send may take fewer bytes than offered, so the loop goes on from the first one not yet taken.
// After an error the peer may already have received part of the data.
Hecho ConexionTcp::enviar(std::string_view bytes) {
  if (descriptor_ == -1) return unexpected(texto_de_error_windows(WSAENOTSOCK));
  std::size_t hecho = 0;
  while (hecho < bytes.size()) {
    int pedir = static_cast<int>(std::min<std::size_t>(bytes.size() - hecho, 1 << 20));
    int n = send(s_de(descriptor_), bytes.data() + hecho, pedir, 0);
    if (n == SOCKET_ERROR) {
      if (WSAGetLastError() == WSAEINTR) continue;
      return unexpected(error_de_red());
    }
    hecho += static_cast<std::size_t>(n);
  }
  return {};
}

// Ends our sending side first, then reads and discards what the peer still sends until it closes,
// fails or the wait runs out. Closing with unread data could reset the connection and cost the
// peer the end of our answer.
void ConexionTcp::cerrar(std::chrono::milliseconds espera) {
  if (descriptor_ == -1) return;
  SOCKET s = s_de(descriptor_);
  if (shutdown(s, SD_SEND) == 0) {
    auto fin = std::chrono::steady_clock::now() + espera;
    char descarte[4096];
    for (;;) {
      // The deadline is fixed before the loop, so a peer that keeps sending cannot extend it. Less
      // than a millisecond left rounds down to zero and ends the wait.
      auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(fin - std::chrono::steady_clock::now());
      if (resta.count() <= 0) break;
      WSAPOLLFD p{s, POLLRDNORM, 0};
      int listo = WSAPoll(&p, 1, static_cast<int>(resta.count()));
      if (listo <= 0) break;
      int n = recv(s, descarte, sizeof descarte, 0);
      // The socket may still be non-blocking; finding nothing to read after the poll is no
      // failure, so it polls again with the time that remains.
      if (n == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) continue;
      if (n <= 0) break;
    }
  }
  cerrar_s(descriptor_);
}

// ---- listener ----

Resultado<EscuchaLoopback> EscuchaLoopback::abrir(int cola) {
  // Connections do not start Winsock themselves; those from aceptar rely on this call having come
  // first.
  if (!winsock()) return unexpected(error_de_red());
  SOCKET s = WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
  if (s == INVALID_SOCKET) return unexpected(error_de_red());
  // No other program may take the same port from under us.
  BOOL exclusivo = TRUE;
  setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusivo), sizeof exclusivo);
  sockaddr_in direccion{};
  direccion.sin_family = AF_INET;
  // Port zero lets the system pick a free one; getsockname then writes the chosen port into
  // direccion, from which puerto_ is filled.
  direccion.sin_port = 0;
  direccion.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int largo = sizeof direccion;
  if (bind(s, reinterpret_cast<sockaddr*>(&direccion), sizeof direccion) != 0 || listen(s, cola) != 0 ||
      getsockname(s, reinterpret_cast<sockaddr*>(&direccion), &largo) != 0) {
    // The error text is taken before closesocket, which could replace the last error code.
    std::string e = error_de_red();
    closesocket(s);
    return unexpected(e);
  }
  return EscuchaLoopback(static_cast<std::intptr_t>(s), ntohs(direccion.sin_port));
}

EscuchaLoopback::~EscuchaLoopback() { cerrar(); }

EscuchaLoopback::EscuchaLoopback(EscuchaLoopback&& otra) noexcept
    : descriptor_(otra.descriptor_), puerto_(otra.puerto_) {
  otra.descriptor_ = -1;
}

// Closes its own socket before taking the other's, which is left at -1 so that only one object
// closes it.
EscuchaLoopback& EscuchaLoopback::operator=(EscuchaLoopback&& otra) noexcept {
  if (this != &otra) {
    cerrar();
    descriptor_ = otra.descriptor_;
    puerto_ = otra.puerto_;
    otra.descriptor_ = -1;
  }
  return *this;
}

void EscuchaLoopback::cerrar() { cerrar_s(descriptor_); }

Hecho EscuchaLoopback::sin_bloqueo() {
  if (descriptor_ == -1) return unexpected(texto_de_error_windows(WSAENOTSOCK));
  return poner_sin_bloqueo(s_de(descriptor_), true);
}

// An empty optional means there is no connection to hand over this time and the caller may try
// again; an error means accept itself failed. Without sin_bloqueo first, the call waits until a
// connection comes.
Resultado<std::optional<ConexionTcp>> EscuchaLoopback::aceptar() {
  if (descriptor_ == -1) return unexpected(texto_de_error_windows(WSAENOTSOCK));
  SOCKET s = accept(s_de(descriptor_), nullptr, nullptr);
  if (s == INVALID_SOCKET) {
    switch (WSAGetLastError()) {
      // A connection that broke before it was taken is gone; the listener is fine.
      case WSAEWOULDBLOCK:
      case WSAEINTR:
      case WSAECONNRESET:
      case WSAECONNABORTED:
      case WSAENETDOWN:
        return std::optional<ConexionTcp>();
      default:
        return unexpected(error_de_red());
    }
  }
  // An accepted socket inherits the listener's non-blocking mode; the caller sets what it needs.
  SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
  return std::optional<ConexionTcp>(ConexionTcp(static_cast<std::intptr_t>(s)));
}

}  // namespace vantel::plataforma
