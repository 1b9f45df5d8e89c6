// The program's side of the window shell: finds vantel-ventana.so beside the program, loads it
// the first time a window is asked for, and hands the calls of ventana.h to it.
#include <dlfcn.h>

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

const Carga& carga() {
  static const Carga c = [] {
    Carga c;
    auto carpeta = plataforma::carpeta_del_programa();
    if (!carpeta) {
      c.error = "No se encontró la carpeta del programa para cargar su ventana.";
      return c;
    }
    std::string ruta = (*carpeta / archivo_del_modulo).string();
    // Global: GTK's and the web engine's own modules, loaded later, look their symbols up there.
    // Lazy: the GTK and web-engine tree binds each function on its first call, so the window's
    // start does not wait for the thousands it never calls.
    void* b = dlopen(ruta.c_str(), RTLD_LAZY | RTLD_GLOBAL);
    if (b == nullptr) {
      const char* e = dlerror();
      c.error = "No se pudo cargar la ventana de Vantel: " + std::string(e ? e : ruta);
      return c;
    }
    auto entrada = reinterpret_cast<decltype(&vantel_modulo_de_ventana)>(dlsym(b, simbolo_del_modulo));
    if (entrada == nullptr || entrada() == nullptr) {
      c.error = "No se pudo cargar la ventana de Vantel: " + ruta + " no es la ventana de este programa.";
      return c;
    }
    c.modulo = entrada();
    return c;
  }();
  return c;
}

// Loaded or not, nothing is loaded just to answer the version.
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
