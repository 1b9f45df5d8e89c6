// libcrypto is loaded the first time a digest, a signature check or a Base64 text is needed, not
// when the program starts: binding it (thousands of its symbols bind to itself) was the largest
// part of a headless start that never needs it. The program calls the library's functions by
// their own names, declared by its header; these definitions hand each call to the library once
// loaded, and when it cannot be loaded each fails as the library reports a failure, so callers'
// own error paths apply. They are hidden: a library linked beside this program (a test's TLS
// server) keeps binding to libcrypto itself.
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstddef>

#include "plataforma/biblioteca.h"

namespace {

struct Libcrypto {
  decltype(&EVP_MD_CTX_new) md_ctx_new = nullptr;
  decltype(&EVP_MD_CTX_free) md_ctx_free = nullptr;
  decltype(&EVP_DigestInit_ex) digest_init_ex = nullptr;
  decltype(&EVP_DigestUpdate) digest_update = nullptr;
  decltype(&EVP_DigestFinal_ex) digest_final_ex = nullptr;
  decltype(&EVP_Digest) digest = nullptr;
  decltype(&EVP_sha256) sha256 = nullptr;
  decltype(&EVP_blake2b512) blake2b512 = nullptr;
  decltype(&EVP_DigestVerifyInit) digest_verify_init = nullptr;
  decltype(&EVP_DigestVerify) digest_verify = nullptr;
  decltype(&EVP_PKEY_new_raw_public_key) pkey_new_raw_public_key = nullptr;
  decltype(&EVP_PKEY_free) pkey_free = nullptr;
  decltype(&EVP_DecodeBlock) decode_block = nullptr;
  decltype(&EVP_EncodeBlock) encode_block = nullptr;
};

using vantel::plataforma::cargar;

// Loaded once, thread-safely, and kept for the rest of the process; all or nothing.
const Libcrypto& libcrypto() {
  static const Libcrypto l = [] {
    Libcrypto l;
    void* b = dlopen("libcrypto.so.3", RTLD_NOW | RTLD_LOCAL);
    if (b == nullptr) return l;
    Libcrypto c;
    cargar(b, c.md_ctx_new, "EVP_MD_CTX_new");
    cargar(b, c.md_ctx_free, "EVP_MD_CTX_free");
    cargar(b, c.digest_init_ex, "EVP_DigestInit_ex");
    cargar(b, c.digest_update, "EVP_DigestUpdate");
    cargar(b, c.digest_final_ex, "EVP_DigestFinal_ex");
    cargar(b, c.digest, "EVP_Digest");
    cargar(b, c.sha256, "EVP_sha256");
    cargar(b, c.blake2b512, "EVP_blake2b512");
    cargar(b, c.digest_verify_init, "EVP_DigestVerifyInit");
    cargar(b, c.digest_verify, "EVP_DigestVerify");
    cargar(b, c.pkey_new_raw_public_key, "EVP_PKEY_new_raw_public_key");
    cargar(b, c.pkey_free, "EVP_PKEY_free");
    cargar(b, c.decode_block, "EVP_DecodeBlock");
    cargar(b, c.encode_block, "EVP_EncodeBlock");
    bool completa = c.md_ctx_new && c.md_ctx_free && c.digest_init_ex && c.digest_update && c.digest_final_ex &&
                    c.digest && c.sha256 && c.blake2b512 && c.digest_verify_init && c.digest_verify &&
                    c.pkey_new_raw_public_key && c.pkey_free && c.decode_block && c.encode_block;
    return completa ? c : l;
  }();
  return l;
}

}  // namespace

#define OCULTA __attribute__((visibility("hidden")))

extern "C" {

OCULTA EVP_MD_CTX* EVP_MD_CTX_new() {
  auto f = libcrypto().md_ctx_new;
  return f ? f() : nullptr;
}

OCULTA void EVP_MD_CTX_free(EVP_MD_CTX* ctx) {
  if (auto f = libcrypto().md_ctx_free) f(ctx);
}

OCULTA int EVP_DigestInit_ex(EVP_MD_CTX* ctx, const EVP_MD* tipo, ENGINE* motor) {
  auto f = libcrypto().digest_init_ex;
  return f ? f(ctx, tipo, motor) : 0;
}

OCULTA int EVP_DigestUpdate(EVP_MD_CTX* ctx, const void* datos, size_t largo) {
  auto f = libcrypto().digest_update;
  return f ? f(ctx, datos, largo) : 0;
}

OCULTA int EVP_DigestFinal_ex(EVP_MD_CTX* ctx, unsigned char* resumen, unsigned int* largo) {
  auto f = libcrypto().digest_final_ex;
  return f ? f(ctx, resumen, largo) : 0;
}

OCULTA int EVP_Digest(const void* datos, size_t largo, unsigned char* resumen, unsigned int* largo_resumen,
                      const EVP_MD* tipo, ENGINE* motor) {
  auto f = libcrypto().digest;
  return f ? f(datos, largo, resumen, largo_resumen, tipo, motor) : 0;
}

OCULTA const EVP_MD* EVP_sha256() {
  auto f = libcrypto().sha256;
  return f ? f() : nullptr;
}

OCULTA const EVP_MD* EVP_blake2b512() {
  auto f = libcrypto().blake2b512;
  return f ? f() : nullptr;
}

OCULTA int EVP_DigestVerifyInit(EVP_MD_CTX* ctx, EVP_PKEY_CTX** pctx, const EVP_MD* tipo, ENGINE* motor,
                                EVP_PKEY* clave) {
  auto f = libcrypto().digest_verify_init;
  return f ? f(ctx, pctx, tipo, motor, clave) : 0;
}

OCULTA int EVP_DigestVerify(EVP_MD_CTX* ctx, const unsigned char* firma, size_t largo_firma,
                            const unsigned char* datos, size_t largo) {
  auto f = libcrypto().digest_verify;
  return f ? f(ctx, firma, largo_firma, datos, largo) : -1;
}

OCULTA EVP_PKEY* EVP_PKEY_new_raw_public_key(int tipo, ENGINE* motor, const unsigned char* clave, size_t largo) {
  auto f = libcrypto().pkey_new_raw_public_key;
  return f ? f(tipo, motor, clave, largo) : nullptr;
}

OCULTA void EVP_PKEY_free(EVP_PKEY* clave) {
  if (auto f = libcrypto().pkey_free) f(clave);
}

OCULTA int EVP_DecodeBlock(unsigned char* destino, const unsigned char* origen, int largo) {
  auto f = libcrypto().decode_block;
  return f ? f(destino, origen, largo) : -1;
}

OCULTA int EVP_EncodeBlock(unsigned char* destino, const unsigned char* origen, int largo) {
  auto f = libcrypto().encode_block;
  if (f) return f(destino, origen, largo);
  destino[0] = '\0';
  return 0;
}

// A comparison in constant time needs no library: the same loop libcrypto's is.
OCULTA int CRYPTO_memcmp(const void* a, const void* b, size_t largo) {
  const auto* x = static_cast<const volatile unsigned char*>(a);
  const auto* y = static_cast<const volatile unsigned char*>(b);
  unsigned char diferencia = 0;
  for (size_t i = 0; i < largo; ++i) diferencia |= static_cast<unsigned char>(x[i] ^ y[i]);
  return diferencia;
}

}  // extern "C"
