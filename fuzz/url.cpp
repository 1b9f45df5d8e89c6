// Addresses from the page and from peers: the browser-style parser (its serialisation parses to
// itself), the link rules built on it, and the libcurl-based parser and resolver of the backend
// addresses. The first line is the address; the rest, when present, a reference against it.
#include "apoyo.h"
#include "backend/url.h"
#include "lib/enlaces.h"
#include "base/url.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
  using namespace vantel;
  std::string_view entrada = fuzz::texto(datos, largo);
  std::string_view primera = entrada.substr(0, entrada.find('\n'));
  std::string_view resto = primera.size() < entrada.size() ? entrada.substr(primera.size() + 1) : std::string_view();

  if (auto u = url::analizar_url(entrada)) {
    std::string serie = u->serializar();
    auto otra_vez = url::analizar_url(serie);
    VANTEL_FUZZ_EXIGIR(otra_vez.has_value());
    VANTEL_FUZZ_EXIGIR(otra_vez->serializar() == serie);
  }
  (void)url::decodificar_porcentajes(entrada);

  static const std::vector<std::string> hosts = hosts_de_enlaces();
  // What would be opened is accepted again as it is (unless its encoding took it past the length
  // accepted from the page, which is checked on what the page sent).
  if (auto abrir = enlace_a_abrir(entrada, hosts); abrir && abrir->size() <= 4096)
    VANTEL_FUZZ_EXIGIR(enlace_a_abrir(*abrir, hosts) == abrir);

  (void)analizar_url(primera);
  (void)resolver_url(primera, resto);
  return 0;
}
