/*
 * Draws random bytes, hashes and encodes them to give one sign-in attempt its verifier, challenge
 * and state. `nuevos_secretos` drives the path: random draws go through `aleatorio_base64url`, and
 * the verifier's text passes through `sha256` and `base64url` to become the challenge. The first
 * step that fails ends the attempt and its error text goes up unchanged, so a half-filled set is
 * not returned. `desde_base64url` reverses the encoder and stands apart from that path.
 */
#include "google/pkce.h"

#include <openssl/evp.h>

#include <array>
#include <memory>

#include "plataforma/plataforma.h"

namespace vantel::google {

namespace {

constexpr std::string_view alfabeto = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// The position of `c` in `alfabeto`, or -1 for a character outside it, `=` included. The two must
// stay in step: 'b' gives 27 here and `alfabeto[27]` is 'b'.
int valor_de(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '-') return 62;
  if (c == '_') return 63;
  return -1;
}

Resultado<std::string> aleatorio_base64url(std::size_t bytes) {
  auto r = plataforma::bytes_aleatorios(bytes);
  if (!r) return unexpected(r.error());
  return base64url(std::string_view(reinterpret_cast<const char*>(r->data()), r->size()));
}

}  // namespace

std::string base64url(std::string_view bytes) {
  std::string r;
  // Four characters for three bytes, rounded up for a partial group: 32 bytes give (128 + 2) / 3 =
  // 43.
  r.reserve((bytes.size() * 4 + 2) / 3);
  std::size_t i = 0;
  // Through `unsigned char` first: where `char` is signed, a byte of 0x80 or more would
  // sign-extend and overwrite its neighbours' bits in `v`.
  auto b = [&](std::size_t k) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[k])); };
  for (; i + 3 <= bytes.size(); i += 3) {
    unsigned v = (b(i) << 16) | (b(i + 1) << 8) | b(i + 2);
    r += alfabeto[(v >> 18) & 63];
    r += alfabeto[(v >> 12) & 63];
    r += alfabeto[(v >> 6) & 63];
    r += alfabeto[v & 63];
  }
  std::size_t resto = bytes.size() - i;
  if (resto == 1) {
    unsigned v = b(i) << 16;
    r += alfabeto[(v >> 18) & 63];
    r += alfabeto[(v >> 12) & 63];
  } else if (resto == 2) {
    unsigned v = (b(i) << 16) | (b(i + 1) << 8);
    r += alfabeto[(v >> 18) & 63];
    r += alfabeto[(v >> 12) & 63];
    r += alfabeto[(v >> 6) & 63];
  }
  return r;
}

Resultado<std::string> desde_base64url(std::string_view texto) {
  if (texto.size() % 4 != 0) return unexpected(std::string());
  std::size_t relleno = 0;
  while (relleno < 2 && relleno < texto.size() && texto[texto.size() - 1 - relleno] == '=') ++relleno;
  std::string_view datos = texto.substr(0, texto.size() - relleno);
  // A single character left over in the last group carries no whole byte.
  if (datos.size() % 4 == 1) return unexpected(std::string());
  std::string r;
  r.reserve(datos.size() * 3 / 4);
  unsigned acumulado = 0;
  int bits = 0;
  for (char c : datos) {
    int v = valor_de(c);
    if (v < 0) return unexpected(std::string());
    // Old bits stay in `acumulado` and the 0xFF mask hides them. "TQ==" gives 19 and 16, so 19 *
    // 64 + 16 = 1232 with 12 bits; 1232 >> 4 is 77, 'M', and the last four bits are dropped.
    acumulado = (acumulado << 6) | static_cast<unsigned>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      r += static_cast<char>((acumulado >> bits) & 0xFF);
    }
  }
  return r;
}

Resultado<std::string> sha256(std::string_view bytes) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digesto{};
  unsigned int largo = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digesto.data(), &largo, EVP_sha256(), nullptr) != 1)
    return unexpected(std::string("no se pudo calcular el SHA-256"));
  return std::string(reinterpret_cast<const char*>(digesto.data()), largo);
}

Resultado<std::string> desafio_s256(std::string_view verificador) {
  auto d = sha256(verificador);
  if (!d) return unexpected(d.error());
  return base64url(*d);
}

Resultado<SecretosDelIntento> nuevos_secretos() {
  SecretosDelIntento s;
  auto verificador = aleatorio_base64url(32);
  if (!verificador) return unexpected(verificador.error());
  s.verificador = std::move(*verificador);
  auto desafio = desafio_s256(s.verificador);
  if (!desafio) return unexpected(desafio.error());
  s.desafio = std::move(*desafio);
  auto estado = aleatorio_base64url(32);
  if (!estado) return unexpected(estado.error());
  s.estado = std::move(*estado);
  return s;
}

}  // namespace vantel::google
