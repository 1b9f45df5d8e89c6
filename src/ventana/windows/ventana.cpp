// The window shell on Windows (vantel-ventana.dll): one Win32 window holding a WebView2 web view
// on the embedded page. It loads WebView2's loader (WebView2Loader.dll beside it), which finds the
// runtime installed on the computer; a computer without either gets an error that names WebView2,
// so the start-up message ends with the hint on where to get it. What the page may do is the
// plain code of pagina.h, and its requests are answered by the program (modulo.h): this file only
// carries them across WebView2.
#include "ventana/windows/modulo.h"

#include <windows.h>
#include <shlwapi.h>

#include <atomic>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "plataforma/windows/ancho.h"
#include "vantel/ajustes.h"
#include "ventana/caidas.h"
#include "ventana/puente_comun.h"
#include "ventana/pagina.h"
#include "ventana/windows/webview2.h"

namespace vantel::ventana {

namespace {

namespace wv = webview2;

// Initial outer size in pixels, handed to CreateWindowExW as it stands.
constexpr int ancho_inicial = 1100;
constexpr int alto_inicial = 720;
// Smallest size the user can drag the window to, enforced in WM_GETMINMAXINFO.
constexpr int ancho_minimo = 900;
constexpr int alto_minimo = 600;
// Without a system frame the window is resized from this band around the page.
constexpr int borde = 4;
// Private message that wakes the window's thread to empty `tareas`. It carries no data of its own,
// and the WM_APP range keeps it clear of system messages.
constexpr UINT mensaje_de_tarea = WM_APP + 1;
// Besides registering the window, this name is how a second start finds the first one's window
// through FindWindowW, so both must use the same text.
constexpr const wchar_t* clase_de_ventana = L"VantelVentana";

// --- Text across the Windows calls: UTF-16 there, UTF-8 here ---------------------------------

std::wstring ancho(std::string_view texto) { return plataforma::a_ancho(texto); }
// A null pointer becomes an empty string, so a getter that failed and left its output null needs
// no separate check.
std::string estrecho(const wchar_t* texto) { return texto ? plataforma::de_ancho(texto) : std::string(); }

// A text WebView2 handed over, freed as its contract asks.
std::string tomar(LPWSTR texto) {
  // The text is copied before it is freed. Callers start their pointer at null, so a failed call
  // ends here as an empty string with nothing to free.
  std::string r = estrecho(texto);
  if (texto) CoTaskMemFree(texto);
  return r;
}

// Writes a result code as eight hexadecimal digits for error messages: E_FAIL becomes
// "0x80004005". That is ten characters and the terminator, within the 16 of the buffer.
std::string codigo(HRESULT h) {
  char t[16];
  std::snprintf(t, sizeof t, "0x%08lX", static_cast<unsigned long>(h));
  return t;
}

// Deleter for COM pointers: gives back one reference instead of deleting the object, which may
// have other holders.
template <class T>
struct Liberar {
  void operator()(T* p) const {
    if (p) p->Release();
  }
};
// Owns exactly one reference and does not add it. A pointer received from a getter goes in
// directly; one merely lent to a callback needs AddRef first, as in the two completion handlers
// below.
template <class T>
using Com = std::unique_ptr<T, Liberar<T>>;

// --- WebView2's loader ---------------------------------------------------------------------

struct Cargador {
  // Doubles as the success mark: it is set only when both functions were found, so callers test
  // this one field and otherwise report `error`.
  wv::CrearEntorno crear = nullptr;
  wv::VersionDisponible version = nullptr;
  std::string error;
};

// The folder this library was loaded from.
std::optional<std::filesystem::path> carpeta_propia() {
  // The address of this very function tells Windows which module is meant. The unchanged-refcount
  // flag means the handle is only borrowed and must not be freed.
  HMODULE m = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(&carpeta_propia), &m)) {
    return std::nullopt;
  }
  // Room for the longest path Windows accepts. A result equal to the buffer size means the path
  // was cut, so it counts as not found rather than being used in part.
  std::wstring ruta(32768, L'\0');
  DWORD n = GetModuleFileNameW(m, ruta.data(), static_cast<DWORD>(ruta.size()));
  if (n == 0 || n >= ruta.size()) return std::nullopt;
  // Drops the unused zeros, which would otherwise stay inside the path.
  ruta.resize(n);
  return std::filesystem::path(ruta).parent_path();
}

