// What the program updater asks of Windows. The update there is the installer, which moves each
// installed file aside as "<name>.viejo" before putting the new one in its place (a running
// program's files can be renamed, not written over); the updater puts them back from there when
// it must (instalador_windows.cpp). A restart is a new process with this one's
// arguments and standard streams: it waits for this process to have ended (its one-per-user
// holds go with it) before it starts.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "plataforma/actualizacion.h"
#include "plataforma/archivos.h"
#include "plataforma/plataforma.h"
#include "plataforma/windows/ancho.h"
#include "plataforma/windows/linea_de_ordenes.h"

namespace vantel::plataforma {

namespace fs = std::filesystem;

namespace {

// The variable that hands the restarted program the handle of the process it replaces.
constexpr const wchar_t* variable_de_espera = L"VANTEL_ESPERAR_AL_PROCESO";
constexpr DWORD espera_maxima_ms = 60000;

// Runs before main: a program started by a restart waits until the one that started it has
// ended, so its folders and its window are free when it takes them.
struct EsperaAlAnterior {
  EsperaAlAnterior() {
    wchar_t valor[32];
    DWORD n = GetEnvironmentVariableW(variable_de_espera, valor, 32);
    if (n == 0 || n >= 32) return;
    SetEnvironmentVariableW(variable_de_espera, nullptr);
    auto h = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(std::wcstoull(valor, nullptr, 10)));
    if (h == nullptr) return;
    WaitForSingleObject(h, espera_maxima_ms);
    CloseHandle(h);
  }
} espera_al_anterior;

}  // namespace

std::optional<fs::path> archivo_del_programa() {
  std::wstring ruta(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, ruta.data(), static_cast<DWORD>(ruta.size()));
    if (n == 0) return std::nullopt;
    if (n < ruta.size()) {
      ruta.resize(n);
      return fs::path(ruta);
    }
    ruta.resize(ruta.size() * 2);
  }
}

std::vector<std::string> argumentos_del_proceso() {
  std::vector<std::string> r;
  int n = 0;
  LPWSTR* lista = CommandLineToArgvW(GetCommandLineW(), &n);
  if (lista == nullptr) return r;
  for (int i = 0; i < n; ++i) r.push_back(de_ancho(lista[i]));
  LocalFree(lista);
  return r;
}

Hecho reemplazar_proceso(const fs::path& programa, const std::vector<std::string>& argumentos) {
  std::vector<std::string> resto(argumentos.empty() ? argumentos.begin() : argumentos.begin() + 1, argumentos.end());
  std::wstring linea = linea_de_ordenes(programa.native(), resto);
  // The new program gets this one's standard streams (the headless protocol goes on over them)
  // and, to wait on, a handle of this process; nothing else is inherited.
  HANDLE propio = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &propio, SYNCHRONIZE, TRUE, 0)) {
    return unexpected(texto_de_error_windows(GetLastError()));
  }
  Manija espera(propio);
  HANDLE flujos[3] = {GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE), GetStdHandle(STD_ERROR_HANDLE)};
  std::vector<HANDLE> heredar{propio};
  for (HANDLE f : flujos) {
    if (f != nullptr && f != INVALID_HANDLE_VALUE && SetHandleInformation(f, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) {
      heredar.push_back(f);
    }
  }
  SIZE_T tamano = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &tamano);
  std::vector<unsigned char> memoria(tamano);
  auto* atributos = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(memoria.data());
  if (!InitializeProcThreadAttributeList(atributos, 1, 0, &tamano) ||
      !UpdateProcThreadAttribute(atributos, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, heredar.data(),
                                 heredar.size() * sizeof(HANDLE), nullptr, nullptr)) {
    return unexpected(texto_de_error_windows(GetLastError()));
  }
  STARTUPINFOEXW inicio{};
  inicio.StartupInfo.cb = sizeof inicio;
  inicio.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  inicio.StartupInfo.hStdInput = flujos[0];
  inicio.StartupInfo.hStdOutput = flujos[1];
  inicio.StartupInfo.hStdError = flujos[2];
  inicio.lpAttributeList = atributos;
  SetEnvironmentVariableW(variable_de_espera, std::to_wstring(reinterpret_cast<std::uintptr_t>(propio)).c_str());
  // What this process has written so far must not be lost with its buffers.
  std::fflush(nullptr);
  PROCESS_INFORMATION proceso{};
  BOOL bien = CreateProcessW(programa.c_str(), linea.data(), nullptr, nullptr, TRUE,
                             EXTENDED_STARTUPINFO_PRESENT | CREATE_UNICODE_ENVIRONMENT, nullptr, nullptr,
                             &inicio.StartupInfo, &proceso);
  DWORD error = GetLastError();
  SetEnvironmentVariableW(variable_de_espera, nullptr);
  DeleteProcThreadAttributeList(atributos);
  if (!bien) return unexpected(texto_de_error_windows(error));
  CloseHandle(proceso.hThread);
  CloseHandle(proceso.hProcess);
  // The new program takes over from here, as an exec would.
  std::fflush(nullptr);
  ExitProcess(0);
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
    int fd = _wopen(ruta.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    if (fd >= 0) return ArchivoEnCurso(ruta, fd);
    if (errno != EEXIST) return unexpected(texto_de_error(errno));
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
    unsigned trozo = static_cast<unsigned>(std::min<std::size_t>(largo - hecho, 1u << 30));
    int n = _write(descriptor_, datos + hecho, trozo);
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

// Windows keeps no permission bits the update would carry over.
Hecho ArchivoEnCurso::permisos(fs::perms) { return {}; }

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
    if (CreateDirectoryW(ruta.c_str(), nullptr)) {
      SetFileAttributesW(ruta.c_str(), FILE_ATTRIBUTE_HIDDEN);
      return CarpetaEnCurso(ruta);
    }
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
