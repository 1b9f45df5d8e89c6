// The journal's start in the program: the build's credential, the program's log folder, and the
// uploads through the backend client. It stands above both the journal and the client.
#pragma once
#include <string>

#include "base/aplicacion.h"
#include "diario/nucleo.h"

namespace vantel {

// Start-up: with an empty credential the journal stays off (no record, no hook, no sender, no
// file). Otherwise it records `app.arranque`, installs the crash capture and starts the sender.
// Only the first call counts.
void iniciar_diario(const ManejadorAplicacion& app);

// The program's journal uploads: one POST through the backend client (15 s, no answer cap, no
// User-Agent of its own, the credential as bearer); and the envelope's data, read afresh each time
// from `configuracion.json` (address, the session's business) and the installation identity.
diario::RespuestaDeSubida subir_lote_al_backend(const std::string& direccion, const std::string& cuerpo,
                                                const std::string& credencial);
diario::DatosDeEnvio datos_de_envio_del_programa();

}  // namespace vantel
