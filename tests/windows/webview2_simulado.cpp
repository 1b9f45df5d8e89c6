// A stand-in for WebView2's loader (built as WebView2Loader.dll), for the window's tests under
// Wine, which has no WebView2 runtime. It hands the shell a web view that plays a page's life
// through the shell's own handlers: the page's files are asked for, a navigation away and a new
// window are tried, the page sends its requests, and the page closes the window. Everything the
// shell does in return goes, one line per event, to the file named by VANTEL_WEBVIEW2_INFORME.
#include <windows.h>
#include <objidl.h>
#include <shlwapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ventana/windows/webview2.h"

namespace wv = vantel::ventana::webview2;

namespace {

// Opened when the first environment is created and shared by all the objects below. It stays null
// without the environment variable, and then nothing is written.
std::FILE* informe = nullptr;

// Converts to UTF-8 in two calls, the first to measure. The -1 makes the count include the
// terminator, so the string gets n - 1 characters: "ñ" measures 3 and gives 2 bytes. The second
// call's terminator lands on the string's own. Null gives a visible mark, and a failed measure an
// empty string.
std::string estrecho(const wchar_t* t) {
  if (!t) return "(nulo)";
  int n = WideCharToMultiByte(CP_UTF8, 0, t, -1, nullptr, 0, nullptr, nullptr);
  std::string r(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, t, -1, r.data(), n, nullptr, nullptr);
  return r;
}

void anotar(const std::string& linea) {
  if (!informe) return;
  std::fprintf(informe, "%s\n", linea.c_str());
  // Written out line by line, so the report holds everything up to the last event even if the
  // process ends abruptly.
  std::fflush(informe);
}

// Strings handed out through COM are freed by the receiver with CoTaskMemFree, so they must come
// from the matching allocator. The extra character is for the terminator.
LPWSTR copia(const std::wstring& t) {
  auto* r = static_cast<LPWSTR>(CoTaskMemAlloc((t.size() + 1) * sizeof(wchar_t)));
  wcscpy(r, t.c_str());
  return r;
}

// Overrides one of the interface's numbered placeholder methods, for instance HUECO(4) gives
// hueco_4. Calling one returns an error code, and the methods the test does play are written out
// by name.
#define HUECO(n) \
  HRESULT STDMETHODCALLTYPE hueco_##n() override { return E_NOTIMPL; }

// Reference counting for every simulated object. The count starts at 1, which is the creator's own
// reference, and reaching 0 deletes the object, so they must be created with `new` and let go with
// Release.
template <class I>
struct Objeto : I {
  ULONG cuenta = 1;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** o) override {
    *o = this;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++cuenta; }
  ULONG STDMETHODCALLTYPE Release() override {
    // Copied first because after `delete this` the member can no longer be read.
    ULONG n = --cuenta;
    if (n == 0) delete this;
    return n;
  }
  // Virtual so that the deletion in Release also runs the derived destructor; ArgsRecurso relies
  // on that to let go of its request and response.
  virtual ~Objeto() = default;
};

struct Ajustes : Objeto<wv::ICoreWebView2Settings> {
  HUECO(1) HUECO(2) HUECO(3) HUECO(5) HUECO(6) HUECO(7) HUECO(9) HUECO(11) HUECO(12) HUECO(13) HUECO(15) HUECO(17)
  HRESULT STDMETHODCALLTYPE put_IsWebMessageEnabled(BOOL b) override { return anotar_ajuste("mensajes", b); }
  HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL b) override { return anotar_ajuste("barra", b); }
  HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL b) override { return anotar_ajuste("herramientas", b); }
  HRESULT STDMETHODCALLTYPE put_AreHostObjectsAllowed(BOOL b) override { return anotar_ajuste("objetos", b); }
  HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL b) override { return anotar_ajuste("zoom", b); }
  HRESULT STDMETHODCALLTYPE put_IsBuiltInErrorPageEnabled(BOOL b) override { return anotar_ajuste("error", b); }
  // Writes one line per setting the shell changes, such as "ajuste zoom=no", in the order of the
  // calls. The value is not stored, as nothing here acts on it.
  static HRESULT anotar_ajuste(const char* que, BOOL b) {
    anotar(std::string("ajuste ") + que + "=" + (b ? "si" : "no"));
    return S_OK;
  }
};

