// What the window shows and lets the page do, the same for every web engine: the page's own
// address, the content-security policy its replies carry, and which navigations stay inside the
// window. Plain code, so the shells of both systems share it and the tests run it without one.
#pragma once
#include <string>
#include <string_view>

namespace vantel::ventana {

// WebKitGTK serves the page from a scheme of its own; WebView2 serves it from an https host that
// never resolves (".invalid"), answered from inside the program, so nothing of it ever goes out.
#ifdef _WIN32
inline constexpr std::string_view prefijo_de_la_pagina = "https://app.vantel.invalid/";
inline constexpr std::string_view inicio_de_la_pagina = "https://app.vantel.invalid/index.html";
#else
inline constexpr std::string_view esquema_de_la_pagina = "vantel";
inline constexpr std::string_view prefijo_de_la_pagina = "vantel://app/";
inline constexpr std::string_view inicio_de_la_pagina = "vantel://app/index.html";
#endif

// True for addresses of the page itself.
bool es_de_la_pagina(std::string_view uri);

// The path a page address asks for ("/index.html"), without query or fragment; empty when the
// address is not the page's.
std::string ruta_de_la_pagina(std::string_view uri);

// True when a navigation to `uri` stays inside the window: the page itself, and a frame's inline
// document (the page prints through one). Everything else opens through `abrir_enlace`.
bool navegacion_permitida(std::string_view uri);

// The policy text followed by one blank and the https origin of the backend.
const std::string& politica_de_contenido();

// The https origin of a backend address ("https://host" or "https://host:port"); empty when
// the address has no host.
std::string origen_https(std::string_view url);

// The headers every reply of the page carries, "Name: value" lines joined by CRLF, for the file
// of type `tipo`.
std::string cabeceras_de_la_pagina(std::string_view tipo);

}  // namespace vantel::ventana
