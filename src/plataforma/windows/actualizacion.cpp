// What the updater asks of Windows. Files are C runtime descriptors over wide-path opens; a
// running program cannot be replaced in place, so "replacing this process" starts the new
// program with the same standard handles, waits for it and ends with its exit code.
#include "plataforma/actualizacion.h"

#include "plataforma/windows/ancho.h"

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#include <share.h>
#include <sys/stat.h>

#include <cerrno>

#include "plataforma/archivos.h"
#include "plataforma/plataforma.h"
#include "plataforma/windows/ancho.h"
#include "plataforma/windows/linea_de_ordenes.h"

namespace vantel::plataforma {

namespace fs = std::filesystem;

std::optional<fs::path> archivo_del_programa() {
  auto carpeta = carpeta_del_programa();
  if (!carpeta) return std::nullopt;
  wchar_t ruta[32768];
  DWORD n = GetModuleFileNameW(nullptr, ruta, 32768);
  if (n == 0 || n >= 32768) return std::nullopt;
  return fs::path(std::wstring(ruta, n));
}

std::vector<std::string> argumentos_del_proceso() {
  std::vector<std::string> r;
  int cuantos = 0;
  wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &cuantos);
  if (args == nullptr) return r;
  for (int i = 0; i < cuantos; ++i) r.push_back(de_ancho(args[i]));
  LocalFree(args);
  return r;
}

Hecho reemplazar_proceso(const fs::path& programa, const std::vector<std::string>& argumentos) {
  std::wstring linea;
  for (std::size_t i = 0; i < argumentos.size(); ++i) agregar_argumento(linea, a_ancho(argumentos[i]));
  if (argumentos.empty()) agregar_argumento(linea, programa.native());
  STARTUPINFOW inicio{};
  inicio.cb = sizeof inicio;
  inicio.dwFlags = STARTF_USESTDHANDLES;
  inicio.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  inicio.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  inicio.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION p{};
  if (!CreateProcessW(programa.c_str(), linea.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT, nullptr,
                      nullptr, &inicio, &p))
    return unexpected(texto_de_error_windows(GetLastError()));
  CloseHandle(p.hThread);
  WaitForSingleObject(p.hProcess, INFINITE);
  DWORD codigo = 0;
  GetExitCodeProcess(p.hProcess, &codigo);
  ExitProcess(codigo);
}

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
    fs::path ruta = carpeta / ruta_de(nombre);
    int fd = -1;
    errno_t e = _wsopen_s(&fd, ruta.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _SH_DENYWR,
                          _S_IREAD | _S_IWRITE);
    if (e == 0 && fd >= 0) return ArchivoEnCurso(ruta, fd);
    if (e != EEXIST) return unexpected(texto_de_error(e));
  }
  return unexpected(texto_de_error(EEXIST));
}

ArchivoEnCurso::~ArchivoEnCurso() {
  if (descriptor_ >= 0) _close(descriptor_);
  if (!conservar_ && !ruta_.empty()) _wunlink(ruta_.c_str());
}

ArchivoEnCurso::ArchivoEnCurso(ArchivoEnCurso&& otro) noexcept
    : ruta_(std::move(otro.ruta_)), descriptor_(otro.descriptor_), conservar_(otro.conservar_) {
  otro.ruta_.clear();
  otro.descriptor_ = -1;
}

ArchivoEnCurso& ArchivoEnCurso::operator=(ArchivoEnCurso&& otro) noexcept {
  if (this != &otro) {
    if (descriptor_ >= 0) _close(descriptor_);
    if (!conservar_ && !ruta_.empty()) _wunlink(ruta_.c_str());
    ruta_ = std::move(otro.ruta_);
    descriptor_ = otro.descriptor_;
    conservar_ = otro.conservar_;
    otro.ruta_.clear();
    otro.descriptor_ = -1;
  }
  return *this;
}

Hecho ArchivoEnCurso::escribir(const char* datos, std::size_t largo) {
  if (descriptor_ < 0) return unexpected(texto_de_error(EBADF));
  std::size_t hecho = 0;
  while (hecho < largo) {
    int n = _write(descriptor_, datos + hecho, static_cast<unsigned>(std::min<std::size_t>(largo - hecho, 1u << 30)));
    if (n < 0) return unexpected(texto_de_error(errno));
    hecho += static_cast<std::size_t>(n);
  }
  return {};
}

Hecho ArchivoEnCurso::terminar() {
  if (descriptor_ < 0) return unexpected(texto_de_error(EBADF));
  int fd = descriptor_;
  descriptor_ = -1;
  if (_commit(fd) != 0) {
    int e = errno;
    _close(fd);
    return unexpected(texto_de_error(e));
  }
  if (_close(fd) != 0) return unexpected(texto_de_error(errno));
  return {};
}

Hecho ArchivoEnCurso::permisos(fs::perms p) {
  // Windows keeps one permission bit of this kind: read-only.
  int modo = (p & fs::perms::owner_write) != fs::perms::none ? (_S_IREAD | _S_IWRITE) : _S_IREAD;
  if (_wchmod(ruta_.c_str(), modo) != 0) return unexpected(texto_de_error(errno));
  return {};
}

Resultado<CarpetaEnCurso> CarpetaEnCurso::crear(const fs::path& carpeta, std::string_view prefijo) {
  static constexpr char cifras[] = "0123456789abcdef";
  for (int intento = 0; intento < 8; ++intento) {
    auto azar = bytes_aleatorios(6);
    if (!azar) return unexpected(azar.error());
    std::string nombre(prefijo);
    for (unsigned char b : *azar) {
      nombre.push_back(cifras[b >> 4]);
      nombre.push_back(cifras[b & 15]);
    }
    fs::path ruta = carpeta / ruta_de(nombre);
    if (CreateDirectoryW(ruta.c_str(), nullptr)) return CarpetaEnCurso(ruta);
    if (GetLastError() != ERROR_ALREADY_EXISTS) return unexpected(texto_de_error_windows(GetLastError()));
  }
  return unexpected(texto_de_error_windows(ERROR_ALREADY_EXISTS));
}

CarpetaEnCurso::~CarpetaEnCurso() {
  std::error_code ec;
  if (!ruta_.empty() && !conservar_) fs::remove_all(ruta_, ec);
}

// Windows updates through its installer, which never leaves a package folder part-way, so no
// other process's folder is ever taken here: what is left behind is this caller's to remove.
Resultado<std::optional<CarpetaEnCurso>> CarpetaEnCurso::tomar(const fs::path& ruta) {
  std::optional<CarpetaEnCurso> r;
  r.emplace(CarpetaEnCurso(ruta));
  return r;
}

}  // namespace vantel::plataforma
