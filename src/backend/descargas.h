// Files the panel offers for download, saved in the user's Downloads folder under a name that is
// safe on every system the program runs on and never overwrites a file already there.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/comandos.h"
#include "base/resultado.h"

namespace vantel {

// The name the page proposed, made safe: only what follows the last `/` or `\`, without control
// characters and `"*:<>?|`, trimmed (trailing dots too), never a device name of Windows (those
// get the prefix `archivo-`), a stem of at most 120 characters and an extension of at most 10.
// nullopt when nothing usable is left.
std::optional<std::string> limpiar_nombre_de_archivo(std::string_view nombre);

// Creates a new file in `carpeta` (made when missing) named `nombre`, or `stem (2).ext` ...
// `stem (200).ext` when the name is taken, and writes `bytes` into it. Never overwrites; a failed
// write leaves no partial file. Returns the file's path, or the system's text of the failure.
Resultado<std::filesystem::path> guardar_sin_pisar(const std::filesystem::path& carpeta, std::string_view nombre,
                                                   std::string_view bytes);

// The `exportar_a_descargas` command: fetches `ruta` with the saved session and saves the answer.
// With `contenido` (a file the page built from data it already holds) nothing is fetched: the text
// is saved as given, and `ruta` only names the data's source in the journal.
Respuesta exportar_a_descargas(std::string_view ruta, std::string_view nombre, const ManejadorAplicacion& app,
                               const std::optional<std::string>& contenido = std::nullopt);

}  // namespace vantel
