// The signature file the manifest carries for a package, and the public key file, read as the
// updater reads them: the input is the file's text (the target encodes it as the manifest does).
// The key is fixed, so a signature made with it reaches the cryptographic checks; with
// VANTEL_FUZZ_SEMILLA=<file> the target writes a valid signature file of the package there and
// ends, which is how its corpus was seeded.
#include <openssl/evp.h>

#include <array>
#include <memory>

#include "actualizacion/firma.h"
#include "apoyo.h"

namespace {

using namespace vantel;

constexpr std::array<unsigned char, 32> semilla_privada = {
    0x56, 0x61, 0x6e, 0x74, 0x65, 0x6c, 0x20, 0x66, 0x75, 0x7a, 0x7a, 0x20, 0x6b, 0x65, 0x79, 0x20,
    0x6e, 0x6f, 0x74, 0x20, 0x61, 0x20, 0x73, 0x65, 0x63, 0x72, 0x65, 0x74, 0x20, 0x21, 0x21, 0x21};
constexpr std::string_view id_clave = "VFUZZ-01";
constexpr std::string_view paquete = "paquete de prueba\n";

EVP_PKEY* clave_privada() {
  static EVP_PKEY* k =
      EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, semilla_privada.data(), semilla_privada.size());
  return k;
}

std::string firmar(std::string_view mensaje) {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> c(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  std::string firma(64, '\0');
  std::size_t largo = firma.size();
  if (!c || EVP_DigestSignInit(c.get(), nullptr, nullptr, nullptr, clave_privada()) != 1 ||
      EVP_DigestSign(c.get(), reinterpret_cast<unsigned char*>(firma.data()), &largo,
                     reinterpret_cast<const unsigned char*>(mensaje.data()), mensaje.size()) != 1) {
    std::abort();
  }
  return firma;
}

actualizacion::ClavePublica clave_publica() {
  std::array<unsigned char, 32> pub{};
  std::size_t largo = pub.size();
  EVP_PKEY_get_raw_public_key(clave_privada(), pub.data(), &largo);
  std::string archivo = "untrusted comment: clave de fuzz\n" +
                        actualizacion::codificar_base64("Ed" + std::string(id_clave) +
                                                        std::string(reinterpret_cast<const char*>(pub.data()), 32)) +
                        "\n";
  auto clave = actualizacion::leer_clave_publica(actualizacion::codificar_base64(archivo));
  if (!clave) std::abort();
  return *clave;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* destino = std::getenv("VANTEL_FUZZ_SEMILLA")) {
    std::string firma = firmar(paquete);
    std::string comentario = "timestamp:1767225600\tfile:vantel";
    std::string archivo = "untrusted comment: firma de prueba\n" +
                          actualizacion::codificar_base64("Ed" + std::string(id_clave) + firma) + "\n" +
                          "trusted comment: " + comentario + "\n" +
                          actualizacion::codificar_base64(firmar(firma + comentario)) + "\n";
    fuzz::escribir(destino, archivo);
    std::exit(0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
  static const actualizacion::ClavePublica clave = clave_publica();
  static const std::filesystem::path archivo = [] {
    auto p = fuzz::carpeta_privada() / "paquete";
    fuzz::escribir(p, paquete);
    return p;
  }();
  std::string_view texto = fuzz::texto(datos, largo);
  std::string base64 = actualizacion::codificar_base64(texto);
  (void)actualizacion::verificar_firma(clave, base64, archivo);
  (void)actualizacion::leer_clave_publica(base64);
  if (auto bytes = actualizacion::decodificar_base64(texto)) {
    VANTEL_FUZZ_EXIGIR(actualizacion::decodificar_base64(actualizacion::codificar_base64(bytes->data(), bytes->size())) ==
                       bytes);
  }
  return 0;
}
