// libcurl is loaded the first time it is used, not when the program starts: a start that never
// reaches the network (the headless protocol answering its first request) does not pay for
// loading and relocating libcurl and the thirty libraries it brings. The program calls the
// library's functions by their own names, declared by its header; these definitions hand each
// call to the library once loaded. When it cannot be loaded, every call fails as libcurl itself
// reports a failed set-up (no handle, CURLE_FAILED_INIT), so callers' own error paths apply.
#define CURL_DISABLE_TYPECHECK  // the header's checking macros would rename the functions below
#include <curl/curl.h>

#include <cstdarg>

#include "plataforma/biblioteca.h"

namespace {

struct Libcurl {
  decltype(&curl_global_init) global_init = nullptr;
  decltype(&curl_easy_init) easy_init = nullptr;
  decltype(&curl_easy_setopt) easy_setopt = nullptr;
  decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&curl_easy_perform) easy_perform = nullptr;
  decltype(&curl_easy_reset) easy_reset = nullptr;
  decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&curl_easy_strerror) easy_strerror = nullptr;
  decltype(&curl_slist_append) slist_append = nullptr;
  decltype(&curl_slist_free_all) slist_free_all = nullptr;
  decltype(&curl_free) free = nullptr;
  decltype(&curl_url) url = nullptr;
  decltype(&curl_url_cleanup) url_cleanup = nullptr;
  decltype(&curl_url_get) url_get = nullptr;
  decltype(&curl_url_set) url_set = nullptr;
};

using vantel::plataforma::cargar;

// Loaded once, thread-safely, and kept for the rest of the process.
const Libcurl& libcurl() {
  static const Libcurl l = [] {
    Libcurl l;
    void* b = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (b == nullptr) return l;
    Libcurl c;
    cargar(b, c.global_init, "curl_global_init");
    cargar(b, c.easy_init, "curl_easy_init");
    cargar(b, c.easy_setopt, "curl_easy_setopt");
    cargar(b, c.easy_getinfo, "curl_easy_getinfo");
    cargar(b, c.easy_perform, "curl_easy_perform");
    cargar(b, c.easy_reset, "curl_easy_reset");
    cargar(b, c.easy_cleanup, "curl_easy_cleanup");
    cargar(b, c.easy_strerror, "curl_easy_strerror");
    cargar(b, c.slist_append, "curl_slist_append");
    cargar(b, c.slist_free_all, "curl_slist_free_all");
    cargar(b, c.free, "curl_free");
    cargar(b, c.url, "curl_url");
    cargar(b, c.url_cleanup, "curl_url_cleanup");
    cargar(b, c.url_get, "curl_url_get");
    cargar(b, c.url_set, "curl_url_set");
    // All or nothing: a library missing one of them is not the one this program was built for.
    bool completa = c.global_init && c.easy_init && c.easy_setopt && c.easy_getinfo && c.easy_perform &&
                    c.easy_reset && c.easy_cleanup && c.easy_strerror && c.slist_append && c.slist_free_all &&
                    c.free && c.url && c.url_cleanup && c.url_get && c.url_set;
    return completa ? c : l;
  }();
  return l;
}

}  // namespace

// The two variadic functions take the option after an enum parameter, as libcurl's own
// definitions do; clang warns about that form, which is what the declarations require.
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wvarargs"
#endif

extern "C" {

CURLcode curl_global_init(long flags) {
  auto f = libcurl().global_init;
  return f ? f(flags) : CURLE_FAILED_INIT;
}

CURL* curl_easy_init() {
  auto f = libcurl().easy_init;
  return f ? f() : nullptr;
}

// One argument after the option, whose type the option's number range tells (curl.h's
// CURLOPTTYPE_* bases); it is passed on as that type.
CURLcode curl_easy_setopt(CURL* c, CURLoption opcion, ...) {
  auto f = libcurl().easy_setopt;
  if (!f) return CURLE_FAILED_INIT;
  va_list va;
  va_start(va, opcion);
  CURLcode r;
  if (opcion < CURLOPTTYPE_OBJECTPOINT) {
    r = f(c, opcion, va_arg(va, long));
  } else if (opcion < CURLOPTTYPE_FUNCTIONPOINT) {
    r = f(c, opcion, va_arg(va, void*));
  } else if (opcion < CURLOPTTYPE_OFF_T) {
    r = f(c, opcion, va_arg(va, void (*)()));
  } else if (opcion < CURLOPTTYPE_BLOB) {
    r = f(c, opcion, va_arg(va, curl_off_t));
  } else {
    r = f(c, opcion, va_arg(va, void*));
  }
  va_end(va);
  return r;
}

// Every piece of information is written through one pointer.
CURLcode curl_easy_getinfo(CURL* c, CURLINFO dato, ...) {
  auto f = libcurl().easy_getinfo;
  if (!f) return CURLE_FAILED_INIT;
  va_list va;
  va_start(va, dato);
  CURLcode r = f(c, dato, va_arg(va, void*));
  va_end(va);
  return r;
}

CURLcode curl_easy_perform(CURL* c) {
  auto f = libcurl().easy_perform;
  return f ? f(c) : CURLE_FAILED_INIT;
}

void curl_easy_reset(CURL* c) {
  if (auto f = libcurl().easy_reset) f(c);
}

void curl_easy_cleanup(CURL* c) {
  if (auto f = libcurl().easy_cleanup) f(c);
}

const char* curl_easy_strerror(CURLcode codigo) {
  auto f = libcurl().easy_strerror;
  return f ? f(codigo) : "libcurl no se pudo cargar";
}

curl_slist* curl_slist_append(curl_slist* lista, const char* texto) {
  auto f = libcurl().slist_append;
  return f ? f(lista, texto) : nullptr;
}

void curl_slist_free_all(curl_slist* lista) {
  if (auto f = libcurl().slist_free_all) f(lista);
}

void curl_free(void* p) {
  if (auto f = libcurl().free) f(p);
}

CURLU* curl_url() {
  auto f = libcurl().url;
  return f ? f() : nullptr;
}

void curl_url_cleanup(CURLU* u) {
  if (auto f = libcurl().url_cleanup) f(u);
}

CURLUcode curl_url_get(CURLU* u, CURLUPart parte, char** valor, unsigned int banderas) {
  auto f = libcurl().url_get;
  return f ? f(u, parte, valor, banderas) : CURLUE_OUT_OF_MEMORY;
}

CURLUcode curl_url_set(CURLU* u, CURLUPart parte, const char* valor, unsigned int banderas) {
  auto f = libcurl().url_set;
  return f ? f(u, parte, valor, banderas) : CURLUE_OUT_OF_MEMORY;
}

}  // extern "C"
