#include "ventana/modulo.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "plataforma/plataforma.h"
#include "vantel/ajustes.h"
#include "ventana/esquema.h"
#include "ventana/impresion.h"
#include "ventana/pedidos.h"
#include "ventana/puente.h"
#include "ventana/recursos.h"

namespace vantel::ventana {

namespace {

// Initial and minimum sizes are for the whole window, so the resize band is taken out of them: at
// 1100 by 720 the view gets 1092 by 712.
constexpr int ancho_inicial = 1100;
constexpr int alto_inicial = 720;
constexpr int ancho_minimo = 900;
constexpr int alto_minimo = 600;
// Without a system frame the window is resized from this band around the page.
constexpr int borde = 4;

struct Ventana {
  Despachador* despachador = nullptr;
  OpcionesDeVentana opciones;
  GtkWidget* ventana = nullptr;
  WebKitWebView* vista = nullptr;
  WebKitWebContext* contexto = nullptr;
  std::unique_ptr<Puente> puente;
  bool maximizada = false;
  bool cargada = false;
  bool trazar = false;
  bool construida = false;
  bool primera_pantalla = false;  // traced once
  std::function<void()> preparar;
  std::optional<std::string> error;  // why the window could not start
  CaidasDelMotor caidas;
};

// Called from the view's own signals: the window goes once they have returned.
void terminar_con_error(Ventana& v, std::string error) {
  // The first reason is kept: a later failure during the same shutdown would usually be a
  // consequence of it.
  if (!v.error) v.error = std::move(error);
  g_idle_add(
      [](gpointer datos) -> gboolean {
        auto& v = *static_cast<Ventana*>(datos);
        // The window may already have been closed between the error and this idle call. The state
        // itself is still there, because it is not freed when the window goes.
        if (v.ventana) gtk_widget_destroy(v.ventana);
        return G_SOURCE_REMOVE;
      },
      &v);
}

// A null view makes WebKit drop the request for a new window.
GtkWidget* al_crear(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

// Second barrier behind the response policy: a download that starts in this context by some other
// route is cancelled as soon as it is announced.
void al_descargar(WebKitWebContext*, WebKitDownload* descarga, gpointer) { webkit_download_cancel(descarga); }

// The page's right-click menu keeps only editing and copying: no going back, reloading,
// opening or saving elsewhere, which would take the operator out of the program's own flow.
bool queda_en_el_menu(WebKitContextMenuAction accion) {
  // This is a list of what stays, so an action not named here, including one added by a newer
  // WebKitGTK, is removed by default.
  switch (accion) {
    case WEBKIT_CONTEXT_MENU_ACTION_COPY:
    case WEBKIT_CONTEXT_MENU_ACTION_CUT:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT:
    case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
    case WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS:
    case WEBKIT_CONTEXT_MENU_ACTION_UNICODE:
    case WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI:
    case WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS:
    case WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND:
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_GRAMMAR:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD:
      return true;
    default:
      return false;
  }
}

gboolean al_abrir_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer) {
  // The loop removes and inserts entries, which changes the menu's own list, so it walks a copy.
  // Only the list cells are copied; the items still belong to the menu.
  GList* items = g_list_copy(webkit_context_menu_get_items(menu));
  bool separar = false;  // a separator is kept only between two kept items
  for (GList* i = items; i != nullptr; i = i->next) {
    auto* item = static_cast<WebKitContextMenuItem*>(i->data);
    if (webkit_context_menu_item_is_separator(item)) {
      // Separators are taken out as they are met and a new one is put in later, just before the
      // next item that stays. A run of separators therefore collapses into one.
      webkit_context_menu_remove(menu, item);
      separar = webkit_context_menu_get_n_items(menu) > 0;
    } else if (!queda_en_el_menu(webkit_context_menu_item_get_stock_action(item))) {
      webkit_context_menu_remove(menu, item);
    } else if (separar) {
      // The position is looked up at this moment because earlier removals and insertions have
      // shifted it. Inserting at the item's own index pushes that item one place down.
      webkit_context_menu_insert(menu, webkit_context_menu_item_new_separator(),
                                 static_cast<gint>(g_list_index(webkit_context_menu_get_items(menu), item)));
      separar = false;
    }
  }
  g_list_free(items);
  // TRUE stops WebKit from showing the menu.
  return webkit_context_menu_get_n_items(menu) == 0;  // nothing left: no menu at all
}

// Denies whatever permission the page asks for, without a prompt; TRUE keeps WebKit's default
// handler from answering as well.
gboolean al_pedir_permiso(WebKitWebView*, WebKitPermissionRequest* pedido, gpointer) {
  webkit_permission_request_deny(pedido);
  return TRUE;
}

// --- Page life ------------------------------------------------------------------------------

void al_cargar(WebKitWebView*, WebKitLoadEvent evento, gpointer datos) {
  auto& v = *static_cast<Ventana*>(datos);
  // The signal also fires when a load starts, is redirected and is committed; those stages do not
  // count as loaded.
  if (evento != WEBKIT_LOAD_FINISHED) return;
  v.cargada = true;
  if (v.trazar) {
    std::fputs("vantel: traza pagina-cargada\n", stderr);
    std::fflush(stderr);
  }
}

gboolean al_fallar_la_carga(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer datos) {
  auto& v = *static_cast<Ventana*>(datos);
  // A load cut short by another one, or by the refusal of an outside address, is no failure.
  if (v.cargada || g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
      g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)) {
    // FALSE leaves the matter to WebKit's default handling, and the window stays open.
    return FALSE;
  }
  terminar_con_error(v, std::string("WebKitGTK no pudo cargar la página (") + (uri ? uri : "") + "): " + error->message);
  // TRUE suppresses WebKit's own error page, which would otherwise flash up before the idle call
  // destroys the window.
  return TRUE;
}

void al_caer_el_motor(WebKitWebView* vista, WebKitWebProcessTerminationReason razon, gpointer datos) {
  auto& v = *static_cast<Ventana*>(datos);
  const char* motivo = razon == WEBKIT_WEB_PROCESS_CRASHED            ? "se cayó"
                       : razon == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "superó su límite de memoria"
                                                                         : "terminó";
  if (!v.cargada) {
    terminar_con_error(v, std::string("El proceso de WebKitGTK que dibuja la página ") + motivo +
                              " antes de mostrarla.");
    return;
  }
  // Later on, the page is drawn again; a page that keeps bringing the engine down is left alone.
  std::fprintf(stderr, "vantel: el proceso de la página %s\n", motivo);
  if (v.caidas.volver_a_cargar(std::chrono::steady_clock::now())) webkit_web_view_reload(vista);
}

void al_cambiar_titulo(WebKitWebView* vista, GParamSpec*, gpointer datos) {
  auto& v = *static_cast<Ventana*>(datos);
  const char* titulo = webkit_web_view_get_title(vista);
  // A page without a title, or with an empty one, must not leave the window nameless in the task
  // list.
  gtk_window_set_title(GTK_WINDOW(v.ventana), titulo && *titulo ? titulo : "Vantel");
}

// Runs when the page closes itself by script. Destroying the window here goes through the same
// "destroy" handler as any other way of closing it.
gboolean al_cerrar_la_vista(WebKitWebView*, gpointer datos) {
  auto& v = *static_cast<Ventana*>(datos);
  if (v.ventana) gtk_widget_destroy(v.ventana);
  return TRUE;
}

// --- Window controls (the page draws the title bar) -----------------------------------------

void arrastrar(Ventana& v) {
  // The request comes from the page through the bridge, so there is no GDK event to take
  // coordinates or a time from. The pointer is asked for its current position on the screen, which
  // is what the move needs, and the current time stands in for the event's.
  GdkDisplay* pantalla = gtk_widget_get_display(v.ventana);
  GdkDevice* puntero = gdk_seat_get_pointer(gdk_display_get_default_seat(pantalla));
  gint x = 0, y = 0;
  gdk_device_get_position(puntero, nullptr, &x, &y);
  gtk_window_begin_move_drag(GTK_WINDOW(v.ventana), GDK_BUTTON_PRIMARY, x, y, GDK_CURRENT_TIME);
}

gboolean al_cambiar_estado(GtkWidget*, GdkEventWindowState* e, gpointer datos) {
  auto& v = *static_cast<Ventana*>(datos);
  // Full screen counts as maximised because it has no free edges either.
  v.maximizada = (e->new_window_state & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN)) != 0;
  // A maximised window has no edge to resize from.
  gtk_container_set_border_width(GTK_CONTAINER(v.ventana), v.maximizada ? 0 : borde);
  return FALSE;
}

