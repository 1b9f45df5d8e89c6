/*
 * Decides whether an address may be contacted and prepares a curl handle for it.
 * `destino_permitido` yields the `Destino` that `opciones_comunes` needs, so the address check
 * comes before the set-up.
 */
#include "backend/curl_comun.h"

#include <mutex>

#include "backend/configuracion.h"
#include "backend/url.h"
#include "base/texto.h"

namespace vantel::http {

void iniciar_curl() {
  static std::once_flag una_vez;
  std::call_once(una_vez, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

Resultado<Destino, FalloDeDestino> destino_permitido(std::string_view direccion) {
  auto partes = analizar_url(direccion);
  if (!partes) return unexpected(FalloDeDestino::invalida);
  bool local = es_host_local(texto::minusculas(partes->host));
  if (!(partes->esquema == "https" || (partes->esquema == "http" && local))) return unexpected(FalloDeDestino::sin_https);
  // Hands on the address as the parser rewrote it, so curl gets the form whose scheme and host
  // were checked here.
  return Destino{std::move(partes->completa), local};
}

CURLcode opciones_comunes(CURL* c, const Destino& destino, char* error, curl_write_callback recibir, void* datos) {
  CURLcode o = CURLE_OK;
  // After the first refused option the rest are skipped, so the caller sees that error and must
  // not perform the request.
  auto opcion = [&](CURLoption nombre, auto valor) {
    if (o == CURLE_OK) o = curl_easy_setopt(c, nombre, valor);
  };
  opcion(CURLOPT_URL, destino.completa.c_str());
  opcion(CURLOPT_PROTOCOLS_STR, "http,https");
  opcion(CURLOPT_NOSIGNAL, 1L);
  opcion(CURLOPT_FOLLOWLOCATION, 0L);
  opcion(CURLOPT_SSL_VERIFYPEER, 1L);
  opcion(CURLOPT_SSL_VERIFYHOST, 2L);
  opcion(CURLOPT_ERRORBUFFER, error);
  opcion(CURLOPT_WRITEFUNCTION, recibir);
  opcion(CURLOPT_WRITEDATA, datos);
  // The program's own computer is never reached through a proxy.
  if (destino.local) opcion(CURLOPT_PROXY, "");
  return o;
}

std::string texto_de_fallo(CURLcode codigo, const char* error) {
  // The buffer has to begin with a zero byte when curl wrote no message.
  return error[0] != '\0' ? std::string(error) : std::string(curl_easy_strerror(codigo));
}

}  // namespace vantel::http
