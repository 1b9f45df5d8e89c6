#include "google/intercambio.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "backend/configuracion.h"
#include "backend/url.h"
#include "lib/texto.h"

namespace vantel::google {

namespace {

struct LiberarCurl {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

std::size_t recibir(char* datos, std::size_t tam, std::size_t n, void* usuario) {
  static_cast<std::string*>(usuario)->append(datos, tam * n);
  return tam * n;
}

}  // namespace

Resultado<RespuestaDeToken> enviar_formulario(std::string_view direccion, const std::string& cuerpo) {
  static std::once_flag una_vez;
  std::call_once(una_vez, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

  auto destino = analizar_url(direccion);
  if (!destino) return unexpected(std::string("direccion invalida"));
  bool local = es_host_local(texto::minusculas(destino->host));
  // The body carries the client secret and the code: never over plain http across the network.
  if (!(destino->esquema == "https" || (destino->esquema == "http" && local)))
    return unexpected(std::string("solo se habla https con Google"));

  std::unique_ptr<CURL, LiberarCurl> c(curl_easy_init());
  if (!c) return unexpected(std::string("no se pudo crear la conexion"));
  RespuestaDeToken r;
  char error[CURL_ERROR_SIZE] = {0};
  std::string url = destino->completa;
  CURLcode o = CURLE_OK;
  auto opcion = [&](CURLoption nombre, auto valor) {
    if (o == CURLE_OK) o = curl_easy_setopt(c.get(), nombre, valor);
  };
  opcion(CURLOPT_URL, url.c_str());
  opcion(CURLOPT_PROTOCOLS_STR, "http,https");
  opcion(CURLOPT_NOSIGNAL, 1L);
  opcion(CURLOPT_FOLLOWLOCATION, 0L);
  opcion(CURLOPT_SSL_VERIFYPEER, 1L);
  opcion(CURLOPT_SSL_VERIFYHOST, 2L);
  opcion(CURLOPT_ERRORBUFFER, error);
  opcion(CURLOPT_WRITEFUNCTION, &recibir);
  opcion(CURLOPT_WRITEDATA, static_cast<void*>(&r.cuerpo));
  // This computer is never reached through a proxy.
  if (local) opcion(CURLOPT_PROXY, "");
  // A form POST: curl announces application/x-www-form-urlencoded itself.
  opcion(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(cuerpo.size()));
  opcion(CURLOPT_POSTFIELDS, cuerpo.data());
  if (o != CURLE_OK) return unexpected(std::string(curl_easy_strerror(o)));

  CURLcode e = curl_easy_perform(c.get());
  if (e != CURLE_OK) return unexpected(error[0] != '\0' ? std::string(error) : std::string(curl_easy_strerror(e)));
  curl_easy_getinfo(c.get(), CURLINFO_RESPONSE_CODE, &r.estado);
  return r;
}

}  // namespace vantel::google