// Only the loader beside the program is taken, never one from the current folder or the path.
const Cargador& cargador() {
  // Runs once, on first use, even with several threads asking. A failure is kept too: later calls
  // get the same error and do not try to load again.
  static const Cargador c = [] {
    Cargador c;
    auto carpeta = carpeta_propia();
    if (!carpeta) {
      c.error = "No se encontró la carpeta del programa para cargar WebView2.";
      return c;
    }
    std::wstring ruta = (*carpeta / "WebView2Loader.dll").wstring();
    HMODULE m = LoadLibraryExW(ruta.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (m == nullptr) {
      c.error = "No se pudo cargar WebView2: falta WebView2Loader.dll junto al programa (error " +
                std::to_string(GetLastError()) + ").";
      return c;
    }
    c.crear = reinterpret_cast<wv::CrearEntorno>(reinterpret_cast<void*>(GetProcAddress(m, wv::nombre_crear_entorno)));
    c.version =
        reinterpret_cast<wv::VersionDisponible>(reinterpret_cast<void*>(GetProcAddress(m, wv::nombre_version_disponible)));
    // With either function absent, `crear` is cleared as well, so a half-found loader is not taken
    // for a working one.
    if (c.crear == nullptr || c.version == nullptr) {
      c.crear = nullptr;
      c.error = "No se pudo cargar WebView2: WebView2Loader.dll no es el cargador de WebView2.";
    }
    return c;
  }();
  return c;
}

// The runtime's version ("120.0.2210.91"); the error names WebView2 when it is not installed.
Resultado<std::string> version_instalada() {
  const Cargador& c = cargador();
  if (!c.crear) return unexpected(c.error);
  LPWSTR v = nullptr;
  // The null first argument asks for the runtime installed on the computer, not one in a given
  // folder.
  HRESULT h = c.version(nullptr, &v);
  // Taken before the result is checked, so the text is freed on the failing path too.
  std::string texto = tomar(v);
  if (FAILED(h) || texto.empty()) {
    return unexpected("No está instalado el WebView2 Runtime de Microsoft (" + codigo(h) + ").");
  }
  return texto;
}

// --- COM objects for WebView2's callbacks ------------------------------------------------------

// One callback object: counts its references and hands each call to a function.
template <class Interfaz, class... Args>
class Llamada final : public Interfaz {
 public:
  // `iid` is the one handler interface this object answers to besides IUnknown; it must be the
  // identifier that belongs to `Interfaz`, since nothing here checks the pair.
  Llamada(const IID& iid, std::function<HRESULT(Args...)> f) : iid_(iid), f_(std::move(f)) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID pedido, void** objeto) override {
    if (objeto == nullptr) return E_POINTER;
    // WebView2 may ask for the interface before using the handler. A successful answer carries a
    // new reference, which the asker releases; a refused one sets the output to null.
    if (IsEqualIID(pedido, IID_IUnknown) || IsEqualIID(pedido, iid_)) {
      *objeto = static_cast<Interfaz*>(this);
      AddRef();
      return S_OK;
    }
    *objeto = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++cuenta_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is kept in a local because the object's own fields are gone after `delete this`.
    // For the same reason these objects must be created with new.
    ULONG n = --cuenta_;
    if (n == 0) delete this;
    return n;
  }
  // What the function returns goes back to WebView2 as the result of the call.
  HRESULT STDMETHODCALLTYPE Invoke(Args... a) override { return f_(a...); }

 private:
  IID iid_;
  std::function<HRESULT(Args...)> f_;
  // Starts at one: the reference of whoever created the object, who releases it after handing it
  // over. From then on WebView2's reference alone keeps it alive.
  std::atomic<ULONG> cuenta_{1};
};

// The identifiers of the handler interfaces, as published.
constexpr IID iid_entorno_listo = {0x4e8a3389, 0xc9d8, 0x4bd2, {0xb6, 0xb5, 0x12, 0x4f, 0xee, 0x6c, 0xc1, 0x4d}};
constexpr IID iid_controlador_listo = {0x6c4819f3, 0xc9b7, 0x4260, {0x81, 0x27, 0xc9, 0xf5, 0xbd, 0xe7, 0xf6, 0x8c}};
constexpr IID iid_navegacion = {0x9adbe429, 0xf36d, 0x432b, {0x9d, 0xdc, 0xf8, 0x88, 0x1f, 0xbd, 0x76, 0xe3}};
constexpr IID iid_navegacion_hecha = {0xd33a35bf, 0x1c49, 0x4f98, {0x93, 0xab, 0x00, 0x6e, 0x05, 0x33, 0xfe, 0x1c}};
constexpr IID iid_mensaje = {0x57213f19, 0x00e6, 0x49fa, {0x8e, 0x07, 0x89, 0x8e, 0xa0, 0x1e, 0xcb, 0xd2}};
constexpr IID iid_recurso = {0xab00b74c, 0x15f1, 0x4646, {0x80, 0xe8, 0xe7, 0x63, 0x41, 0xd2, 0x5d, 0x71}};
constexpr IID iid_ventana_nueva = {0xd4c185fe, 0xc81c, 0x4989, {0x97, 0xaf, 0x2d, 0x3f, 0xa7, 0xab, 0x56, 0x51}};
constexpr IID iid_permiso = {0x15e1c6a3, 0xc72a, 0x4df3, {0x91, 0xd7, 0xd0, 0x97, 0xfb, 0xec, 0x6b, 0xfd}};
constexpr IID iid_caida = {0x79e0aea4, 0x990b, 0x42d9, {0xaa, 0x1d, 0x0f, 0xcc, 0x2e, 0x5b, 0xc7, 0xf1}};
constexpr IID iid_titulo = {0xf5f2b923, 0x953e, 0x4042, {0x9f, 0x95, 0xf3, 0xa1, 0x18, 0xe1, 0xaf, 0xd4}};

