// The whole test binary runs with its own user folders on Windows too: APPDATA and LOCALAPPDATA
// (which the program takes before the known folders) point into one fresh temporary folder
// before any test starts; the XDG variables as well, for the tests that set them by name.
#include <windows.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "apoyo/secretos.h"

namespace {

class EntornoAislado {
 public:
  EntornoAislado() {
    // Wine sets TEMP and TMP from its prefix; the suite names the run's own folder here, so that
    // what the tests leave for the secrets sweep is inside the run's TMPDIR.
    if (const wchar_t* t = _wgetenv(L"VANTEL_TEMP_WINDOWS"); t != nullptr && *t != L'\0') {
      const std::wstring temporal(t);  // a copy: changing the environment moves its strings
      for (const wchar_t* v : {L"TEMP", L"TMP"}) {
        _wputenv_s(v, temporal.c_str());
        SetEnvironmentVariableW(v, temporal.c_str());
      }
    }
    std::error_code ec;
    auto base = std::filesystem::temp_directory_path(ec);
    if (ec) return;
    for (int i = 0; i < 100 && raiz_.empty(); ++i) {
      auto p = base / ("vantel-pruebas-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(i));
      if (std::filesystem::create_directory(p, ec)) raiz_ = p;
    }
    if (raiz_.empty()) return;
    poner(L"APPDATA", "config");
    poner(L"LOCALAPPDATA", "datos");
    poner(L"XDG_CONFIG_HOME", "config");
    poner(L"XDG_DATA_HOME", "datos");
    poner(L"XDG_CACHE_HOME", "cache");
  }
  ~EntornoAislado() {
    if (raiz_.empty() || vantel::prueba::barrido_activo()) return;  // left for the secrets sweep
    std::error_code ec;
    std::filesystem::remove_all(raiz_, ec);
  }

 private:
  void poner(const wchar_t* variable, const char* carpeta) {
    std::filesystem::path p = raiz_ / carpeta;
    std::error_code ec;
    std::filesystem::create_directories(p, ec);
    // Both the C runtime's copy (getenv) and the process's (children, GetEnvironmentVariable).
    _wputenv_s(variable, p.c_str());
    SetEnvironmentVariableW(variable, p.c_str());
  }
  std::filesystem::path raiz_;
};

const EntornoAislado entorno_aislado;

}  // namespace
