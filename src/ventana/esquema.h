// The page's own address scheme: vantel://app/<file> answers from the files compiled into the
// program, every reply carrying the content-security policy; and the navigation filter that keeps
// every view of the window on the page.
#pragma once
#include <string>
#include <string_view>

#include <webkit2/webkit2.h>

namespace vantel::ventana {

inline constexpr std::string_view esquema_de_la_pagina = "vantel";
inline constexpr std::string_view inicio_de_la_pagina = "vantel://app/index.html";

// True for addresses of the page itself (scheme `vantel`, host `app`).
bool es_de_la_pagina(std::string_view uri);

// The policy text followed by one blank and the https origin of the backend.
const std::string& politica_de_contenido();

// The https origin of a backend address ("https://host" or "https://host:port"); empty when
// the address has no host.
std::string origen_https(std::string_view url);

// The navigation filter of every view of the window ("decide-policy"): a view only ever shows the
// page (a frame's inline document comes from the page itself); outside addresses open through
// `abrir_enlace`, never inside; no new windows; what the view cannot show never becomes a
// download (files are saved by the core).
gboolean decidir_navegacion(WebKitWebView* vista, WebKitPolicyDecision* decision, WebKitPolicyDecisionType tipo,
                            gpointer datos);

// Registers the scheme and its handler on `contexto`, marking it secure and CORS-enabled so the
// page is a secure context and its module scripts load.
void registrar_esquema(WebKitWebContext* contexto);

}  // namespace vantel::ventana
