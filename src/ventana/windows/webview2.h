// The few WebView2 interfaces the Windows shell calls, declared here from their published
// definitions (the SDK is not part of this build). Each interface lists its methods in their
// published order, since COM calls go by position in the table; the methods the shell never calls
// keep their place as unnamed slots, and only the ones it calls carry their parameters.
#pragma once
#include <windows.h>
#include <objidl.h>
#include <unknwn.h>

namespace vantel::ventana::webview2 {

// A slot the shell never calls: holds its place in the table.
#define VANTEL_HUECO(n) virtual HRESULT STDMETHODCALLTYPE hueco_##n() = 0

struct EventRegistrationToken {
  __int64 value;
};

struct ICoreWebView2;
struct ICoreWebView2Controller;
struct ICoreWebView2Environment;
struct ICoreWebView2Settings;
// Only handed from the environment to the request: no method of its own is called.
struct ICoreWebView2WebResourceResponse : IUnknown {};

// --- Handlers the shell implements: IUnknown and one Invoke ---------------------------------

struct ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT error, ICoreWebView2Environment* entorno) = 0;
};
struct ICoreWebView2CreateCoreWebView2ControllerCompletedHandler : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT error, ICoreWebView2Controller* controlador) = 0;
};
// Every event handler of ICoreWebView2 has this form; `Args` is its own arguments interface.
template <class Args>
struct Manejador : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* emisor, Args* argumentos) = 0;
};

// --- Event arguments ---------------------------------------------------------------------------

struct ICoreWebView2NavigationStartingEventArgs : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
  VANTEL_HUECO(1);  // get_IsUserInitiated
  VANTEL_HUECO(2);  // get_IsRedirected
  VANTEL_HUECO(3);  // get_RequestHeaders
  VANTEL_HUECO(4);  // get_Cancel
  virtual HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancelar) = 0;
};

struct ICoreWebView2NavigationCompletedEventArgs : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* bien) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_WebErrorStatus(int* estado) = 0;
};

struct ICoreWebView2WebMessageReceivedEventArgs : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* origen) = 0;
  VANTEL_HUECO(1);  // get_WebMessageAsJson
  virtual HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* texto) = 0;
};

struct ICoreWebView2WebResourceRequest : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
};

struct ICoreWebView2WebResourceRequestedEventArgs : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** pedido) = 0;
  VANTEL_HUECO(1);  // get_Response
  virtual HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* respuesta) = 0;
};

struct ICoreWebView2NewWindowRequestedEventArgs : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
  VANTEL_HUECO(1);  // put_NewWindow
  VANTEL_HUECO(2);  // get_NewWindow
  virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL atendido) = 0;
};

struct ICoreWebView2PermissionRequestedEventArgs : IUnknown {
  VANTEL_HUECO(1);  // get_Uri
  VANTEL_HUECO(2);  // get_PermissionKind
  VANTEL_HUECO(3);  // get_IsUserInitiated
  VANTEL_HUECO(4);  // get_State
  virtual HRESULT STDMETHODCALLTYPE put_State(int estado) = 0;
};
inline constexpr int permiso_denegado = 2;  // COREWEBVIEW2_PERMISSION_STATE_DENY

struct ICoreWebView2ProcessFailedEventArgs : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(int* tipo) = 0;
};
// COREWEBVIEW2_PROCESS_FAILED_KIND: the browser process itself, or the page's render process.
inline constexpr int cayo_el_navegador = 0;
inline constexpr int cayo_el_dibujo = 1;

// The title change has no arguments of its own.
using ICoreWebView2NavigationStartingEventHandler = Manejador<ICoreWebView2NavigationStartingEventArgs>;
using ICoreWebView2NavigationCompletedEventHandler = Manejador<ICoreWebView2NavigationCompletedEventArgs>;
using ICoreWebView2WebMessageReceivedEventHandler = Manejador<ICoreWebView2WebMessageReceivedEventArgs>;
using ICoreWebView2WebResourceRequestedEventHandler = Manejador<ICoreWebView2WebResourceRequestedEventArgs>;
using ICoreWebView2NewWindowRequestedEventHandler = Manejador<ICoreWebView2NewWindowRequestedEventArgs>;
using ICoreWebView2PermissionRequestedEventHandler = Manejador<ICoreWebView2PermissionRequestedEventArgs>;
using ICoreWebView2ProcessFailedEventHandler = Manejador<ICoreWebView2ProcessFailedEventArgs>;
using ICoreWebView2DocumentTitleChangedEventHandler = Manejador<IUnknown>;

