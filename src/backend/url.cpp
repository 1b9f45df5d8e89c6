#include "backend/url.h"

#include <curl/curl.h>

#include <memory>

#include "base/texto.h"

namespace vantel {

namespace {

struct LiberarUrl {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
using Url = std::unique_ptr<CURLU, LiberarUrl>;

// Any scheme is parsed, so that the caller can tell "not https" from "not an address".
constexpr unsigned int banderas = CURLU_NON_SUPPORT_SCHEME;

std::optional<std::string> parte(CURLU* u, CURLUPart p, unsigned int flags = 0) {
  char* valor = nullptr;
  if (curl_url_get(u, p, &valor, flags) != CURLUE_OK || valor == nullptr) return std::nullopt;
  std::string s(valor);
  curl_free(valor);
  return s;
}

Resultado<PartesDeUrl, ErrorDeUrl> fijar(CURLU* u, std::string_view texto) {
  // The parser takes a C string: an embedded NUL would cut the address short.
  if (texto.find('\0') != std::string_view::npos) return unexpected(ErrorDeUrl::invalida);
  std::string copia(texto);
  CURLUcode rc = curl_url_set(u, CURLUPART_URL, copia.c_str(), banderas);
  if (rc == CURLUE_NO_HOST) return unexpected(ErrorDeUrl::sin_host);
  if (rc != CURLUE_OK) return unexpected(ErrorDeUrl::invalida);
  return PartesDeUrl{};
}

Resultado<PartesDeUrl, ErrorDeUrl> partes(CURLU* u) {
  PartesDeUrl p;
  auto completa = parte(u, CURLUPART_URL);
  auto esquema = parte(u, CURLUPART_SCHEME);
  if (!completa || !esquema) return unexpected(ErrorDeUrl::invalida);
  p.completa = *completa;
  p.esquema = texto::minusculas(*esquema);
  p.host = parte(u, CURLUPART_HOST).value_or("");
  p.puerto = parte(u, CURLUPART_PORT, CURLU_DEFAULT_PORT).value_or("");
  p.usuario = parte(u, CURLUPART_USER).value_or("");
  p.clave = parte(u, CURLUPART_PASSWORD);
  p.ruta = parte(u, CURLUPART_PATH).value_or("");
  return p;
}

}  // namespace

Resultado<PartesDeUrl, ErrorDeUrl> analizar_url(std::string_view direccion) {
  Url u(curl_url());
  if (!u) return unexpected(ErrorDeUrl::invalida);
  if (auto r = fijar(u.get(), direccion); !r) return r;
  return partes(u.get());
}

Resultado<PartesDeUrl, ErrorDeUrl> resolver_url(std::string_view base, std::string_view referencia) {
  Url u(curl_url());
  if (!u) return unexpected(ErrorDeUrl::invalida);
  if (auto r = fijar(u.get(), base); !r) return r;
  // With a base already set, the parser resolves a relative reference against it.
  if (auto r = fijar(u.get(), referencia); !r) return r;
  return partes(u.get());
}

}  // namespace vantel
