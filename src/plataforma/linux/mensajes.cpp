// The error box. GTK is loaded here, when a box is to be shown, rather than linked: a program
// that never shows a window (headless) never loads it. The header gives the types only.
#include <gtk/gtk.h>

#include <cstdio>
#include <string>

#include "plataforma/biblioteca.h"
#include "plataforma/plataforma.h"

namespace vantel::plataforma {

namespace {

struct Gtk {
  decltype(&gtk_init_check) iniciar = nullptr;
  decltype(&gtk_message_dialog_new) nuevo_mensaje = nullptr;
  decltype(&gtk_window_set_title) titular = nullptr;
  decltype(&gtk_dialog_run) correr = nullptr;
  decltype(&gtk_widget_destroy) destruir = nullptr;
  decltype(&gtk_events_pending) hay_eventos = nullptr;
  decltype(&gtk_main_iteration) iterar = nullptr;
  bool completa() const { return iniciar && nuevo_mensaje && titular && correr && destruir && hay_eventos && iterar; }
};

const Gtk& gtk() {
  static const Gtk g = [] {
    Gtk g;
    void* b = dlopen("libgtk-3.so.0", RTLD_NOW | RTLD_GLOBAL);
    if (b == nullptr) return g;
    cargar(b, g.iniciar, "gtk_init_check");
    cargar(b, g.nuevo_mensaje, "gtk_message_dialog_new");
    cargar(b, g.titular, "gtk_window_set_title");
    cargar(b, g.correr, "gtk_dialog_run");
    cargar(b, g.destruir, "gtk_widget_destroy");
    cargar(b, g.hay_eventos, "gtk_events_pending");
    cargar(b, g.iterar, "gtk_main_iteration");
    return g;
  }();
  return g;
}

}  // namespace

void mostrar_error(std::string_view titulo, std::string_view texto) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(texto.size()), texto.data());
  std::fflush(stderr);
  bool hay_pantalla = variable_de_entorno("DISPLAY") || variable_de_entorno("WAYLAND_DISPLAY");
  if (!hay_pantalla) return;
  const Gtk& g = gtk();
  if (!g.completa() || !g.iniciar(nullptr, nullptr)) return;
  std::string t(texto);
  GtkWidget* caja = g.nuevo_mensaje(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s", t.c_str());
  std::string c(titulo);
  // Plain casts: GTK's checking cast macros would call into GObject, which is not linked.
  g.titular(reinterpret_cast<GtkWindow*>(caja), c.c_str());
  g.correr(reinterpret_cast<GtkDialog*>(caja));
  g.destruir(caja);
  while (g.hay_eventos()) g.iterar();
}

}  // namespace vantel::plataforma
