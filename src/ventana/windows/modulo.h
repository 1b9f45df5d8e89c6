// The window shell on Windows as a library of its own (vantel-ventana.dll beside the program),
// loaded only when a window opens. A DLL cannot take the program's symbols as the Linux shared
// object does, so the program hands it, in one table, the little it needs of the core: the
// answers to the page's messages, the way to the page's events, the page's files and the folder
// for the web view's storage. The shell itself holds only Win32 and WebView2 code and the plain
// rules of pagina.h.
#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "base/resultado.h"
#include "ventana/pedidos.h"
#include "ventana/recursos.h"
#include "ventana/ventana.h"

namespace vantel::ventana {

struct LadoDelPrograma {
  // Answers one message of the page (the text as WebView2 received it, from the document at
  // `origen`); the reply message goes to `contestar` once, from any thread. Window calls go to
  // `controles`, on the calling thread.
  std::function<void(const std::string& origen, const std::string& mensaje, const ControlesDeVentana& controles,
                     std::function<void(std::string)> contestar)>
      atender;
  // Where the core's events go from now on: each as the message text for the page, from any
  // thread.
  std::function<void(std::function<void(std::string)> entregar)> recibir_eventos;
  const Recurso* (*buscar_recurso)(std::string_view ruta) = nullptr;
  std::string_view (*tipo_de_contenido)(std::string_view ruta) = nullptr;
  std::filesystem::path carpeta_de_datos;  // the web view's own storage
  // This run's seal, for the bridge script alone (pedidos.h): `atender` refuses what lacks it.
  std::string sello;
};

struct ModuloDeVentana {
  std::string (*version_del_motor)();
  Hecho (*ejecutar)(const LadoDelPrograma& programa, const OpcionesDeVentana& opciones,
                    const std::function<void()>& preparar);
};

inline constexpr const wchar_t* archivo_del_modulo = L"vantel-ventana.dll";
// The one function the library exports, by this name: it answers the table of its calls.
inline constexpr const char* simbolo_del_modulo = "vantel_modulo_de_ventana";
using EntradaDelModulo = const ModuloDeVentana* (*)();

}  // namespace vantel::ventana
