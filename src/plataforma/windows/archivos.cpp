/*
 * Writes a whole file and asks for it to be flushed, moves one file over another, and opens files
 * for binary reading, all with wide paths.
 */
#include "plataforma/archivos.h"

#include "plataforma/plataforma.h"
#include "plataforma/windows/ancho.h"

namespace vantel::plataforma {

Hecho escribir_archivo_a_disco(const std::filesystem::path& ruta, std::string_view bytes) {
  // An existing file is emptied at this point, before the first byte is written. Others may read,
  // rename or delete it meanwhile.
  Manija f(CreateFileW(ruta.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f.valida()) return unexpected(texto_de_error_windows(GetLastError()));
  std::size_t hecho = 0;
  while (hecho < bytes.size()) {
    DWORD n = 0;
    // WriteFile takes a 32-bit count, so requests stop at 1 GiB: 2.5 GiB goes out in at least
    // three.
    DWORD pedir = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - hecho, 1u << 30));
    if (!WriteFile(f.get(), bytes.data() + hecho, pedir, &n, nullptr)) return unexpected(texto_de_error_windows(GetLastError()));
    hecho += n;
  }
  (void)FlushFileBuffers(f.get());
  return {};
}

// Copying is not allowed to the call, so both paths must be on the same volume.
Hecho reemplazar_archivo(const std::filesystem::path& desde, const std::filesystem::path& hacia) {
  // Write-through: the move reaches the disk before the call returns.
  if (!MoveFileExW(desde.c_str(), hacia.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return unexpected(texto_de_error_windows(GetLastError()));
  return {};
}

// The N keeps child processes from inheriting the file.
std::FILE* abrir_para_leer(const std::filesystem::path& ruta) { return _wfopen(ruta.c_str(), L"rbN"); }

}  // namespace vantel::plataforma
