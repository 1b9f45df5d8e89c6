// The cable log: one line per event of the work with phones, each also recorded in the journal.
#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/texto.h"
#include "diario/nivel.h"

namespace vantel {

// Notes an entry: a dotted event name followed by `clave=valor` pairs or free words. Records the
// journal event first, then appends the line. Never fails towards the caller.
void anotar(Nivel nivel, std::string_view entrada);

namespace bitacora {

inline constexpr std::string_view nombre_del_archivo = "vantel-cable.log";
inline constexpr std::string_view nombre_del_anterior = "vantel-cable.log.1";
// Above this size the log is moved aside before the next line.
inline constexpr std::uintmax_t tope_de_bytes = 524288;
inline constexpr std::uint64_t lineas_por_defecto = 200;

// Kept under its old name for callers that have not moved to texto::palabras yet.
using texto::palabras;

// The text with every run of white space made one blank and both ends trimmed; invalid UTF-8
// becomes U+FFFD, so the log stays UTF-8 text and an entry is always one line.
std::string normalizar(std::string_view texto);

// `clave=valor`: the part before the first `=` is non-empty ASCII letters, digits and `_`.
bool es_par(std::string_view palabra);

// The journal event of an entry: its first word (or `sin-evento`), and its pairs as text
// members followed by `texto` with the free words (absent when there are none).
struct EventoDeEntrada {
  std::string evento;
  Json datos;
};
EventoDeEntrada evento_de_entrada(std::string_view entrada);

// `YYYY-MM-DD HH:MM:SSZ` in UTC.
std::string hora_utc(std::chrono::system_clock::time_point cuando);

// A whole line of the log: time, two blanks, the normalised entry, line feed.
std::string linea(std::string_view entrada, std::chrono::system_clock::time_point cuando);

// Under the cable-log lock: moves `archivo` to `<archivo>.1` when it is above the size limit, then
// appends `texto`. File errors are ignored.
void agregar(const std::filesystem::path& archivo, std::string_view texto);

// The last `cuantas` lines of `archivo` joined with line feeds; empty when it cannot be read.
std::string ultimas_lineas(const std::filesystem::path& archivo, std::uint64_t cuantas);

// The path of this run's log, worked out once (the log folder is created then); nullopt when
// the folder cannot be resolved or created, and the program then runs without a cable log.
const std::optional<std::filesystem::path>& ruta();

}  // namespace bitacora

class Despachador;
// `leer_bitacora`, `ruta_bitacora`, `abrir_bitacora`.
void registrar_comandos_bitacora(Despachador& despachador);

}  // namespace vantel
