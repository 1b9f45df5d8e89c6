/*
 * Reads minisign public keys and signatures and checks a package file against them with OpenSSL's
 * EVP functions. Key and signature texts take the same path: the outer Base64 is undone, the
 * result is split into lines, and the data lines are Base64-decoded again into fixed byte layouts.
 * `leer_clave_publica` makes the key that `verificar_firma` needs, which then runs two Ed25519
 * checks in turn, one for the package and one for the trusted comment. Failures come back as error
 * values, and no state is kept between calls.
 */
#include "actualizacion/firma.h"

#include <openssl/evp.h>

#include <fstream>
#include <memory>

#include "base/texto.h"

namespace vantel::actualizacion {

namespace {

constexpr std::string_view comentario_libre = "untrusted comment: ";
constexpr std::string_view comentario_firmado = "trusted comment: ";

// The file's lines without their line ends ("\r\n" accepted too); a last empty line is dropped.
std::vector<std::string> lineas_de(std::string_view texto) {
  std::vector<std::string> lineas;
  std::size_t inicio = 0;
  while (inicio < texto.size()) {
    std::size_t fin = texto.find('\n', inicio);
    if (fin == std::string_view::npos) fin = texto.size();
    std::string_view linea = texto.substr(inicio, fin - inicio);
    if (!linea.empty() && linea.back() == '\r') linea.remove_suffix(1);
    lineas.emplace_back(linea);
    // Without a line end, `fin` is the text's size, so `inicio` lands one past it and the loop
    // ends. "a\nb\n" gives two lines and "a\n\n" gives "a" and an empty one, so stray blank lines
    // count in the callers' line checks.
    inicio = fin + 1;
  }
  return lineas;
}

Resultado<std::string> texto_del_archivo(std::string_view base64, std::string_view que) {
  auto bytes = decodificar_base64(base64);
  // An empty `que` passes on the decoder's own message; otherwise the message names the text that
  // failed.
  if (!bytes) return unexpected(que.empty() ? bytes.error() : std::string(que) + ": no es Base64");
  return std::string(bytes->begin(), bytes->end());
}

struct LiberarClave {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct LiberarContexto {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

// `firma` must point to 64 readable bytes, since that length is fixed below; the callers check
// sizes first. Failing to build the key or the context counts as not verified.
bool ed25519_verifica(const ClavePublica& clave, const unsigned char* firma, const unsigned char* mensaje,
                      std::size_t largo) {
  std::unique_ptr<EVP_PKEY, LiberarClave> k(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, clave.clave.data(), clave.clave.size()));
  std::unique_ptr<EVP_MD_CTX, LiberarContexto> c(EVP_MD_CTX_new());
  if (!k || !c) return false;
  // The digest argument stays null because Ed25519 does its own hashing, and EVP offers it only as
  // a one-shot call over the whole message.
  if (EVP_DigestVerifyInit(c.get(), nullptr, nullptr, nullptr, k.get()) != 1) return false;
  // Only 1 means a valid signature. Errors may come back as other non-zero values, so testing for
  // plain truth would accept them.
  return EVP_DigestVerify(c.get(), firma, 64, mensaje, largo) == 1;
}

// Holds the whole file in memory, which the one-shot check of an "Ed" signature needs; "ED"
// signatures go through `blake2b_512` instead.
Resultado<std::string> leer_entero(const std::filesystem::path& archivo) {
  std::ifstream f(archivo, std::ios::binary);
  if (!f) return unexpected("no se pudo leer el paquete descargado");
  std::string datos((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (f.bad()) return unexpected("no se pudo leer el paquete descargado");
  return datos;
}

Resultado<std::array<unsigned char, 64>> blake2b_512(const std::filesystem::path& archivo) {
  std::ifstream f(archivo, std::ios::binary);
  if (!f) return unexpected("no se pudo leer el paquete descargado");
  std::unique_ptr<EVP_MD_CTX, LiberarContexto> c(EVP_MD_CTX_new());
  if (!c || EVP_DigestInit_ex(c.get(), EVP_blake2b512(), nullptr) != 1) {
    return unexpected("no se pudo calcular el resumen del paquete");
  }
  std::vector<char> trozo(1 << 16);
  while (f) {
    f.read(trozo.data(), static_cast<std::streamsize>(trozo.size()));
    // The last, short read puts the stream in a failed state but still reports its bytes, so they
    // are hashed before the loop ends. A file of 100000 bytes gives 65536, then 34464.
    if (f.gcount() > 0 && EVP_DigestUpdate(c.get(), trozo.data(), static_cast<std::size_t>(f.gcount())) != 1) {
      return unexpected("no se pudo calcular el resumen del paquete");
    }
  }
  // The end of the file and a read error both stop the loop; only `bad` tells them apart, so a
  // partial digest is not returned as the whole file's.
  if (f.bad()) return unexpected("no se pudo leer el paquete descargado");
  std::array<unsigned char, 64> resumen{};
  unsigned int largo = 0;
  if (EVP_DigestFinal_ex(c.get(), resumen.data(), &largo) != 1 || largo != resumen.size()) {
    return unexpected("no se pudo calcular el resumen del paquete");
  }
  return resumen;
}

}  // namespace

Resultado<std::vector<unsigned char>> decodificar_base64(std::string_view texto) {
  std::string limpio;
  for (char c : texto) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    bool valido = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                  c == '/' || c == '=';
    if (!valido) return unexpected("no es Base64");
    limpio.push_back(c);
  }
  if (limpio.size() % 4 != 0) return unexpected("no es Base64");
  std::size_t relleno = 0;
  while (relleno < limpio.size() && limpio[limpio.size() - 1 - relleno] == '=') ++relleno;
  // At most two `=`, and only at the end. "Q=Q=" has one at the end, but the first is at index 1,
  // before 4 - 1 = 3, so it is refused.
  if (relleno > 2 || limpio.find('=') < limpio.size() - relleno) return unexpected("no es Base64");
  std::vector<unsigned char> bytes(limpio.size() / 4 * 3);
  if (limpio.empty()) return bytes;
  int n = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(limpio.data()),
                          static_cast<int>(limpio.size()));
  if (n < 0) return unexpected("no es Base64");
  // The decoder counts padding as zero bytes: "QQ==" yields 3, and taking off the padding of 2
  // leaves the one real byte.
  bytes.resize(static_cast<std::size_t>(n) - relleno);
  return bytes;
}

std::string codificar_base64(const unsigned char* datos, std::size_t largo) {
  // Four characters for each group of up to three bytes, plus one for the terminating zero that
  // OpenSSL writes. Four bytes reserve 9 characters, and the resize below keeps 8.
  std::string salida(4 * ((largo + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(salida.data()), datos, static_cast<int>(largo));
  salida.resize(static_cast<std::size_t>(n));
  return salida;
}

Resultado<ClavePublica> leer_clave_publica(std::string_view base64_del_archivo) {
  auto texto = texto_del_archivo(base64_del_archivo, "la clave publica de actualizaciones");
  if (!texto) return unexpected(texto.error());
  auto lineas = lineas_de(*texto);
  if (lineas.size() != 2 || !lineas[0].starts_with(comentario_libre)) {
    return unexpected("la clave publica de actualizaciones no tiene el formato esperado");
  }
  auto bytes = decodificar_base64(lineas[1]);
  // 42 is 2 algorithm bytes, 8 of key id and 32 of key. The size is tested first, so the indexing
  // here and the copies below stay in range.
  if (!bytes || bytes->size() != 42 || (*bytes)[0] != 'E' || (*bytes)[1] != 'd') {
    return unexpected("la clave publica de actualizaciones no es una clave Ed25519");
  }
  ClavePublica clave;
  std::copy(bytes->begin() + 2, bytes->begin() + 10, clave.id.begin());
  std::copy(bytes->begin() + 10, bytes->end(), clave.clave.begin());
  return clave;
}

Hecho verificar_firma(const ClavePublica& clave, std::string_view base64_de_la_firma,
                      const std::filesystem::path& archivo) {
  auto texto = texto_del_archivo(base64_de_la_firma, "la firma del paquete");
  if (!texto) return unexpected(texto.error());
  auto lineas = lineas_de(*texto);
  if (lineas.size() != 4 || !lineas[0].starts_with(comentario_libre) || !lineas[2].starts_with(comentario_firmado)) {
    return unexpected("la firma del paquete no tiene el formato esperado");
  }
  auto firma = decodificar_base64(lineas[1]);
  auto global = decodificar_base64(lineas[3]);
  // 74 is 2 algorithm bytes, 8 of key id and 64 of signature. Everything up to the key id
  // comparison is settled before the package is opened.
  if (!firma || firma->size() != 74 || !global || global->size() != 64) {
    return unexpected("la firma del paquete no tiene el formato esperado");
  }
  bool prehash = (*firma)[0] == 'E' && (*firma)[1] == 'D';
  bool pura = (*firma)[0] == 'E' && (*firma)[1] == 'd';
  if (!prehash && !pura) return unexpected("la firma del paquete usa un algoritmo desconocido");
  // The id only picks out a signature made with another key and gives it a clearer error; the
  // proof is the Ed25519 check further down.
  if (!std::equal(clave.id.begin(), clave.id.end(), firma->begin() + 2)) {
    return unexpected("la firma del paquete es de otra clave");
  }
  // Skips algorithm and key id, leaving exactly 64 bytes. It points into `firma`, which must stay
  // alive and unresized until the last check.
  const unsigned char* s = firma->data() + 10;

  bool valida = false;
  if (prehash) {
    auto resumen = blake2b_512(archivo);
    if (!resumen) return unexpected(resumen.error());
    valida = ed25519_verifica(clave, s, resumen->data(), resumen->size());
  } else {
    auto datos = leer_entero(archivo);
    if (!datos) return unexpected(datos.error());
    valida = ed25519_verifica(clave, s, reinterpret_cast<const unsigned char*>(datos->data()), datos->size());
  }
  if (!valida) return unexpected("la firma del paquete no verifica con la clave publica");

  // The trusted comment is signed together with the signature.
  std::string_view comentario = std::string_view(lineas[2]).substr(comentario_firmado.size());
  // Rebuilds the signed bytes: the raw signature, then the comment without its prefix or line end.
  // The explicit length matters because the signature may contain zero bytes.
  std::string cubierto(reinterpret_cast<const char*>(s), 64);
  cubierto += comentario;
  if (!ed25519_verifica(clave, global->data(), reinterpret_cast<const unsigned char*>(cubierto.data()),
                        cubierto.size())) {
    return unexpected("el comentario firmado del paquete no verifica con la clave publica");
  }
  return {};
}

}  // namespace vantel::actualizacion