// --- The objects the runtime hands out -----------------------------------------------------------

struct ICoreWebView2Settings : IUnknown {
  VANTEL_HUECO(1);  // get_IsScriptEnabled
  VANTEL_HUECO(2);  // put_IsScriptEnabled
  VANTEL_HUECO(3);  // get_IsWebMessageEnabled
  virtual HRESULT STDMETHODCALLTYPE put_IsWebMessageEnabled(BOOL) = 0;
  VANTEL_HUECO(5);  // get_AreDefaultScriptDialogsEnabled
  VANTEL_HUECO(6);  // put_AreDefaultScriptDialogsEnabled
  VANTEL_HUECO(7);  // get_IsStatusBarEnabled
  virtual HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL) = 0;
  VANTEL_HUECO(9);  // get_AreDevToolsEnabled
  virtual HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL) = 0;
  VANTEL_HUECO(11);  // get_AreDefaultContextMenusEnabled
  VANTEL_HUECO(12);  // put_AreDefaultContextMenusEnabled (kept: copy and paste stay)
  VANTEL_HUECO(13);  // get_AreHostObjectsAllowed
  virtual HRESULT STDMETHODCALLTYPE put_AreHostObjectsAllowed(BOOL) = 0;
  VANTEL_HUECO(15);  // get_IsZoomControlEnabled
  virtual HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL) = 0;
  VANTEL_HUECO(17);  // get_IsBuiltInErrorPageEnabled
  virtual HRESULT STDMETHODCALLTYPE put_IsBuiltInErrorPageEnabled(BOOL) = 0;
};

inline constexpr int contexto_de_todo = 0;  // COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL

struct ICoreWebView2 : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** ajustes) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) = 0;
  VANTEL_HUECO(4);  // NavigateToString
  virtual HRESULT STDMETHODCALLTYPE add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler*,
                                                           EventRegistrationToken*) = 0;
  VANTEL_HUECO(6);   // remove_NavigationStarting
  VANTEL_HUECO(7);   // add_ContentLoading
  VANTEL_HUECO(8);   // remove_ContentLoading
  VANTEL_HUECO(9);   // add_SourceChanged
  VANTEL_HUECO(10);  // remove_SourceChanged
  VANTEL_HUECO(11);  // add_HistoryChanged
  VANTEL_HUECO(12);  // remove_HistoryChanged
  virtual HRESULT STDMETHODCALLTYPE add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler*,
                                                            EventRegistrationToken*) = 0;
  VANTEL_HUECO(14);  // remove_NavigationCompleted
  virtual HRESULT STDMETHODCALLTYPE add_FrameNavigationStarting(ICoreWebView2NavigationStartingEventHandler*,
                                                                EventRegistrationToken*) = 0;
  VANTEL_HUECO(16);  // remove_FrameNavigationStarting
  VANTEL_HUECO(17);  // add_FrameNavigationCompleted
  VANTEL_HUECO(18);  // remove_FrameNavigationCompleted
  VANTEL_HUECO(19);  // add_ScriptDialogOpening
  VANTEL_HUECO(20);  // remove_ScriptDialogOpening
  virtual HRESULT STDMETHODCALLTYPE add_PermissionRequested(ICoreWebView2PermissionRequestedEventHandler*,
                                                            EventRegistrationToken*) = 0;
  VANTEL_HUECO(22);  // remove_PermissionRequested
  virtual HRESULT STDMETHODCALLTYPE add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler*,
                                                      EventRegistrationToken*) = 0;
  VANTEL_HUECO(24);  // remove_ProcessFailed
  // The completion handler may be null: the shell does not need the script's id.
  virtual HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(LPCWSTR script, IUnknown* al_terminar) = 0;
  VANTEL_HUECO(26);  // RemoveScriptToExecuteOnDocumentCreated
  virtual HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR script, IUnknown* al_terminar) = 0;
  VANTEL_HUECO(28);  // CapturePreview
  virtual HRESULT STDMETHODCALLTYPE Reload() = 0;
  virtual HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR json) = 0;
  VANTEL_HUECO(31);  // PostWebMessageAsString
  virtual HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler*,
                                                           EventRegistrationToken*) = 0;
  VANTEL_HUECO(33);  // remove_WebMessageReceived
  VANTEL_HUECO(34);  // CallDevToolsProtocolMethod
  VANTEL_HUECO(35);  // get_BrowserProcessId
  VANTEL_HUECO(36);  // get_CanGoBack
  VANTEL_HUECO(37);  // get_CanGoForward
  VANTEL_HUECO(38);  // GoBack
  VANTEL_HUECO(39);  // GoForward
  VANTEL_HUECO(40);  // GetDevToolsProtocolEventReceiver
  VANTEL_HUECO(41);  // Stop
  virtual HRESULT STDMETHODCALLTYPE add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler*,
                                                           EventRegistrationToken*) = 0;
  VANTEL_HUECO(43);  // remove_NewWindowRequested
  virtual HRESULT STDMETHODCALLTYPE add_DocumentTitleChanged(ICoreWebView2DocumentTitleChangedEventHandler*,
                                                             EventRegistrationToken*) = 0;
  VANTEL_HUECO(45);  // remove_DocumentTitleChanged
  virtual HRESULT STDMETHODCALLTYPE get_DocumentTitle(LPWSTR* titulo) = 0;
  VANTEL_HUECO(47);  // AddHostObjectToScript
  VANTEL_HUECO(48);  // RemoveHostObjectFromScript
  VANTEL_HUECO(49);  // OpenDevToolsWindow
  VANTEL_HUECO(50);  // add_ContainsFullScreenElementChanged
  VANTEL_HUECO(51);  // remove_ContainsFullScreenElementChanged
  VANTEL_HUECO(52);  // get_ContainsFullScreenElement
  virtual HRESULT STDMETHODCALLTYPE add_WebResourceRequested(ICoreWebView2WebResourceRequestedEventHandler*,
                                                             EventRegistrationToken*) = 0;
  VANTEL_HUECO(54);  // remove_WebResourceRequested
  virtual HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR uri, int contexto) = 0;
};

