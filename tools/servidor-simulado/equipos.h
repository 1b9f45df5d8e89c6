// The device record as the panel reads it, shared by the areas that answer devices
// (the device list and page, a person's page, enrollment).
#pragma once
#include "servidor.h"

namespace simulado {

// The devices of the session's business within its scope, as records (`id` given: only that one).
Json equipos_visibles(Bd& bd, const Sesion& s, const std::optional<std::string>& id = std::nullopt);
// One device record by id, ignoring the scope (for the enrollment road and internal use).
Json equipo_por_id(Bd& bd, const std::string& negocioId, const std::string& id);

}  // namespace simulado
