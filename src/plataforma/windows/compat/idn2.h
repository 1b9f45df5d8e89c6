// Domain names to ASCII for the Windows build, by the system's IdnToAscii: see README.md.
#pragma once
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

#define IDN2_OK 0
#define IDN2_ENCODING_ERROR -200
#define IDN2_NFC_INPUT 1
#define IDN2_NONTRANSITIONAL 8

// The flags argument is ignored. On success the caller owns the text and frees it with idn2_free;
// on every failure *salida stays null.
inline int idn2_to_ascii_8z(const char* entrada, char** salida, int) {
  *salida = nullptr;
  // A length of -1 makes the count include the final NUL, and the same holds for m below, so the
  // copy loop also ends the result.
  int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, entrada, -1, nullptr, 0);
  if (n <= 0) return IDN2_ENCODING_ERROR;
  std::wstring ancho(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, entrada, -1, ancho.data(), n);
  int m = IdnToAscii(0, ancho.c_str(), -1, nullptr, 0);
  if (m <= 0) return IDN2_ENCODING_ERROR;
  std::wstring ascii(static_cast<std::size_t>(m), L'\0');
  if (IdnToAscii(0, ancho.c_str(), -1, ascii.data(), m) <= 0) return IDN2_ENCODING_ERROR;
  auto* r = static_cast<char*>(std::malloc(static_cast<std::size_t>(m)));
  if (r == nullptr) return IDN2_ENCODING_ERROR;
  for (int i = 0; i < m; ++i) {
    // Narrowing to char keeps the value only for ASCII, so anything above is refused.
    if (ascii[i] > 0x7f) {
      std::free(r);
      return IDN2_ENCODING_ERROR;
    }
    r[i] = static_cast<char>(ascii[i]);
  }
  *salida = r;
  return IDN2_OK;
}

inline void idn2_free(void* p) { std::free(p); }