// Tells which edge or corner a point in window coordinates belongs to, or nothing when it lies
// inside the band. The handlers for motion and for pressing both use it, so the cursor shown
// matches the resize that starts.
std::optional<GdkWindowEdge> borde_en(GtkWidget* ventana, double x, double y) {
  int ancho = gtk_widget_get_allocated_width(ventana);
  int alto = gtk_widget_get_allocated_height(ventana);
  const int esquina = borde * 4;  // corners are easier to grab than the thin band
  // With a band of 4, a corner reaches 16 pixels along each side. In a window 1100 wide and 720
  // high, (2, 10) is on the left edge and within 16 of the top, so it is north-west; (1097, 300)
  // has x at or beyond 1096 and is plain east.
  bool izq = x < borde, der = x >= ancho - borde, arr = y < borde, aba = y >= alto - borde;
  bool izq_e = x < esquina, der_e = x >= ancho - esquina, arr_e = y < esquina, aba_e = y >= alto - esquina;
  // Corners have to be tested before the sides: a point in a corner also satisfies one of the
  // plain edge tests below.
  if ((arr && izq_e) || (izq && arr_e)) return GDK_WINDOW_EDGE_NORTH_WEST;
  if ((arr && der_e) || (der && arr_e)) return GDK_WINDOW_EDGE_NORTH_EAST;
  if ((aba && izq_e) || (izq && aba_e)) return GDK_WINDOW_EDGE_SOUTH_WEST;
  if ((aba && der_e) || (der && aba_e)) return GDK_WINDOW_EDGE_SOUTH_EAST;
  if (arr) return GDK_WINDOW_EDGE_NORTH;
  if (aba) return GDK_WINDOW_EDGE_SOUTH;
  if (izq) return GDK_WINDOW_EDGE_WEST;
  if (der) return GDK_WINDOW_EDGE_EAST;
  return std::nullopt;
}