constexpr IID iid_script_hecho = {0x49511172, 0xcc67, 0x4bca, {0x99, 0x23, 0x13, 0x71, 0x12, 0xf4, 0xc4, 0xcc}};
constexpr IID iid_script_agregado = {0xb99369f3, 0x9b11, 0x47b5, {0xbc, 0x6f, 0x8e, 0x78, 0x95, 0xfc, 0xea, 0x17}};

// The common shape of the view's events: the sender, which `registrar` ignores, and the event's
// own arguments.
template <class Args>
using Evento = Llamada<wv::Manejador<Args>, wv::ICoreWebView2*, Args*>;

// Registers `f` for one event of the view; WebView2 keeps its own reference to the handler.
template <class Args, class F>
void registrar(wv::ICoreWebView2& vista,
               HRESULT (STDMETHODCALLTYPE wv::ICoreWebView2::*agregar)(wv::Manejador<Args>*, wv::EventRegistrationToken*),
               const IID& iid, F f) {
  auto* manejador = new Evento<Args>(iid, [f = std::move(f)](wv::ICoreWebView2*, Args* a) { return f(a); });
  // The token would serve to unregister the handler. It is dropped because the handlers stay for
  // as long as the view does.
  wv::EventRegistrationToken t{};
  (vista.*agregar)(manejador, &t);
  // Gives up the creator's reference; if the registration did not take one, the handler is
  // destroyed here.
  manejador->Release();
}

// A completion handler for a script whose result is not needed.
struct ResultadoDeScript : IUnknown {
  // Must stay the first method after those of IUnknown: WebView2 calls it by its position in the
  // table. Both script handlers used here take these same two arguments, so one type serves for
  // them.
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT error, LPCWSTR resultado) = 0;
};
// The returned owner lives until the end of the statement that passes it on, long enough for
// WebView2 to take its own reference.
Com<IUnknown> sin_resultado(const IID& iid) {
  return Com<IUnknown>(new Llamada<ResultadoDeScript, HRESULT, LPCWSTR>(iid, [](HRESULT, LPCWSTR) { return S_OK; }));
}

// --- The window --------------------------------------------------------------------------------

// WebView2's channel has no replies: each request carries a number and its answer comes back as
// a message with it; the core's events come as messages too (pedidos.h). The script runs in the
// top frame only and alone knows this run's seal, which every request carries.
constexpr std::string_view puente_de_webview2 = R"JS((() => {
  'use strict';
  if (window.__vantel || window.top !== window) return;
  const webview = window.chrome && window.chrome.webview;
  if (!webview) return;
  const sello = "@SELLO@";
  const postMessage = webview.postMessage.bind(webview);
  const stringify = JSON.stringify;
  const esperando = new Map();
  let siguiente = 1;
  webview.addEventListener('message', (m) => {
    const d = m.data;
    if (!d || typeof d !== 'object') return;
    if (typeof d.evento === 'string') return emitir(d.evento, d.datos);
    const p = esperando.get(d.id);
    if (!p) return;
    esperando.delete(d.id);
    if (Object.prototype.hasOwnProperty.call(d, 'fallo')) p.rechazar(d.fallo);
    else p.resolver(d.resultado);
  });
  const enviar = (pedido) => new Promise((resolver, rechazar) => {
    const id = siguiente++;
    let texto;
    try {
      texto = stringify({ id, pedido: { ...pedido, sello } });
    } catch (e) {
      return rechazar(String((e && e.message) || e));
    }
    esperando.set(id, { resolver, rechazar });
    postMessage(texto);
  });
)JS";

// Prints the newest printing frame; Chromium's print() returns once its dialog is closed, and the
// page lets go of the frame when told.
constexpr const wchar_t* script_de_impresion =
    L"(() => { const m = document.querySelectorAll('iframe[data-vantel-impresion]');"
    L" const f = m[m.length - 1];"
    L" try { if (f && f.contentWindow) f.contentWindow.print(); }"
    L" finally { window.dispatchEvent(new Event('vantel-impresion-terminada')); } })()";

// All the state of the one window. It belongs to the window's thread; other threads go through
// `en_la_ventana`, which guards the queue with `cerrojo`. The object is not deleted, and so the
// many lambdas that hold it by reference stay valid after the window closes.
struct Ventana {
  // Borrowed from the caller and used by callbacks throughout the run, so the table must outlive
  // the window.
  const LadoDelPrograma* programa = nullptr;
  OpcionesDeVentana opciones;
  std::function<void()> preparar;
  HWND ventana = nullptr;
  // Each of these three is made from the one before: environment, controller, view. They are
  // released in the opposite order when the window is destroyed.
  Com<wv::ICoreWebView2Environment> entorno;
  Com<wv::ICoreWebView2Controller> controlador;
  Com<wv::ICoreWebView2> vista;
  ControlesDeVentana controles;
  // True from the first successful navigation until the browser process falls. While false, core
  // events are dropped and a failure of the page or the engine closes the window with an error.
  bool cargada = false;
  bool trazar = false;
  bool primera_llamada = true;
  CaidasDelMotor caidas;
  // Why the window had to close, if it did; read once the message loop has ended.
  std::optional<std::string> error;

