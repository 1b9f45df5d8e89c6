// Who and what is running: version and build, this installation's identifier, a per-run
// identifier and the system description. Made once, on first use, and shared by the journal, the
// update check and `version_del_programa`.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

#include "base/comandos.h"

namespace vantel {

struct Identidad {
  std::string instalacion;  // "van_" + 12 hex digits from instalacion.txt, or "sin-identificar"
  std::string sesion;       // "s_" + 16 hex digits, new every run
  std::string version;      // "1.0.0"
  std::string build;        // the build identifier; "sin-git" without a revision
  std::string so;           // "<system> · WebKitGTK <engine version>"
  std::string origen;       // always "pc"
};

inline constexpr std::string_view nombre_archivo_instalacion = "instalacion.txt";

// The web engine's runtime version, told by the window shell before the first use of the
// identity (the core never calls the engine). Unset, the description says "webview?".
void fijar_version_del_motor(std::string version);

// The process-wide record, computed on first use (safe against concurrent first use).
const Identidad& identidad();

// The pieces, exposed for the record's first computation and for tests.
// The installation identifier kept in `carpeta`/instalacion.txt, created when missing or blank.
std::string identificador_de_instalacion(const std::filesystem::path& carpeta);
// "s_" + 16 lower-case hex digits from the system's random generator.
std::string identificador_de_ejecucion();
// "{system} · WebKitGTK {engine}", or "linux x86_64 · WebKitGTK {engine}" when the system text
// is blank; the system text is trimmed and only its first non-blank line is used. On Windows
// "{system} · WebView2 {engine}", or "windows x86_64 · WebView {engine}".
std::string descripcion_del_sistema(std::string_view sistema, std::string_view version_motor);

// `version_del_programa`.
void registrar_comandos_identidad(Despachador& despachador);

}  // namespace vantel
