// One program per folder: a named mutex in the session's namespace, named after the folder. The
// system lets go of it however the process ends, and it is not inherited by children.
#include "plataforma/plataforma.h"
#include "plataforma/windows/ancho.h"

namespace vantel::plataforma {

Resultado<void, CarpetaOcupada> tomar_carpeta_para_este_proceso(const fs::path& carpeta) {
  std::error_code ec;
  fs::create_directories(carpeta, ec);
  fs::path absoluta = fs::weakly_canonical(fs::absolute(carpeta, ec), ec);
  if (ec) absoluta = carpeta;
  // Windows names are case-blind: the same folder spelled otherwise is the same folder.
  std::wstring nombre_comun = absoluta.native();
  if (!nombre_comun.empty()) CharUpperBuffW(nombre_comun.data(), static_cast<DWORD>(nombre_comun.size()));
  std::uint64_t h = 1469598103934665603ull;
  for (wchar_t c : nombre_comun) {
    if (c == L'/') c = L'\\';
    h = (h ^ static_cast<std::uint64_t>(c)) * 1099511628211ull;
  }
  wchar_t nombre[64];
  swprintf(nombre, 64, L"Local\\work.dolvar.vantel-%016llx", static_cast<unsigned long long>(h));
  HANDLE m = CreateMutexW(nullptr, FALSE, nombre);
  if (m == nullptr) return unexpected(CarpetaOcupada{false, texto_de_error_windows(GetLastError())});
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(m);
    return unexpected(CarpetaOcupada{true, texto_de_error_windows(ERROR_ALREADY_EXISTS)});
  }
  return {};  // the handle stays open for the rest of the process
}

}  // namespace vantel::plataforma