  // Work for the window's thread, from any thread.
  std::mutex cerrojo;
  // Run in order of arrival. One wake-up may run several tasks, and the wake-ups left over then
  // find the queue empty.
  std::deque<std::function<void()>> tareas;
  // False before the window exists and again once it is being destroyed; work offered at those
  // times is discarded.
  std::atomic<bool> viva{false};

  void en_la_ventana(std::function<void()> f) {
    {
      // `viva` is checked under the lock that WM_DESTROY takes to clear it and empty the queue, so
      // no task can slip in after that clean-up.
      std::lock_guard l(cerrojo);
      if (!viva.load()) return;
      tareas.push_back(std::move(f));
    }
    PostMessageW(ventana, mensaje_de_tarea, 0, 0);
  }
};

// Flushed at once so that a program reading the trace sees each step when it happens, whatever
// buffering applies.
void trazar(const char* que) {
  std::fprintf(stderr, "vantel: traza %s\n", que);
  std::fflush(stderr);
}

// Keeps the first error, since later ones tend to follow from it. The close is posted, not done on
// the spot, because callers are often inside a WebView2 callback. WM_CLOSE then leads to
// WM_DESTROY, the loop ends, and `ejecutar_la_ventana` returns the text.
void terminar_con_error(Ventana& v, std::string error) {
  if (!v.error) v.error = std::move(error);
  if (v.ventana) PostMessageW(v.ventana, WM_CLOSE, 0, 0);
}

bool maximizada(const Ventana& v) { return IsZoomed(v.ventana) != FALSE; }

// Leaves a strip of `borde` pixels uncovered, where the mouse reaches the window itself and can
// resize it. A client area of 1100 by 720 gives the view (4,4) to (1096,716). A maximized window
// cannot be resized, so the view fills it.
void ajustar_la_vista(Ventana& v) {
  if (!v.controlador) return;
  RECT r;
  GetClientRect(v.ventana, &r);
  if (!maximizada(v)) InflateRect(&r, -borde, -borde);
  v.controlador->put_Bounds(r);
}

// These call Win32 and WebView2 directly, so they belong on the window's thread. `al_recibir`
// already runs there when it passes them to the program.
ControlesDeVentana controles_de(Ventana& v) {
  return {
      .minimizar = [&v] { ShowWindow(v.ventana, SW_MINIMIZE); },
      .maximizar = [&v] { ShowWindow(v.ventana, maximizada(v) ? SW_RESTORE : SW_MAXIMIZE); },
      .cerrar = [&v] { PostMessageW(v.ventana, WM_CLOSE, 0, 0); },
      .arrastrar =
          [&v] {
            // The move the title bar of a framed window would start, button held.
            ReleaseCapture();
            // Returns only when the user has let go of the window, since Windows runs its own move
            // loop inside this call.
            SendMessageW(v.ventana, WM_NCLBUTTONDOWN, HTCAPTION, 0);
          },
      .maximizada = [&v] { return maximizada(v); },
      .imprimir =
          [&v] {
            if (v.vista) v.vista->ExecuteScript(script_de_impresion, sin_resultado(iid_script_hecho).get());
          },
  };
}

// The core's events, from any thread, delivered on the window's thread in the order they came.
void entregar_evento(Ventana& v, std::string mensaje) {
  // The text is converted on the calling thread and moved into the task, so nothing of the
  // caller's is used later.
  v.en_la_ventana([&v, m = ancho(mensaje)] {
    // Checked when the task runs, not when it is queued: the view may have been lost in between.
    // Events that arrive before the page has loaded are dropped, not kept.
    if (!v.vista || !v.cargada) return;
    LPWSTR uri = nullptr;
    v.vista->get_Source(&uri);
    if (es_de_la_pagina(tomar(uri))) v.vista->PostWebMessageAsJson(m.c_str());
  });
}

// --- The web view ------------------------------------------------------------------------------

HRESULT al_pedir_recurso(Ventana& v, wv::ICoreWebView2WebResourceRequestedEventArgs* a) {
  wv::ICoreWebView2WebResourceRequest* p = nullptr;
  if (FAILED(a->get_Request(&p)) || p == nullptr) return S_OK;
  Com<wv::ICoreWebView2WebResourceRequest> pedido(p);
  LPWSTR uri = nullptr;
  pedido->get_Uri(&uri);
  // The address is reduced to a path and looked up in the program's embedded files; an unknown
  // path gets a short 404 text instead.
  const Recurso* recurso = v.programa->buscar_recurso(ruta_de_la_pagina(tomar(uri)));
  static constexpr unsigned char no_esta[] = "No existe en la página de Vantel.";
  const unsigned char* datos = recurso ? recurso->datos : no_esta;
  // The literal's terminator is left out of the body.
  UINT tamano = static_cast<UINT>(recurso ? recurso->tamano : sizeof no_esta - 1);
  std::string_view tipo = recurso ? v.programa->tipo_de_contenido(recurso->ruta) : "text/plain; charset=utf-8";
  // The stream holds its own copy of the bytes.
  Com<IStream> cuerpo(SHCreateMemStream(datos, tamano));
  if (!cuerpo) return S_OK;
  std::wstring cabeceras = ancho(cabeceras_de_la_pagina(tipo));
  wv::ICoreWebView2WebResourceResponse* r = nullptr;
  if (SUCCEEDED(v.entorno->CreateWebResourceResponse(cuerpo.get(), recurso ? 200 : 404, recurso ? L"OK" : L"Not Found",
                                                     cabeceras.c_str(), &r)) &&
      r != nullptr) {
    // The event arguments take their own reference, so the one received from the creation call is
    // released right after.
    a->put_Response(r);
    r->Release();
  }
  return S_OK;
}

