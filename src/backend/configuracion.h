// The configuration store: `configuracion.json` in the user's configuration folder, holding the
// backend address and the signed-in session. Nothing is kept in memory: every operation reads the
// file afresh, and every write replaces it whole (temporary file, flush, rename), so a reader sees
// the old file or the new one, never a part.
#pragma once
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/resultado.h"

namespace vantel {

// The signed-in session. All four members are required when the record is present.
struct SesionGuardada {
  std::string token;
  std::string usuarioId;
  std::string negocioId;
  std::string correo;

  bool operator==(const SesionGuardada&) const = default;
};

// The persisted record. After reading, `urlBackend` always holds a valid address.
struct Configuracion {
  std::string urlBackend;
  std::optional<SesionGuardada> sesion;

  bool operator==(const Configuracion&) const = default;
};

// The file's name and the temporary one used while saving, both in the configuration folder.
inline constexpr std::string_view nombre_archivo_configuracion = "configuracion.json";
inline constexpr std::string_view nombre_temporal_configuracion = "configuracion.json.tmp";

// Full path of `configuracion.json`, creating its folder when missing. Errors:
// "no se pudo ubicar la carpeta de configuracion: {}" and "no se pudo crear {}: {}".
Resultado<std::filesystem::path> ubicar_configuracion();

// Reads the file; never fails. A missing, unreadable or malformed file (a key given twice
// included) reads as no address and no session; the address then goes through the resolution
// (stored one, else the default one) and a blank token reads as no session.
Configuracion leer_configuracion(const std::filesystem::path& ruta);

// Locates and reads in one step.
struct ConfiguracionUbicada {
  std::filesystem::path ruta;
  Configuracion configuracion;
};
Resultado<ConfiguracionUbicada> ubicar_y_leer_configuracion();

// The file's exact text: pretty-printed with two spaces, `urlBackend` then `sesion` (left out
// when there is none), no line end after the closing brace.
std::string texto_de_configuracion(const Configuracion& configuracion);

// Writes the file atomically. Errors: "no se pudo crear {}: {}", "no se pudo escribir {}: {}",
// "no se pudo guardar {}: {}"; on any of them the previous file is untouched and no temporary
// file remains.
Hecho guardar_configuracion(const std::filesystem::path& ruta, const Configuracion& configuracion);

// The configuration lock: serialises every read-modify-write of the file in this process, and
// every save (saves share one temporary file). Re-entrant, so `guardar_configuracion` may be called
// while holding it. Never hold it during a network request.
std::recursive_mutex& cerrojo_de_configuracion();

// Read-modify-write under the configuration lock: reads the file, lets `cambio` edit the record
// and saves it when `cambio` returns true (false: nothing is written). Returns the record as it
// was before the change, or the save's error text. `cambio` must be quick: no network, no adb.
Resultado<Configuracion> cambiar_configuracion(const std::filesystem::path& ruta,
                                               const std::function<bool(Configuracion&)>& cambio);

// Removes the saved session only when its token is exactly `token`, then saves. Errors are
// ignored: used after the backend refused that token, so a newer session is never thrown away.
void olvidar_sesion_si_coincide(const std::filesystem::path& ruta, std::string_view token);

// Backend address rules. On success the normalised address (trimmed, trailing `/` removed, letter
// case as given); otherwise the operator message of the first rule that fails.
Resultado<std::string> validar_url_backend(std::string_view direccion);

// True for the hosts that may be reached over plain http: localhost, 127.0.0.1, [::1], ::1.
bool es_host_local(std::string_view host_en_minusculas);

}  // namespace vantel
