// The program's event journal: records kept on disk and uploaded to the backend. This is the
// process-wide journal every Part records into; the machinery is `diario::Diario` (nucleo.h).
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "diario/nivel.h"
#include "lib/aplicacion.h"
#include "lib/json.h"

namespace vantel {

class Despachador;
namespace diario {
class Diario;
struct DatosDeEnvio;
struct ConfiguracionDiario;
struct RespuestaDeSubida;
}

// True when the build carries a journal credential (trimmed); without one nothing is recorded.
bool diario_habilitado();

// Start-up: with an empty credential the journal stays off (no record, no hook, no sender, no
// file). Otherwise it records `app.arranque`, installs the crash capture and starts the sender.
// Only the first call counts.
void iniciar_diario(const ManejadorAplicacion& app);
// The same steps with a given credential, folder, clock and uploader (`iniciar_diario` passes the
// build's); an empty credential starts nothing. Process-wide and once per run: tests call it only
// in a child process.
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

// The program's journal uploads: one POST through the backend client (15 s, no answer cap, no
// User-Agent of its own, the credential as bearer); and the envelope's data, read afresh each time
// from `configuracion.json` (address, the session's business) and the installation identity.
diario::RespuestaDeSubida subir_lote_al_backend(const std::string& direccion, const std::string& cuerpo,
                                                const std::string& credencial);
diario::DatosDeEnvio datos_de_envio_del_programa();

// The journal that the functions above write to; null while off. Tests may put one of their
// own in its place (null turns recording off again).
std::shared_ptr<diario::Diario> diario_del_proceso();
void usar_diario_del_proceso(std::shared_ptr<diario::Diario> diario);

}  // namespace vantel
