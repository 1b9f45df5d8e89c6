/*
 * Serves the page's files to WebKitGTK from memory and decides what its views may load. Once
 * `registrar_esquema` has tied the scheme to a context, each request reaches `atender`, which
 * picks a compiled-in file or a 404 and leaves the reply to `responder`. `decidir_navegacion`
 * works apart from that path, as a signal handler on a view; both rest on the address tests of
 * pagina.h.
 */
#include "ventana/esquema.h"

#include <libsoup/soup.h>

#include <string>

#include "ventana/recursos.h"

namespace vantel::ventana {

namespace {

// Files and the 404 both go out through here, so an error reply carries the same policy and
// `no-store` headers as a page file.
void responder(WebKitURISchemeRequest* pedido, guint estado, const char* frase, std::string_view tipo,
               const unsigned char* datos, std::size_t tamano) {
  // The bytes live in the program's read-only data for its whole life: nothing to free.
  GInputStream* cuerpo = g_memory_input_stream_new_from_data(datos, static_cast<gssize>(tamano), nullptr);
  WebKitURISchemeResponse* respuesta = webkit_uri_scheme_response_new(cuerpo, static_cast<gint64>(tamano));
  webkit_uri_scheme_response_set_status(respuesta, estado, frase);
  // WebKit's content type takes the bare MIME type: "text/plain; charset=utf-8" gives
  // "text/plain", and a type without ";" stays whole. The charset still goes out in the header
  // below.
  std::string mime(tipo.substr(0, tipo.find(';')));
  webkit_uri_scheme_response_set_content_type(respuesta, mime.c_str());
  SoupMessageHeaders* cabeceras = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(cabeceras, "Content-Type", std::string(tipo).c_str());
  soup_message_headers_append(cabeceras, "Content-Security-Policy", politica_de_contenido().c_str());
  soup_message_headers_append(cabeceras, "X-Content-Type-Options", "nosniff");
  soup_message_headers_append(cabeceras, "Cache-Control", "no-store");
  webkit_uri_scheme_response_set_http_headers(respuesta, cabeceras);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(pedido, respuesta);
  // Only this function's own references are dropped; the request holds what it still needs to send
  // the body.
  g_object_unref(respuesta);
  g_object_unref(cuerpo);
}

void atender(WebKitURISchemeRequest* pedido, gpointer) {
  const char* uri = webkit_uri_scheme_request_get_uri(pedido);
  const char* ruta = webkit_uri_scheme_request_get_path(pedido);
  const Recurso* recurso = nullptr;
  // The null tests come first because a `string_view` cannot be built from a null pointer. An
  // address of the scheme outside the page's prefix ends as a 404 too, even if its path names a
  // real file.
  if (uri != nullptr && es_de_la_pagina(uri) && ruta != nullptr) recurso = buscar_recurso(ruta);
  if (recurso == nullptr) {
    static constexpr unsigned char no_esta[] = "No existe en la página de Vantel.";
    // `sizeof` counts the closing zero of the literal, which must not be sent.
    responder(pedido, 404, "Not Found", "text/plain; charset=utf-8", no_esta, sizeof no_esta - 1);
    return;
  }
  responder(pedido, 200, "OK", tipo_de_contenido(recurso->ruta), recurso->datos, recurso->tamano);
}

}  // namespace

// TRUE tells WebKit that the decision is already made here, so its default handling does not run;
// each handled case must therefore call use or ignore first.
gboolean decidir_navegacion(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType tipo, gpointer) {
  switch (tipo) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      auto* accion = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(accion));
      // A frame's inline document (the page prints through one) comes from the page itself.
      if (uri != nullptr && navegacion_permitida(uri)) {
        webkit_policy_decision_use(decision);
      } else {
        // Outside addresses open through `abrir_enlace`, never inside the window.
        webkit_policy_decision_ignore(decision);
      }
      return TRUE;
    }
    // Refused whatever the address, the page's own included.
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      webkit_policy_decision_ignore(decision);
      return TRUE;
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
      // What the view cannot show would become a download: files are saved by the core.
      auto* respuesta = WEBKIT_RESPONSE_POLICY_DECISION(decision);
      if (webkit_response_policy_decision_is_mime_type_supported(respuesta)) {
        webkit_policy_decision_use(decision);
      } else {
        webkit_policy_decision_ignore(decision);
      }
      return TRUE;
    }
  }
  return FALSE;
}

void registrar_esquema(WebKitWebContext* contexto) {
  // A `string_view` does not promise a closing zero, which the C calls below need.
  std::string esquema(esquema_de_la_pagina);
  webkit_web_context_register_uri_scheme(contexto, esquema.c_str(), atender, nullptr, nullptr);
  WebKitSecurityManager* seguridad = webkit_web_context_get_security_manager(contexto);
  webkit_security_manager_register_uri_scheme_as_secure(seguridad, esquema.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(seguridad, esquema.c_str());
}

}  // namespace vantel::ventana