const char* cursor_de(GdkWindowEdge b) {
  switch (b) {
    case GDK_WINDOW_EDGE_NORTH_WEST: return "nw-resize";
    case GDK_WINDOW_EDGE_NORTH: return "n-resize";
    case GDK_WINDOW_EDGE_NORTH_EAST: return "ne-resize";
    case GDK_WINDOW_EDGE_WEST: return "w-resize";
    case GDK_WINDOW_EDGE_EAST: return "e-resize";
    case GDK_WINDOW_EDGE_SOUTH_WEST: return "sw-resize";
    case GDK_WINDOW_EDGE_SOUTH: return "s-resize";
    case GDK_WINDOW_EDGE_SOUTH_EAST: return "se-resize";
  }
  return "default";
}

// The band is the window's own surface around the view: events there are the window's, not
// ones the page let through.
gboolean al_mover_en_el_borde(GtkWidget* ventana, GdkEventMotion* e, gpointer) {
  GdkWindow* w = gtk_widget_get_window(ventana);
  // Motion over the view can reach this handler with the view's own GDK window and coordinates
  // relative to it; measuring those against the band would give false edges.
  if (e->window != w) return FALSE;
  auto b = borde_en(ventana, e->x, e->y);
  GdkCursor* cursor = b ? gdk_cursor_new_from_name(gtk_widget_get_display(ventana), cursor_de(*b)) : nullptr;
  // A null cursor restores the default one once the pointer leaves the band. The window keeps its
  // own reference, so the one created here is released below.
  gdk_window_set_cursor(w, cursor);
  if (cursor) g_object_unref(cursor);
  return FALSE;
}

gboolean al_presionar_el_borde(GtkWidget* ventana, GdkEventButton* e, gpointer datos) {
  auto& v = *static_cast<Ventana*>(datos);
  if (e->window != gtk_widget_get_window(ventana)) return FALSE;
  // GTK sends double and triple clicks as separate event types; they are skipped so that one press
  // starts one resize.
  if (e->type != GDK_BUTTON_PRESS || e->button != GDK_BUTTON_PRIMARY || v.maximizada) return FALSE;
  auto b = borde_en(ventana, e->x, e->y);
  if (!b) return FALSE;
  // The drag is given screen coordinates, since the window's own origin moves while its top or
  // left edge is dragged.
  gtk_window_begin_resize_drag(GTK_WINDOW(v.ventana), *b, static_cast<gint>(e->button), static_cast<gint>(e->x_root),
                               static_cast<gint>(e->y_root), e->time);
  return TRUE;
}

