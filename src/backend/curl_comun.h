// What every HTTP request of ours shares on top of libcurl: the one-time global set-up, owning
// handles, which addresses may be reached at all, and the options that keep a request to
// http(s), unredirected and with the peer checked.
#pragma once
#include <curl/curl.h>

#include <memory>
#include <string>
#include <string_view>

#include "base/resultado.h"

namespace vantel::http {

// curl_global_init, once per process; call before the first handle.
void iniciar_curl();

struct LiberarCurl {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct LiberarLista {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using ManijaCurl = std::unique_ptr<CURL, LiberarCurl>;
using ListaCurl = std::unique_ptr<curl_slist, LiberarLista>;

struct Destino {
  std::string completa;  // the address as the parser writes it back
  bool local = false;    // this computer
};
enum class FalloDeDestino { invalida, sin_https };

// https anywhere, plain http only to this computer, nothing else.
Resultado<Destino, FalloDeDestino> destino_permitido(std::string_view direccion);

// Sets the options every request starts from: the address, http(s) only, no signals (requests run
// on many threads), redirects never followed, the peer's certificate and name checked, curl's own
// error text into `error` (CURL_ERROR_SIZE bytes), the answer handed to `recibir` with `datos`,
// and no proxy towards this computer. Returns the first option curl refused.
CURLcode opciones_comunes(CURL* c, const Destino& destino, char* error, curl_write_callback recibir, void* datos);

// The text of a failed transfer: curl's detailed message when it wrote one, else the code's.
std::string texto_de_fallo(CURLcode codigo, const char* error);

}  // namespace vantel::http
