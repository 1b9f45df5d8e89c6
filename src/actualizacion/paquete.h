// The update package for Linux: one tar archive (plain or gzip) of the installed program's files,
// each a regular file under its bare name. It is read only after its signature verified, into a
// folder of its own beside the installation, and then each file is moved over its installed one.
// The folder is the update's record: the old files stay in it as backups, with a mark written
// before the first move, until the new program has started. Whatever cuts the moves short (a
// failure, a kill, a power cut), the next start finds the folder and completes or undoes the
// update, so the installation is never a mix of two versions.
#pragma once
#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/resultado.h"

namespace vantel::actualizacion {

// The package's members, in the order they are put in place: the program's own file last, so the
// version it starts is complete when it starts.
inline constexpr std::array<std::string_view, 4> archivos_del_paquete = {"agente-version.json", "agente.apk",
                                                                        "vantel-ventana.so", "vantel"};
inline constexpr std::string_view archivo_del_programa = "vantel";

// Moves one file over another in one step (the system's rename unless a test gives its own).
using Reemplazo = std::function<Hecho(const std::filesystem::path& desde, const std::filesystem::path& hacia)>;

// Where each member of the package goes, in the order above: the program's member to `instalado`
// (whatever its name), the others beside it.
std::vector<std::filesystem::path> destinos_del_paquete(const std::filesystem::path& instalado);

// Unpacks `paquete` into `carpeta` as one file per member, named as the member, written whole and
// flushed. Every member of the list must come once, as a regular file with a bare name; anything
// else (a path, a link, an unknown or repeated name, a cut archive) fails. The executables get
// `permisos`, the other files the same without execute bits.
Hecho desempacar_paquete(const std::filesystem::path& paquete, const std::filesystem::path& carpeta,
                         std::filesystem::perms permisos);

// Moves the files `desempacar_paquete` left in `carpeta` over the installation of `instalado`,
// the program's own file last, keeping the installed ones in `carpeta` as backups. On a failure
// the files already moved are put back (or removed when they were new) and the error is
// returned. On success `carpeta` still holds the backups: `devolver_paquete` can undo the update
// until the folder is removed.
struct FalloAlColocar {
  std::string texto;
  bool devuelto = true;  // false: the old version could not be put back whole; keep `carpeta`
};
Resultado<void, FalloAlColocar> colocar_paquete(const std::filesystem::path& carpeta,
                                                const std::filesystem::path& instalado, const Reemplazo& reemplazar);

// Puts back the version `colocar_paquete` replaced, from the backups in `carpeta`, the program's
// own file first; the folder stays (its owner removes it).
Hecho devolver_paquete(const std::filesystem::path& carpeta, const std::filesystem::path& instalado,
                       const Reemplazo& reemplazar);

// At start, before anything of the installation is loaded: an update that a kill or a power cut
// left part-way beside `instalado` is completed (every file was moved: only its folder is left)
// or undone (the program's own file was not moved yet, or the update was being undone), and its
// folder removed. A folder another running process still holds is left to it. True when the
// program's own file was put back, so the process that runs is no longer the installed program.
Resultado<bool> terminar_actualizacion_interrumpida(const std::filesystem::path& instalado);

}  // namespace vantel::actualizacion
