// Constant-time comparison for the Windows build: see ../README.md.
#pragma once
#include <sodium.h>

#include <cstddef>

inline int CRYPTO_memcmp(const void* a, const void* b, std::size_t n) { return sodium_memcmp(a, b, n) == 0 ? 0 : 1; }
