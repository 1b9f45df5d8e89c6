/*
 * Finds the user's folders, programs on the PATH and the system's name. The folder lookups try
 * environment variables first and end in a fixed default under casa(), so they always give a path;
 * none of them creates the folder.
 */
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "base/texto.h"
#include "plataforma/plataforma.h"

namespace vantel::plataforma {

namespace {

fs::path casa() {
  if (auto h = variable_de_entorno("HOME"); h && !h->empty()) return *h;
  return "/";
}

fs::path base_xdg(const char* variable, const char* por_defecto) {
  // The XDG rules: the variable only counts when it holds an absolute path.
  if (auto v = variable_de_entorno(variable); v && !v->empty() && fs::path(*v).is_absolute()) return *v;
  return casa() / por_defecto;
}

// DOWNLOAD in user-dirs.dirs: XDG_DOWNLOAD_DIR="$HOME/Descargas"
std::optional<fs::path> descargas_de_user_dirs() {
  std::ifstream f(base_xdg("XDG_CONFIG_HOME", ".config") / "user-dirs.dirs");
  std::string linea;
  while (std::getline(f, linea)) {
    std::string_view l = texto::recortar(linea);
    constexpr std::string_view clave = "XDG_DOWNLOAD_DIR=";
    // The first line with this key decides: if its value is unusable the search ends there,
    // without trying later lines.
    if (!l.starts_with(clave)) continue;
    std::string_view valor = l.substr(clave.size());
    if (valor.size() >= 2 && valor.front() == '"' && valor.back() == '"') valor = valor.substr(1, valor.size() - 2);
    std::string ruta;
    if (valor.starts_with("$HOME")) {
      // Skips the five characters of "$HOME": with HOME=/home/u, "$HOME/Descargas" becomes
      // "/home/u/Descargas".
      ruta = casa().string() + std::string(valor.substr(5));
    } else {
      ruta = std::string(valor);
    }
    if (ruta.empty() || !fs::path(ruta).is_absolute()) return std::nullopt;
    return fs::path(ruta);
  }
  return std::nullopt;
}

}  // namespace

// A value that is not valid UTF-8 is treated like an unset variable, so callers fall back to their
// defaults.
std::optional<std::string> variable_de_entorno(const char* nombre) {
  const char* v = std::getenv(nombre);
  if (v == nullptr || !texto::es_utf8_valido(v)) return std::nullopt;
  return std::string(v);
}

std::optional<fs::path> carpeta_del_programa() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return std::nullopt;
  return exe.parent_path();
}

fs::path carpeta_de_configuracion() { return base_xdg("XDG_CONFIG_HOME", ".config") / "work.dolvar.vantel"; }

fs::path carpeta_de_registros() {
  return base_xdg("XDG_DATA_HOME", ".local/share") / "work.dolvar.vantel" / "logs";
}

fs::path carpeta_de_descargas() {
  if (auto v = variable_de_entorno("XDG_DOWNLOAD_DIR"); v && !v->empty() && fs::path(*v).is_absolute()) return *v;
  if (auto d = descargas_de_user_dirs()) return *d;
  return casa() / "Downloads";
}

std::optional<fs::path> buscar_en_path(std::string_view nombre) {
  // A name with a slash is already a path and is returned as given, without checking that it
  // exists.
  if (nombre.find('/') != std::string_view::npos) return fs::path(nombre);
  auto path = variable_de_entorno("PATH");
  if (!path) return std::nullopt;
  std::string_view resto = *path;
  while (true) {
    auto corte = resto.find(':');
    // An empty entry means the current folder: "/usr/bin::/bin" tries /usr/bin, then ".", then
    // /bin. For the last entry `corte` is npos and substr takes the rest.
    std::string_view dir = resto.substr(0, corte);
    fs::path candidato = (dir.empty() ? fs::path(".") : fs::path(dir)) / nombre;
    // X_OK also succeeds on folders that can be entered, hence the second test.
    if (::access(candidato.c_str(), X_OK) == 0 && !fs::is_directory(candidato)) return candidato;
    if (corte == std::string_view::npos) break;
    resto = resto.substr(corte + 1);
  }
  return std::nullopt;
}

std::string version_del_sistema() {
  for (const char* archivo : {"/etc/os-release", "/usr/lib/os-release"}) {
    std::ifstream f(archivo);
    std::string linea;
    while (std::getline(f, linea)) {
      if (!linea.starts_with("PRETTY_NAME=")) continue;
      std::string v = linea.substr(12);
      // Quotes are removed only when the same kind stands at both ends. If the first file is
      // missing or lacks the key, the second is tried.
      if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
      return v;
    }
  }
  return "Linux";
}

}  // namespace vantel::plataforma
