// The headless harness on Windows: the program is started with three pipes (C runtime
// descriptors over them, as the header keeps) and the test's environment plus its own variables.
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "apoyo/secretos.h"
#include "apoyo/sin_ventana.h"
#include "plataforma/windows/ancho.h"
#include "plataforma/windows/linea_de_ordenes.h"

namespace vantel::prueba {

namespace {

using plataforma::agregar_argumento;
using reloj = std::chrono::steady_clock;

std::wstring ancho(const std::string& s) { return plataforma::a_ancho(s); }

// The rights cover waiting, terminating and reading the exit code. The caller closes the handle.
HANDLE proceso_de(pid_t pid) { return OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid)); }

// Bytes waiting in the pipe under a C runtime descriptor; -1 once it is broken (closed).
long disponibles(int fd) {
  DWORD n = 0;
  // With no buffer this only counts the bytes and takes none. Bytes left by a child that has
  // exited are still counted; the call fails once they have been read.
  if (!PeekNamedPipe(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), nullptr, 0, nullptr, &n, nullptr)) return -1;
  return static_cast<long>(n);
}

}  // namespace

ProcesoSinVentana::ProcesoSinVentana(std::vector<std::string> argumentos, std::map<std::string, std::string> entorno,
                                     std::string programa) {
  // Handles must be inheritable to reach the child, and this makes both ends of each pipe so.
  SECURITY_ATTRIBUTES heredable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE in[2], out[2], err[2];
  if (!CreatePipe(&in[0], &in[1], &heredable, 0) || !CreatePipe(&out[0], &out[1], &heredable, 0) ||
      !CreatePipe(&err[0], &err[1], &heredable, 0))
    throw std::runtime_error("pipe");
  // The parent's ends are taken back out of inheritance. A child holding its own copy of in[1]
  // would never see end of input when entrada_ is closed.
  for (HANDLE nuestro : {in[1], out[0], err[0]}) SetHandleInformation(nuestro, HANDLE_FLAG_INHERIT, 0);

  std::wstring bloque;
  std::map<std::wstring, std::wstring> todo;
  if (wchar_t* propio = GetEnvironmentStringsW()) {
    for (const wchar_t* v = propio; *v; v += wcslen(v) + 1) {
      std::wstring par(v);
      // The search starts at 1 because Windows keeps entries whose name begins with an equals
      // sign: "=C:=C:\dir" splits into the name "=C:" and the value "C:\dir".
      auto igual = par.find(L'=', 1);
      if (igual != std::wstring::npos) todo[par.substr(0, igual)] = par.substr(igual + 1);
    }
    FreeEnvironmentStringsW(propio);
  }
  for (auto& [k, v] : entorno) todo[ancho(k)] = ancho(v);
  // Each pair ends in a null and one more null closes the block: A=1 and B=2 become A=1, null,
  // B=2, null, null.
  for (auto& [k, v] : todo) bloque += k + L'=' + v + L'\0';
  bloque.push_back(L'\0');

  argumentos.insert(argumentos.begin(), "--sin-ventana");
  // Windows passes a single command line rather than an array, so the program's name and the
  // arguments are appended to one string in order.
  std::wstring linea;
  agregar_argumento(linea, ancho(programa));
  for (auto& a : argumentos) agregar_argumento(linea, ancho(a));
  STARTUPINFOW inicio{};
  inicio.cb = sizeof inicio;
  inicio.dwFlags = STARTF_USESTDHANDLES;
  inicio.hStdInput = in[0];
  inicio.hStdOutput = out[1];
  inicio.hStdError = err[1];
  PROCESS_INFORMATION p{};
  // Inheritance must be on for the three standard handles to work, and the Unicode flag is needed
  // because the block is wide text. CreateProcessW may write into the command line, hence the
  // modifiable buffer.
  if (!CreateProcessW(ancho(programa).c_str(), linea.data(), nullptr, nullptr, TRUE,
                      CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, bloque.data(), nullptr, &inicio, &p))
    throw std::runtime_error("no se pudo lanzar vantel");
  CloseHandle(p.hThread);
  CloseHandle(p.hProcess);
  pid_ = static_cast<pid_t>(p.dwProcessId);
  // The parent must not keep the child's ends: with a write end still open here, disponibles would
  // report an empty pipe, not a broken one, after the child exits.
  CloseHandle(in[0]);
  CloseHandle(out[1]);
  CloseHandle(err[1]);
  // From here the descriptors own the handles, so _close releases both and the handles are not
  // closed separately. Binary mode keeps line ends as they are.
  entrada_ = _open_osfhandle(reinterpret_cast<intptr_t>(in[1]), _O_BINARY);
  salida_ = _open_osfhandle(reinterpret_cast<intptr_t>(out[0]), _O_BINARY | _O_RDONLY);
  errores_ = _open_osfhandle(reinterpret_cast<intptr_t>(err[0]), _O_BINARY | _O_RDONLY);
}