struct Pedido : Objeto<wv::ICoreWebView2WebResourceRequest> {
  std::wstring uri;
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* u) override {
    *u = copia(uri);
    return S_OK;
  }
};

// Plain storage for an answer: `CreateWebResourceResponse` fills it in and `pedir_recurso` reads
// it after the shell's handler has returned.
struct Respuesta : Objeto<wv::ICoreWebView2WebResourceResponse> {
  int estado = 0;
  std::string cabeceras;
  std::string cuerpo;
};

// Arguments of one resource request. It owns its request from the start and, once the handler sets
// one, a reference to the response; the destructor gives both back.
struct ArgsRecurso : Objeto<wv::ICoreWebView2WebResourceRequestedEventArgs> {
  Pedido* pedido = new Pedido;
  Respuesta* respuesta = nullptr;
  ~ArgsRecurso() override {
    pedido->Release();
    if (respuesta) respuesta->Release();
  }
  HUECO(1)
  HRESULT STDMETHODCALLTYPE get_Request(wv::ICoreWebView2WebResourceRequest** p) override {
    // The caller receives a reference of its own and releases it when done, so the count goes up
    // before the pointer is handed over.
    pedido->AddRef();
    *p = pedido;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Response(wv::ICoreWebView2WebResourceResponse* r) override {
    // The handler may release its reference as soon as it has set the response, and the response
    // is read after that.
    r->AddRef();
    // The downcast holds because the responses come from this file's own
    // `CreateWebResourceResponse`, which creates exactly this type.
    respuesta = static_cast<Respuesta*>(r);
    return S_OK;
  }
};

struct ArgsNavegacion : Objeto<wv::ICoreWebView2NavigationStartingEventArgs> {
  std::wstring uri;
  // Starts as not cancelled, as a navigation goes ahead unless the handler objects; `navegar`
  // reads it after the call.
  BOOL cancelada = FALSE;
  HUECO(1) HUECO(2) HUECO(3) HUECO(4)
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* u) override {
    *u = copia(uri);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL c) override {
    cancelada = c;
    return S_OK;
  }
};

struct ArgsHecha : Objeto<wv::ICoreWebView2NavigationCompletedEventArgs> {
  HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* b) override {
    *b = TRUE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_WebErrorStatus(int* e) override {
    *e = 0;
    return S_OK;
  }
};

// One message from the page. `origen` is what the shell sees as the sender's address, so the play
// can pretend to be another site without navigating there.
struct ArgsMensaje : Objeto<wv::ICoreWebView2WebMessageReceivedEventArgs> {
  std::wstring origen, texto;
  HUECO(1)
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* o) override {
    *o = copia(origen);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* t) override {
    *t = copia(texto);
    return S_OK;
  }
};

struct ArgsVentanaNueva : Objeto<wv::ICoreWebView2NewWindowRequestedEventArgs> {
  BOOL atendida = FALSE;
  HUECO(1) HUECO(2)
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* u) override {
    *u = copia(L"https://vantel.example/otra");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL h) override {
    atendida = h;
    return S_OK;
  }
};

struct Entorno;

// The web view that plays the page. The add_ methods keep the shell's handlers, and `Navigate`
// then calls them directly, so the handlers for navigation, resources, messages and new windows
// must be registered before it. Replies come back through `PostWebMessageAsJson`, which counts
// them to decide when the page closes the window.
struct Vista : Objeto<wv::ICoreWebView2> {
  Entorno* entorno = nullptr;
  std::wstring fuente;
  wv::ICoreWebView2WebResourceRequestedEventHandler* al_pedir = nullptr;
  wv::ICoreWebView2WebMessageReceivedEventHandler* al_recibir = nullptr;
  wv::ICoreWebView2NavigationStartingEventHandler* al_navegar = nullptr;
  wv::ICoreWebView2NavigationCompletedEventHandler* al_terminar = nullptr;
  wv::ICoreWebView2NewWindowRequestedEventHandler* al_abrir = nullptr;
  bool con_script = false;
  std::wstring sello;
  int respuestas = 0;

