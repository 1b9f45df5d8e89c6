// The program's side of the window shell on Windows: finds vantel-ventana.dll beside the
// program, loads it the first time a window is asked for, and hands the calls of ventana.h to it.
// Without it (a broken installation) the start-up error box says so and the program ends.
#include <windows.h>

#include <atomic>
#include <string>

#include "plataforma/plataforma.h"
#include "vantel/ajustes.h"
#include "ventana/modulo.h"

namespace vantel::ventana {

namespace {

struct Carga {
  const ModuloDeVentana* modulo = nullptr;
  std::string error;
};

std::string texto_de(DWORD codigo) {
  wchar_t* t = nullptr;
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, codigo, 0, reinterpret_cast<wchar_t*>(&t), 0, nullptr);
  std::string r = n && t ? std::filesystem::path(std::wstring(t, n)).string() : "error " + std::to_string(codigo);
  if (t) LocalFree(t);
  while (!r.empty() && (r.back() == '\n' || r.back() == '\r' || r.back() == ' ' || r.back() == '.')) r.pop_back();
  return r;
}

const Carga& carga() {
  static const Carga c = [] {
    Carga c;
    auto carpeta = plataforma::carpeta_del_programa();
    if (!carpeta) {
      c.error = "No se encontró la carpeta del programa para cargar su ventana.";
      return c;
    }
    std::filesystem::path ruta = *carpeta / archivo_del_modulo;
    // The module's own dependencies are looked up beside it, not on the search path.
    HMODULE b = LoadLibraryExW(ruta.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    if (b == nullptr) {
      c.error = "No se pudo cargar la ventana de Vantel: " + ruta.string() + ": " + texto_de(GetLastError());
      return c;
    }
    auto entrada = reinterpret_cast<decltype(&vantel_modulo_de_ventana)>(
        reinterpret_cast<void*>(GetProcAddress(b, simbolo_del_modulo)));
    if (entrada == nullptr || entrada() == nullptr) {
      c.error = "No se pudo cargar la ventana de Vantel: " + ruta.string() + " no es la ventana de este programa.";
      return c;
    }
    c.modulo = entrada();
    return c;
  }();
  return c;
}

std::atomic<const ModuloDeVentana*> cargado{nullptr};

}  // namespace

Hecho cargar() {
  const Carga& c = carga();
  if (!c.modulo) return unexpected(c.error);
  cargado.store(c.modulo);
  return {};
}

std::string version_del_motor() {
  if (const ModuloDeVentana* m = cargado.load()) return m->version_del_motor();
  return std::string(ajustes::version_del_motor_compilado);
}

Hecho ejecutar(Despachador& despachador, const OpcionesDeVentana& opciones, const std::function<void()>& preparar) {
  if (auto r = cargar(); !r) return r;
  return cargado.load()->ejecutar(despachador, opciones, preparar);
}

}  // namespace vantel::ventana
