// The bridge between the page and the core: one object, `window.__vantel`, injected into the
// page before its scripts run. Commands go through a WebKit script message handler and come
// back as promises; events are handed to the page on the GTK main thread, whichever thread
// emitted them.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include <webkit2/webkit2.h>

#include "base/comandos.h"
#include "ventana/pedidos.h"

namespace vantel::ventana {

class Puente {
 public:
  // Installs the bridge script and the message handler in `contenido`. `trazar` writes the
  // moment of the page's first call to standard error (for the start-up benchmark).
  Puente(Despachador& despachador, WebKitUserContentManager* contenido, ControlesDeVentana controles, bool trazar);
  ~Puente();
  Puente(const Puente&) = delete;
  Puente& operator=(const Puente&) = delete;

  // The view the page lives in: calls are answered only while it shows the page, and events
  // are delivered to it. Null when the window is gone.
  void usar_vista(WebKitWebView* vista);

  // Where the core's events go while the window lives; install it in the application.
  std::shared_ptr<Emisor> emisor() const;

  struct Estado;

 private:
  std::shared_ptr<Estado> estado_;
};

}  // namespace vantel::ventana