ProcesoSinVentana::~ProcesoSinVentana() {
  if (pid_ > 0) {
    if (HANDLE h = proceso_de(pid_)) {
      TerminateProcess(h, 137);
      // TerminateProcess returns before the process is gone; waiting means it can write nothing
      // more when the pipes are emptied below.
      WaitForSingleObject(h, INFINITE);
      CloseHandle(h);
    }
  }
  if (barrido_activo()) {
    for (int fd : {salida_, errores_}) {
      if (fd < 0) continue;
      std::string& destino = fd == salida_ ? salida_leida_ : errores_leidos_;
      char buffer[65536];
      // Reading no more than the count just reported keeps _read from blocking.
      for (long n; (n = disponibles(fd)) > 0;) {
        int leidos = _read(fd, buffer, static_cast<unsigned>(std::min<long>(n, sizeof buffer)));
        if (leidos <= 0) break;
        destino.append(buffer, static_cast<std::size_t>(leidos));
      }
    }
    guardar_para_el_barrido("vantel-salida.txt", salida_leida_);
    guardar_para_el_barrido("vantel-errores.txt", errores_leidos_);
  }
  for (int fd : {entrada_, salida_, errores_})
    if (fd >= 0) _close(fd);
}

void ProcesoSinVentana::enviar_linea(const std::string& linea) {
  std::string l = linea + "\n";
  const char* p = l.data();
  std::size_t resta = l.size();
  while (resta > 0) {
    int n = _write(entrada_, p, static_cast<unsigned>(resta));
    if (n <= 0) throw std::runtime_error("no se pudo escribir a vantel");
    p += n;
    resta -= static_cast<std::size_t>(n);
  }
}

// A whole line in resto_ is returned before the deadline is checked, so a wait of zero still
// yields it. Events are recorded in eventos_ as well as returned.
std::optional<Json> ProcesoSinVentana::leer(std::chrono::milliseconds espera) {
  auto fin = reloj::now() + espera;
  for (;;) {
    auto corte = resto_.find('\n');
    if (corte != std::string::npos) {
      std::string linea = resto_.substr(0, corte);
      resto_.erase(0, corte + 1);
      auto j = leer_json(linea);
      if (!j) throw std::runtime_error("vantel escribió una línea que no es JSON: " + linea);
      if (j->contains("evento")) eventos_.push_back(*j);
      return j;
    }
    if (reloj::now() >= fin) return std::nullopt;
    // A pipe cannot be waited on: what is there is read, else a short nap before looking again.
    long n = disponibles(salida_);
    if (n == 0) {
      Sleep(2);
      continue;
    }
    char buffer[65536];
    // A broken pipe counts as zero bytes read and ends the call at once, without using up the
    // wait. With 100000 bytes waiting, 65536 are read now and the rest on a later pass.
    int leidos = n < 0 ? 0 : _read(salida_, buffer, static_cast<unsigned>(std::min<long>(n, sizeof buffer)));
    if (leidos <= 0) return std::nullopt;
    resto_.append(buffer, static_cast<std::size_t>(leidos));
    salida_leida_.append(buffer, static_cast<std::size_t>(leidos));
  }
}

int ProcesoSinVentana::cerrar(std::chrono::milliseconds espera) {
  if (entrada_ >= 0) {
    _close(entrada_);
    entrada_ = -1;
  }
  HANDLE h = proceso_de(pid_);
  if (h == nullptr) return -1;
  DWORD r = WaitForSingleObject(h, static_cast<DWORD>(espera.count()));
  DWORD codigo = 0;
  // On a timeout pid_ is left set, so the destructor still ends the child.
  if (r != WAIT_OBJECT_0 || !GetExitCodeProcess(h, &codigo)) {
    CloseHandle(h);
    return -1;
  }
  CloseHandle(h);
  pid_ = -1;
  // Exit codes are unsigned here, so a crash code such as 0xC0000005 comes back as -1073741819.
  return static_cast<int>(codigo);
}

// Returns the text that arrived since the last call and does not wait for more; errores_leidos_
// collects it all for the sweep.
std::string ProcesoSinVentana::error_estandar() {
  std::string r;
  char buffer[4096];
  for (long n; (n = disponibles(errores_)) > 0;) {
    int leidos = _read(errores_, buffer, static_cast<unsigned>(std::min<long>(n, sizeof buffer)));
    if (leidos <= 0) break;
    r.append(buffer, static_cast<std::size_t>(leidos));
  }
  errores_leidos_ += r;
  return r;
}

CarpetaTemporal::CarpetaTemporal() {
  // Shared by all the objects of the process, so two folders alive together get different names.
  static std::atomic<unsigned> siguiente{0};
  auto base = std::filesystem::temp_directory_path();
  std::error_code ec;
  for (int i = 0; i < 100; ++i) {
    auto p = base / ("vantel-prueba-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(siguiente++));
    // An existing folder gives false with no error, and the loop tries the next number: if 0 is
    // taken, 1 follows. A real error stops it at the check below.
    if (std::filesystem::create_directory(p, ec)) {
      ruta_ = p.string();
      return;
    }
    if (ec) break;
  }
  throw std::runtime_error("no se pudo crear una carpeta temporal en " + base.string() + ": " + ec.message());
}

CarpetaTemporal::~CarpetaTemporal() {
  if (barrido_activo()) return;  // left for the secrets sweep
  // A failed removal, say of a file still open, is ignored rather than thrown from the destructor.
  std::error_code ec;
  std::filesystem::remove_all(std::filesystem::path(std::u8string(ruta_.begin(), ruta_.end())), ec);
}

}  // namespace vantel::prueba