  HUECO(4) HUECO(6) HUECO(7) HUECO(8) HUECO(9) HUECO(10) HUECO(11) HUECO(12) HUECO(14) HUECO(16) HUECO(17) HUECO(18)
  HUECO(19) HUECO(20) HUECO(22) HUECO(24) HUECO(26) HUECO(28) HUECO(31) HUECO(33) HUECO(34) HUECO(35) HUECO(36)
  HUECO(37) HUECO(38) HUECO(39) HUECO(40) HUECO(41) HUECO(43) HUECO(45) HUECO(47) HUECO(48) HUECO(49) HUECO(50)
  HUECO(51) HUECO(52) HUECO(54)

  HRESULT STDMETHODCALLTYPE get_Settings(wv::ICoreWebView2Settings** a) override {
    *a = new Ajustes;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* u) override {
    *u = copia(fuente);
    return S_OK;
  }
  // Takes a reference because the shell may release its own after registering. There is one place
  // per event, so a later handler takes over from an earlier one.
  template <class H>
  static HRESULT guardar(H*& donde, H* h) {
    h->AddRef();
    donde = h;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_NavigationStarting(wv::ICoreWebView2NavigationStartingEventHandler* h,
                                                   wv::EventRegistrationToken*) override {
    return guardar(al_navegar, h);
  }
  HRESULT STDMETHODCALLTYPE add_NavigationCompleted(wv::ICoreWebView2NavigationCompletedEventHandler* h,
                                                    wv::EventRegistrationToken*) override {
    return guardar(al_terminar, h);
  }
  // Accepted but not kept: the play has no frames. Permission requests, engine failures and title
  // changes are treated the same way, so their handlers are never called.
  HRESULT STDMETHODCALLTYPE add_FrameNavigationStarting(wv::ICoreWebView2NavigationStartingEventHandler*,
                                                        wv::EventRegistrationToken*) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_PermissionRequested(wv::ICoreWebView2PermissionRequestedEventHandler*,
                                                    wv::EventRegistrationToken*) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_ProcessFailed(wv::ICoreWebView2ProcessFailedEventHandler*,
                                              wv::EventRegistrationToken*) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(LPCWSTR script, IUnknown*) override {
    std::wstring s(script);
    con_script = s.find(L"window.__vantel") != std::wstring::npos;
    anotar(std::string("script del puente ") + (con_script ? "si" : "no"));
    // The seal the script sends with each request, as the page's bridge would.
    constexpr std::wstring_view antes = L"const sello = \"";
    // Takes the text between the marker and the next quote: from `const sello = "ab12"` it gets
    // ab12. Without the marker the seal stays empty and the report says 0 digits.
    if (auto i = s.find(antes); i != std::wstring::npos) {
      i += antes.size();
      sello = s.substr(i, s.find(L'"', i) - i);
    }
    // Only the length is written, since the seal changes with each run and would make the reports
    // differ.
    anotar("sello de " + std::to_string(sello.size()) + " cifras");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR script, IUnknown*) override {
    std::wstring s(script);
    // Tells the script that announces the end of printing, the outcome of the page's print
    // request, from any other script the shell runs.
    anotar(std::string("script ") + (s.find(L"vantel-impresion-terminada") != std::wstring::npos ? "imprimir" : "otro"));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Reload() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR json) override;
  HRESULT STDMETHODCALLTYPE add_WebMessageReceived(wv::ICoreWebView2WebMessageReceivedEventHandler* h,
                                                   wv::EventRegistrationToken*) override {
    return guardar(al_recibir, h);
  }
  HRESULT STDMETHODCALLTYPE add_NewWindowRequested(wv::ICoreWebView2NewWindowRequestedEventHandler* h,
                                                   wv::EventRegistrationToken*) override {
    return guardar(al_abrir, h);
  }
  HRESULT STDMETHODCALLTYPE add_DocumentTitleChanged(wv::ICoreWebView2DocumentTitleChangedEventHandler*,
                                                     wv::EventRegistrationToken*) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_DocumentTitle(LPWSTR* t) override {
    *t = copia(L"Vantel");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_WebResourceRequested(wv::ICoreWebView2WebResourceRequestedEventHandler* h,
                                                     wv::EventRegistrationToken*) override {
    return guardar(al_pedir, h);
  }
  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR uri, int) override {
    anotar("filtro " + estrecho(uri));
    return S_OK;
  }

  // Plays one request for a file. The handler must set the response before it returns, because the
  // result is read straight after the call. The line shows the status, whether the policy was sent
  // and the size of the body.
  void pedir_recurso(const std::wstring& uri) {
    auto* a = new ArgsRecurso;
    a->pedido->uri = uri;
    al_pedir->Invoke(this, a);
    if (!a->respuesta) {
      anotar("recurso " + estrecho(uri.c_str()) + " sin respuesta");
    } else {
      bool politica = a->respuesta->cabeceras.find("Content-Security-Policy: default-src 'self'") != std::string::npos;
      anotar("recurso " + estrecho(uri.c_str()) + " " + std::to_string(a->respuesta->estado) +
             (politica ? " con-politica" : " sin-politica") + " " + std::to_string(a->respuesta->cuerpo.size()) + "B");
    }
    a->Release();
  }
  // Offers an address to the shell and returns whether it may be followed. The decision is read
  // before Release, which may destroy the arguments.
  bool navegar(const std::wstring& uri) {
    auto* a = new ArgsNavegacion;
    a->uri = uri;
    al_navegar->Invoke(this, a);
    bool cancelada = a->cancelada;
    a->Release();
    anotar("navegar " + estrecho(uri.c_str()) + (cancelada ? " cancelada" : " seguida"));
    return !cancelada;
  }
  // One request {"id", "pedido"} as the bridge script sends it: with the seal, unless `sellado`
  // is false (what a script other than the bridge could send).
  void mensaje(const std::wstring& origen, int id, const std::wstring& pedido, bool sellado = true) {
    std::wstring p = pedido;
    // Inserts the seal before the closing brace, so {"ventana":"imprimir"} becomes
    // {"ventana":"imprimir","sello":"..."}. The request must therefore end in a brace, with no
    // blanks after it, and have at least one member for the comma to follow.
    if (sellado) p.insert(p.size() - 1, L",\"sello\":\"" + sello + L"\"");
    auto* a = new ArgsMensaje;
    a->origen = origen;
    a->texto = L"{\"id\":" + std::to_wstring(id) + L",\"pedido\":" + p + L"}";
    al_recibir->Invoke(this, a);
    a->Release();
  }

  // Plays the whole visit inside this one call: the page and its files load, two ways out are
  // tried and five requests are sent. The shell's handlers therefore run before its own call to
  // Navigate has returned.
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override {
    std::wstring u(uri);
    // If the shell refuses its own page the play ends here: no requests are sent, so the window is
    // not asked to close either.
    if (!navegar(u)) return S_OK;
    fuente = u;
    pedir_recurso(u);
    // A file beside the page, made by replacing what follows the last slash, to record how the
    // shell answers when a file is not there.
    pedir_recurso(u.substr(0, u.rfind(L'/') + 1) + L"no-existe.js");
    auto* h = new ArgsHecha;
    al_terminar->Invoke(this, h);
    h->Release();
    // The page's life, as a page would play it.
    navegar(L"https://vantel.example/fuera");
    auto* n = new ArgsVentanaNueva;
    al_abrir->Invoke(this, n);
    // Handled means the shell took charge of the request, so no window is opened by the engine;
    // that is what the report calls negada.
    anotar(std::string("ventana nueva ") + (n->atendida ? "negada" : "abierta"));
    n->Release();
    // Comes from another address although it carries the right seal, so the origin is the only
    // thing wrong with it.
    mensaje(L"https://vantel.example/", 1, L"{\"ventana\":\"maximizada\"}");
    mensaje(fuente, 2, L"{\"comando\":\"version_del_programa\"}");
    mensaje(fuente, 3, L"{\"comando\":\"no_existe\"}");
    mensaje(fuente, 4, L"{\"ventana\":\"imprimir\"}");
    // The opposite case: the page's own address without the seal. It is the last of the five
    // requests whose replies are counted before closing.
    mensaje(fuente, 5, L"{\"ventana\":\"maximizada\"}", false);
    return S_OK;
  }
};

// Holds the creator's reference to the view and hands out further ones through `get_CoreWebView2`.
// The shell's calls for size and closing end up in the report.
struct Controlador : Objeto<wv::ICoreWebView2Controller> {
  Vista* vista = nullptr;
  HUECO(1) HUECO(3) HUECO(5) HUECO(6) HUECO(7) HUECO(8) HUECO(9) HUECO(11) HUECO(12) HUECO(13) HUECO(14) HUECO(15)
  HUECO(16) HUECO(17) HUECO(18) HUECO(19) HUECO(20)
  HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT r) override {
    // Records width and height, not the corners, so the line does not depend on where the area
    // begins.
    anotar("limites " + std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE MoveFocus(int) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Close() override {
    anotar("cerrada");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_CoreWebView2(wv::ICoreWebView2** v) override {
    vista->AddRef();
    *v = vista;
    return S_OK;
  }
};

struct Entorno : Objeto<wv::ICoreWebView2Environment> {
  HWND ventana = nullptr;
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND padre, wv::ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* h) override {
    ventana = padre;
    auto* c = new Controlador;
    c->vista = new Vista;
    c->vista->entorno = this;
    // The handler runs before this method returns. The Release that follows gives up the creator's
    // reference, so the controller lives on only if the shell took its own.
    h->Invoke(S_OK, c);
    c->Release();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* contenido, int estado, LPCWSTR, LPCWSTR cabeceras,
                                                      wv::ICoreWebView2WebResourceResponse** r) override {
    // Returned with its initial count of 1, which becomes the caller's reference; no AddRef is
    // needed.
    auto* x = new Respuesta;
    x->estado = estado;
    x->cabeceras = estrecho(cabeceras);
    char b[4096];
    // The stream is read in blocks until it fails or gives nothing. The zero check is needed
    // because reaching the end is not an error for IStream. With no stream the body stays empty.
    ULONG n = 0;
    while (contenido && SUCCEEDED(contenido->Read(b, sizeof b, &n)) && n > 0) x->cuerpo.append(b, n);
    *r = x;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* v) override {
    *v = copia(L"120.0.0.0");
    return S_OK;
  }
};

// Receives the shell's messages to the page. Replies are counted and not matched by id, as a
// command may be answered out of order. The close request goes out on exactly the fifth, so a
// reply to that request itself, the sixth, does not send it again.
HRESULT Vista::PostWebMessageAsJson(LPCWSTR json) {
  std::string m = estrecho(json);
  if (m.find("\"evento\"") != std::string::npos) return S_OK;  // the core's events: not this test's
  anotar("respuesta " + m);
  // Once the page has its answers, it closes the window.
  if (++respuestas == 5) mensaje(fuente, 6, L"{\"ventana\":\"cerrar\"}");
  return S_OK;
}

}  // namespace

// The loader's query for an installed runtime. Returning a version makes the shell find one under
// Wine.
extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE GetAvailableCoreWebView2BrowserVersionString(LPCWSTR,
                                                                                                     LPWSTR* v) {
  *v = copia(L"120.0.0.0-simulado");
  return S_OK;
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE CreateCoreWebView2EnvironmentWithOptions(
    LPCWSTR, LPCWSTR datos, IUnknown*, wv::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* h) {
  wchar_t ruta[MAX_PATH];
  // Only the first environment opens the report, and opening it empties any earlier one; later
  // environments add to the same file. If the variable is not set, the call returns 0 and nothing
  // is recorded.
  if (!informe && GetEnvironmentVariableW(L"VANTEL_WEBVIEW2_INFORME", ruta, MAX_PATH)) informe = _wfopen(ruta, L"w");
  // Records whether a data folder was given and not its path, which depends on the machine.
  anotar("entorno " + std::string(datos && *datos ? "con-carpeta" : "sin-carpeta"));
  auto* e = new Entorno;
  // Delivers the environment during the call itself, where the real loader answers later. Window
  // creation thus runs on from here in one chain up to the end of `Navigate`.
  h->Invoke(S_OK, e);
  e->Release();
  return S_OK;
}