struct ICoreWebView2Controller : IUnknown {
  VANTEL_HUECO(1);  // get_IsVisible
  virtual HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) = 0;
  VANTEL_HUECO(3);  // get_Bounds
  virtual HRESULT STDMETHODCALLTYPE put_Bounds(RECT limites) = 0;
  VANTEL_HUECO(5);   // get_ZoomFactor
  VANTEL_HUECO(6);   // put_ZoomFactor
  VANTEL_HUECO(7);   // add_ZoomFactorChanged
  VANTEL_HUECO(8);   // remove_ZoomFactorChanged
  VANTEL_HUECO(9);   // SetBoundsAndZoomFactor
  virtual HRESULT STDMETHODCALLTYPE MoveFocus(int motivo) = 0;
  VANTEL_HUECO(11);  // add_MoveFocusRequested
  VANTEL_HUECO(12);  // remove_MoveFocusRequested
  VANTEL_HUECO(13);  // add_GotFocus
  VANTEL_HUECO(14);  // remove_GotFocus
  VANTEL_HUECO(15);  // add_LostFocus
  VANTEL_HUECO(16);  // remove_LostFocus
  VANTEL_HUECO(17);  // add_AcceleratorKeyPressed
  VANTEL_HUECO(18);  // remove_AcceleratorKeyPressed
  VANTEL_HUECO(19);  // get_ParentWindow
  VANTEL_HUECO(20);  // put_ParentWindow
  virtual HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() = 0;
  virtual HRESULT STDMETHODCALLTYPE Close() = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** vista) = 0;
};
inline constexpr int foco_programatico = 0;  // COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC

struct ICoreWebView2Environment : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND padre, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* al_terminar) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* contenido, int estado, LPCWSTR frase,
                                                              LPCWSTR cabeceras,
                                                              ICoreWebView2WebResourceResponse** respuesta) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* version) = 0;
};

// The loader's two entry points (WebView2Loader.dll).
using CrearEntorno = HRESULT(STDAPICALLTYPE*)(LPCWSTR carpeta_del_navegador, LPCWSTR carpeta_de_datos,
                                               IUnknown* opciones,
                                               ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*);
using VersionDisponible = HRESULT(STDAPICALLTYPE*)(LPCWSTR carpeta_del_navegador, LPWSTR* version);
inline constexpr const char* nombre_crear_entorno = "CreateCoreWebView2EnvironmentWithOptions";
inline constexpr const char* nombre_version_disponible = "GetAvailableCoreWebView2BrowserVersionString";

#undef VANTEL_HUECO

}  // namespace vantel::ventana::webview2