// Builds the actions the bridge offers to the page. They capture the shared state by reference and
// read the window pointer when called, not now: this runs before the window exists. It works
// because the state lives until the process ends.
ControlesDeVentana controles_de(Ventana& v) {
  return {
      .minimizar = [&v] { gtk_window_iconify(GTK_WINDOW(v.ventana)); },
      .maximizar =
          [&v] {
            if (v.maximizada) gtk_window_unmaximize(GTK_WINDOW(v.ventana));
            else gtk_window_maximize(GTK_WINDOW(v.ventana));
          },
      .cerrar = [&v] { gtk_window_close(GTK_WINDOW(v.ventana)); },
      .arrastrar = [&v] { arrastrar(v); },
      .maximizada = [&v] { return v.maximizada; },
      .imprimir = [&v] {
        if (v.vista) imprimir_la_pagina(v.vista);
      },
  };
}

// --- Building --------------------------------------------------------------------------------

void poner_icono(GtkWindow* ventana) {
  // The icon is optional: if the file is missing or cannot be decoded, the window simply keeps the
  // default one.
  const Recurso* icono = buscar_recurso("/marca/isotipo.svg");
  if (!icono) return;
  GdkPixbufLoader* lector = gdk_pixbuf_loader_new();
  // The size has to be set before any data is written, so the drawing is rendered at 128 pixels.
  gdk_pixbuf_loader_set_size(lector, 128, 128);
  bool ok = gdk_pixbuf_loader_write(lector, icono->datos, icono->tamano, nullptr);
  // Closing comes first in the expression so that it happens even when writing failed; a loader
  // must be closed before its last reference is dropped.
  ok = gdk_pixbuf_loader_close(lector, nullptr) && ok;
  // The image belongs to the loader and the window takes its own reference, so releasing the
  // loader afterwards is enough.
  if (GdkPixbuf* imagen = ok ? gdk_pixbuf_loader_get_pixbuf(lector) : nullptr) gtk_window_set_icon(ventana, imagen);
  g_object_unref(lector);
}

void aplicar_estilo(GtkWidget* ventana) {
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css, "window { background-color: #D9E1DF; }", -1, nullptr);
  // The provider is attached to this widget's style context alone, so the colour does not reach
  // other windows.
  gtk_style_context_add_provider(gtk_widget_get_style_context(ventana), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);
}

