/*
 * Converts text between UTF-8 and UTF-16 with the system's converters, and builds paths and
 * readable Windows error messages on top of that. Each conversion calls the system twice, first to
 * measure and then to fill a string of exactly that size.
 */
#include "plataforma/windows/ancho.h"

namespace vantel::plataforma {

std::wstring a_ancho(std::string_view utf8) {
  if (utf8.empty()) return {};
  // The length is passed explicitly, so n counts no final NUL; the two bytes of "é" give n = 1.
  // Empty input has returned already, because the call rejects a length of zero.
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring r(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), r.data(), n);
  return r;
}

std::string de_ancho(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0, nullptr, nullptr);
  std::string r(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), r.data(), n, nullptr, nullptr);
  return r;
}

std::filesystem::path ruta_de(std::string_view utf8) { return std::filesystem::path(a_ancho(utf8)); }

std::string texto_de_error_windows(DWORD codigo) {
  wchar_t* texto = nullptr;
  // The system allocates the buffer and stores its address in texto, hence the cast and the
  // LocalFree below. Inserts are ignored because no arguments are supplied for them.
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, codigo, 0, reinterpret_cast<wchar_t*>(&texto), 0, nullptr);
  std::string r;
  if (n > 0 && texto != nullptr) {
    r = de_ancho(std::wstring_view(texto, n));
    while (!r.empty() && (r.back() == '\n' || r.back() == '\r' || r.back() == ' ' || r.back() == '.')) r.pop_back();
  }
  if (texto != nullptr) LocalFree(texto);
  if (r.empty()) r = "error " + std::to_string(codigo);
  return r;
}

}  // namespace vantel::plataforma
