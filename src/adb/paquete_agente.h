// The company agent the program carries for phones: `agente.apk` and its version record
// `agente-version.json`, installed beside the program. Before any phone is touched the two are
// checked against each other once per process; the verified package and its version code are
// then shared by the phone listing, the enrollment run and the agent update.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/resultado.h"

namespace vantel::adb {

// The parsed `agente-version.json` (unknown members are ignored).
struct MetaAgente {
  std::uint64_t versionCode = 0;
  std::string sha256;
  std::optional<std::string> applicationId;
};

// The verified package: where it is and which version it carries.
struct AgenteIncluido {
  std::filesystem::path ruta;
  std::uint64_t versionCode = 0;
};

inline constexpr std::string_view archivo_apk_agente = "agente.apk";
inline constexpr std::string_view archivo_version_agente = "agente-version.json";

// Parses the version record; the error is the reader's text (not JSON, a required member
// missing, a member of the wrong type).
Resultado<MetaAgente, std::string> leer_meta_agente(std::string_view texto);

// Where a file beside the program is: in the program's folder, else the bare name resolved
// against `carpeta_actual`; nullopt when neither exists.
std::optional<std::filesystem::path> ubicar_archivo_incluido(std::string_view nombre,
                                                             const std::optional<std::filesystem::path>& carpeta_programa,
                                                             const std::filesystem::path& carpeta_actual);

// Lower-case hexadecimal SHA-256 of a file, read in 64 KiB blocks; the error is the system's text.
Resultado<std::string, std::string> sha256_de_archivo(const std::filesystem::path& ruta);

// The whole check, from locating both files to the acceptance rules. The error is the
// operator's text (or the system's or reader's text for a file that cannot be read or parsed).
Resultado<AgenteIncluido, std::string> verificar_agente(const std::optional<std::filesystem::path>& carpeta_programa,
                                                        const std::filesystem::path& carpeta_actual);

// The shared result: computed by the first call (concurrent first callers wait for it), then
// returned as a copy without touching the disk again, good or bad, for the life of the process.
Resultado<AgenteIncluido, std::string> meta_agente();

}  // namespace vantel::adb
