// The program's event journal: records kept on disk and uploaded to the backend. This is the
// process-wide journal every subsystem records into; the machinery is `diario::Diario` (nucleo.h).
// It stands below the backend client (which counts its calls here); what uploads through that
// client and starts the sender is lib/envio_diario.h.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "diario/nivel.h"

namespace vantel {

class Despachador;
namespace diario {
class Diario;
struct ConfiguracionDiario;
}

// True when the build carries a journal credential (trimmed); without one nothing is recorded.
bool diario_habilitado();

// Start-up with a given credential, folder, clock and uploader (the program's start passes the
// build's, see lib/envio_diario.h): records `app.arranque`, installs the crash capture and starts
// the sender; an empty credential starts nothing. Process-wide and once per run: tests call it
// only in a child process.
void iniciar_diario_con(diario::ConfiguracionDiario configuracion);

// Records one journal event (`registrar_en_diario`); does nothing while the journal is off.
// Never fails, never waits for the network.
void diario_registrar(Nivel nivel, std::string_view evento, const Json& datos);

// Accounts one backend call (`peticion_api`, `exportar_a_descargas`): the `api` event unless it
// is a quick successful GET, and the five-minute `api.resumen`. `estado` counts only when
// `respondio`.
void contar_llamada_api(std::string_view metodo, std::string_view ruta, bool respondio, int estado,
                        std::int64_t ms, const std::optional<std::string>& error = std::nullopt);

// The level a page gives by name: `warn` or `aviso` → warn, `error` → error, anything else info
// (letter case counts).
Nivel nivel_de_nombre(std::string_view nombre);

// `diario_registrar`, the page's own records.
void registrar_comandos_diario(Despachador& despachador);

// The journal that the functions above write to; null while off. Tests may put one of their
// own in its place (null turns recording off again).
std::shared_ptr<diario::Diario> diario_del_proceso();
void usar_diario_del_proceso(std::shared_ptr<diario::Diario> diario);

}  // namespace vantel
