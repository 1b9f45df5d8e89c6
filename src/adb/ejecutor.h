// The adb runner: every conversation with a phone is one run of the adb client, bounded by a
// time-out the caller chooses. It knows nothing about phones.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/resultado.h"

namespace vantel::adb {

// What one finished run produced (bytes as printed).
struct SalidaAdb {
  std::string stdout_;
  std::string stderr_;
  std::int32_t codigo = 0;
};

// Why a run did not succeed.
struct NoSeLanzo {
  std::string texto;  // the program, ": ", and the system's reason
};
struct SinRespuesta {
  unsigned segundos;  // the time-out that was given
};
struct Termino {
  SalidaAdb salida;  // exited by itself with a non-zero code
};
using ErrorAdb = std::variant<NoSeLanzo, SinRespuesta, Termino>;

// Runs adb with `args` exactly as given; kills it after `limite_segundos`. Synchronous: call it
// from a worker thread, never from the window's thread. Holds no lock; runs may overlap freely.
Resultado<SalidaAdb, ErrorAdb> ejecutar_adb(const std::vector<std::string>& args, unsigned limite_segundos);

// The tool: `adb/adb` in the program's folder when it exists, else the bare name `adb`, which
// the system looks up on PATH. Worked out on every run.
std::string ruta_adb();
// The same rule for a given program folder (none: the folder could not be told).
std::string ruta_adb_en(const std::optional<std::filesystem::path>& carpeta);

// The adb server port override from VANTEL_PUERTO_ADB, read once per process.
const std::optional<std::string>& puerto_adb();
// The rule applied to a value of that variable: trimmed, and only ASCII digits count.
std::optional<std::string> puerto_de_variable(const std::optional<std::string>& valor);

// The text of an error as it reaches logs, journal data and operator detail texts.
std::string texto_de_error(const ErrorAdb& error);

// stdout, one blank, stderr, each decoded as UTF-8 with invalid bytes replaced.
std::string salida_unida(const SalidaAdb& salida);

// True when the text tells of a lost connection (cable out, phone offline, time-out).
bool es_corte_de_transporte(std::string_view texto);

}  // namespace vantel::adb
