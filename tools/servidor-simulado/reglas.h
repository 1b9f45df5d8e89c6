// The rules' tables as the other areas read them (reglas.cpp): names compared as people read
// them, schedules (business, group and person), the devices under a group, and the one-use
// export approvals.
#pragma once
#include <string>

#include "servidor.h"

namespace simulado {

// Lower case, without accents, spaces collapsed and trimmed: "  Sucursal  NÓRTE" → "sucursal norte".
std::string normalizar_nombre(const std::string& texto);

// `semana` (list of {dia 1–7, desde, hasta}, at most 3 a day) and `ausencias` ({desde, hasta, tipo})
// as a backend checks them; both answer the cleaned list or throw 400.
Json validar_semana(const Json& semana);
Json validar_ausencias(const Json& ausencias);

// Schedules by scope: "empresa", "g:<group id>" or "e:<employee id>".
// horario_json answers {semana, ausencias}; with `siempre` it answers {semana: null, ausencias: []}
// when there is none, else null.
Json horario_json(Bd& bd, const std::string& negocioId, const std::string& ambito, bool siempre);
void guardar_horario(Bd& bd, const std::string& negocioId, const std::string& ambito, const Json& semana, const Json& ausencias);
bool tiene_horario_propio(Bd& bd, const std::string& negocioId, const std::string& grupoId);
bool tiene_politica_propia(Bd& bd, const std::string& negocioId, const std::string& grupoId);

// The business's devices still managed (id, politica_estado) with their group (their person's,
// else their own): bound to the business id.
extern const char kEquiposConGrupo[];
// Devices whose group (their person's, else their own) is this one.
std::int64_t equipos_del_grupo(Bd& bd, const std::string& grupoId);

// Uses an export approval once: mine, approved, still usable, not used, of this kind and with the
// same filter; else 403 `aprobacion_invalida`.
void usar_aprobacion_de_exportacion(Bd& bd, const Sesion& s, const std::string& aprobacionId, const std::string& tipo, const Json& filtro);

}  // namespace simulado
