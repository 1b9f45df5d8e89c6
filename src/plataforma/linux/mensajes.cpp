#include <gtk/gtk.h>

#include <cstdio>
#include <string>

#include "plataforma/plataforma.h"

namespace vantel::plataforma {

void mostrar_error(std::string_view titulo, std::string_view texto) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(texto.size()), texto.data());
  std::fflush(stderr);
  bool hay_pantalla = variable_de_entorno("DISPLAY") || variable_de_entorno("WAYLAND_DISPLAY");
  if (!hay_pantalla || !gtk_init_check(nullptr, nullptr)) return;
  std::string t(texto);
  GtkWidget* caja = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s", t.c_str());
  std::string c(titulo);
  gtk_window_set_title(GTK_WINDOW(caja), c.c_str());
  gtk_dialog_run(GTK_DIALOG(caja));
  gtk_widget_destroy(caja);
  while (gtk_events_pending()) gtk_main_iteration();
}

}  // namespace vantel::plataforma
