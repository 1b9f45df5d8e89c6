// The devices (equipos.cpp): the record as the panel reads it, and the simulated agents that
// answer the fleet's orders (rutas_flota.cpp).
#pragma once
#include "servidor.h"

namespace simulado {

// The list's optional narrowing: a group's devices, or a person's (empty: no narrowing).
struct FiltroDeEquipos {
  std::string grupo;
  std::string empleado;
};

// The devices of the session's business within its scope, as records (`id` given: only that one;
// `filtro`: only those of that group or person).
Json equipos_visibles(Bd& bd, const Sesion& s, const std::optional<std::string>& id = std::nullopt,
                      const FiltroDeEquipos& filtro = {});
// One device record by id, ignoring the scope (for the enrollment road and internal use).
Json equipo_por_id(Bd& bd, const std::string& negocioId, const std::string& id);
// A position near the business's city (where its demo phones and simulated answers are).
std::pair<double, double> ciudad_de(Bd& bd, const std::string& negocioId);

// The simulated agents (rutas_flota.cpp) move the business's due orders to their outcome; every
// read of devices calls it first, so what it answers is current.
void avanzar_agentes(Bd& bd, const std::string& negocioId);
// The same outside a transaction: a read finds whether an order is due, and only then the writer
// is taken, so reading devices does not queue behind other requests' writes.
void agentes_al_dia(Servidor& servidor, const std::string& negocioId);
// A last position of the device is kept.
bool ubicacion_disponible(Bd& bd, const std::string& equipoId);

}  // namespace simulado
