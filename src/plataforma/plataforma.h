// The only place that calls the operating system. Everything above it is portable; the Linux
// side lives in linux/, the Windows side can be written later without touching the rest.
#pragma once
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/resultado.h"

namespace vantel::plataforma {

namespace fs = std::filesystem;

// Folder of the running executable (the resource folder); nullopt when it cannot be told.
std::optional<fs::path> carpeta_del_programa();

// The user's folders: configuration (roaming), logs (local) and downloads.
fs::path carpeta_de_configuracion();  // $XDG_CONFIG_HOME/work.dolvar.vantel
fs::path carpeta_de_registros();      // $XDG_DATA_HOME/work.dolvar.vantel/logs
fs::path carpeta_de_descargas();      // the user's Downloads folder

// An environment variable; nullopt when absent or not valid UTF-8.
std::optional<std::string> variable_de_entorno(const char* nombre);

// Finds a program by name on PATH.
std::optional<fs::path> buscar_en_path(std::string_view nombre);

// Starts a program with its arguments (no shell), standard streams on the null device, and does
// not wait for it. The error is the system's text.
Hecho lanzar_sin_esperar(const fs::path& programa, const std::vector<std::string>& argumentos);

// Opens an address or file with the user's default program for it.
Hecho abrir_con_programa_predeterminado(std::string_view direccion);

// Shows a file selected in the file manager, or its folder when that cannot be done.
Hecho mostrar_en_carpeta(const fs::path& archivo);

// Cryptographically secure random bytes from the system.
Resultado<std::vector<unsigned char>> bytes_aleatorios(std::size_t cuantos);

// The operating system's name and version (e.g. "Debian GNU/Linux 12 (bookworm)").
std::string version_del_sistema();

// Runs `trabajo` on a new thread with a stack of `bytes` and joins it; false when the thread
// could not be created.
bool ejecutar_con_pila(std::size_t bytes, const std::function<void()>& trabajo);

// A native error box (caption, text, OK button), waited for; also written to standard error.
void mostrar_error(std::string_view titulo, std::string_view texto);

// The system's text for an errno value.
std::string texto_de_error(int numero);

}  // namespace vantel::plataforma
