// The program's folder and the user's known folders, and the environment read as UTF-16.
#include <shlobj.h>
#include <knownfolders.h>

#include <cstdlib>

#include "base/texto.h"
#include "plataforma/plataforma.h"
#include "plataforma/windows/ancho.h"

namespace vantel::plataforma {

namespace {

std::optional<fs::path> carpeta_conocida(const KNOWNFOLDERID& id) {
  wchar_t* ruta = nullptr;
  std::optional<fs::path> r;
  if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_CREATE, nullptr, &ruta)) && ruta != nullptr) r = fs::path(ruta);
  CoTaskMemFree(ruta);
  return r;
}

// The environment's variable for the folder (APPDATA, LOCALAPPDATA: the system sets them to the
// known folder, and a test or a portable start may point them elsewhere), else the known
// folder, else the user's profile.
fs::path carpeta_o(const KNOWNFOLDERID& id, const char* variable, const wchar_t* bajo_perfil) {
  if (variable != nullptr) {
    if (auto v = variable_de_entorno(variable); v && !v->empty() && ruta_de(*v).is_absolute()) return ruta_de(*v);
  }
  if (auto c = carpeta_conocida(id)) return *c;
  if (auto p = variable_de_entorno("USERPROFILE"); p && !p->empty()) return ruta_de(*p) / bajo_perfil;
  return fs::path(L"C:\\") / bajo_perfil;
}

}  // namespace

std::optional<std::string> variable_de_entorno(const char* nombre) {
  const wchar_t* v = _wgetenv(a_ancho(nombre).c_str());
  if (v == nullptr) return std::nullopt;
  return de_ancho(v);
}

std::optional<fs::path> carpeta_del_programa() {
  std::wstring ruta(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, ruta.data(), static_cast<DWORD>(ruta.size()));
    if (n == 0) return std::nullopt;
    if (n < ruta.size()) {
      ruta.resize(n);
      return fs::path(ruta).parent_path();
    }
    ruta.resize(ruta.size() * 2);
  }
}

fs::path carpeta_de_configuracion() {
  return carpeta_o(FOLDERID_RoamingAppData, "APPDATA", L"AppData\\Roaming") / L"work.dolvar.vantel";
}

fs::path carpeta_de_registros() {
  return carpeta_o(FOLDERID_LocalAppData, "LOCALAPPDATA", L"AppData\\Local") / L"work.dolvar.vantel" / L"logs";
}

// No variable names the Downloads folder: the known folder alone.
fs::path carpeta_de_descargas() { return carpeta_o(FOLDERID_Downloads, nullptr, L"Downloads"); }

std::optional<fs::path> buscar_en_path(std::string_view nombre) {
  if (nombre.find('/') != std::string_view::npos || nombre.find('\\') != std::string_view::npos) return ruta_de(nombre);
  auto path = variable_de_entorno("PATH");
  if (!path) return std::nullopt;
  // A bare name gets the program extensions Windows would try.
  std::vector<std::string> nombres{std::string(nombre)};
  if (fs::path(a_ancho(nombre)).extension().empty()) nombres = {std::string(nombre) + ".exe", std::string(nombre) + ".com"};
  std::string_view resto = *path;
  while (true) {
    auto corte = resto.find(';');
    std::string_view dir = resto.substr(0, corte);
    if (!dir.empty()) {
      for (const auto& n : nombres) {
        fs::path candidato = ruta_de(dir) / ruta_de(n);
        std::error_code ec;
        if (fs::is_regular_file(candidato, ec)) return candidato;
      }
    }
    if (corte == std::string_view::npos) break;
    resto = resto.substr(corte + 1);
  }
  return std::nullopt;
}

}  // namespace vantel::plataforma
