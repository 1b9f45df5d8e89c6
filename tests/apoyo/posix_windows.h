// setenv and unsetenv for the tests that set a variable of their own process, on Windows: both
// the C runtime's copy (getenv) and the process's (what children inherit), text as UTF-8.
// Included before every source of the Windows test binary.
#pragma once
#ifdef __cplusplus
#include <windows.h>

#include <filesystem>
#include <string>

inline int setenv(const char* nombre, const char* valor, int reemplazar) {
  if (!reemplazar && std::getenv(nombre) != nullptr) return 0;
  std::wstring n = std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(nombre))).wstring();
  std::wstring v = std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(valor))).wstring();
  SetEnvironmentVariableW(n.c_str(), v.c_str());
  return _wputenv_s(n.c_str(), v.c_str()) == 0 ? 0 : -1;
}

inline int unsetenv(const char* nombre) {
  std::wstring n = std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(nombre))).wstring();
  SetEnvironmentVariableW(n.c_str(), nullptr);
  return _wputenv_s(n.c_str(), L"") == 0 ? 0 : -1;
}
#endif
