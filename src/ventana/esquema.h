// The page's own address scheme: vantel://app/<file> answers from the files compiled into the
// program, every reply carrying the content-security policy.
#pragma once
#include <webkit2/webkit2.h>

#include "ventana/pagina.h"

namespace vantel::ventana {

// Registers the scheme and its handler on `contexto`, marking it secure and CORS-enabled so the
// page is a secure context and its module scripts load.
void registrar_esquema(WebKitWebContext* contexto);

}  // namespace vantel::ventana