// Creates the context the view is built with. Storage folders, sandbox and page scheme are all
// settled here because they must be in force before a web process starts or a page address is
// loaded.
WebKitWebContext* crear_contexto(const OpcionesDeVentana& opciones) {
  // The page's storage (its few local records) lives beside the program's logs.
  auto local = plataforma::carpeta_de_registros().parent_path();
  std::string datos = (local / "web").string();
  std::string cache = (local / "web" / "cache").string();
  WebKitWebsiteDataManager* gestor = webkit_website_data_manager_new("base-data-directory", datos.c_str(),
                                                                     "base-cache-directory", cache.c_str(), nullptr);
  WebKitWebContext* contexto = webkit_web_context_new_with_website_data_manager(gestor);
  // The context holds its own reference to the data manager.
  g_object_unref(gestor);
  // The page's web process always runs inside WebKit's sandbox (bubblewrap).
  webkit_web_context_set_sandbox_enabled(contexto, TRUE);
  webkit_web_context_set_cache_model(contexto, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  // The page's address is resolved through this registration, so it has to come before the load at
  // the end of construction.
  registrar_esquema(contexto);
  g_signal_connect(contexto, "download-started", G_CALLBACK(al_descargar), nullptr);
  if (opciones.automatizacion) webkit_web_context_set_automation_allowed(contexto, TRUE);
  return contexto;
}

WebKitSettings* crear_ajustes() {
  WebKitSettings* a = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(a, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(a, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(a, FALSE);
  webkit_settings_set_enable_page_cache(a, FALSE);
  webkit_settings_set_allow_file_access_from_file_urls(a, FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(a, FALSE);
  // The temporary string supplies the terminating null the C call needs and lives until that call
  // returns.
  webkit_settings_set_user_agent_with_application_details(a, "Vantel", std::string(ajustes::version).c_str());
  return a;
}

WebKitWebView* al_pedir_vista(WebKitAutomationSession*, gpointer datos) {
  // The automation drives the one window there is.
  return static_cast<Ventana*>(datos)->vista;
}

void al_empezar_automatizacion(WebKitWebContext*, WebKitAutomationSession* sesion, gpointer datos) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "Vantel");
  webkit_application_info_set_version(info, 1, 0, 0);
  webkit_automation_session_set_application_info(sesion, info);
  webkit_application_info_unref(info);
  g_signal_connect(sesion, "create-web-view", G_CALLBACK(al_pedir_vista), datos);
}

// Start-up trace only: the page's first screen past the wait for the session, once drawn (the
// frame after the DOM shows it), reported on its own channel so the bridge's stays as it is.
constexpr const char* canal_de_la_traza = "vantel_traza";
constexpr const char* script_de_la_traza = R"JS((() => {
  const canal = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.vantel_traza;
  if (!canal) return;
  const lista = () => {
    const raiz = document.getElementById('raiz');
    return raiz && raiz.firstElementChild && !raiz.querySelector('.entrada-pantalla--esperando');
  };
  const avisar = () => requestAnimationFrame(() => canal.postMessage('primera-pantalla'));
  // Watched from when the page's scripts have run, so that the watch costs nothing before.
  document.addEventListener('DOMContentLoaded', () => {
    if (lista()) return avisar();
    const observador = new MutationObserver(() => {
      if (!lista()) return;
      observador.disconnect();
      avisar();
    });
    observador.observe(document.getElementById('raiz') || document, { childList: true, subtree: true });
  });
})();)JS";

void al_trazar_la_pagina(WebKitUserContentManager*, JSCValue*, gpointer datos) {
  auto& v = *static_cast<Ventana*>(datos);
  if (v.primera_pantalla) return;
  v.primera_pantalla = true;
  std::fputs("vantel: traza primera-pantalla\n", stderr);
  std::fflush(stderr);
}

void trazar_la_primera_pantalla(Ventana& v, WebKitUserContentManager* contenido) {
  WebKitUserScript* script = webkit_user_script_new(script_de_la_traza, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(contenido, script);
  webkit_user_script_unref(script);
  g_signal_connect(contenido, (std::string("script-message-received::") + canal_de_la_traza).c_str(),
                   G_CALLBACK(al_trazar_la_pagina), &v);
  webkit_user_content_manager_register_script_message_handler(contenido, canal_de_la_traza);
}

// The page's side: its web context and view, the bridge, and the load of the page, which starts the
// web engine's processes. Done before anything else of the shell, so that their start (the longest
// part of opening the window) runs while the rest is set up; nothing of it reaches the screen or
// the core until the main loop runs, which happens only once this start is the user's one window.
void empezar_la_pagina(Ventana& v) {
  v.contexto = crear_contexto(v.opciones);
  if (v.opciones.automatizacion) {
    g_signal_connect(v.contexto, "automation-started", G_CALLBACK(al_empezar_automatizacion), &v);
  }

  WebKitUserContentManager* contenido = webkit_user_content_manager_new();
  WebKitSettings* ajustes_vista = crear_ajustes();
  v.vista = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", v.contexto, "user-content-manager",
                                         contenido, "settings", ajustes_vista, "is-controlled-by-automation",
                                         v.opciones.automatizacion ? TRUE : FALSE, nullptr));
  g_object_unref(ajustes_vista);
  GdkRGBA fondo{0.949, 0.961, 0.957, 1.0};  // the page's background, shown until it paints
  webkit_web_view_set_background_color(v.vista, &fondo);

  v.puente = std::make_unique<Puente>(*v.despachador, contenido, controles_de(v), v.trazar);
  if (v.trazar) trazar_la_primera_pantalla(v, contenido);
  g_object_unref(contenido);
  v.puente->usar_vista(v.vista);

  g_signal_connect(v.vista, "decide-policy", G_CALLBACK(decidir_navegacion), nullptr);
  g_signal_connect(v.vista, "create", G_CALLBACK(al_crear), &v);
  g_signal_connect(v.vista, "context-menu", G_CALLBACK(al_abrir_menu), &v);
  g_signal_connect(v.vista, "permission-request", G_CALLBACK(al_pedir_permiso), &v);
  g_signal_connect(v.vista, "load-changed", G_CALLBACK(al_cargar), &v);
  g_signal_connect(v.vista, "load-failed", G_CALLBACK(al_fallar_la_carga), &v);
  g_signal_connect(v.vista, "web-process-terminated", G_CALLBACK(al_caer_el_motor), &v);
  g_signal_connect(v.vista, "notify::title", G_CALLBACK(al_cambiar_titulo), &v);
  g_signal_connect(v.vista, "close", G_CALLBACK(al_cerrar_la_vista), &v);
  atender_impresiones(v.vista);
  webkit_web_view_load_uri(v.vista, std::string(inicio_de_la_pagina).c_str());
}

