// The program's side of the window shell on Windows: finds vantel-ventana.dll beside the program,
// loads it the first time a window is asked for, and hands it the table of what it takes from the
// core (windows/modulo.h). The page's requests are answered here, by the same code as on Linux.
#include <windows.h>

#include <atomic>
#include <memory>
#include <string>

#include "plataforma/plataforma.h"
#include "ventana/pagina.h"
#include "ventana/pedidos.h"
#include "ventana/windows/modulo.h"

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
    auto ruta = *carpeta / archivo_del_modulo;
    // Its own folder first for what it loads in turn (WebView2's loader sits beside it).
    HMODULE m = LoadLibraryExW(ruta.wstring().c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (m == nullptr) {
      c.error = "No se pudo cargar la ventana de Vantel: falta " + ruta.string() + " (error " +
                std::to_string(GetLastError()) + ").";
      return c;
    }
    auto entrada = reinterpret_cast<EntradaDelModulo>(reinterpret_cast<void*>(GetProcAddress(m, simbolo_del_modulo)));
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

// The core's events, handed to the shell as the page's message texts.
class EmisorDeVentana : public Emisor {
 public:
  explicit EmisorDeVentana(std::function<void(std::string)> entregar) : entregar_(std::move(entregar)) {}
  void emitir(std::string_view evento, const Json& datos) noexcept override {
    try {
      entregar_(mensaje_de_evento(evento, datos));
    } catch (...) {
      // A page that misses an event is no failure of whoever emitted it.
    }
  }

 private:
  std::function<void(std::string)> entregar_;
};

// One message of the page: {"id", "pedido"}; the reply carries the same number back.
void atender(Despachador& despachador, const std::string& origen, std::string_view sello, const std::string& mensaje,
             const ControlesDeVentana& controles, std::function<void(std::string)> contestar) {
  try {
    auto pedido = leer_pedido_con_id(mensaje);
    if (!pedido) return;  // without its number no reply could find its way back
    std::uint64_t id = pedido->id;
    atender_pedido_leido(despachador, controles, origen, sello, std::move(pedido->pedido),
                         [id, contestar = std::move(contestar)](std::string r) { contestar(con_id(id, r)); });
  } catch (...) {
    // Nothing is thrown into the shell; the page's promise stays pending, as for a lost message.
  }
}

}  // namespace

Hecho cargar() {
  const Carga& c = carga();
  if (!c.modulo) return unexpected(c.error);
  cargado.store(c.modulo);
  return {};
}

std::string version_del_motor() {
  if (const ModuloDeVentana* m = cargado.load()) return m->version_del_motor();
  // A headless start does not load the shell to ask; the runtime's version is not known then.
  return "webview?";
}

Hecho ejecutar(Despachador& despachador, const OpcionesDeVentana& opciones, const std::function<void()>& preparar) {
  if (auto r = cargar(); !r) return r;
  // Lives until the process ends, as the window does: threads may still emit into it.
  auto* programa = new LadoDelPrograma;
  programa->sello = sello_nuevo();
  programa->atender = [&despachador, programa](const std::string& origen, const std::string& mensaje,
                                               const ControlesDeVentana& controles,
                                               std::function<void(std::string)> contestar) {
    atender(despachador, origen, programa->sello, mensaje, controles, std::move(contestar));
  };
  programa->recibir_eventos = [&despachador](std::function<void(std::string)> entregar) {
    despachador.aplicacion()->cambiar_emisor(std::make_shared<EmisorDeVentana>(std::move(entregar)));
  };
  programa->buscar_recurso = &buscar_recurso;
  programa->tipo_de_contenido = &tipo_de_contenido;
  programa->carpeta_de_datos = plataforma::carpeta_de_registros().parent_path() / "web";
  return cargado.load()->ejecutar(*programa, opciones, preparar);
}

}  // namespace vantel::ventana
