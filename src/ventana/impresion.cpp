#include "ventana/impresion.h"

#include <cstdio>
#include <optional>
#include <string>

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>

#include "plataforma/plataforma.h"
#include "ventana/esquema.h"

namespace vantel::ventana {

namespace {

constexpr const char* variable_pdf = "VANTEL_IMPRESION_PDF";

// One print, from the page's request to the end of the print operation.
struct Impresion {
  GWeakRef pagina;  // the program's view, told at the end
  std::optional<std::string> pdf;
  std::string base;  // the page's address: the document's fonts come from there
  GtkWidget* ventana = nullptr;
  WebKitWebView* copia = nullptr;
  bool empezada = false;
};

void avisar_a_la_pagina(WebKitWebView* vista) {
  static constexpr char script[] = "window.dispatchEvent(new Event('vantel-impresion-terminada'))";
  webkit_web_view_evaluate_javascript(vista, script, -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// Ends the print later than the operation's own signal, which comes from inside WebKit.
void terminar(Impresion* p) {
  g_idle_add(
      [](gpointer datos) -> gboolean {
        auto* p = static_cast<Impresion*>(datos);
        if (auto* vista = static_cast<WebKitWebView*>(g_weak_ref_get(&p->pagina))) {
          avisar_a_la_pagina(vista);
          g_object_unref(vista);
        }
        g_weak_ref_clear(&p->pagina);
        if (p->ventana) gtk_widget_destroy(p->ventana);
        delete p;
        return G_SOURCE_REMOVE;
      },
      p);
}

// The file printer of GTK's print backends; its name depends on the language.
std::string impresora_a_archivo() {
  std::string nombre;
  gtk_enumerate_printers(
      [](GtkPrinter* impresora, gpointer datos) -> gboolean {
        if (!gtk_printer_is_virtual(impresora) || !gtk_printer_accepts_pdf(impresora)) return FALSE;
        *static_cast<std::string*>(datos) = gtk_printer_get_name(impresora);
        return TRUE;
      },
      &nombre, nullptr, TRUE);
  return nombre.empty() ? "Print to File" : nombre;
}

void al_fallar(WebKitPrintOperation*, GError* error, gpointer) {
  std::fprintf(stderr, "vantel: la impresión falló: %s\n", error ? error->message : "sin detalle");
}

void al_terminar(WebKitPrintOperation* operacion, gpointer datos) {
  terminar(static_cast<Impresion*>(datos));
  g_object_unref(operacion);
}

void imprimir_la_copia(Impresion* p) {
  GtkPageSetup* pagina = gtk_page_setup_new();
  GtkPaperSize* a4 = gtk_paper_size_new(GTK_PAPER_NAME_A4);
  gtk_page_setup_set_paper_size(pagina, a4);
  gtk_paper_size_free(a4);
  WebKitPrintOperation* operacion = webkit_print_operation_new(p->copia);
  webkit_print_operation_set_page_setup(operacion, pagina);
  g_object_unref(pagina);
  g_signal_connect(operacion, "failed", G_CALLBACK(al_fallar), nullptr);
  g_signal_connect(operacion, "finished", G_CALLBACK(al_terminar), p);

  if (p->pdf) {
    GtkPrintSettings* ajustes = gtk_print_settings_new();
    gtk_print_settings_set_printer(ajustes, impresora_a_archivo().c_str());
    gtk_print_settings_set(ajustes, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    gchar* uri = g_filename_to_uri(p->pdf->c_str(), nullptr, nullptr);
    gtk_print_settings_set(ajustes, GTK_PRINT_SETTINGS_OUTPUT_URI, uri ? uri : "");
    g_free(uri);
    webkit_print_operation_set_print_settings(operacion, ajustes);
    g_object_unref(ajustes);
    webkit_print_operation_print(operacion);
    return;
  }

  GtkWindow* padre = nullptr;
  if (auto* vista = static_cast<WebKitWebView*>(g_weak_ref_get(&p->pagina))) {
    GtkWidget* arriba = gtk_widget_get_toplevel(GTK_WIDGET(vista));
    if (GTK_IS_WINDOW(arriba)) padre = GTK_WINDOW(arriba);
    g_object_unref(vista);
  }
  // The operator prints, or saves a PDF, from GTK's own dialog; a cancelled dialog ends here.
  if (webkit_print_operation_run_dialog(operacion, padre) == WEBKIT_PRINT_OPERATION_RESPONSE_CANCEL) {
    g_signal_handlers_disconnect_by_data(operacion, p);
    g_object_unref(operacion);
    terminar(p);
  }
}

void al_cargar_la_copia(WebKitWebView* vista, WebKitLoadEvent evento, gpointer datos) {
  auto* p = static_cast<Impresion*>(datos);
  if (evento != WEBKIT_LOAD_FINISHED || p->empezada) return;
  p->empezada = true;
  // The shipped fonts arrive after the load itself; the copy is printed once they are in.
  static constexpr char esperar[] = "await document.fonts.ready; return true;";
  webkit_web_view_call_async_javascript_function(
      vista, esperar, -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* fuente, GAsyncResult* resultado, gpointer datos) {
        if (JSCValue* v = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(fuente), resultado, nullptr)) {
          g_object_unref(v);
        }
        imprimir_la_copia(static_cast<Impresion*>(datos));
      },
      p);
}

// The view the document is laid out in for printing. The document is the page's, but it is only
// ever shown, never run: no script of its own (only the shell's, through the API), none of the
// page's bridge (a content manager of its own), the page's content policy (no outside image,
// font or frame is fetched) and its navigation filter.
WebKitWebView* crear_la_copia(WebKitWebView* pagina) {
  WebKitSettings* ajustes = webkit_settings_new();
  webkit_settings_set_enable_javascript_markup(ajustes, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(ajustes, FALSE);
  webkit_settings_set_enable_developer_extras(ajustes, FALSE);
  webkit_settings_set_enable_page_cache(ajustes, FALSE);
  webkit_settings_set_allow_file_access_from_file_urls(ajustes, FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(ajustes, FALSE);
  WebKitUserContentManager* contenido = webkit_user_content_manager_new();
  auto* copia = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", webkit_web_view_get_context(pagina),
                                             "settings", ajustes, "user-content-manager", contenido,
                                             "default-content-security-policy", politica_de_contenido().c_str(),
                                             nullptr));
  g_object_unref(contenido);
  g_object_unref(ajustes);
  g_signal_connect(copia, "decide-policy", G_CALLBACK(decidir_navegacion), nullptr);
  return copia;
}

// WebKit prints only a whole view, never a frame of it, without going through its own dialog
// code; so the document of the page's printing frame is laid out again in a view of its own, off
// screen, and that view is what gets printed.
void al_leer_el_documento(GObject* fuente, GAsyncResult* resultado, gpointer datos) {
  auto* p = static_cast<Impresion*>(datos);
  GError* error = nullptr;
  JSCValue* valor = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(fuente), resultado, &error);
  std::string html;
  if (valor && jsc_value_is_string(valor)) {
    gchar* t = jsc_value_to_string(valor);
    html = t;
    g_free(t);
  }
  if (valor) g_object_unref(valor);
  if (error) {
    std::fprintf(stderr, "vantel: no se pudo leer el documento a imprimir: %s\n", error->message);
    g_error_free(error);
  }
  if (html.empty()) {
    terminar(p);
    return;
  }
  p->ventana = gtk_offscreen_window_new();
  gtk_window_set_default_size(GTK_WINDOW(p->ventana), 794, 1123);  // an A4 page at 96 dpi
  p->copia = crear_la_copia(WEBKIT_WEB_VIEW(fuente));
  gtk_container_add(GTK_CONTAINER(p->ventana), GTK_WIDGET(p->copia));
  gtk_widget_show_all(p->ventana);
  g_signal_connect(p->copia, "load-changed", G_CALLBACK(al_cargar_la_copia), p);
  webkit_web_view_load_html(p->copia, html.c_str(), p->base.c_str());
}

gboolean al_pedir_impresion(WebKitWebView* vista, WebKitPrintOperation*, gpointer) {
  imprimir_la_pagina(vista);
  return TRUE;  // WebKit's own dialog would print the frame before our copy is laid out
}

}  // namespace

void imprimir_la_pagina(WebKitWebView* vista) {
  auto* p = new Impresion;
  g_weak_ref_init(&p->pagina, vista);
  if (auto destino = plataforma::variable_de_entorno(variable_pdf); destino && !destino->empty()) p->pdf = *destino;
  const char* uri = webkit_web_view_get_uri(vista);
  p->base = uri ? uri : "";
  // The newest printing frame is the one that asked.
  static constexpr char leer[] =
      "(() => { const m = [...document.querySelectorAll('iframe[data-vantel-impresion]')].pop();"
      " return m ? m.srcdoc : ''; })()";
  webkit_web_view_evaluate_javascript(vista, leer, -1, nullptr, nullptr, nullptr, al_leer_el_documento, p);
}

void atender_impresiones(WebKitWebView* vista) {
  g_signal_connect(vista, "print", G_CALLBACK(al_pedir_impresion), nullptr);
}

}  // namespace vantel::ventana
