// Digests, the Ed25519 check and Base64 for the Windows build: see ../README.md.
#pragma once
#include <windows.h>
#include <bcrypt.h>
#include <sodium.h>

#include <cstddef>
#include <cstring>
#include <new>

#define EVP_MAX_MD_SIZE 64
#define EVP_PKEY_ED25519 1087

enum class VantelDigesto { sha256, blake2b512 };
// A digest is only a tag that the functions below branch on.
struct evp_md_st {
  VantelDigesto tipo;
};
using EVP_MD = evp_md_st;
// Never defined: these types exist so that the signatures accept the pointers, which are ignored.
struct engine_st;
using ENGINE = engine_st;
struct evp_pkey_ctx_st;
using EVP_PKEY_CTX = evp_pkey_ctx_st;

struct evp_pkey_st {
  unsigned char clave[crypto_sign_PUBLICKEYBYTES];
};
using EVP_PKEY = evp_pkey_st;

// One context serves either a digest or a signature check. SHA-256 lives behind two system handles
// that must be released, while the BLAKE2b state is held inline and needs no release. The key is
// borrowed, so it must outlive the check.
struct evp_md_ctx_st {
  const EVP_MD* md = nullptr;
  BCRYPT_ALG_HANDLE algoritmo = nullptr;
  BCRYPT_HASH_HANDLE sha = nullptr;
  crypto_generichash_state blake{};
  const EVP_PKEY* clave = nullptr;  // set for a signature check
};
using EVP_MD_CTX = evp_md_ctx_st;

// The object is static, so callers compare or keep the pointer freely and never free it.
inline const EVP_MD* EVP_sha256() {
  static const EVP_MD m{VantelDigesto::sha256};
  return &m;
}
inline const EVP_MD* EVP_blake2b512() {
  static const EVP_MD m{VantelDigesto::blake2b512};
  return &m;
}

inline EVP_MD_CTX* EVP_MD_CTX_new() { return new (std::nothrow) EVP_MD_CTX(); }
// The hash goes before the provider it was created from. Clearing both handles makes a second call
// harmless, which the final, init and free steps rely on.
inline void vantel_evp_soltar(EVP_MD_CTX* c) {
  if (c->sha) BCryptDestroyHash(c->sha);
  if (c->algoritmo) BCryptCloseAlgorithmProvider(c->algoritmo, 0);
  c->sha = nullptr;
  c->algoritmo = nullptr;
}
inline void EVP_MD_CTX_free(EVP_MD_CTX* c) {
  if (c == nullptr) return;
  vantel_evp_soltar(c);
  delete c;
}

inline int EVP_DigestInit_ex(EVP_MD_CTX* c, const EVP_MD* md, ENGINE*) {
  // Releasing first lets a context be used again, even after a digest left half done.
  vantel_evp_soltar(c);
  c->md = md;
  if (md->tipo == VantelDigesto::blake2b512) return crypto_generichash_init(&c->blake, nullptr, 0, 64) == 0 ? 1 : 0;
  // These calls return an NTSTATUS, where negative means failure; the result is turned into 1 for
  // success and 0 for failure.
  if (BCryptOpenAlgorithmProvider(&c->algoritmo, BCRYPT_SHA256_ALGORITHM, nullptr, 0) < 0) return 0;
  return BCryptCreateHash(c->algoritmo, &c->sha, nullptr, 0, nullptr, 0, 0) < 0 ? 0 : 1;
}

inline int EVP_DigestUpdate(EVP_MD_CTX* c, const void* datos, std::size_t n) {
  if (c->md == nullptr) return 0;
  const auto* p = static_cast<const unsigned char*>(datos);
  if (c->md->tipo == VantelDigesto::blake2b512) return crypto_generichash_update(&c->blake, p, n) == 0 ? 1 : 0;
  while (n > 0) {
    // The system call takes a 32-bit length, so 2.5 GiB is hashed as 1, 1 and 0.5 GiB.
    ULONG trozo = n > (1u << 30) ? (1u << 30) : static_cast<ULONG>(n);
    if (BCryptHashData(c->sha, const_cast<PUCHAR>(p), trozo, 0) < 0) return 0;
    p += trozo;
    n -= trozo;
  }
  return 1;
}

