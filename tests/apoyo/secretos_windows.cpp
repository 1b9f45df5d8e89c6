// The secrets sweep's registry on Windows: the same files as on Linux, written with wide paths.
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "apoyo/secretos.h"

namespace vantel::prueba {

namespace {

// One write per call on a file opened for appending: lines of several processes never mix.
void escribir(const std::filesystem::path& ruta, std::string_view datos, bool agregar) {
  HANDLE h = CreateFileW(ruta.c_str(), agregar ? FILE_APPEND_DATA : GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         agregar ? OPEN_ALWAYS : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  DWORD n = 0;
  WriteFile(h, datos.data(), static_cast<DWORD>(datos.size()), &n, nullptr);
  CloseHandle(h);
}

}  // namespace

const std::string& secreto(std::string_view tipo, const std::string& valor) {
  const char* lista = std::getenv("VANTEL_SECRETOS_DE_PRUEBA");
  if (lista == nullptr || *lista == '\0' || valor.empty()) return valor;
  escribir(lista, std::string(tipo) + "\t" + valor + "\n", true);
  return valor;
}

bool barrido_activo() {
  const char* lista = std::getenv("VANTEL_SECRETOS_DE_PRUEBA");
  return lista != nullptr && *lista != '\0';
}

void guardar_para_el_barrido(std::string_view nombre, std::string_view contenido) {
  const char* carpeta = std::getenv("VANTEL_SALIDAS_DE_PRUEBA");
  if (carpeta == nullptr || *carpeta == '\0') return;
  static std::atomic<unsigned> siguiente{0};
  std::error_code ec;
  std::filesystem::create_directories(carpeta, ec);
  std::string ruta = std::string(carpeta) + "/" + std::to_string(GetCurrentProcessId()) + "-" +
                     std::to_string(siguiente.fetch_add(1)) + "-" + std::string(nombre);
  escribir(ruta, contenido, false);
}

}  // namespace vantel::prueba
