// Bringing an enrolled phone's company agent up to the version the program carries, over the
// cable: automatically when the watcher sees an outdated agent, or on the operator's request.
// Both install the shipped package in place (data and device-owner status kept), check the version
// that resulted, report progress with the `agente-actualizacion` event and write cable-log lines.
#pragma once
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "adb/paquete_agente.h"
#include "adb/telefonos.h"
#include "base/aplicacion.h"
#include "base/comandos.h"
#include "base/json.h"
#include "base/resultado.h"
#include "lib/alta.h"

namespace vantel {

// Serialises agent updates: each one holds it from looking the phone up again until it is done.
std::mutex& mutex_de_operacion();

// The version codes of an update that went through: installed before, read after.
struct VersionesDeAgente {
  std::uint64_t anterior = 0;
  std::uint64_t nueva = 0;
};

// The update step shared by both ways: nothing (nothing to do), the two versions, or the error.
// Blocks for up to several minutes (the install).
Resultado<std::optional<VersionesDeAgente>, std::string> actualizar_agente(const adb::Telefono& telefono,
                                                                          const FuenteDelAgente& agente = adb::meta_agente);

// Lists the phones and answers the one with exactly this serial, or the operator's text.
Resultado<adb::Telefono, std::string> buscar_telefono(std::string_view serial);

// The watcher's update of one phone, from `desde` (installed) to `hasta` (shipped). Reports
// through the event and the cable log; true when the phone ended with a new version. nullopt,
// with nothing reported and adb untouched, when it cannot run now: another update holds the
// operation mutex, or an enrollment is in progress.
std::optional<bool> actualizar_automaticamente(const ManejadorAplicacion& app, std::string_view serial,
                                               std::uint64_t desde, std::uint64_t hasta,
                                               const FuenteDelAgente& agente = adb::meta_agente);

// `actualizar_agente_por_cable`: null, {versionAnterior, versionNueva}, or the operator's text.
Respuesta actualizar_agente_por_cable(const ManejadorAplicacion& app, std::string_view serial,
                                      const FuenteDelAgente& agente = adb::meta_agente);

// The install explanation reworded for an update rather than an enrollment.
std::string explicar_fallo_de_actualizacion(std::string_view motivo);

// `actualizar_agente_por_cable`.
void registrar_comandos_actualizacion_agente(Despachador& despachador);

}  // namespace vantel
