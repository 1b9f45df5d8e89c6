// Who holds a TCP port: the system's table of listeners with their process, then that
// process's image name without ".exe" (e.g. "adb").
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>

#include "plataforma/plataforma.h"
#include "plataforma/windows/ancho.h"

namespace vantel::plataforma {

namespace {

template <class Tabla>
std::optional<DWORD> dueno_en(ULONG familia, std::uint16_t puerto, bool (*alcanzable)(const void* fila)) {
  ULONG tamano = 0;
  std::vector<unsigned char> memoria;
  DWORD r = ERROR_INSUFFICIENT_BUFFER;
  for (int intento = 0; intento < 4 && r == ERROR_INSUFFICIENT_BUFFER; ++intento) {
    memoria.resize(tamano + 4096);
    tamano = static_cast<ULONG>(memoria.size());
    r = GetExtendedTcpTable(memoria.data(), &tamano, FALSE, familia, TCP_TABLE_OWNER_PID_LISTENER, 0);
  }
  if (r != NO_ERROR) return std::nullopt;
  const auto* t = reinterpret_cast<const Tabla*>(memoria.data());
  for (DWORD i = 0; i < t->dwNumEntries; ++i) {
    const auto& f = t->table[i];
    if (ntohs(static_cast<u_short>(f.dwLocalPort)) != puerto || !alcanzable(&f)) continue;
    return f.dwOwningPid;
  }
  return std::nullopt;
}

// Only a listener that a local client connecting to the loopback address would reach: on a
// loopback address or on every address.
bool alcanzable_v4(const void* fila) {
  DWORD a = ntohl(static_cast<const MIB_TCPROW_OWNER_PID*>(fila)->dwLocalAddr);
  return a == 0 || (a >> 24) == 127;
}

bool alcanzable_v6(const void* fila) {
  const UCHAR* b = static_cast<const MIB_TCP6ROW_OWNER_PID*>(fila)->ucLocalAddr;
  auto ceros = [&](int desde, int hasta) {
    for (int i = desde; i < hasta; ++i)
      if (b[i] != 0) return false;
    return true;
  };
  return ceros(0, 16) || (ceros(0, 15) && b[15] == 1);
}

std::string programa_de(DWORD pid) {
  HANDLE p = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (p == nullptr) return {};
  wchar_t ruta[MAX_PATH * 2];
  DWORD largo = MAX_PATH * 2;
  std::string r;
  if (QueryFullProcessImageNameW(p, 0, ruta, &largo)) {
    fs::path imagen(std::wstring(ruta, largo));
    r = de_ancho(imagen.stem().native());
  }
  CloseHandle(p);
  return r;
}

}  // namespace

std::optional<EscuchaTcp> quien_escucha_en(std::uint16_t puerto) {
  auto pid = dueno_en<MIB_TCPTABLE_OWNER_PID>(AF_INET, puerto, alcanzable_v4);
  if (!pid) pid = dueno_en<MIB_TCP6TABLE_OWNER_PID>(AF_INET6, puerto, alcanzable_v6);
  if (!pid) return std::nullopt;
  EscuchaTcp e;
  e.programa = programa_de(*pid);
  e.pid = e.programa.empty() ? 0 : static_cast<int>(*pid);
  return e;
}

}  // namespace vantel::plataforma
