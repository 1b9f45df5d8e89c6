// The session commands: sign in, register a new business, switch business, ask for the current
// session and sign out. The session's token lives only in `configuracion.json`: these commands
// store it there and take it out of everything they hand to the page.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "backend/configuracion.h"
#include "base/comandos.h"
#include "base/json.h"
#include "base/resultado.h"

namespace vantel {

// `datos_invalidos`: what `registrar_negocio` fails with when `datos` is not an object.
inline constexpr std::string_view codigo_datos_invalidos = "datos_invalidos";
inline constexpr std::string_view mensaje_datos_invalidos =
    "Faltan datos para registrar tu empresa. Revisalos y volvé a intentar.";

// A business-choice answer: `elegirNegocio` is true and there is no `token`.
bool es_eleccion_de_negocio(const Json& respuesta);

// A session answer read and saved: the answer without its `token`, the session saved from it,
// and the session that the file held before (to be closed on the backend).
struct SesionLeida {
  Json respuesta;
  SesionGuardada guardada;
  std::optional<SesionGuardada> anterior;
  // Not saved: the file no longer held the session `sobre` named (a sign-out came first).
  bool descartada = false;
};

// Reads the body of a 2xx session answer and saves the session in the file at `ruta` under the
// configuration lock; with `sobre`, only while the file still holds the session of that token.
// Fails with the error reply `respuesta_invalida` (the file is not touched) or `no_se_guardo`
// (the previous file stays).
Resultado<SesionLeida> guardar_sesion_de_respuesta(const std::filesystem::path& ruta, std::string_view cuerpo,
                                                   std::optional<std::string_view> sobre = std::nullopt);

// The `resultado` of a session command for the journal: "ok" on success; on failure
// "sin-conexion", the `estado` of a status reply, the `error` code of an error reply, or "error".
Json resultado_para_diario(const Respuesta& respuesta);

// `sesion_actual`, `iniciar_sesion`, `registrar_negocio`, `cambiar_negocio`, `cerrar_sesion`.
void registrar_comandos_sesion(Despachador& despachador);

}  // namespace vantel
