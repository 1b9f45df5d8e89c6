#include "google/intercambio.h"

#include <curl/curl.h>

#include "backend/curl_comun.h"

namespace vantel::google {

namespace {

// A token answer is a few kilobytes; anything near this is not one.
constexpr std::size_t kTopeDeRespuesta = 1024 * 1024;

std::size_t recibir(char* datos, std::size_t tam, std::size_t n, void* usuario) {
  auto* cuerpo = static_cast<std::string*>(usuario);
  if (cuerpo->size() + tam * n > kTopeDeRespuesta) return 0;  // ends the transfer as a failure
  cuerpo->append(datos, tam * n);
  return tam * n;
}

}  // namespace

Resultado<RespuestaDeToken> enviar_formulario(std::string_view direccion, const std::string& cuerpo) {
  http::iniciar_curl();

  // The body carries the client secret and the code: never over plain http across the network.
  auto destino = http::destino_permitido(direccion);
  if (!destino) {
    return unexpected(std::string(destino.error() == http::FalloDeDestino::invalida ? "direccion invalida"
                                                                                    : "solo se habla https con Google"));
  }

  http::ManijaCurl c(curl_easy_init());
  if (!c) return unexpected(std::string("no se pudo crear la conexion"));
  RespuestaDeToken r;
  char error[CURL_ERROR_SIZE] = {0};
  CURLcode o = http::opciones_comunes(c.get(), *destino, error, &recibir, static_cast<void*>(&r.cuerpo));
  auto opcion = [&](CURLoption nombre, auto valor) {
    if (o == CURLE_OK) o = curl_easy_setopt(c.get(), nombre, valor);
  };
  // No overall limit (a slow answer is still an answer), but a server that stops sending ends
  // the attempt instead of leaving the operator waiting for ever.
  opcion(CURLOPT_CONNECTTIMEOUT, 30L);
  opcion(CURLOPT_LOW_SPEED_LIMIT, 1L);
  opcion(CURLOPT_LOW_SPEED_TIME, 60L);
  // A form POST: curl announces application/x-www-form-urlencoded itself.
  opcion(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(cuerpo.size()));
  opcion(CURLOPT_POSTFIELDS, cuerpo.data());
  if (o != CURLE_OK) return unexpected(std::string(curl_easy_strerror(o)));

  CURLcode e = curl_easy_perform(c.get());
  if (e != CURLE_OK) return unexpected(http::texto_de_fallo(e, error));
  curl_easy_getinfo(c.get(), CURLINFO_RESPONSE_CODE, &r.estado);
  return r;
}

}  // namespace vantel::google