// A start that does not become the window: the page it began loading never reaches the core (a
// failure's message box runs the main loop) and its web process ends now.
void abandonar_la_pagina(Ventana& v) {
  v.puente.reset();
  if (v.vista == nullptr) return;
  g_signal_handlers_disconnect_by_data(v.vista, &v);
  webkit_web_view_terminate_web_process(v.vista);
}

// The window around the view, once this start is the only one.
void construir(Ventana& v) {
  v.ventana = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* w = GTK_WINDOW(v.ventana);
  gtk_widget_set_name(v.ventana, "main");
  gtk_window_set_role(w, "main");
  gtk_window_set_title(w, "Vantel");
  gtk_window_set_decorated(w, FALSE);
  gtk_window_set_default_size(w, ancho_inicial, alto_inicial);
  GdkGeometry minimo{};
  minimo.min_width = ancho_minimo;
  minimo.min_height = alto_minimo;
  gtk_window_set_geometry_hints(w, nullptr, &minimo, GDK_HINT_MIN_SIZE);
  gtk_window_set_position(w, GTK_WIN_POS_CENTER);
  poner_icono(w);

  // The resize band: the window's own surface, in the border colour, around the view.
  aplicar_estilo(v.ventana);
  gtk_container_set_border_width(GTK_CONTAINER(v.ventana), borde);
  gtk_widget_add_events(v.ventana, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK);
  g_signal_connect(v.ventana, "motion-notify-event", G_CALLBACK(al_mover_en_el_borde), &v);
  g_signal_connect(v.ventana, "button-press-event", G_CALLBACK(al_presionar_el_borde), &v);
  gtk_container_add(GTK_CONTAINER(v.ventana), GTK_WIDGET(v.vista));

  g_signal_connect(v.ventana, "window-state-event", G_CALLBACK(al_cambiar_estado), &v);
  g_signal_connect(v.ventana, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer datos) {
                     auto& v = *static_cast<Ventana*>(datos);
                     // Events that still arrive have nowhere to go; emitters never notice.
                     if (v.puente) v.puente->usar_vista(nullptr);
                     v.vista = nullptr;
                     v.ventana = nullptr;
                     // The application ends with its last window.
                   }),
                   &v);

  gtk_widget_grab_focus(GTK_WIDGET(v.vista));
  gtk_widget_show_all(v.ventana);
}

// The first activation builds the window; later ones come from another start of the program.
void al_activar(GtkApplication* aplicacion, gpointer datos) {
  auto& v = *static_cast<Ventana*>(datos);
  // Activations after the first, such as one sent by a second start of the program, raise the
  // existing window. If it has already been destroyed there is nothing to raise.
  if (v.construida) {
    if (v.ventana) gtk_window_present(GTK_WINDOW(v.ventana));
    if (v.trazar) {
      std::fputs("vantel: traza al-frente\n", stderr);
      std::fflush(stderr);
    }
    return;
  }
  v.construida = true;
  construir(v);
  // Tying the window to the application keeps the main loop running; its destruction releases that
  // hold and the loop ends.
  gtk_application_add_window(aplicacion, GTK_WINDOW(v.ventana));
  // The emitter is switched before the preparation step runs, so events raised by that step
  // already go to the window.
  v.despachador->aplicacion()->cambiar_emisor(v.puente->emisor());
  if (v.preparar) v.preparar();
}

}  // namespace

