/* The baseline of the window's start-up: the least a WebKitGTK program does to show the same built
 * page. One window, one view in a sandboxed web context, the page's files served from a folder
 * under the same scheme, and a message handler that reports the page's first call on standard
 * error as the program's trace does. Built by bench/arranque.sh; usage: ventana_desnuda <page>. */
#include <stdio.h>
#include <string.h>
#include <webkit2/webkit2.h>

static const char *carpeta;

static const char *tipo_de(const char *ruta) {
  const char *punto = strrchr(ruta, '.');
  if (!punto) return "application/octet-stream";
  if (!strcmp(punto, ".html")) return "text/html";
  if (!strcmp(punto, ".js")) return "text/javascript";
  if (!strcmp(punto, ".css")) return "text/css";
  if (!strcmp(punto, ".svg")) return "image/svg+xml";
  if (!strcmp(punto, ".woff2")) return "font/woff2";
  if (!strcmp(punto, ".png")) return "image/png";
  return "application/octet-stream";
}

static void atender(WebKitURISchemeRequest *pedido, gpointer datos) {
  (void)datos;
  gchar *ruta = g_build_filename(carpeta, webkit_uri_scheme_request_get_path(pedido), NULL);
  gchar *contenido = NULL;
  gsize largo = 0;
  if (!g_file_get_contents(ruta, &contenido, &largo, NULL)) {
    GError *e = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no está");
    webkit_uri_scheme_request_finish_error(pedido, e);
    g_error_free(e);
  } else {
    GInputStream *s = g_memory_input_stream_new_from_data(contenido, (gssize)largo, g_free);
    webkit_uri_scheme_request_finish(pedido, s, (gint64)largo, tipo_de(ruta));
    g_object_unref(s);
  }
  g_free(ruta);
}

static void al_recibir(WebKitUserContentManager *m, JSCValue *v, gpointer datos) {
  (void)m;
  (void)v;
  gboolean *primera = datos;
  if (*primera) return;
  *primera = TRUE;
  fputs("vantel: traza primera-llamada\n", stderr);
  fflush(stderr);
}

static const char puente[] =
    "window.__vantel = Object.freeze({"
    "  invoke: (c) => { window.webkit.messageHandlers.vantel.postMessage(String(c)); return new Promise(() => {}); },"
    "  listen: () => () => {},"
    "  ventana: { minimizar() {}, maximizar() {}, cerrar() {}, arrastrar() {}, imprimir() {},"
    "             maximizada: () => new Promise(() => {}) } });";

int main(int argc, char **argv) {
  if (argc < 2) return 2;
  carpeta = argv[1];
  gtk_init(&argc, &argv);
  WebKitWebContext *contexto = webkit_web_context_new();
  webkit_web_context_set_sandbox_enabled(contexto, TRUE);
  webkit_web_context_register_uri_scheme(contexto, "vantel", atender, NULL, NULL);
  WebKitSecurityManager *seguridad = webkit_web_context_get_security_manager(contexto);
  webkit_security_manager_register_uri_scheme_as_secure(seguridad, "vantel");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(seguridad, "vantel");
  WebKitUserContentManager *contenido = webkit_user_content_manager_new();
  WebKitUserScript *script = webkit_user_script_new(puente, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, NULL, NULL);
  webkit_user_content_manager_add_script(contenido, script);
  webkit_user_script_unref(script);
  static gboolean primera = FALSE;
  g_signal_connect(contenido, "script-message-received::vantel", G_CALLBACK(al_recibir), &primera);
  webkit_user_content_manager_register_script_message_handler(contenido, "vantel");
  GtkWidget *vista = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", contexto, "user-content-manager",
                                             contenido, NULL));
  GtkWidget *ventana = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(ventana), 1100, 720);
  gtk_container_add(GTK_CONTAINER(ventana), vista);
  g_signal_connect(ventana, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(vista), "vantel://app/index.html");
  gtk_widget_show_all(ventana);
  gtk_main();
  return 0;
}