HRESULT al_recibir(Ventana& v, wv::ICoreWebView2WebMessageReceivedEventArgs* a) {
  LPWSTR origen_w = nullptr, texto_w = nullptr;
  a->get_Source(&origen_w);
  std::string origen = tomar(origen_w);
  // A message that is not a string arrives as empty text, and is still passed on for the program
  // to judge.
  std::string texto = SUCCEEDED(a->TryGetWebMessageAsString(&texto_w)) ? tomar(texto_w) : std::string();
  if (es_de_la_pagina(origen) && v.trazar && v.primera_llamada) {
    trazar("primera-llamada");
    v.primera_llamada = false;
  }
  // The program may answer later and from another thread, so the reply goes through the queue. If
  // the window has closed by then, it is discarded.
  v.programa->atender(origen, texto, v.controles, [&v](std::string r) {
    v.en_la_ventana([&v, m = ancho(r)] {
      if (v.vista) v.vista->PostWebMessageAsJson(m.c_str());
    });
  });
  return S_OK;
}

void crear_la_vista(Ventana& v);

HRESULT al_caer(Ventana& v, wv::ICoreWebView2ProcessFailedEventArgs* a) {
  // Stays at -1 if the kind cannot be read.
  int tipo = -1;
  a->get_ProcessFailedKind(&tipo);
  const char* que = tipo == wv::cayo_el_navegador ? "El proceso de WebView2 se cayó"
                                                  : "El proceso de WebView2 que dibuja la página se cayó";
  // Before the first load there is nothing to return to, so the fall ends the start with an error
  // instead of a reload.
  if (!v.cargada) {
    terminar_con_error(v, std::string(que) + " antes de mostrar la página.");
    return S_OK;
  }
  std::fprintf(stderr, "vantel: %s\n", que);
  // `caidas` decides from the time of this fall whether another recovery is due; if not, the
  // window stays open as it is.
  if (!v.caidas.volver_a_cargar(std::chrono::steady_clock::now())) return S_OK;
  if (tipo == wv::cayo_el_navegador) {
    // The whole engine is gone: a new one is started for the same window.
    v.en_la_ventana([&v] {
      // Queued because this handler is being called by the very view that is to be released. The
      // controller is closed before its references go, and the environment is kept to build the
      // next view.
      if (v.controlador) v.controlador->Close();
      v.vista.reset();
      v.controlador.reset();
      // Puts the window back in its start-up state: events are dropped until the new view has
      // loaded, and a failure meanwhile closes the window.
      v.cargada = false;
      crear_la_vista(v);
    });
  } else if (tipo == wv::cayo_el_dibujo) {
    // The browser process is still there, so the same view and its handlers can go on. Other kinds
    // of fall lead to no reload.
    v.vista->Reload();
  }
  return S_OK;
}

// Serves both the main page and its frames, so the same rule holds for either.
HRESULT al_filtrar(wv::ICoreWebView2NavigationStartingEventArgs* a) {
  LPWSTR uri = nullptr;
  a->get_Uri(&uri);
  // Outside addresses open through `abrir_enlace`, never inside the window.
  if (!navegacion_permitida(tomar(uri))) a->put_Cancel(TRUE);
  return S_OK;
}

