// Who holds a TCP port: the kernel's socket tables, then the process whose descriptors hold the
// listening socket.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "plataforma/plataforma.h"

namespace vantel::plataforma {

namespace {

// The table prints each 32-bit word of an address as the host reads it from memory; this gives
// the bytes back in network order.
std::vector<unsigned char> bytes_de_direccion(const std::string& hex) {
  std::vector<unsigned char> bytes;
  for (std::size_t i = 0; i + 8 <= hex.size(); i += 8) {
    std::uint32_t palabra = static_cast<std::uint32_t>(std::strtoul(hex.substr(i, 8).c_str(), nullptr, 16));
    unsigned char b[4];
    std::memcpy(b, &palabra, 4);
    bytes.insert(bytes.end(), b, b + 4);
  }
  return bytes;
}

// Only a listener that a local client connecting to the loopback address would reach: on a
// loopback address or on every address. One on another interface does not stand in adb's way.
bool alcanzable_por_loopback(const std::string& hex) {
  auto b = bytes_de_direccion(hex);
  auto ceros = [&](std::size_t desde, std::size_t hasta) {
    for (std::size_t i = desde; i < hasta; ++i)
      if (b[i] != 0) return false;
    return true;
  };
  auto v4 = [&](std::size_t i) { return b[i] == 127 || (b[i] == 0 && ceros(i, i + 4)); };
  if (b.size() == 4) return v4(0);
  if (b.size() != 16) return false;
  if (ceros(0, 16)) return true;                  // ::
  if (ceros(0, 15) && b[15] == 1) return true;    // ::1
  if (ceros(0, 10) && b[10] == 0xff && b[11] == 0xff) return v4(12);  // ::ffff:a.b.c.d
  return false;
}

// Inodes of the sockets listening on `puerto` in one of /proc/net/tcp or tcp6.
void inodos_en_escucha(const char* tabla, std::uint16_t puerto, std::vector<std::string>& inodos) {
  std::ifstream f(tabla);
  std::string linea;
  std::getline(f, linea);  // header
  while (std::getline(f, linea)) {
    std::istringstream campos(linea);
    std::string sl, local, remoto, estado, colas, temporizador, reintentos, uid, espera, inodo;
    if (!(campos >> sl >> local >> remoto >> estado >> colas >> temporizador >> reintentos >> uid >> espera >> inodo))
      continue;
    if (estado != "0A") continue;  // TCP_LISTEN
    auto dos_puntos = local.rfind(':');
    if (dos_puntos == std::string::npos) continue;
    unsigned long p = std::strtoul(local.c_str() + dos_puntos + 1, nullptr, 16);
    if (p == puerto && inodo != "0" && alcanzable_por_loopback(local.substr(0, dos_puntos))) inodos.push_back(inodo);
  }
}

}  // namespace

std::optional<EscuchaTcp> quien_escucha_en(std::uint16_t puerto) {
  std::vector<std::string> inodos;
  inodos_en_escucha("/proc/net/tcp", puerto, inodos);
  inodos_en_escucha("/proc/net/tcp6", puerto, inodos);
  if (inodos.empty()) return std::nullopt;

  std::vector<std::string> marcas;
  for (const auto& i : inodos) marcas.push_back("socket:[" + i + "]");
  std::error_code ec;
  for (fs::directory_iterator proc("/proc", ec), fin; !ec && proc != fin; proc.increment(ec)) {
    const std::string pid = proc->path().filename().string();
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code ec_fd;
    for (fs::directory_iterator fds(proc->path() / "fd", ec_fd), fin_fd; !ec_fd && fds != fin_fd; fds.increment(ec_fd)) {
      std::error_code ec_enlace;
      std::string destino = fs::read_symlink(fds->path(), ec_enlace).string();
      if (ec_enlace) continue;
      for (const auto& m : marcas) {
        if (destino != m) continue;
        EscuchaTcp e;
        e.pid = std::atoi(pid.c_str());
        std::ifstream comm(proc->path() / "comm");
        std::getline(comm, e.programa);
        return e;
      }
    }
  }
  return EscuchaTcp{};
}

}  // namespace vantel::plataforma
