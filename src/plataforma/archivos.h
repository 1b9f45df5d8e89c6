// Files that must never be half-written: written whole and flushed to disk, then moved over the
// old one in a single step. Part of the platform layer; the Linux side is linux/archivos.cpp.
#pragma once
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "base/resultado.h"

namespace vantel::plataforma {

// Creates or truncates `ruta`, writes all of `bytes`, flushes the file to disk (a failed flush is
// ignored: the data is still in the system's hands) and closes it. The error is the system's text.
Hecho escribir_archivo_a_disco(const std::filesystem::path& ruta, std::string_view bytes);

// Moves `desde` over `hacia`, replacing it in one step: a reader sees the old file or the new one.
// The error is the system's text.
Hecho reemplazar_archivo(const std::filesystem::path& desde, const std::filesystem::path& hacia);

// Opens `ruta` for reading bytes (the C library's "rb"); null with errno set when it cannot.
std::FILE* abrir_para_leer(const std::filesystem::path& ruta);

}  // namespace vantel::plataforma