// Runs for each new view, since settings, script and handlers belong to the view and are lost with
// it. The navigation comes last so that everything is in place when the page asks for its first
// file.
void preparar_la_vista(Ventana& v) {
  auto& w = *v.vista;
  wv::ICoreWebView2Settings* a = nullptr;
  if (SUCCEEDED(w.get_Settings(&a)) && a != nullptr) {
    a->put_AreDevToolsEnabled(FALSE);
    a->put_IsStatusBarEnabled(FALSE);
    a->put_AreHostObjectsAllowed(FALSE);
    a->put_IsZoomControlEnabled(FALSE);
    a->put_IsBuiltInErrorPageEnabled(FALSE);
    // The bridge depends on this: without web messages no request of the page would arrive.
    a->put_IsWebMessageEnabled(TRUE);
    a->Release();
  }
  // Runs in each new document ahead of the page's own scripts, so the bridge is there when they
  // start. The seal is filled in here, because it changes with each run.
  w.AddScriptToExecuteOnDocumentCreated(ancho(script_del_puente(puente_de_webview2, v.programa->sello)).c_str(),
                                        sin_resultado(iid_script_agregado).get());
  // WebView2 raises the resource event only for addresses that match a filter; without this line
  // the page's files would not be served.
  w.AddWebResourceRequestedFilter(ancho(std::string(prefijo_de_la_pagina) + "*").c_str(), wv::contexto_de_todo);
  registrar(w, &wv::ICoreWebView2::add_WebResourceRequested, iid_recurso,
            [&v](auto* a) { return al_pedir_recurso(v, a); });
  registrar(w, &wv::ICoreWebView2::add_WebMessageReceived, iid_mensaje, [&v](auto* a) { return al_recibir(v, a); });
  registrar(w, &wv::ICoreWebView2::add_NavigationStarting, iid_navegacion, [](auto* a) { return al_filtrar(a); });
  registrar(w, &wv::ICoreWebView2::add_FrameNavigationStarting, iid_navegacion, [](auto* a) { return al_filtrar(a); });
  registrar(w, &wv::ICoreWebView2::add_NewWindowRequested, iid_ventana_nueva, [](auto* a) {
    a->put_Handled(TRUE);  // no second window: the page's links go through `abrir_enlace`
    return S_OK;
  });
  registrar(w, &wv::ICoreWebView2::add_PermissionRequested, iid_permiso, [](auto* a) {
    a->put_State(wv::permiso_denegado);
    return S_OK;
  });
  registrar(w, &wv::ICoreWebView2::add_ProcessFailed, iid_caida, [&v](auto* a) { return al_caer(v, a); });
  registrar(w, &wv::ICoreWebView2::add_NavigationCompleted, iid_navegacion_hecha, [&v](auto* a) {
    BOOL bien = FALSE;
    a->get_IsSuccess(&bien);
    // After the first success, a failed navigation is ignored here: it neither closes the window
    // nor clears `cargada`.
    if (bien) {
      if (!v.cargada && v.trazar) trazar("pagina-cargada");
      v.cargada = true;
    } else if (!v.cargada) {
      int estado = 0;
      a->get_WebErrorStatus(&estado);
      terminar_con_error(v, "WebView2 no pudo cargar la página (" + std::string(inicio_de_la_pagina) + "): estado " +
                                std::to_string(estado) + ".");
    }
    return S_OK;
  });
  // This event has no arguments of its own, hence the plain IUnknown; the title is read from the
  // view. An empty title shows as "Vantel".
  registrar(w, &wv::ICoreWebView2::add_DocumentTitleChanged, iid_titulo, [&v](IUnknown*) {
    LPWSTR titulo = nullptr;
    v.vista->get_DocumentTitle(&titulo);
    std::string t = tomar(titulo);
    SetWindowTextW(v.ventana, ancho(t.empty() ? "Vantel" : t).c_str());
    return S_OK;
  });
  w.Navigate(ancho(inicio_de_la_pagina).c_str());
}

// Only starts the work; the view arrives later in the callback, through the message loop. Used at
// start-up and again after the browser process falls, with `entorno` already set both times.
void crear_la_vista(Ventana& v) {
  auto* listo = new Llamada<wv::ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, HRESULT,
                            wv::ICoreWebView2Controller*>(
      iid_controlador_listo, [&v](HRESULT h, wv::ICoreWebView2Controller* c) -> HRESULT {
        if (FAILED(h) || c == nullptr) {
          terminar_con_error(v, "WebView2 no pudo crear la vista de la página (" + codigo(h) + ").");
          return S_OK;
        }
        // The controller is only lent for the length of the callback, so a reference is added
        // before it is kept.
        c->AddRef();
        v.controlador.reset(c);
        wv::ICoreWebView2* w = nullptr;
        if (FAILED(c->get_CoreWebView2(&w)) || w == nullptr) {
          terminar_con_error(v, "WebView2 no dio la vista de la página.");
          return S_OK;
        }
        // No AddRef here: the getter already returned a reference of our own.
        v.vista.reset(w);
        ajustar_la_vista(v);
        v.controlador->put_IsVisible(TRUE);
        v.controlador->MoveFocus(wv::foco_programatico);
        preparar_la_vista(v);
        return S_OK;
      });
  HRESULT h = v.entorno->CreateCoreWebView2Controller(v.ventana, listo);
  listo->Release();
  // Covers a request refused at once; failures during the creation itself are reported in the
  // callback.
  if (FAILED(h)) terminar_con_error(v, "WebView2 no pudo crear la vista de la página (" + codigo(h) + ").");
}

// First link of the chain: environment, then controller, then view, each begun in the callback of
// the previous one. It returns before any of them is ready.
void crear_el_entorno(Ventana& v, wv::CrearEntorno crear) {
  // The page's storage (its few local records) lives beside the program's logs.
  std::wstring datos = v.programa->carpeta_de_datos.wstring();
  auto* listo = new Llamada<wv::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, HRESULT,
                            wv::ICoreWebView2Environment*>(
      iid_entorno_listo, [&v](HRESULT h, wv::ICoreWebView2Environment* e) -> HRESULT {
        if (FAILED(h) || e == nullptr) {
          terminar_con_error(v, "No se pudo iniciar el WebView2 Runtime de Microsoft (" + codigo(h) + ").");
          return S_OK;
        }
        e->AddRef();
        v.entorno.reset(e);
        crear_la_vista(v);
        return S_OK;
      });
  // The nulls choose the installed runtime and default options; only the storage folder is given.
  HRESULT h = crear(nullptr, datos.c_str(), nullptr, listo);
  listo->Release();
  if (h == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)) {
    terminar_con_error(v, "No está instalado el WebView2 Runtime de Microsoft.");
  } else if (FAILED(h)) {
    terminar_con_error(v, "No se pudo iniciar el WebView2 Runtime de Microsoft (" + codigo(h) + ").");
  }
}

