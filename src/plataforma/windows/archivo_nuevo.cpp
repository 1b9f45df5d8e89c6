/*
 * Creates a file only if the name is free and writes the bytes to it, answering false when the
 * name is taken and an error for other failures.
 */
#include "plataforma/plataforma.h"
#include "plataforma/windows/ancho.h"

namespace vantel::plataforma {

Resultado<bool> escribir_archivo_nuevo(const fs::path& ruta, std::string_view bytes) {
  Manija f(CreateFileW(ruta.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f.valida()) {
    DWORD e = GetLastError();
    if (e == ERROR_FILE_EXISTS || e == ERROR_ALREADY_EXISTS) return false;
    return unexpected(texto_de_error_windows(e));
  }
  std::size_t hecho = 0;
  while (hecho < bytes.size()) {
    DWORD n = 0;
    DWORD pedir = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - hecho, 1u << 30));
    if (!WriteFile(f.get(), bytes.data() + hecho, pedir, &n, nullptr)) {
      // The error is saved before the clean-up calls can change it. The handle is closed first
      // because it does not share deletion, so DeleteFileW would fail while it is open.
      DWORD e = GetLastError();
      f.cerrar();
      DeleteFileW(ruta.c_str());
      return unexpected(texto_de_error_windows(e));
    }
    hecho += n;
  }
  return true;
}

}  // namespace vantel::plataforma
