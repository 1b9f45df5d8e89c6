#include "ventana/puente.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string_view>
#include <utility>

#include "ventana/esquema.h"
#include "ventana/puente_comun.h"
#include "ventana/pedidos.h"

namespace vantel::ventana {

namespace {

// The script's `messageHandlers.vantel` and the signal detail `::vantel` in the constructor spell
// this name again; the three must change together.
constexpr const char* canal = "vantel";

// Runs before any script of the page, in the main view's top frame only: the WebKit channel, a
// message with a reply, and the JSON functions, kept private so the page cannot swap what its
// calls go through; the common part freezes what it exposes. Every message carries this run's
// seal, which only this script knows (pedidos.h).
constexpr std::string_view puente_de_webkit = R"JS((() => {
  'use strict';
  if (window.__vantel) return;
  const manejadores = window.webkit && window.webkit.messageHandlers;
  const canal = manejadores && manejadores.vantel;
  if (!canal) return;
  const sello = "@SELLO@";
  const postMessage = canal.postMessage.bind(canal);
  const stringify = JSON.stringify, parse = JSON.parse;
  const tieneFallo = (r) => Object.prototype.hasOwnProperty.call(r, 'fallo');
  const enviar = (pedido) => {
    let texto;
    try {
      texto = stringify({ ...pedido, sello });
    } catch (e) {
      return Promise.reject(String((e && e.message) || e));
    }
    return postMessage(texto).then((respuesta) => {
      const r = parse(respuesta);
      if (tieneFallo(r)) throw r.fallo;
      return r.resultado;
    });
  };
)JS";

void trazar(const char* que) {
  std::fprintf(stderr, "vantel: traza %s\n", que);
  std::fflush(stderr);
}

}  // namespace

struct Puente::Estado {
  Despachador* despachador = nullptr;
  ControlesDeVentana controles;
  bool trazar = false;
  bool primera_llamada = true;
  std::string sello;  // what the bridge script's messages carry
  WebKitUserContentManager* contenido = nullptr;
  // Kept so that the destructor can disconnect the handler, which holds a bare pointer to this
  // state.
  gulong senal = 0;
  // Only touched on the main thread.
  WebKitWebView* vista = nullptr;
};

namespace {

using Estado = Puente::Estado;

// One reply owed to the page. Replies of task commands are produced on worker threads; the
// page's reply object is only ever touched on the main thread.
class Contestador {
 public:
  // Takes a reference to both objects because a command may answer long after the signal handler
  // has returned.
  Contestador(WebKitScriptMessageReply* respuesta, JSCContext* contexto)
      : respuesta_(webkit_script_message_reply_ref(respuesta)), contexto_(JSC_CONTEXT(g_object_ref(contexto))) {}

  // Runs on whichever thread drops the last shared pointer, so even a lone context reference is
  // released through an idle callback. If the reply is still owed, this object's own context
  // reference goes along with it.
  ~Contestador() {
    // A command that never answered (the update that restarts the program): release the
    // page's reply on the main thread.
    if (auto* r = respuesta_.exchange(nullptr)) entregar(r, contexto_, std::nullopt);
    else g_idle_add_full(G_PRIORITY_DEFAULT, soltar_contexto, contexto_, nullptr);
  }

  // Any thread; the first answer wins.
  void contestar(std::string texto) {
    // The exchange leaves null behind, so a second answer finds nothing to send. The delivery
    // needs a context reference of its own, since the destructor will still give up the one held
    // here.
    if (auto* r = respuesta_.exchange(nullptr)) entregar(r, JSC_CONTEXT(g_object_ref(contexto_)), std::move(texto));
  }

 private:
  // Owns one reference to the reply and one to the context, both given up in `en_principal`. An
  // empty `texto` means release without answering.
  struct Entrega {
    WebKitScriptMessageReply* respuesta;
    JSCContext* contexto;
    std::optional<std::string> texto;
  };

  static void entregar(WebKitScriptMessageReply* r, JSCContext* contexto, std::optional<std::string> texto) {
    g_idle_add_full(G_PRIORITY_DEFAULT, en_principal, new Entrega{r, contexto, std::move(texto)}, nullptr);
  }

  static gboolean en_principal(gpointer datos) {
    auto* e = static_cast<Entrega*>(datos);
    if (e->texto) {
      JSCValue* valor = jsc_value_new_string(e->contexto, e->texto->c_str());
      webkit_script_message_reply_return_value(e->respuesta, valor);
      g_object_unref(valor);
    }
    webkit_script_message_reply_unref(e->respuesta);
    g_object_unref(e->contexto);
    delete e;
    return G_SOURCE_REMOVE;
  }

  static gboolean soltar_contexto(gpointer contexto) {
    g_object_unref(contexto);
    return G_SOURCE_REMOVE;
  }