// --- The Win32 window --------------------------------------------------------------------------

LRESULT borde_bajo(HWND hwnd, LPARAM lp) {
  // The coordinates are signed 16-bit screen positions, negative on a monitor to the left of or
  // above the main one: 0xFFF6 is -10. Read as unsigned they would land far off to the right.
  POINT p{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
  ScreenToClient(hwnd, &p);
  RECT r;
  GetClientRect(hwnd, &r);
  const int esquina = borde * 4;  // corners are easier to grab than the thin band
  bool izq = p.x < borde, der = p.x >= r.right - borde, arr = p.y < borde, aba = p.y >= r.bottom - borde;
  bool izq_e = p.x < esquina, der_e = p.x >= r.right - esquina, arr_e = p.y < esquina, aba_e = p.y >= r.bottom - esquina;
  // Corners go before edges, or the edge tests would take their points. In a client area of 1100
  // by 720, (10,2) lies in the top band and within 16 of the left side, so it is the top-left
  // corner; (100,2) is just the top edge.
  if ((arr && izq_e) || (izq && arr_e)) return HTTOPLEFT;
  if ((arr && der_e) || (der && arr_e)) return HTTOPRIGHT;
  if ((aba && izq_e) || (izq && aba_e)) return HTBOTTOMLEFT;
  if ((aba && der_e) || (der && aba_e)) return HTBOTTOMRIGHT;
  if (arr) return HTTOP;
  if (aba) return HTBOTTOM;
  if (izq) return HTLEFT;
  if (der) return HTRIGHT;
  return HTCLIENT;
}

LRESULT CALLBACK procedimiento(HWND hwnd, UINT m, WPARAM wp, LPARAM lp) {
  // Null until WM_NCCREATE has stored it, and some messages come earlier, WM_GETMINMAXINFO among
  // them; hence the checks on `v` below.
  auto* v = reinterpret_cast<Ventana*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  switch (m) {
    case WM_NCCREATE: {
      auto* c = reinterpret_cast<CREATESTRUCTW*>(lp);
      // The pointer given to CreateWindowExW. The message then goes on to DefWindowProcW, whose
      // answer lets the creation continue.
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(c->lpCreateParams));
      break;
    }
    case WM_NCCALCSIZE:
      // The page draws the title bar: the whole window is client area.
      if (wp == TRUE) return 0;
      break;
    case WM_NCHITTEST:
      // A maximized window offers no edges to drag.
      if (v && !maximizada(*v)) return borde_bajo(hwnd, lp);
      return HTCLIENT;
    case WM_GETMINMAXINFO: {
      auto* i = reinterpret_cast<MINMAXINFO*>(lp);
      i->ptMinTrackSize = {ancho_minimo, alto_minimo};
      return 0;
    }
    case WM_SIZE:
      // Also covers maximizing and restoring, where the strip around the view disappears or comes
      // back.
      if (v) ajustar_la_vista(*v);
      return 0;
    case WM_MOVE:
      // The view cannot tell that its parent has moved; it needs to know to place what it draws in
      // windows of its own, such as drop-down lists.
      if (v && v->controlador) v->controlador->NotifyParentWindowPositionChanged();
      return 0;
    case WM_ERASEBKGND: {
      // Fills the window with a plain colour until the page covers it, and afterwards the strip
      // around the view. Returning 1 tells Windows the background is done.
      RECT r;
      GetClientRect(hwnd, &r);
      HBRUSH fondo = CreateSolidBrush(RGB(0xD9, 0xE1, 0xDF));
      FillRect(reinterpret_cast<HDC>(wp), &r, fondo);
      DeleteObject(fondo);
      return 1;
    }
    case mensaje_de_tarea:
      if (v) {
        std::deque<std::function<void()>> tareas;
        {
          std::lock_guard l(v->cerrojo);
          // The queue is emptied under the lock but run outside it: a task may itself call
          // `en_la_ventana`, which would otherwise wait for a lock its own thread holds. Anything
          // added meanwhile gets its own wake-up.
          tareas.swap(v->tareas);
        }
        for (auto& t : tareas) t();
      }
      return 0;
    case WM_DESTROY:
      if (v) {
        {
          std::lock_guard l(v->cerrojo);
          // Comes first, so that other threads stop queuing before the objects their tasks use are
          // released.
          v->viva.store(false);
          v->tareas.clear();
        }
        // The controller is closed while the window still exists, then the references go from the
        // view back to the environment.
        if (v->controlador) v->controlador->Close();
        v->vista.reset();
        v->controlador.reset();
        v->entorno.reset();
        // From here on `terminar_con_error` only records the text and posts nothing.
        v->ventana = nullptr;
      }
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  // This default handling is what turns WM_CLOSE into the destruction of the window.
  return DefWindowProcW(hwnd, m, wp, lp);
}

std::string ultimo_error() { return plataforma::texto_de_error_windows(GetLastError()); }

// One window per user: the name of a mutex of the user's session; a later start finds it taken
// and brings the open window to the front.
HANDLE tomar_la_ventana() {
  std::wstring nombre = L"Local\\" + ancho(ajustes::identificador) + L".ventana";
  HANDLE m = CreateMutexW(nullptr, TRUE, nombre.c_str());
  // When the name exists, Windows still returns a valid handle, so only the last error tells the
  // two cases apart, and it must be read before any other call. The extra handle is closed so it
  // does not keep the name alive.
  if (m != nullptr && GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(m);
    return nullptr;
  }
  return m;
}

// Does not fail: with no runtime it gives the same placeholder the program uses when the shell is
// not loaded.
std::string version_de_webview2() {
  auto v = version_instalada();
  return v ? *v : std::string("webview?");
}

Hecho ejecutar_la_ventana(const LadoDelPrograma& programa, const OpcionesDeVentana& opciones, const std::function<void()>& preparar) {
  // The runtime and the page are checked before the window is claimed, so a start that could not
  // show anything does not take the user's only place.
  auto version = version_instalada();
  if (!version) return unexpected(version.error());
  if (programa.buscar_recurso("/index.html") == nullptr) return unexpected(std::string("El programa se construyó sin su página."));

  HANDLE unica = tomar_la_ventana();
  if (unica == nullptr) {
    if (HWND otra = FindWindowW(clase_de_ventana, nullptr)) {
      // A minimized window must be restored first; bringing it to the foreground alone would leave
      // it minimized.
      if (IsIconic(otra)) ShowWindow(otra, SW_RESTORE);
      SetForegroundWindow(otra);
    }
    std::fputs("vantel: ya hay una ventana de Vantel abierta; se la trajo al frente.\n", stderr);
    return {};
  }
  if (opciones.al_ser_la_unica) {
    if (auto r = opciones.al_ser_la_unica(); !r) return r;
  }

  // WebView2 calls back on the thread that created it, which must be a single-threaded apartment.
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
    return unexpected(std::string("No se pudo preparar la ventana para WebView2."));
  }
  // The running program's module, not this library's, so the icon below comes from the program's
  // resources.
  HINSTANCE instancia = GetModuleHandleW(nullptr);
  WNDCLASSEXW clase{};
  clase.cbSize = sizeof clase;
  clase.lpfnWndProc = procedimiento;
  clase.hInstance = instancia;
  clase.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // the arrow
  clase.hIcon = LoadIconW(instancia, MAKEINTRESOURCEW(1));
  clase.lpszClassName = clase_de_ventana;
  if (RegisterClassExW(&clase) == 0) return unexpected("No se pudo crear la ventana de Vantel: " + ultimo_error());

  // Lives until the process ends: threads may still emit into it after the window is gone.
  auto* v = new Ventana;
  v->programa = &programa;
  v->opciones = opciones;
  v->preparar = preparar;
  // With no buffer the call returns the size needed, and zero when the variable does not exist.
  v->trazar = GetEnvironmentVariableW(L"VANTEL_TRAZA_ARRANQUE", nullptr, 0) > 0;
  v->controles = controles_de(*v);
  v->ventana = CreateWindowExW(0, clase_de_ventana, L"Vantel",
                               WS_POPUP | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_SYSMENU, CW_USEDEFAULT,
                               CW_USEDEFAULT, ancho_inicial, alto_inicial, nullptr, nullptr, instancia, v);
  if (v->ventana == nullptr) return unexpected("No se pudo crear la ventana de Vantel: " + ultimo_error());
  // Set only once `ventana` holds the handle, because queued work is announced by posting to it.
  v->viva.store(true);
  ShowWindow(v->ventana, SW_SHOWNORMAL);
  UpdateWindow(v->ventana);
  // Connected before the page exists; `entregar_evento` drops what comes until it has loaded.
  programa.recibir_eventos([v](std::string m) { entregar_evento(*v, std::move(m)); });
  // `crear` is not null here, since `version_instalada` succeeded with this same loader. The call
  // only begins the start-up, which the message loop carries on.
  crear_el_entorno(*v, cargador().crear);
  if (v->preparar) v->preparar();

  MSG m;
  // Zero means WM_QUIT and -1 an error; both end the loop.
  while (GetMessageW(&m, nullptr, 0, 0) > 0) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  // Frees the name once the window is gone, so that a later start can open a new one.
  CloseHandle(unica);
  if (v->error) return unexpected(*v->error);
  return {};
}

}  // namespace

}  // namespace vantel::ventana

// C linkage keeps the exported name exactly as `simbolo_del_modulo` spells it, which is how the
// program looks it up.
extern "C" __declspec(dllexport) const vantel::ventana::ModuloDeVentana* vantel_modulo_de_ventana() {
  // One table for the life of the library: the program asks for it more than once and keeps the
  // pointer. The entries must follow the order of the fields in ModuloDeVentana.
  static const vantel::ventana::ModuloDeVentana modulo{vantel::ventana::version_de_webview2,
                                                       vantel::ventana::ejecutar_la_ventana};
  return &modulo;
}