std::string modulo::version_del_motor() {
  // Asks the library loaded at run time, which may be newer than the headers this was compiled
  // with.
  return std::to_string(webkit_get_major_version()) + "." + std::to_string(webkit_get_minor_version()) + "." +
         std::to_string(webkit_get_micro_version());
}

Hecho modulo::ejecutar(Despachador& despachador, const OpcionesDeVentana& opciones,
                       const std::function<void()>& preparar) {
  // The window's class on X11 and its application id on Wayland are the application identifier,
  // which names the installed menu entry too: the dock finds the entry and groups the window.
  g_set_prgname(std::string(ajustes::identificador).c_str());
  g_set_application_name("Vantel");
  if (!gtk_init_check(nullptr, nullptr)) {
    const char* pantalla = std::getenv("DISPLAY");
    std::string detalle = pantalla && *pantalla ? std::string(" (DISPLAY=") + pantalla + ")" : " (no hay DISPLAY)";
    return unexpected("GTK no pudo abrir la pantalla gráfica" + detalle + ".");
  }
  // GTK's start gives the class the name with a capital letter; the menu entry names it as it is.
  // (Set here, after the display opened: the windows made from now on take it.)
  gdk_set_program_class(std::string(ajustes::identificador).c_str());
  if (buscar_recurso("/index.html") == nullptr) {
    return unexpected(std::string("El programa se construyó sin su página."));
  }

  // Lives until the process ends: threads may still emit into it after the window is gone.
  auto* v = new Ventana;
  v->despachador = &despachador;
  v->opciones = opciones;
  v->trazar = plataforma::variable_de_entorno("VANTEL_TRAZA_ARRANQUE").has_value();
  v->preparar = preparar;
  empezar_la_pagina(*v);

  // One window per user, through the session bus: a start that finds the application already
  // registered asks it to come forward and ends. Without a session bus every start is the only one.
  // The application identifier is the name the user's one window holds on the bus.
  GtkApplication* aplicacion =
      gtk_application_new(std::string(ajustes::identificador).c_str(), G_APPLICATION_DEFAULT_FLAGS);
  GError* fallo = nullptr;
  if (!g_application_register(G_APPLICATION(aplicacion), nullptr, &fallo)) {
    std::string texto = std::string("GTK no pudo registrar la aplicación: ") + (fallo ? fallo->message : "");
    g_clear_error(&fallo);
    g_object_unref(aplicacion);
    abandonar_la_pagina(*v);
    return unexpected(texto);
  }
  if (g_application_get_is_remote(G_APPLICATION(aplicacion))) {
    abandonar_la_pagina(*v);
    g_application_activate(G_APPLICATION(aplicacion));
    // The request goes out without waiting for an answer: sent before this process ends, or the
    // open window may never hear it.
    if (GDBusConnection* bus = g_application_get_dbus_connection(G_APPLICATION(aplicacion)))
      g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    g_application_quit(G_APPLICATION(aplicacion));
    std::fputs("vantel: ya hay una ventana de Vantel abierta; se la trajo al frente.\n", stderr);
    g_object_unref(aplicacion);
    return {};
  }
  if (opciones.al_ser_la_unica) {
    if (auto r = opciones.al_ser_la_unica(); !r) {
      g_object_unref(aplicacion);
      abandonar_la_pagina(*v);
      return r;
    }
  }

  g_signal_connect(aplicacion, "activate", G_CALLBACK(al_activar), v);
  g_application_run(G_APPLICATION(aplicacion), 0, nullptr);
  if (v->error) return unexpected(*v->error);
  return {};
}

}  // namespace vantel::ventana

// C linkage gives the function a plain symbol name that can be looked up in a loaded library. It
// returns a static table, so the pointer stays valid while the library is loaded and the caller
// must not free it.
extern "C" const vantel::ventana::ModuloDeVentana* vantel_modulo_de_ventana() {
  static const vantel::ventana::ModuloDeVentana modulo{vantel::ventana::modulo::version_del_motor,
                                                       vantel::ventana::modulo::ejecutar};
  return &modulo;
}