// Writes 64 bytes for BLAKE2b or 32 for SHA-256, so salida needs room for the chosen digest; largo
// may be null.
inline int EVP_DigestFinal_ex(EVP_MD_CTX* c, unsigned char* salida, unsigned int* largo) {
  if (c->md == nullptr) return 0;
  if (c->md->tipo == VantelDigesto::blake2b512) {
    if (crypto_generichash_final(&c->blake, salida, 64) != 0) return 0;
    if (largo) *largo = 64;
    return 1;
  }
  if (BCryptFinishHash(c->sha, salida, 32, 0) < 0) return 0;
  if (largo) *largo = 32;
  // A finished hash takes no more data; the next digest on this context must begin with
  // EVP_DigestInit_ex.
  vantel_evp_soltar(c);
  return 1;
}

inline int EVP_Digest(const void* datos, std::size_t n, unsigned char* salida, unsigned int* largo, const EVP_MD* md,
                      ENGINE*) {
  EVP_MD_CTX c;
  // The chain stops at the first step that fails, and the release after it covers a digest
  // abandoned midway.
  int r = EVP_DigestInit_ex(&c, md, nullptr) && EVP_DigestUpdate(&c, datos, n) && EVP_DigestFinal_ex(&c, salida, largo);
  vantel_evp_soltar(&c);
  return r ? 1 : 0;
}

// The bytes are copied, so the caller's buffer need not outlive the key. Another type or length
// gives null.
inline EVP_PKEY* EVP_PKEY_new_raw_public_key(int tipo, ENGINE*, const unsigned char* clave, std::size_t largo) {
  if (tipo != EVP_PKEY_ED25519 || largo != crypto_sign_PUBLICKEYBYTES) return nullptr;
  auto* k = new (std::nothrow) EVP_PKEY();
  if (k) std::memcpy(k->clave, clave, largo);
  return k;
}
inline void EVP_PKEY_free(EVP_PKEY* k) { delete k; }

inline int EVP_DigestVerifyInit(EVP_MD_CTX* c, EVP_PKEY_CTX**, const EVP_MD* md, ENGINE*, EVP_PKEY* clave) {
  // Ed25519 does its own hashing, so a separate digest is refused. sodium_init returns 1 when it
  // has already run, hence only negative counts as failure.
  if (md != nullptr || clave == nullptr || sodium_init() < 0) return 0;
  c->clave = clave;
  return 1;
}

// Takes the whole message at once, after EVP_DigestVerifyInit. The answer is 0 both for a
// signature that does not match and for a missing key or wrong length.
inline int EVP_DigestVerify(EVP_MD_CTX* c, const unsigned char* firma, std::size_t largo_firma,
                            const unsigned char* mensaje, std::size_t largo) {
  if (c->clave == nullptr || largo_firma != crypto_sign_BYTES) return 0;
  return crypto_sign_verify_detached(firma, mensaje, largo, c->clave->clave) == 0 ? 1 : 0;
}

// Whole Base64 blocks: the length written (the padding counted as decoded bytes), or -1.
inline int EVP_DecodeBlock(unsigned char* salida, const unsigned char* entrada, int largo) {
  // salida must hold three bytes for each four characters, padding included.
  std::size_t hecho = 0;
  if (sodium_base642bin(salida, static_cast<std::size_t>(largo) / 4 * 3, reinterpret_cast<const char*>(entrada),
                        static_cast<std::size_t>(largo), nullptr, &hecho, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
    return -1;
  std::size_t relleno = 0;
  while (relleno < 2 && largo > 0 && entrada[largo - 1 - static_cast<int>(relleno)] == '=') ++relleno;
  // The padding's places are zeroed and counted: "TQ==" decodes to one byte, two zeros follow, and
  // 3 is returned. The caller subtracts the padding to get the real length.
  for (std::size_t i = 0; i < relleno; ++i) salida[hecho + i] = 0;
  return static_cast<int>(hecho + relleno);
}

// Base64 with padding and a final NUL; the length without the NUL.
inline int EVP_EncodeBlock(unsigned char* salida, const unsigned char* entrada, int largo) {
  // The bound includes the NUL: one input byte needs 5 bytes of room, and 4 is returned.
  std::size_t tope = sodium_base64_ENCODED_LEN(static_cast<std::size_t>(largo), sodium_base64_VARIANT_ORIGINAL);
  sodium_bin2base64(reinterpret_cast<char*>(salida), tope, entrada, static_cast<std::size_t>(largo),
                    sodium_base64_VARIANT_ORIGINAL);
  return static_cast<int>(std::strlen(reinterpret_cast<const char*>(salida)));
}
