// The page's own address scheme: vantel://app/<file> answers from the files compiled into the
// program, every reply carrying the content-security policy; and the navigation filter that keeps
// every view of the window on the page.
#pragma once
#include <webkit2/webkit2.h>

#include "ventana/pagina.h"

namespace vantel::ventana {

// The navigation filter of every view of the window ("decide-policy"): a view only ever shows the
// page (a frame's inline document comes from the page itself, `navegacion_permitida`); outside
// addresses open through `abrir_enlace`, never inside; no new windows; what the view cannot show
// never becomes a download (files are saved by the core).
gboolean decidir_navegacion(WebKitWebView* vista, WebKitPolicyDecision* decision, WebKitPolicyDecisionType tipo,
                            gpointer datos);

// Registers the scheme and its handler on `contexto`, marking it secure and CORS-enabled so the
// page is a secure context and its module scripts load.
void registrar_esquema(WebKitWebContext* contexto);

}  // namespace vantel::ventana
