// Text at the Windows calls: the program keeps UTF-8 inside and hands UTF-16 to every wide call.
#pragma once
#include <windows.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace vantel::plataforma {

// UTF-8 to UTF-16 and back; invalid input becomes U+FFFD.
std::wstring a_ancho(std::string_view utf8);
std::string de_ancho(std::wstring_view utf16);
// A path from UTF-8 text (the narrow std::filesystem constructor reads the system code page).
std::filesystem::path ruta_de(std::string_view utf8);
// The system's text for a Win32 error code (GetLastError, WSAGetLastError).
std::string texto_de_error_windows(DWORD codigo);

// A handle closed when it goes.
class Manija {
 public:
  Manija() = default;
  explicit Manija(HANDLE h) : h_(h) {}
  ~Manija() { cerrar(); }
  Manija(const Manija&) = delete;
  Manija& operator=(const Manija&) = delete;
  Manija(Manija&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
  Manija& operator=(Manija&& o) noexcept {
    if (this != &o) {
      cerrar();
      h_ = o.h_;
      o.h_ = nullptr;
    }
    return *this;
  }
  HANDLE get() const { return h_; }
  HANDLE* direccion() { return &h_; }
  bool valida() const { return h_ != nullptr && h_ != INVALID_HANDLE_VALUE; }
  HANDLE soltar() {
    HANDLE h = h_;
    h_ = nullptr;
    return h;
  }
  void cerrar() {
    if (valida()) CloseHandle(h_);
    h_ = nullptr;
  }

 private:
  HANDLE h_ = nullptr;
};

}  // namespace vantel::plataforma
