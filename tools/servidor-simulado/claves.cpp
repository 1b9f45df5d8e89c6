// Password hashing and the second factor's codes.
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include "servidor.h"

namespace simulado {

namespace {

// Hashes and checks passwords with PBKDF2 and makes and checks time-based second-factor codes.
// hash_de_clave writes the iteration count and salt into its result, and clave_correcta reads them
// back, so raising this constant leaves stored hashes usable. Secrets travel as base32 text, which
// codigo_totp decodes and paso_totp compares around the present time.
constexpr int kIteraciones = 120000;

std::string hex(const unsigned char* p, std::size_t n) {
  static const char h[] = "0123456789abcdef";
  std::string r;
  for (std::size_t i = 0; i < n; ++i) r += h[p[i] >> 4], r += h[p[i] & 15];
  return r;
}

std::string desde_hex(const std::string& s) {
  std::string r;
  for (std::size_t i = 0; i + 1 < s.size(); i += 2) r += static_cast<char>(std::stoi(s.substr(i, 2), nullptr, 16));
  return r;
}

std::string pbkdf2(const std::string& clave, const std::string& sal, int iteraciones) {
  unsigned char d[32];
  PKCS5_PBKDF2_HMAC(clave.data(), static_cast<int>(clave.size()), reinterpret_cast<const unsigned char*>(sal.data()),
                    static_cast<int>(sal.size()), iteraciones, EVP_sha256(), sizeof d, d);
  return std::string(reinterpret_cast<char*>(d), sizeof d);
}

const char kBase32[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";

std::optional<std::string> desde_base32(const std::string& s) {
  std::string r;
  unsigned buffer = 0;
  int bits = 0;
  for (char c : s) {
    if (c == '=' || c == ' ') continue;
    const char* p = std::strchr(kBase32, std::toupper(static_cast<unsigned char>(c)));
    // strchr also matches the string's closing zero, so a zero character in the input needs the
    // second test to be rejected.
    if (!p || !*p) return std::nullopt;
    buffer = buffer << 5 | static_cast<unsigned>(p - kBase32);
    bits += 5;
    if (bits >= 8) {
      // Takes the oldest eight waiting bits. After two letters ten bits are held: the top eight
      // become a byte and two wait.
      r += static_cast<char>(buffer >> (bits - 8) & 0xFF);
      bits -= 8;
    }
  }
  return r;
}

}  // namespace

std::string hash_de_clave(const std::string& clave) {
  unsigned char sal[16];
  RAND_bytes(sal, sizeof sal);
  std::string s(reinterpret_cast<char*>(sal), sizeof sal);
  std::string d = pbkdf2(clave, s, kIteraciones);
  return "pbkdf2-sha256$" + std::to_string(kIteraciones) + "$" + hex(sal, sizeof sal) + "$" +
         hex(reinterpret_cast<const unsigned char*>(d.data()), d.size());
}

bool clave_correcta(const std::string& clave, const std::string& hash) {
  // pbkdf2-sha256$<iterations>$<salt hex>$<digest hex>
  auto a = hash.find('$'), b = hash.find('$', a + 1), c = hash.find('$', b + 1);
  if (a == std::string::npos || b == std::string::npos || c == std::string::npos) return false;
  if (hash.substr(0, a) != "pbkdf2-sha256") return false;
  int iteraciones = std::atoi(hash.substr(a + 1, b - a - 1).c_str());
  if (iteraciones <= 0) return false;
  std::string esperado = desde_hex(hash.substr(c + 1));
  std::string d = pbkdf2(clave, desde_hex(hash.substr(b + 1, c - b - 1)), iteraciones);
  // The lengths must match before CRYPTO_memcmp, which reads that many bytes from both and takes
  // the same time wherever they differ.
  return d.size() == esperado.size() && CRYPTO_memcmp(d.data(), esperado.data(), d.size()) == 0;
}

// Twenty bytes are 160 bits, exactly 32 base32 letters, so no bits are left over and no padding is
// needed.
std::string nuevo_secreto_totp() {
  unsigned char b[20];
  RAND_bytes(b, sizeof b);
  std::string r;
  unsigned buffer = 0;
  int bits = 0;
  for (unsigned char c : b) {
    buffer = buffer << 8 | c;
    bits += 8;
    while (bits >= 5) {
      r += kBase32[buffer >> (bits - 5) & 31];
      bits -= 5;
    }
  }
  return r;
}

std::string codigo_totp(const std::string& secreto, std::int64_t paso) {
  auto clave = desde_base32(secreto);
  if (!clave) return "";
  unsigned char mensaje[8];
  // Filled from the end because the counter is hashed with its highest byte first.
  for (int i = 7; i >= 0; --i) {
    mensaje[i] = static_cast<unsigned char>(paso & 0xFF);
    paso >>= 8;
  }
  unsigned char d[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  HMAC(EVP_sha1(), clave->data(), static_cast<int>(clave->size()), mensaje, sizeof mensaje, d, &n);
  // SHA-1 gives 20 bytes, so the offset of 0 to 15 reads no further than d[18]. The 0x7F mask
  // keeps the number to 31 bits.
  int o = d[n - 1] & 0x0F;
  std::uint32_t v = (d[o] & 0x7Fu) << 24 | d[o + 1] << 16 | d[o + 2] << 8 | d[o + 3];
  char b[8];
  std::snprintf(b, sizeof b, "%06u", v % 1000000u);
  return b;
}

// Accepts the previous, current and next 30-second step: at second 95 it tries 2, 3 and 4. It
// returns the step that matched, not just a yes.
std::optional<std::int64_t> paso_totp(const std::string& secreto, const std::string& codigo) {
  if (codigo.size() != 6) return std::nullopt;
  std::int64_t paso = ahora_s() / 30;
  for (std::int64_t d = -1; d <= 1; ++d) {
    std::string c = codigo_totp(secreto, paso + d);
    if (!c.empty() && CRYPTO_memcmp(c.data(), codigo.data(), 6) == 0) return paso + d;
  }
  return std::nullopt;
}

const std::string& hash_de_relleno() {
  // Made on the first call and then reused, so only that call pays for the hashing.
  static const std::string h = hash_de_clave(azar_base64url(24));
  return h;
}

}  // namespace simulado