  // Null once an answer, or the destructor, has claimed the reply.
  std::atomic<WebKitScriptMessageReply*> respuesta_;
  JSCContext* contexto_;
};

gboolean al_recibir(WebKitUserContentManager*, JSCValue* mensaje, WebKitScriptMessageReply* respuesta, gpointer datos) {
  auto& e = *static_cast<Estado*>(datos);
  auto contestador = std::make_shared<Contestador>(respuesta, jsc_value_get_context(mensaje));

  // The view's address goes with the request: the view still shows the page (navigation away is
  // refused; this is the backstop), and the request carries the seal (pedidos.h).
  const char* uri = e.vista ? webkit_web_view_get_uri(e.vista) : nullptr;
  std::string origen = uri ? uri : "";
  if (es_de_la_pagina(origen) && e.trazar && e.primera_llamada) {
    trazar("primera-llamada");
    e.primera_llamada = false;
  }
  std::string texto;
  if (jsc_value_is_string(mensaje)) {
    char* t = jsc_value_to_string(mensaje);
    texto = t;
    g_free(t);
  }
  atender_pedido(*e.despachador, e.controles, origen, e.sello, texto,
                 [contestador](std::string r) { contestador->contestar(std::move(r)); });
  return TRUE;
}

// Events from any thread, delivered in the order they were emitted.
class EmisorDeVentana : public Emisor {
 public:
  explicit EmisorDeVentana(std::weak_ptr<Estado> estado) : estado_(std::move(estado)) {}

  // The payload is encoded twice: {"a":1} becomes the quoted text "{\"a\":1}", which `JSON.parse`
  // in the page turns back into the object.
  void emitir(std::string_view evento, const Json& datos) noexcept override {
    try {
      // The page receives the payload as parsed JSON: the script carries it as a JSON text.
      std::string script = "window.__vantel && window.__vantel._emitir(" + escribir_json(Json(std::string(evento))) +
                           ", JSON.parse(" + escribir_json(Json(escribir_json(datos))) + "))";
      auto* paquete = new Paquete{estado_, std::move(script)};
      // Idle callbacks of equal priority run in the order they were added, which is what keeps
      // events in order; a different priority for some would break it.
      g_idle_add_full(G_PRIORITY_DEFAULT, en_principal, paquete, nullptr);
    } catch (...) {
      // A page that misses an event is no failure of whoever emitted it.
    }
  }

 private:
  struct Paquete {
    std::weak_ptr<Estado> estado;
    std::string script;
  };

  // Checks again at delivery time, since the bridge or its view may have gone after the event was
  // queued. Such an event is dropped, not kept for later.
  static gboolean en_principal(gpointer datos) {
    std::unique_ptr<Paquete> p(static_cast<Paquete*>(datos));
    auto estado = p->estado.lock();
    if (!estado || !estado->vista) return G_SOURCE_REMOVE;
    const char* uri = webkit_web_view_get_uri(estado->vista);
    if (uri == nullptr || !es_de_la_pagina(uri)) return G_SOURCE_REMOVE;
    webkit_web_view_evaluate_javascript(estado->vista, p->script.c_str(), static_cast<gssize>(p->script.size()),
                                        nullptr, "vantel://app/puente-eventos", nullptr, nullptr, nullptr);
    return G_SOURCE_REMOVE;
  }

  std::weak_ptr<Estado> estado_;
};

}  // namespace

Puente::Puente(Despachador& despachador, WebKitUserContentManager* contenido, ControlesDeVentana controles, bool trazar)
    : estado_(std::make_shared<Estado>()) {
  estado_->despachador = &despachador;
  estado_->controles = std::move(controles);
  estado_->trazar = trazar;
  estado_->contenido = WEBKIT_USER_CONTENT_MANAGER(g_object_ref(contenido));
  estado_->sello = sello_nuevo();
  WebKitUserScript* script = webkit_user_script_new(script_del_puente(puente_de_webkit, estado_->sello).c_str(),
                                                    WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(contenido, script);
  webkit_user_script_unref(script);
  webkit_user_content_manager_register_script_message_handler_with_reply(contenido, canal, nullptr);
  estado_->senal = g_signal_connect(contenido, "script-message-with-reply-received::vantel", G_CALLBACK(al_recibir),
                                    estado_.get());
}

// Disconnects first, while the state behind the handler's bare pointer still exists. The view is
// released explicitly because an emitter delivering an event can briefly keep the state alive.
Puente::~Puente() {
  g_signal_handler_disconnect(estado_->contenido, estado_->senal);
  webkit_user_content_manager_unregister_script_message_handler(estado_->contenido, canal);
  usar_vista(nullptr);
  g_object_unref(estado_->contenido);
}

// References the new view before releasing the old one, so passing the same view twice cannot
// destroy it in between. Null lets go of the view.
void Puente::usar_vista(WebKitWebView* vista) {
  if (vista) g_object_ref(vista);
  if (estado_->vista) g_object_unref(estado_->vista);
  estado_->vista = vista;
}

// The emitter may outlive the bridge; its events then find no state and go nowhere.
std::shared_ptr<Emisor> Puente::emisor() const { return std::make_shared<EmisorDeVentana>(estado_); }

}  // namespace vantel::ventana
